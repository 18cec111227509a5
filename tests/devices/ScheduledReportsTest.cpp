// The reports scheduled for class times, run by the background window's report timer through
// the report road with the background window as their caller: once a day each, only on the
// class's days, printed directly when their print option is "default", and the timer always
// going on. Today is Friday 2024-11-15, 14:30.
#include "core/Log.h"
#include "core/ui/StartupHooks.h"
#include "devices/ui/DevicesWindows.h"
#include "devices/ui/frmback.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/devices/DevicesRegistration.h"
#include "tests/support/SchemaTest.h"

#include <QFile>

namespace {

// One call of the report road, as the background window made it. The defaulted comparison lets a
// test compare whole lists of runs.
struct ReportRun
{
    QString report;
    QWidget* caller;
    bool directPrint;
    bool operator==(const ReportRun&) const = default;
};

class ScheduledReportsTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The third report carries a deletion date, which makes it the one whose schedule must be
        // passed over.
        db().execNative("INSERT INTO reports (db, k, name, deleted) VALUES "
                        "('HQ', 'HQ.sheet', 'Attendance sheet', NULL), "
                        "('HQ', 'HQ.roll', 'Class roll', NULL), "
                        "('HQ', 'HQ.old', 'Old sheet', 45000)");
        // Weekday 5 is today, a Friday, and 1 is a Monday, so only the first class meets today.
        friday = classTime("HQ.fri", 5);
        monday = classTime("HQ.mon", 1);
    }
    void TearDown() override
    {
        // The pointer is null if the test has already deleted the window, and deleting null does
        // nothing.
        delete back.data();
        forgetDevicesRegistration();
        // The report road captures this test, so it must be gone before the test is.
        menus::resetServices();
        SchemaTest::TearDown();
    }

    // A weekly class at 15:00 for an hour since 2024-01-01.
    QString classTime(const char* key, int weekday)
    {
        // The start is in minutes after midnight: 900 / 60 = 15:00.
        db().execNative("INSERT INTO ClassTimes (db, k, day, [start time], duration, started, "
                        "recurtype, recurfreq) VALUES ('HQ', ?, ?, 900, 60, 45292, 0, 1)",
                        {QLatin1String(key), weekday});
        return QLatin1String(key);
    }
    // Due 60 minutes before the class: 15:00 less 60 minutes is 14:00, so at 14:30 a schedule for
    // today's class is due at once.
    void schedule(const char* key, const QString& classTime, const char* report,
                  const char* printOptions)
    {
        db().execNative(
            "INSERT INTO ClassReportSched (db, k, classtimek, reportk, minutesbefore, "
            "active, printoptions) VALUES ('HQ', ?, ?, ?, 60, 1, ?)",
            {QLatin1String(key), classTime, QLatin1String(report), QLatin1String(printOptions)});
    }
    // Sorted by schedule key, so the result does not depend on the order in which the schedules
    // were handled. `when` is a whole day number without a time: 45611 is 2024-11-15.
    QStringList history()
    {
        QStringList rows;
        auto rs = db().openNative(
            "SELECT schedk, classtimek, [when] FROM classReportHistory ORDER BY schedk");
        for (; !rs->eof(); rs->moveNext())
            rows << rs->text("schedk") + "|" + rs->text("classtimek") + "|" + rs->text("when");
        return rows;
    }
    // The program's devices and a report road that writes down what it was asked to run.
    frmback* startProgram(bool withReports = true)
    {
        if (withReports)
            menus::services().runreport = [this](const QString& key, QWidget* form,
                                                 ReportParameterSource&, bool direct) {
                // Noted before the failure below is thrown, so a report that fails still counts as
                // a run.
                runs << ReportRun{key, form, direct};
                if (failing.contains(key))
                    throw talvora::Error("The report " + key + " failed.");
            };
        // Comes before the hook is called, since the window the hook creates is the one registered
        // here.
        Devices::registerWindows();
        back = qobject_cast<frmback*>(StartupHooks::hooks().createBackgroundWindow());
        return back;
    }

    QString friday, monday;
    QList<ReportRun> runs;
    // Keys of the reports that throw when they are run.
    QStringList failing;
    // Becomes null by itself when a test deletes the window, which keeps TearDown from deleting it
    // twice.
    QPointer<frmback> back;
};

