/*
 * Runs this test executable again on a chosen filter and gathers how it ended. environment() gives
 * the base settings and onScreen() adds an offscreen screen to them; either goes to start(), or to
 * run(), which also waits and collects the output. The screen's size reaches the child in an
 * environment variable that screenSize() reads there.
 */
#include "tests/support/ChildTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace ChildTest {
namespace {

const char* const kScreenSize = "TALVORA_SCREEN_SIZE";

} // namespace

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A shard index passed on, for example, could make the child skip the very test it was started
    // for. keys() returns a list of its own, so removing while looping is sound.
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("GTEST_")))
            env.remove(name);
    }
    return env;
}

void start(QProcess& child, const QString& filter, const QProcessEnvironment& environment)
{
    child.setProcessEnvironment(environment);
    // No shell is involved, so a `*` in the filter reaches the child as it is.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter});
}

QProcessEnvironment onScreen(const QSize& size, bool frames)
{
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("screen")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), size.width()},
                             {QStringLiteral("height"), size.height()},
                             {QStringLiteral("logicalDpi"), 96},
                             {QStringLiteral("logicalBaseDpi"), 96},
                             {QStringLiteral("dpr"), 1}};
    // The size and the frames are both in the name, 800x600.json or 800x600-bare.json, so the two
    // kinds do not overwrite each other.
    const QString configuration =
        QDir(qEnvironmentVariable("TALVORA_HOME"))
            .filePath(name + (frames ? QString() : QStringLiteral("-bare")) +
                      QStringLiteral(".json"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "the screen's description cannot be written to "
                      << configuration.toStdString();
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}},
                                         {QStringLiteral("windowFrameMargins"), frames}})
                   .toJson());
    file.close();

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + configuration);
    env.insert(QString::fromLatin1(kScreenSize), name);
    return env;
}

QSize screenSize()
{
    const QStringList size = qEnvironmentVariable(kScreenSize).split(QLatin1Char('x'));
    // An unset variable splits into one empty piece, not two, and gives the invalid size.
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
}

Outcome run(const QString& filter, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    start(child, filter, environment);
    Outcome outcome;
    outcome.ended = child.waitForFinished(120000);
    // Read `ended` before `exitCode`: a child killed here still has its exit code copied below.
    // The second wait lets it finish dying before its output is read.
    if (!outcome.ended) {
        child.kill();
        child.waitForFinished();
    }
    QStringList lines = QString::fromLocal8Bit(child.readAll()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("This plugin does not support"));
    });
    outcome.output = lines.join(QLatin1Char('\n')).toStdString();
    outcome.exitCode = child.exitCode();
    return outcome;
}

} // namespace ChildTest
