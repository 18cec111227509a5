/*
 * Sets up a small school in the test database and opens, finds and closes real member windows on
 * it. SetUp registers SavingStudent as the member window, so a test can replace or count the saves
 * of windows opened through the openers. TearDown closes the windows before it resets the factory
 * and takes the schema away. Closing a window only schedules its deletion, so a test calls settle
 * before it checks that the window is gone.
 */
#include "tests/members/StudentWindowFixture.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/ScanCodeList.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>

void StudentWindowTest::SetUp()
{
    SchemaTest::SetUp();
    // Both are static and outlive a test, so they are cleared before a window can use them.
    SavingStudent::save = nullptr;
    SavingStudent::saves = 0;
    WindowFactory::registerKind(StudentKind, [] { return new SavingStudent; });
    Db::Connection& conn = db();
    conn.execNative(QStringLiteral("INSERT INTO dojangs (db, k, Dojang) VALUES "
                                   "('HQ','HQ.d1','Northside'), ('HQ','HQ.d2','Southside')"));
    conn.execNative(
        QStringLiteral("INSERT INTO family (db, k, fname) VALUES ('HQ','HQ.f1','Lee')"));
    conn.execNative(QStringLiteral("INSERT INTO art (db, k, name, display) VALUES "
                                   "('HQ','HQ.a1','Hapkido',1), ('HQ','HQ.a2','Taekwondo',1)"));
    conn.execNative(
        QStringLiteral("INSERT INTO members (db, k, [Membership Number], [Given Names], "
                       "Surname, Family, active) VALUES "
                       "('HQ','HQ.m1','1042','Ann','Lee','HQ.f1',1)"));
    setNumbering(true);
    // The rows above went in by SQL, behind the back of the lists held in memory, so these are
    // read again before a window opens.
    DataLinks::reloadlists();
}

void StudentWindowTest::TearDown()
{
    // The member windows and whatever they opened (an event window, a payment).
    closeOpenWindows();
    WindowFactory::reset();
    ScanCodeLists::registerFactory({});
    StartupHooks::reset();
    SavingStudent::save = nullptr;
    SchemaTest::TearDown();
}

// Each call puts the next number back to 7, formatted as 0007, so cases in a loop do not depend on
// the numbers taken before them.
void StudentWindowTest::setNumbering(bool on)
{
    db().execNative(QStringLiteral("UPDATE [member generation] SET use=?, pattern='%num', "
                                   "[sequence next]=7, [sequence format]='0000'"),
                    {on ? 1 : 0});
}

QList<frmStudent*> StudentWindowTest::memberWindows()
{
    QList<frmStudent*> windows;
    for (QWidget* w : WindowFactory::loadedOfKind(StudentKind))
        windows << qobject_cast<frmStudent*>(w);
    return windows;
}

frmStudent* StudentWindowTest::open(const QString& key, const QString& art)
{
    Routines::openstudent(key, art);
    // Found by key and visibility, so an empty key gives the first visible window of an unsaved
    // member. Null means that no such window is shown.
    for (frmStudent* w : memberWindows()) {
        if (w->k() == key && w->isVisible())
            return w;
    }
    return nullptr;
}

void StudentWindowTest::settle()
{
    // Only the scheduled deletions are run; other waiting events stay in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void StudentWindowTest::chooseFamily(QWidget* window, const QString& familyKey)
{
    auto* box = child<QComboBox>(window, "cmbfamily");
    QFocusEvent reached(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &reached);
    ComboItems::selectKey(box, familyKey);
}

QString StudentWindowTest::refusedElsewhere(frmStudent* window)
{
    // Earlier messages are dropped so that the count below covers this save alone.
    dialogs().clear();
    EXPECT_FALSE(window->dosave());
    EXPECT_EQ(dialogs().messages().size(), 1);
    // EXPECT does not end the function, so this guards the at(0) below when no message came.
    if (dialogs().messages().isEmpty())
        return {};
    const Dialogs::Message refusal = dialogs().messages().at(0);
    EXPECT_EQ(refusal.title, QLatin1String("Changed Elsewhere"));
    EXPECT_EQ(refusal.icon, Dialogs::Icon::Warning);
    return refusal.text;
}
