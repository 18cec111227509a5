// The start-up road: the splash that fades in and starts the set-up by itself, the login
// window, the post-login set-up, a first start on an empty home folder and the homes a start-up
// must refuse.
#include "core/BackgroundCheck.h"
#include "core/DBCalls.h"
#include "core/Registry.h"
#include "core/RoutinesHash.h"
#include "core/RoutinesUser.h"
#include "core/Session.h"
#include "core/StartupFailure.h"
#include "core/WholeFileCheck.h"
#include "core/cmd5.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/dlgWizard1.h"
#include "core/ui/frmLoadup.h"
#include "platform/db/Connection.h"
#include "tests/support/BrokenDatabases.h"
#include "tests/support/NoDatabaseTest.h"
#include "tests/support/PendingEvents.h"
#include "tests/support/SchemaTest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <future>

namespace {
// Records which steps of the roads ran.
struct Trace
{
    QStringList steps;
    void install()
    {
        auto& h = StartupHooks::hooks();
        h.restoreWindows = [this](const std::function<void(int, QWidget*)>& done,
                                  const std::function<void()>&) {
            steps << "restore";
            done(0, nullptr);
        };
        h.openFirstMemberList = [this](const std::function<void(QWidget*)>& done,
                                       const std::function<void()>&) {
            steps << "memberlist";
            done(nullptr);
        };
        h.openTodo = [this] { steps << "todo"; };
        h.closehelp = [this] { steps << "closehelp"; };
        h.startBackgroundTimers = [this] { steps << "timers"; };
    }
};
} // namespace

class StartupRoadTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        QCoreApplication::setApplicationVersion("3.3.2");
        // A school past its first run: the wizard has made the instructor.
        db().execNative("update members set k='HQ.1', [given names]='Ann', surname='Lee' "
                        "where k='NEWINSTALL'");
        DBCalls::setsysvar("Instructor", "HQ.1");
        DBCalls::setsysvar("Organisation", "Tiger Dojo");
        trace.install();
    }
    void TearDown() override
    {
        // A program's end asked for by this test runs here at the latest, not in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        StartupHooks::reset();
        Routines::resetStartup();
        SchemaTest::TearDown();
    }
    // The program's end runs once the handler that asked for it has returned.
    static bool programEnds()
    {
        return QTest::qWaitFor([] { return !DBCalls::gConn().isOpen(); }, 2000);
    }
    void allowLogin(const QString& user, const QString& password)
    {
        db().execNative("update members set canlogin=1, username=?, password=? where k='HQ.1'",
                        {user, Routines::gHash().SHA256(password)});
    }
    static void tickUntilStill(frmLoadup& w, int maxTicks = 20)
    {
        for (int i = 0; i < maxTicks && w.opacity() < 255; ++i)
            w.tfade_Timer();
    }
    // Shows the About box modally, fully faded in, does `act` in it and then runs its fade-out;
    // true when that closed it (a guard ends the modal loop otherwise).
    static bool closesWhileShownAsAbout(frmLoadup& about, const std::function<void()>& act)
    {
        QTimer::singleShot(0, [&] {
            tickUntilStill(about);
            act();
            EXPECT_EQ(about.fadeStep(), -25); // it fades out, then closes
            for (int i = 0; i < 12 && about.isVisible(); ++i)
                about.tfade_Timer();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &about, [&] { about.done(QDialog::Rejected); });
        guard.start(5000);
        about.showAbout();
        return guard.isActive();
    }
    // The splash past its set-up, told to go; its end is noted as "unloaded".
    frmLoadup* unloadedAfterTheSetUp()
    {
        auto* splash = new frmLoadup;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(splash, &frmLoadup::unloaded, [this] { trace.steps << "unloaded"; });
        splash->show();
        splash->beginSetup();
        splash->unload();
        return splash;
    }
    Trace trace;
};

