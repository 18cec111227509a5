/*
 * Wraps each test between a start step that moves its folders, environment and settings into a
 * temporary tree, and an end step that undoes what the test changed. The constructor records the
 * state to return to. The instance is reachable through g_isolation, which lets the static home()
 * answer for the running test. The end step reports windows and a locale left behind, restores the
 * rest without a word, and removes the tree last.
 */
#include "tests/support/TestIsolation.h"

#include "core/Dialogs.h"
#include "core/LedgerBlock.h"
#include "core/Log.h"
#include "core/RatingHook.h"
#include "core/Session.h"
#include "core/SingleInstance.h"
#include "core/StartupFailure.h"
#include "platform/base/Clock.h"
#include "platform/base/WaitClock.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <unistd.h>

extern char** environ;

namespace {

TestIsolation* g_isolation = nullptr;

std::vector<std::pair<QByteArray, QByteArray>> environment()
{
    std::vector<std::pair<QByteArray, QByteArray>> variables;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        const qsizetype equals = text.indexOf('=');
        // Only the first '=' splits, so "A=b=c" gives the name "A" and the value "b=c"; an entry
        // without a name is skipped.
        if (equals > 0)
            variables.emplace_back(text.left(equals), text.mid(equals + 1));
    }
    return variables;
}

QString folderOf(const QString& variable)
{
    return qEnvironmentVariable(variable.toLatin1().constData());
}

// QSettings keeps the paths it has worked out, so changing XDG_CONFIG_HOME alone may not move it.
// Only QSettings objects made after this call use the new folder.
void pointSettingsAt(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// A test may leave folders read-only (a refused home); the next one must still get rid of them.
void removeFolder(QTemporaryDir& folder)
{
    if (folder.remove())
        return;
    // Removing an entry needs rights on the folder that holds it, not on the entry, so only
    // folders are opened up, hidden ones included.
    QDirIterator it(folder.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.remove();
}

// Gives for example: QWidget "list" titled "Members" (shown). An object name equal to the class
// name is left out.
QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty() && w->objectName() != text)
        text += QStringLiteral(" \"%1\"").arg(w->objectName());
    if (!w->windowTitle().isEmpty())
        text += QStringLiteral(" titled \"%1\"").arg(w->windowTitle());
    text += w->isVisible() ? QStringLiteral(" (shown)") : QStringLiteral(" (hidden)");
    return text;
}

} // namespace

TestIsolation::TestIsolation()
    : m_locale(QLocale()), m_currentFolder(QDir::currentPath()), m_environment(environment())
{
    // Installing hands back the provider it replaces, so the current one is read by swapping it
    // out and straight back in. The message handler below is read the same way.
    m_dialogs = Dialogs::install(nullptr);
    Dialogs::install(m_dialogs);
    m_messageHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_messageHandler);
    g_isolation = this;
}

TestIsolation::~TestIsolation()
{
    if (g_isolation == this)
        g_isolation = nullptr;
}

QString TestIsolation::home()
{
    // Outside a test there is no temporary folder, and the environment's own value is the answer.
    return g_isolation && g_isolation->m_home
               ? QDir(g_isolation->m_home->path()).filePath(QStringLiteral("home"))
               : folderOf(QStringLiteral("TALVORA_HOME"));
}

// Runs before the fixture is built, so SetUp already finds the new home.
void TestIsolation::OnTestStart(const ::testing::TestInfo&)
{
    m_home = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid()) {
        ADD_FAILURE() << "no temporary folder for the test: "
                      << m_home->errorString().toStdString();
        // The environment and the settings paths stay as they were.
        return;
    }
    const QDir root(m_home->path());
    for (const char* name : {"home", "config", "data", "run"})
        root.mkpath(QString::fromLatin1(name));
    // Qt refuses a runtime folder that others may read.
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TALVORA_HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("run")).toUtf8());
    pointSettingsAt(root.filePath(QStringLiteral("config")));
}

void TestIsolation::OnTestEnd(const ::testing::TestInfo&)
{
    // Windows go first, while the test's folders, session and dialog layer are still in place for
    // their destructors.
    closeLeftWindows();
    restoreLocale();
    Session::reset();
    Clock::clearFixed();
    WaitClock::clearFixed();
    StartupFailure::reset();
    LedgerBlock::setFactory({});
    // Registering the schedule's windows installs the rating run; a later test starts without it.
    RatingHook::install({});
    Dialogs::install(m_dialogs);
    if (mMain::holdsInstance())
        mMain::releaseInstance();
    // The call returns the handler that was active: if it is the saved one, nothing changed.
    // Otherwise the log is taken down and the saved handler installed once more, so that it has
    // the last word.
    if (qInstallMessageHandler(m_messageHandler) != m_messageHandler) {
        Log::uninstall();
        qInstallMessageHandler(m_messageHandler);
    }
    QLoggingCategory::installFilter(nullptr);
    QLoggingCategory::setFilterRules(QString());
    // The test may have moved into its temporary tree, which is removed below.
    QDir::setCurrent(m_currentFolder);
    restoreEnvironment();
    // Reads the variable, so it must follow restoreEnvironment(); before it, this would still name
    // the test's folder.
    pointSettingsAt(folderOf(QStringLiteral("XDG_CONFIG_HOME")));
    if (m_home)
        removeFolder(*m_home);
    m_home.reset();
}

QList<QWidget*> TestIsolation::openWindows()
{
    // Windows closed by the test may wait for their deletion; give them it first.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A window with a parent goes with it.
        if (!w->parentWidget() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            open << w;
    }
    return open;
}

void TestIsolation::closeLeftWindows()
{
    // Guarded, because deleting one window may delete others in the list.
    QList<QPointer<QWidget>> left;
    for (QWidget* w : openWindows())
        left << w;
    for (const QPointer<QWidget>& w : left) {
        if (!w)
            continue;
        ADD_FAILURE() << "The test left a window open: " << describe(w).toStdString()
                      << ". Close and delete every window a test opens.";
        delete w.data();
    }
    // The destructors may have asked for further deletions; these run before the state they may
    // use is put back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestIsolation::restoreLocale()
{
    if (QLocale() == m_locale)
        return;
    ADD_FAILURE() << "The test left the default locale at " << QLocale().name().toStdString()
                  << " instead of " << m_locale.name().toStdString()
                  << ". Put the previous default back (TalvoraTest::useLocale does).";
    // ADD_FAILURE does not leave the function, so the next test still gets the right default.
    QLocale::setDefault(m_locale);
}

void TestIsolation::restoreEnvironment()
{
    // A copy, since unsetting variables changes the list that environ points to. The first loop
    // drops what the test added, the second puts back what it changed or removed.
    const auto now = environment();
    for (const auto& [name, value] : now) {
        const bool before = std::any_of(m_environment.begin(), m_environment.end(),
                                        [&own = name](const auto& v) { return v.first == own; });
        if (!before)
            qunsetenv(name.constData());
    }
    for (const auto& [name, value] : m_environment) {
        // qgetenv gives an empty value for an unset variable too, so one saved as empty and then
        // unset is only noticed by the second check.
        if (qgetenv(name.constData()) != value || !qEnvironmentVariableIsSet(name.constData()))
            qputenv(name.constData(), value);
    }
}
