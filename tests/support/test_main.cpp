// Every test program runs inside a QApplication on the offscreen platform, with an en_US locale
// and the program's names set; each test gets folders of its own (TestIsolation) and must leave
// the process as it found it.
#include "core/ui/OneCloseAtATime.h"
#include "core/ui/PlainTextGuard.h"
#include "tests/support/TestIsolation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // What runs outside a test (static set-up, the end of the program) never touches the
    // user's own home, settings, desktop files or single-instance lock either.
    QTemporaryDir home;
    qputenv("TALVORA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvessa"));
    QApplication::setApplicationName(QStringLiteral("TalvoraTest"));
    // Labels and tips show text, and windows close, as the program has them do.
    PlainTextGuard::installForApplication();
    OneCloseAtATime::installForApplication();
    ::testing::InitGoogleTest(&argc, argv);
    // Appended after gtest's printer, so that what it finds counts against the test that left it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    return RUN_ALL_TESTS();
}
