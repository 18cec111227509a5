/*
 * Prepares the state each fixture test starts from and undoes it afterwards; the database and a
 * changed locale come only when a test asks for them. SetUp takes the home folder that the test
 * listener has already made, and TearDown closes the database before that listener removes the
 * folder.
 */
#include "tests/support/TalvoraTest.h"

#include "core/Session.h"
#include "core/StartupFailure.h"
#include "platform/base/Clock.h"
#include "platform/base/WaitClock.h"
#include "tests/support/TestIsolation.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

void TalvoraTest::SetUp()
{
    m_home = TestIsolation::home();
    ASSERT_FALSE(m_home.isEmpty());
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
    WaitClock::clearFixed();
    if (m_previousLocale)
        QLocale::setDefault(*m_previousLocale);
}

QString TalvoraTest::homeFile(const QString& name) const
{
    // Before SetUp the name would resolve against the working folder, the source tree.
    if (m_home.isEmpty())
        ADD_FAILURE() << "homeFile(\"" << name.toStdString() << "\") asked before SetUp";
    return QDir(m_home).filePath(name);
}

void TalvoraTest::useLocale(const QLocale& locale)
{
    // Only the first call saves the default, so after two changes TearDown still returns to the
    // one before both.
    if (!m_previousLocale)
        m_previousLocale = QLocale();
    QLocale::setDefault(locale);
}

Db::Connection& TalvoraTest::db()
{
    if (!m_db) {
        m_db = std::make_unique<Db::Connection>();
        m_db->open(homeFile(QStringLiteral("data.kvd")));
    }
    return *m_db;
}

void TalvoraTest::closeOpenWindows()
{
    // Guarded: a window may take others with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : TestIsolation::openWindows())
        windows << w;
    // Deleting one window may clear the guards of others, and deleting null does nothing.
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QDateTime TalvoraTest::fixedNow()
{
    return QDateTime(QDate(2024, 11, 15), QTime(14, 30, 0));
}