// Two conditions must hold before the timer starts: the hook that follows the login has been
// called, and a report road is set. Each is shown to be insufficient alone.
TEST_F(ScheduledReportsTest, TheTimerWaitsForTheLoginWindowToGoAndForAReportRoad)
{
    schedule("HQ.six", friday, "HQ.sheet", "default");
    frmback* window = startProgram(false);
    ASSERT_NE(window, nullptr);
    // The login window is still up: nothing runs yet.
    EXPECT_FALSE(window->tmrReports()->isActive());
    StartupHooks::hooks().startBackgroundTimers();
    EXPECT_FALSE(window->tmrReports()->isActive()) << "started without a way to run reports";
    delete window;

    window = startProgram();
    EXPECT_FALSE(window->tmrReports()->isActive());
    StartupHooks::hooks().startBackgroundTimers();
    EXPECT_TRUE(window->tmrReports()->isActive());
    // The first wait is 7 seconds; after a run the interval is 15 seconds.
    EXPECT_EQ(window->tmrReports()->interval(), 7000);
    EXPECT_TRUE(runs.isEmpty());
}

// The four schedules differ in one point each: printed directly, "ask" and so not direct, a class
// that does not meet today, and a deleted report. Three leave a history row, but only two are run.
TEST_F(ScheduledReportsTest, EachDueScheduleIsHandledOnceADayAndRunOnlyOnItsClassDays)
{
    schedule("HQ.six", friday, "HQ.sheet", "default");
    schedule("HQ.ask", friday, "HQ.roll", "ask");
    schedule("HQ.mon", monday, "HQ.sheet", "default");
    schedule("HQ.gone", friday, "HQ.old", "default");
    frmback* window = startProgram();
    StartupHooks::hooks().startBackgroundTimers();

    window->tmrReports_Timer();
    // The order of the runs is not part of what is promised, so they are sorted before the
    // comparison.
    std::sort(runs.begin(), runs.end(),
              [](const ReportRun& a, const ReportRun& b) { return a.report < b.report; });
    EXPECT_EQ(runs, (QList<ReportRun>{{"HQ.roll", window, false}, {"HQ.sheet", window, true}}));
    // Monday's class gets its row although nothing ran; a deleted report is not due at all.
    EXPECT_EQ(history(),
              (QStringList{"HQ.ask|HQ.fri|45611", "HQ.mon|HQ.mon|45611", "HQ.six|HQ.fri|45611"}));
    EXPECT_TRUE(window->tmrReports()->isActive());
    EXPECT_EQ(window->tmrReports()->interval(), 15000);

    // Later that day, and after a restart of the program: nothing again.
    runs.clear();
    // Ten minutes in seconds, to 14:40 on the same day.
    Clock::advance(10 * 60);
    window->tmrReports_Timer();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(history().size(), 3);

    // Next Friday it prints again.
    Clock::advance(7 * 24 * 3600);
    // Now Friday 2024-11-22: the two Friday schedules run again, while the Monday class again has
    // no run.
    window->tmrReports_Timer();
    EXPECT_EQ(runs.size(), 2);
}