TEST_F(StartupRoadTest, SplashShowsWholeAtItsFirstTickAndStartsTheSetUp)
{
    frmLoadup splash;
    EXPECT_EQ(splash.findChild<QLabel*>("lblProductName")->text(), "Tiger Dojo");
    EXPECT_EQ(splash.findChild<QLabel*>("lblVersion")->text(), "Version 3.3.2");
    EXPECT_EQ(splash.opacity(), 5);
    EXPECT_TRUE(trace.steps.isEmpty());
    splash.tfade_Timer(); // no fade to wait for: the set-up runs while the splash is shown
    EXPECT_EQ(splash.opacity(), 255);
    EXPECT_EQ(trace.steps, (QStringList{"restore", "memberlist"}));
    EXPECT_EQ(Routines::gUser(), "HQ.1"); // nobody logs in: the instructor is the user
}

TEST_F(StartupRoadTest, TheRoadStartsTheSetUpOnceBackInTheEventLoopWithoutWaitingForAFade)
{
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    PendingEvents pending;
    ASSERT_TRUE(Routines::startup());
    EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the road";
    QPointer<frmLoadup> splash = Routines::gSplash();
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->opacity(), 255);  // shown whole at once
    EXPECT_TRUE(trace.steps.isEmpty()); // not inside the road itself
    // Queued calls alone, no timer: the set-up needs no tick of any fade.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(trace.steps, (QStringList{"restore", "memberlist"}));
    EXPECT_EQ(Routines::gUser(), "HQ.1");
}

TEST_F(StartupRoadTest, TheLoginWindowWaitsAtFullOpacity)
{
    allowLogin("Ann", "secret");
    frmLoadup splash;
    splash.needlogin();
    EXPECT_EQ(splash.windowTitle(), "Login");
    EXPECT_FALSE(splash.findChild<QLineEdit*>("txtuser")->isHidden());
    tickUntilStill(splash);
    EXPECT_EQ(splash.opacity(), 255);
    EXPECT_TRUE(trace.steps.isEmpty());
}

TEST_F(StartupRoadTest, LoginChecksNameAndPassword)
{
    allowLogin("Ann", "secret");
    struct Case
    {
        const char* user;
        const char* password;
        bool in;
    };
    const Case cases[] = {
        {"Ann", "wrong", false},
        {"ann", "secret", true}, // user names compare as the database compares text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        trace.steps.clear();
        frmLoadup splash;
        splash.needlogin();
        auto* user = splash.findChild<QLineEdit*>("txtuser");
        auto* password = splash.findChild<QLineEdit*>("txtpass");
        auto* login = splash.findChild<QPushButton*>("cmdlogin");
        user->setText(c.user);
        password->setText(c.password);
        QTest::mouseClick(login, Qt::LeftButton);
        EXPECT_EQ(trace.steps.contains("restore"), c.in);
        if (!c.in) {
            EXPECT_EQ(user->text(), c.user);
            EXPECT_TRUE(password->text().isEmpty());
            EXPECT_FALSE(login->isEnabled()); // a short rest after a wrong attempt
            EXPECT_TRUE(QTest::qWaitFor([&] { return login->isEnabled(); }, 3000));
        } else {
            EXPECT_EQ(Routines::gUser(), "HQ.1");
        }
        EXPECT_TRUE(dialogs().asked().isEmpty()); // no message either way
    }
}

TEST_F(StartupRoadTest, StoredDigestsCompareWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        QVariant stored;
        const char* typed;
        bool in;
    };
    const QString digest = Routines::gHash().SHA256("secret");
    const Case cases[] = {
        {"an upper-case digest", digest.toUpper(), "secret", true},
        {"no digest stored, nothing typed", QVariant(), "", false},
        {"no digest stored, a password typed", QVariant(), "secret", false},
        {"blanks are part of the password", digest, " secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("update members set canlogin=1, username='Ann', password=? where k='HQ.1'",
                        {c.stored});
        trace.steps.clear();
        frmLoadup splash;
        splash.needlogin();
        splash.findChild<QLineEdit*>("txtuser")->setText("Ann");
        splash.findChild<QLineEdit*>("txtpass")->setText(c.typed);
        QTest::mouseClick(splash.findChild<QPushButton*>("cmdlogin"), Qt::LeftButton);
        EXPECT_EQ(trace.steps.contains("restore"), c.in);
    }
}

