#include "tests/support/TalvoraTest.h"

#include "core/Session.h"
#include "core/StartupFailure.h"
#include "platform/base/Clock.h"

#include <QDir>
#include <QSettings>

void TalvoraTest::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    m_previousHome = qgetenv("TALVORA_HOME");
    qputenv("TALVORA_HOME", m_home->path().toUtf8());
    // The settings file lives in the home folder; a test that clears TALVORA_HOME still keeps
    // the user's settings to itself.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, homeFile("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, homeFile("config"));
    Clock::setFixed(fixedNow());
    StartupFailure::reset();
    m_dialogs = std::make_unique<Dialogs::RecordingDialogs>();
    // Nothing of an earlier test's login reaches this one.
    Session::reset();
}

void TalvoraTest::TearDown()
{
    Session::reset();
    m_db.reset();
    m_dialogs.reset();
    Clock::clearFixed();
    qputenv("TALVORA_HOME", m_previousHome);
    m_home.reset();
}

QString TalvoraTest::homeFile(const QString& name) const
{
    return QDir(m_home->path()).filePath(name);
}

Db::Connection& TalvoraTest::db()
{
    if (!m_db) {
        m_db = std::make_unique<Db::Connection>();
        m_db->open(homeFile(QStringLiteral("data.kvd")));
    }
    return *m_db;
}

QDateTime TalvoraTest::fixedNow()
{
    return QDateTime(QDate(2024, 11, 15), QTime(14, 30, 0));
}