// Calls the rebuild directly, so no report road is needed. In November 2024, 45604 is Friday the
// 8th and 45607 Monday the 11th; 45576 is 11 October and must stay out, as must the row left in
// attendprint.
TEST_F(ScheduledReportsTest, AReportOfTheAttendanceMatrixReadsThisMonthsLessons)
{
    db().execScript(
        "INSERT INTO Members (db, k, [Given Names], Surname, active) VALUES "
        "('HQ', 'HQ.ann', 'Ann', 'Ito', 1), ('HQ', 'HQ.bo', 'Bo', 'Lim', 1);"
        "INSERT INTO Attendance (db, k, member, class, [when]) VALUES "
        "('HQ', 'a1', 'HQ.ann', 'HQ.fri', 45604), ('HQ', 'a2', 'HQ.bo', 'HQ.mon', 45607), "
        "('HQ', 'a3', 'HQ.ann', 'HQ.fri', 45576);"
        "INSERT INTO attendprint (k, class, [date], attend) VALUES ('HQ.old', 'x', 1, 'X');");
    frmback* window = startProgram(false);
    // Gives null unless the window offers this interface to Qt's cast, which is how a report's
    // caller can be asked for the matrix.
    auto* matrix = qobject_cast<AttendanceMatrixSource*>(window);
    ASSERT_NE(matrix, nullptr) << "a scheduled report may read the attendance matrix";
    matrix->rebuildAttendMatrix();
    // November's two lessons, not October's, nor what an earlier sheet left.
    QStringList rows;
    auto rs = db().openRecordset(
        "SELECT [Given Names], [date], Attend FROM attendmatrix ORDER BY [date]");
    for (; !rs->eof(); rs->moveNext())
        rows << rs->text("Given Names") + "|" + rs->text("date") + "|" + rs->text("Attend");
    EXPECT_EQ(rows, (QStringList{"Ann|45604|X", "Bo|45607|X"}));
}

// The handler has to rearm the timer on every way out: nothing due, a database error, an open
// transaction and failing reports. One way missed would end scheduled reports until the next
// start.
TEST_F(ScheduledReportsTest, TheTimerGoesOnAfterAnEmptyRunAFailureAndAnOpenTransaction)
{
    Log::install();
    Log::reopen();
    frmback* window = startProgram();
    StartupHooks::hooks().startBackgroundTimers();
    // The interval is checked as well, because 15 seconds shows that the handler set the timer
    // again; after the start alone it would still be 7.
    const auto goesOn = [&] {
        return window->tmrReports()->isActive() && window->tmrReports()->interval() == 15000;
    };

    window->tmrReports_Timer();
    EXPECT_TRUE(goesOn()) << "after an empty run";

    schedule("HQ.six", friday, "HQ.sheet", "default");
    db().failStatement(1);
    window->tmrReports_Timer();
    // Lifted at once, so that the statements further down run normally.
    db().clearFailure();
    EXPECT_TRUE(goesOn()) << "after a database error";
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "a background job shows no box";

    {
        // Lives only to the end of this block. HQ.six is due all the while and must wait, since
        // its history row would otherwise be undone if the outer transaction rolled back.
        Db::Transaction open(db());
        window->tmrReports_Timer();
        EXPECT_TRUE(goesOn()) << "while a transaction is open";
        EXPECT_TRUE(runs.isEmpty()) << "ran inside someone else's transaction";
    }

    // A report that fails leaves the others to run.
    schedule("HQ.ask", friday, "HQ.roll", "ask");
    failing << "HQ.roll"
            << "HQ.sheet";
    // HQ.six runs here at last, so neither the database error nor the open transaction used up its
    // turn for the day.
    window->tmrReports_Timer();
    Log::uninstall();
    EXPECT_TRUE(goesOn());
    EXPECT_EQ(runs.size(), 2);
    // Both failed reports have their row, so a failure still counts as handled for today.
    EXPECT_EQ(history().size(), 2);
    QFile log(Log::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is where these failures show, and both names must be in it: the first failure must
    // not hide the second.
    const QByteArray written = log.readAll();
    EXPECT_TRUE(written.contains("The report HQ.roll failed.")) << written.toStdString();
    EXPECT_TRUE(written.contains("The report HQ.sheet failed."));
}

} // namespace