TEST_F(StartupRoadTest, AnApostropheInTheUserNameIsHarmless)
{
    allowLogin("O'Brien", "pw");
    frmLoadup splash;
    splash.needlogin();
    splash.findChild<QLineEdit*>("txtuser")->setText("O'Brien");
    splash.findChild<QLineEdit*>("txtpass")->setText("pw");
    QTest::mouseClick(splash.findChild<QPushButton*>("cmdlogin"), Qt::LeftButton);
    EXPECT_TRUE(trace.steps.contains("restore"));
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(StartupRoadTest, CancelEndsTheProgramWithoutSavingWindows)
{
    bool saved = false;
    StartupHooks::hooks().savelayout = [&](bool) { saved = true; };
    auto* splash = new frmLoadup;
    splash->needlogin();
    splash->show();
    QTest::mouseClick(splash->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    EXPECT_TRUE(programEnds());
    EXPECT_TRUE(trace.steps.contains("closehelp"));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(StartupRoadTest, CancelEndsTheProgramOnlyAfterItsHandlerHasReturned)
{
    // Ending the program deletes the login window; deleted while its own key or click handler
    // still runs, the program would crash on the way back.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "Cancel");
        trace.steps.clear();
        if (!db().isOpen())
            db().open(databasePath(), false);
        auto* login = new frmLoadup;
        login->setAttribute(Qt::WA_DeleteOnClose);
        login->needlogin();
        login->show();
        bool handlerReturned = false;
        bool deletedInsideHandler = false;
        QObject::connect(login, &QObject::destroyed,
                         [&] { deletedInsideHandler = !handlerReturned; });
        if (byKey)
            QTest::keyClick(login->findChild<QLineEdit*>("txtuser"), Qt::Key_Escape);
        else
            QTest::mouseClick(login->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        handlerReturned = true;
        EXPECT_FALSE(deletedInsideHandler);
        EXPECT_TRUE(programEnds());
        EXPECT_TRUE(trace.steps.contains("closehelp"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(StartupRoadTest, ClosingTheLoginWindowEndsTheProgramAsCancelDoes)
{
    auto* splash = new frmLoadup;
    splash->needlogin();
    splash->show();
    splash->close(); // from its control menu
    EXPECT_TRUE(QTest::qWaitFor([&] { return trace.steps.contains("closehelp"); }, 2000));
    EXPECT_FALSE(DBCalls::gConn().isOpen());
}

TEST_F(StartupRoadTest, UnloadingAfterTheSetUpFadesOutAndStartsTheBackgroundTimers)
{
    frmLoadup* splash = unloadedAfterTheSetUp();
    QPointer<frmLoadup> guard(splash);
    EXPECT_TRUE(splash->isVisible()); // it fades out first
    EXPECT_EQ(splash->fadeStep(), -25);
    for (int i = 0; i < 11 && guard && guard->isVisible(); ++i)
        splash->tfade_Timer();
    ASSERT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_EQ(trace.steps.count("unloaded"), 1);
}

// Exit while the splash still fades out over the first window: the closing road closes it at
// once, and its end starts nothing on the session that is closing.
TEST_F(StartupRoadTest, TheClosingRoadClosesAFadingSplashAtOnceAndItsEndStartsNothing)
{
    QPointer<frmLoadup> guard(unloadedAfterTheSetUp());
    ASSERT_TRUE(guard->isVisible()); // it fades out

    EXPECT_TRUE(Routines::closeall(false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(trace.steps.contains("unloaded"));
    EXPECT_FALSE(DBCalls::gConn().isOpen());
}

TEST_F(StartupRoadTest, TheAboutBoxClosesOnAClickButTheSplashDoesNot)
{
    {
        frmLoadup splash;
        splash.show();
        QTest::mouseClick(splash.findChild<QLabel*>("lblVersion"), Qt::LeftButton);
        EXPECT_EQ(splash.fadeStep(), 25); // a click on the start-up splash does nothing
    }
    trace.steps.clear();

    frmLoadup about;
    const bool closed = closesWhileShownAsAbout(about, [&] {
        EXPECT_TRUE(about.pb()->isHidden());
        EXPECT_FALSE(about.findChild<QLabel*>("lblKVURL")->isHidden());
        QTest::mouseClick(about.findChild<QLabel*>("lblKVURL"), Qt::LeftButton);
        EXPECT_EQ(about.fadeStep(), 25); // the link is followed, the box stays
        QTest::mouseClick(about.findChild<QLabel*>("lblProductName"), Qt::LeftButton);
    });
    EXPECT_TRUE(closed) << "the About box did not close on the click";
    EXPECT_TRUE(trace.steps.isEmpty()); // the About box never starts the set-up
}

TEST_F(StartupRoadTest, AMissingSchoolNameLeavesTheSplashBlank)
{
    db().execNative("delete from [System Variables] where variable='Organisation'");
    frmLoadup splash;
    EXPECT_TRUE(splash.findChild<QLabel*>("lblProductName")->text().isEmpty());
    EXPECT_EQ(splash.opacity(), 5);
    tickUntilStill(splash);
    EXPECT_TRUE(trace.steps.contains("restore"));
}

TEST_F(StartupRoadTest, KeysCloseTheAboutBoxAndEscapeCancelsTheLogin)
{
    {
        frmLoadup splash;
        splash.show();
        QTest::keyClick(&splash, Qt::Key_Escape);
        QTest::keyClick(&splash, Qt::Key_A);
        EXPECT_TRUE(splash.isVisible()); // the start-up splash ignores keys
        EXPECT_EQ(splash.fadeStep(), 25);

        frmLoadup about;
        const bool closed =
            closesWhileShownAsAbout(about, [&] { QTest::keyClick(&about, Qt::Key_Space); });
        EXPECT_TRUE(closed) << "the About box did not close on a key";
    }
    // Cancel closes every window, so the ones above are gone first.
    auto* login = new frmLoadup;
    login->needlogin();
    login->show();
    QTest::keyClick(login->findChild<QLineEdit*>("txtuser"), Qt::Key_Escape);
    EXPECT_TRUE(programEnds());
    EXPECT_TRUE(trace.steps.contains("closehelp"));
}

TEST_F(StartupRoadTest, CancelEndsTheProgramEvenWhenAClosingStepFails)
{
    StartupHooks::hooks().closehelp = [] { throw std::runtime_error("help would not close"); };
    auto* splash = new frmLoadup;
    QPointer<frmLoadup> guard(splash);
    splash->needlogin();
    splash->show();
    // An exception leaving the click would end the test program here.
    QTest::mouseClick(splash->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs().messages().isEmpty(); }, 2000));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Error");
    EXPECT_EQ(dialogs().messages().first().text, "help would not close");
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(StartupRoadTest, TheRoadShowsTheLoginWindowWhenAMemberMayLogIn)
{
    allowLogin("Ann", "secret");
    ASSERT_TRUE(Routines::startup());
    QPointer<frmLoadup> splash = Routines::gSplash();
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->isLoginMode());
    tickUntilStill(*splash);
    EXPECT_TRUE(trace.steps.isEmpty()) << "the set-up waits for the login";

    splash->findChild<QLineEdit*>("txtuser")->setText("Ann");
    splash->findChild<QLineEdit*>("txtpass")->setText("secret");
    QTest::mouseClick(splash->findChild<QPushButton*>("cmdlogin"), Qt::LeftButton);
    EXPECT_TRUE(trace.steps.contains("restore"));
    EXPECT_EQ(Routines::gUser(), "HQ.1");
    for (int i = 0; i < 12 && splash && splash->isVisible(); ++i)
        splash->tfade_Timer();
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    EXPECT_TRUE(trace.steps.contains("timers"));
}

TEST_F(StartupRoadTest, ALoginCheckThatFailsAsksForALogin)
{
    allowLogin("Ann", "secret");
    // The check's query cannot run, though the column is there: it is worked out at each read,
    // and fails. Nobody may be let in unchecked because of it.
    db().execScript("alter table members rename column canlogin to canlogin_gone;"
                    "alter table members add column canlogin as (json('not json'))");
    ASSERT_TRUE(Routines::startup());
    QPointer<frmLoadup> splash = Routines::gSplash();
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isLoginMode());
    tickUntilStill(*splash);
    EXPECT_TRUE(trace.steps.isEmpty()) << "the set-up started without a login";
}

TEST_F(StartupRoadTest, ASecondLoginWhileTheWindowFadesOutIsIgnored)
{
    allowLogin("Ann", "secret");
    ASSERT_TRUE(Routines::startup());
    QPointer<frmLoadup> splash = Routines::gSplash();
    ASSERT_FALSE(splash.isNull());
    tickUntilStill(*splash);
    splash->findChild<QLineEdit*>("txtuser")->setText("Ann");
    splash->findChild<QLineEdit*>("txtpass")->setText("secret");
    auto* login = splash->findChild<QPushButton*>("cmdlogin");
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_EQ(trace.steps.count("restore"), 1);
    ASSERT_TRUE(splash && splash->isVisible()); // fading out
    // A double click, Enter pressed twice, or Escape right after the login.
    splash->cmdlogin_Click();
    QTest::keyClick(splash->findChild<QLineEdit*>("txtpass"), Qt::Key_Return);
    QTest::keyClick(splash, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // where the program's end runs
    EXPECT_EQ(trace.steps.count("restore"), 1);
    EXPECT_FALSE(trace.steps.contains("closehelp"));
    EXPECT_TRUE(DBCalls::gConn().isOpen());
}

TEST_F(StartupRoadTest, ALoginWhoseSetUpFailsEndsTheProgram)
{
    allowLogin("Ann", "secret");
    StartupHooks::hooks().restoreWindows = nullptr;
    StartupHooks::hooks().openFirstMemberList = [](const std::function<void(QWidget*)>&,
                                                   const std::function<void()>&) {
        throw std::runtime_error("no member list");
    };
    ASSERT_TRUE(Routines::startup());
    QPointer<frmLoadup> splash = Routines::gSplash();
    ASSERT_FALSE(splash.isNull());
    splash->findChild<QLineEdit*>("txtuser")->setText("Ann");
    splash->findChild<QLineEdit*>("txtpass")->setText("secret");
    QTest::mouseClick(splash->findChild<QPushButton*>("cmdlogin"), Qt::LeftButton);
    EXPECT_TRUE(dialogs().wasAsked("no member list"));
    // Left as it was, the login window would sit with nothing behind it.
    EXPECT_TRUE(programEnds());
    EXPECT_TRUE(trace.steps.contains("closehelp"));
    EXPECT_EQ(StartupFailure::exitStatus(), 1);
}

TEST_F(StartupRoadTest, NothingInTheLoginWindowOverlapsAtTheDefaultOrALargerFont)
{
    const QFont original = QApplication::font();
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = original;
        font.setPointSizeF(original.pointSizeF() * scale);
        QApplication::setFont(font);
        frmLoadup window;
        window.needlogin();
        QList<QWidget*> shown;
        for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isHidden() && w->objectName() != "Frame1")
                shown << w;
        }
        ASSERT_TRUE(shown.contains(window.findChild<QLabel*>("lblVersion")));
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " and "
                    << shown[j]->objectName().toStdString();
            }
            if (auto* label = qobject_cast<QLabel*>(shown[i]); label && !label->text().isEmpty()) {
                EXPECT_LE(label->fontMetrics().height(), label->height())
                    << label->objectName().toStdString();
            }
        }
    }
    QApplication::setFont(original);
}

TEST_F(StartupRoadTest, WithoutALoginTheSplashFadesInAndOutByItself)
{
    ASSERT_TRUE(Routines::startup());
    QPointer<frmLoadup> splash = Routines::gSplash();
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->isLoginMode());
    for (int i = 0; i < 25 && splash && splash->isVisible(); ++i)
        splash->tfade_Timer();
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    EXPECT_EQ(trace.steps, (QStringList{"restore", "memberlist", "timers"}));
    EXPECT_EQ(Routines::gUser(), "HQ.1");
}

TEST_F(StartupRoadTest, OverdueTasksOpenTheToDoWindow)
{
    struct Case
    {
        const char* name;
        int dueInDays;
        bool opens;
    };
    const Case cases[] = {
        {"due yesterday", -1, true}, {"due today", 0, true}, {"due tomorrow", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from todo");
        db().execNative("insert into todo (k, due) values ('T.1', ?)",
                        {QDate(2024, 11, 15).addDays(c.dueInDays)});
        trace.steps.clear();
        const PendingEvents pending;
        Routines::afterlogin();
        EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the set-up";
        EXPECT_EQ(trace.steps.contains("todo"), c.opens);
    }
}

TEST_F(StartupRoadTest, UnclaimedFingerprintRowsGoOnlyAfterADay)
{
    db().execNative("insert into [other id] (k, member, created) values ('O.1', null, ?), "
                    "('O.2', null, ?), ('O.3', 'HQ.1', ?)",
                    {QDateTime(QDate(2024, 11, 13), QTime(9, 0)),
                     QDateTime(QDate(2024, 11, 15), QTime(14, 0)),
                     QDateTime(QDate(2024, 11, 1), QTime(9, 0))});
    Routines::afterlogin();
    EXPECT_EQ(
        db().scalarNative("select group_concat(k) from (select k from [other id] order by k)"),
        "O.2,O.3");
}

class FirstStartTest : public NoDatabaseTest
{
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        StartupHooks::reset();
        Routines::resetStartup();
        NoDatabaseTest::TearDown();
    }
};

TEST_F(FirstStartTest, AnEmptyHomeRunsTheWizardAndShowsTheSplash)
{
    QTimer::singleShot(0, [] {
        auto* wizard = qobject_cast<dlgWizard1*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        const QStringList texts = {"Tiger Dojo", "Ann", "Lee", "Main Hall"};
        for (int i = 0; i < 4; ++i) {
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(wizard->txt(i), &in);
            wizard->txt(i)->setText(texts[i]);
        }
        QTest::mouseClick(wizard->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(Routines::startup());
    EXPECT_TRUE(QFile::exists(homeFile("data.kvd")));
    Db::Connection& conn = DBCalls::gConn();
    const QString member = DBCalls::gDB() + ".1";
    EXPECT_EQ(conn.scalarNative("select surname from members where k=?", {member}), "Lee");
    EXPECT_EQ(DBCalls::getsysvar("Instructor", ""), member);
    frmLoadup* splash = Routines::gSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->isLoginMode());
}

TEST_F(FirstStartTest, CancellingTheWizardEndsTheRoadWithNothingWritten)
{
    QTimer::singleShot(0, [this] {
        auto* wizard = qobject_cast<dlgWizard1*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        dialogs().answer(Dialogs::Yes);
        wizard->close();
    });
    EXPECT_FALSE(Routines::startup());
    EXPECT_EQ(Routines::gSplash(), nullptr);
    EXPECT_EQ(DBCalls::gConn().scalarNative("select count(*) from members where k='NEWINSTALL'"),
              1);
}

TEST_F(FirstStartTest, ADatabaseThatFailsAtTheWizardCheckEndsTheRoadWithAMessage)
{
    // Every check of the opening passes, but the members cannot be read: a column of their
    // table works out its value and fails at every read.
    prepareDatabase(homeFile("data.kvd"),
                    "alter table members add column unreadable as (json('not json'))");
    EXPECT_FALSE(Routines::startup());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "FATAL DB Error");
    EXPECT_TRUE(dialogs().messages()[0].text.contains("malformed JSON"));
    EXPECT_EQ(Routines::gSplash(), nullptr);
}

TEST_F(FirstStartTest, AnOldDatabaseEndsTheRoad)
{
    prepareDatabase(homeFile("data.kvd"),
                    "update [System Variables] set value='3.3.1' where variable='DB Version'");
    EXPECT_FALSE(Routines::startup());
    EXPECT_TRUE(dialogs().wasAsked("DB Version Error"));
    EXPECT_EQ(Routines::gSplash(), nullptr);
}

// Each refused database ends the road with one critical message naming the file, a failing
// exit status, the file as it was and no location stored.
TEST_F(FirstStartTest, EachRefusedDatabaseEndsTheRoadWithAMessageNamingIt)
{
    int index = 0;
    for (const BrokenDatabase& c : brokenDatabases()) {
        SCOPED_TRACE(c.name);
        const QString root = homeFile(QStringLiteral("case%1").arg(index++));
        QDir().mkpath(root);
        const PreparedHome prepared = c.prepare(root);
        qputenv("TALVORA_HOME", prepared.home.toUtf8());
        const QByteArray before = bytesOf(prepared.watched);
        Session::reset();
        StartupFailure::reset();
        dialogs().clear();

        EXPECT_FALSE(Routines::startup());
        EXPECT_EQ(StartupFailure::exitStatus(), 1);
        EXPECT_FALSE(DBCalls::gConn().isOpen());
        EXPECT_EQ(Routines::gSplash(), nullptr);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message shown = dialogs().messages()[0];
        EXPECT_EQ(shown.icon, Dialogs::Icon::Critical);
        EXPECT_TRUE(shown.text.contains(QLatin1String(c.says))) << shown.text.toStdString();
        const QString database = QDir(prepared.home).filePath("data.kvd");
        EXPECT_TRUE(shown.text.contains(database)) << shown.text.toStdString();

        EXPECT_EQ(bytesOf(prepared.watched), before);
        // Journal files are left only by the other program that holds the lock.
        EXPECT_EQ(QFile::exists(database + "-wal"), prepared.holder != nullptr);
        EXPECT_FALSE(QFile::exists(database + "-journal"));
        EXPECT_EQ(Registry::getregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                         "DB Location", "<none>"),
                  "<none>");
        QFile::setPermissions(prepared.home,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

namespace {
// A school past its first run whose [ledger] a failing disk has spoiled.
PreparedHome schoolWithSpoiledLedger(const QString& root)
{
    return homeWithSpoiledTable(root, "ledger",
                                "update members set k='HQ.1' where k='NEWINSTALL';"
                                "update [System Variables] set value='HQ.1' where "
                                "variable='Instructor'");
}

// The check of the whole file that the opening started, through to its end and its report,
// with no timer run meanwhile: the splash's fade would show the first window early.
bool checkEnds()
{
    BackgroundCheck* check = Routines::wholeFileCheck();
    if (!check)
        return false;
    check->waitUntilEnded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return check->result().has_value();
}

// Runs the road up to the splash and lets the check of the whole file end; false when the road
// ended early.
bool startAndLetTheCheckEnd()
{
    if (!Routines::startup())
        return false;
    EXPECT_TRUE(checkEnds()) << "the check never ended";
    return true;
}

// The set-up and the splash's fade-out, as the event loop would run them.
void runToTheFirstWindow()
{
    QPointer<frmLoadup> splash = Routines::gSplash();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the set-up
    for (int i = 0; i < 12 && splash && splash->isVisible(); ++i)
        splash->tfade_Timer(); // its fade-out
}
} // namespace

// The start checks only the tables it reads and writes; damage elsewhere is found by the check of
// the whole file that runs beside it. It is told once the first window shows, and ends the
// program with the message a damaged file gets at start; nothing has been written to the file.
TEST_F(FirstStartTest, DamageTheStartDoesNotReadIsFoundAfterTheFirstWindowAndEndsTheProgram)
{
    const PreparedHome home = schoolWithSpoiledLedger(homePath());
    qputenv("TALVORA_HOME", home.home.toUtf8());
    const QByteArray before = bytesOf(home.watched);
    ASSERT_TRUE(startAndLetTheCheckEnd());
    // What it found is not told before the first window.
    EXPECT_TRUE(dialogs().messages().isEmpty());
    runToTheFirstWindow();

    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message shown = dialogs().messages()[0];
    EXPECT_EQ(shown.title, "FATAL DB Error");
    EXPECT_EQ(shown.icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(shown.text.contains("is damaged: the table [ledger]")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QDir::toNativeSeparators(home.watched)))
        << shown.text.toStdString();
    EXPECT_EQ(StartupFailure::exitStatus(), 1);
    // Everything closes as File, Exit does, once the message's handler has returned.
    EXPECT_TRUE(DBCalls::gConn().isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_FALSE(DBCalls::gConn().isOpen());
    StartupFailure::reset();
    // Neither the start (its journal, its clean-up of fingerprints) nor the closing wrote.
    EXPECT_EQ(bytesOf(home.watched), before);
    EXPECT_FALSE(QFile::exists(home.watched + "-wal"));
    EXPECT_FALSE(QFile::exists(home.watched + "-journal"));
}

TEST_F(FirstStartTest, ClosingBeforeTheFirstWindowEndsTheCheckAndShowsNothing)
{
    const PreparedHome home = schoolWithSpoiledLedger(homePath());
    qputenv("TALVORA_HOME", home.home.toUtf8());
    const QByteArray before = bytesOf(home.watched);
    ASSERT_TRUE(Routines::startup());
    QPointer<BackgroundCheck> check = Routines::wholeFileCheck();
    ASSERT_FALSE(check.isNull()); // started by the opening
    // The closing road: the windows go, then closedb, whether the check still runs or not.
    delete Routines::gSplash();
    Session::reset();
    EXPECT_TRUE(check.isNull());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(StartupFailure::exitStatus(), 0);
    EXPECT_EQ(bytesOf(home.watched), before);
}

// The clean-up of unclaimed fingerprint rows and the location kept in the settings go ahead
// while the check of the whole file still reads: nothing waits for it.
TEST_F(FirstStartTest, TheStartsOwnWritesGoAheadWhileTheCheckReads)
{
    QDir().mkpath(homeFile("school"));
    const QString database = homeFile("school/data.kvd");
    copySchemaDatabase(database, "update members set k='HQ.1' where k='NEWINSTALL';"
                                 "update [System Variables] set value='HQ.1' where "
                                 "variable='Instructor';"
                                 "insert into [other id] (k, member, created) values "
                                 "('O.1', null, 40000);"
                                 "PRAGMA journal_mode=DELETE");
    qputenv("TALVORA_HOME", homeFile("school").toUtf8());
    const auto journal = [&] { return int(bytesOf(database).at(18)); }; // 1 rollback, 2 WAL
    ASSERT_EQ(journal(), 1);
    // The check the opening starts, held until the test lets it end.
    std::promise<QString> decided;
    const std::shared_future<QString> told = decided.get_future().share();
    WholeFileCheck::start(database, [told](Db::Connection&) { return told.get(); });
    ASSERT_TRUE(Routines::startup());
    runToTheFirstWindow();

    EXPECT_TRUE(Routines::wholeFileCheck()->isRunning());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(journal(), 2);
    EXPECT_EQ(DBCalls::gConn().scalarNative("select count(*) from [other id]"), 0);
    // Kept relative to the home folder it lies in.
    EXPECT_EQ(Registry::getregstring(Registry::HKeyLocalMachine, "Software\\Corvessa\\Talvora",
                                     "DB Location", "<none>"),
              "data.kvd");
    decided.set_value(QString());
    EXPECT_TRUE(checkEnds());
}
