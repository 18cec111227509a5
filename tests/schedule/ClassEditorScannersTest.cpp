// The Scanners tab of the class-time editor: one row per live scan device with the class time's
// stored windows, the check that refuses a window too short or clashing with another class
// time's, and the rows OK writes.
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/ScannerWindows.h"
#include "tests/schedule/ClassEditorFixture.h"

#include <QPushButton>

// Each test starts with five scan devices of which the tab lists two, then drives the real editor:
// windows are stored straight in the database, edits go in through the grid, and results are read
// back from the grid, the dialogs or the table.
class ClassEditorScannersTest : public ClassEditorFixture
{
protected:
    void SetUp() override
    {
        ClassEditorFixture::SetUp();
        // The clash message is compared word for word and holds times such as "5:45 PM", so the
        // locale must not depend on the machine.
        useLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Front Door and Side Door are the two devices the tab should list, Side Door even though
        // it has no port. Each of the others fails for one reason: Till Drawer is a cash drawer,
        // Back Door is not enabled and Old Door has a deletion date.
        db().execNative("INSERT INTO inputdevices (db, k, name, enabled, port, cashdraw, deleted) "
                        "VALUES ('HQ', 'HQ.front', 'Front Door', 1, 1, 0, NULL), "
                        "('HQ', 'HQ.side', 'Side Door', 1, NULL, 0, NULL), "
                        "('HQ', 'HQ.till', 'Till Drawer', 1, 2, 1, NULL), "
                        "('HQ', 'HQ.off', 'Back Door', 0, 3, 0, NULL), "
                        "('HQ', 'HQ.gone', 'Old Door', 1, 4, 0, 45000)");
    }

    // Inserts the row without going through the editor, so a test can also store what the tab
    // would not offer, such as a window for a deleted device. The class time key is not looked up
    // first.
    void window(const QString& classTime, const char* device, bool use, const QVariant& before,
                const QVariant& minutes)
    {
        db().execNative("INSERT INTO inputsforclasses (classk, inputk, [use], minutesbeforestart, "
                        "minutes) VALUES (?, ?, ?, ?, ?)",
                        {classTime, QLatin1String(device), use, before, minutes});
    }
    static Grid& scanners(dlgClassName* editor)
    {
        return child<GridView>(editor, "tlstscan")->grid();
    }
    // What the tab shows: "device|use|from|duration" per row, the box as "x" or "-".
    static QStringList shownRows(dlgClassName* editor)
    {
        // The texts are read by column number, 1 to 4, while setRow writes by column name. Moving
        // a column in the tab therefore breaks this reader but not the writer.
        Grid& grid = scanners(editor);
        QStringList rows;
        for (int row = 0; row < grid.rowCount(); ++row)
            rows << grid.cellView(row, 1).text + "|" +
                        (grid.cellView(row, 2).check == Qt::Checked ? "x" : "-") + "|" +
                        grid.cellView(row, 3).text + "|" + grid.cellView(row, 4).text;
        return rows;
    }
    // The user ticks or unticks a device and types its minutes.
    static void setRow(dlgClassName* editor, int row, bool use, const QString& before,
                       const QString& duration)
    {
        Grid& grid = scanners(editor);
        // The box is set through the cell and the minutes as plain text, so input such as "0.4" or
        // "1e3" reaches the check just as typed.
        grid.cell(row, QStringLiteral("use")).setCheck(use ? Qt::Checked : Qt::Unchecked);
        grid.setValue(row, QStringLiteral("before"), before);
        grid.setValue(row, QStringLiteral("duration"), duration);
    }
    QString windows()
    {
        // The inner query fixes the order by device key. The ifnull calls matter because joining a
        // NULL with || gives NULL and group_concat skips NULLs: without them a window with no
        // minutes would vanish from the result instead of showing an empty part.
        return db()
            .scalarNative("SELECT group_concat(inputk || ':' || [use] || ':' || "
                          "ifnull(minutesbeforestart, '') || ':' || ifnull(minutes, ''), ' ') "
                          "FROM (SELECT * FROM inputsforclasses ORDER BY inputk)")
            .toString();
    }
};

TEST_F(ClassEditorScannersTest, TheTabListsTheLiveScanDevicesWithTheStoredWindows)
{
    const QString key = classTime({.day = 1});
    // An unticked window still has its minutes, and the tab is expected to show them beside the
    // empty box.
    window(key, "HQ.side", false, 10, 30);
    // A stored, ticked window must not bring an unlisted device into the tab.
    window(key, "HQ.till", true, 5, 5);
    // This window belongs to another class time. If the tab did not filter by class time, Front
    // Door would show 15 and 45 instead of blanks.
    window("HQ.elsewhere", "HQ.front", true, 15, 45);
    // 11 November 2024 is a Monday, the weekday of the class time stored above.
    dlgClassName* editor = editNorthside(QDate(2024, 11, 11));
    ASSERT_TRUE(editor);
    EXPECT_EQ(shownRows(editor), QStringList({"Front Door|-||", "Side Door|-|10|30"}));
    GridView* view = child<GridView>(editor, "tlstscan");
    QStringList captions;
    for (int column = 1; column <= 4; ++column)
        captions << view->grid().headerView(column).text;
    EXPECT_EQ(captions,
              QStringList({"Device", "Use", "From (Minutes Before)", "Duration (Minutes)"}));
}

// Each case stores one other class time with a window on Front Door, sets up an editor for a
// Monday 6:00 PM class and calls checkScanners. A window opens From minutes before the start and
// stays open for Duration minutes: 15 and 45 give 5:45 PM to 6:30 PM.
TEST_F(ClassEditorScannersTest, TheCheckRefusesShortAndClashingWindows)
{
    const QString misconfigured = "Scanner misconfigured";
    const QString clash = "Scanner Window Clash";
    const QDate jan1(2024, 1, 1);
    struct Case
    {
        const char* what;
        // Filled by position: kind of repeat, frequency, first date and an optional last date.
        ScannerWindows::Repeat mine;
        QString before, duration;
        // Left empty, it takes the fixture's defaults, which the expected message spells out as
        // the Northside 6:00 PM Junior class on Monday in Hall 1.
        ClassTimeRow other;
        // A negative value opens the window after the start: -30 and 30 give 6:30 PM to 7:00 PM,
        // which begins just as the 15 and 45 window ends.
        QVariant otherBefore = 15, otherMinutes = 45;
        bool otherUse = true;
        bool otherDeleted = false;
        bool otherIsMine = false;
        // An empty title means the check must pass without a message. An empty text means the
        // wording is not compared.
        QString title = {};
        QString text = {};
    };
    // Windows that only touch do not clash. An empty From counts as 0, so 30 minutes run from 6:00
    // to 6:30 PM: a 30 and 30 window ends at 6:00 and passes, a 20 and 30 window ends at 6:10 and
    // clashes. Fortnightly classes from 1 and 8 January never meet, from 1 and 15 January they do.
    // Fortnightly from 8 January reaches 5 February, the first Monday of that month. A class time
    // whose last date is this one's first date does not clash.
    const Case cases[] = {
        {"an empty Duration",
         {0, 1, jan1},
         "15",
         "",
         {},
         15,
         45,
         true,
         false,
         false,
         misconfigured,
         "You cannot have a scanner set to run for less than 1 minute."},
        {"a Duration that is no whole number",
         {0, 1, jan1},
         "15",
         "0.4",
         {},
         15,
         45,
         true,
         false,
         false,
         "Duration (Minutes)",
         "\"Duration (Minutes)\" of \"Front Door\" holds \"0.4\", which is not a whole number. "
         "Type a whole number from 0 to about 2 billion."},
        {"a From before the start that is negative",
         {0, 1, jan1},
         "-5",
         "45",
         {},
         15,
         45,
         true,
         false,
         false,
         "From (Minutes Before)"},
        {"a From with an exponent",
         {0, 1, jan1},
         "1e3",
         "45",
         {},
         15,
         45,
         true,
         false,
         false,
         "From (Minutes Before)"},
        {"the same window every week",
         {0, 1, jan1},
         "15",
         "45",
         {},
         15,
         45,
         true,
         false,
         false,
         clash,
         "This Front Door scanner setting will clash with the Northside 6:00 PM Junior class "
         "on Monday in 'Hall 1' (scanning from 5:45 PM to 6:30 PM)"},
        {"an empty From and a window ending at the start", {0, 1, jan1}, "", "30", {}, 30, 30},
        {"an empty From and a window ending after the start",
         {0, 1, jan1},
         "",
         "30",
         {},
         20,
         30,
         true,
         false,
         false,
         clash},
        {"a window starting at the end", {0, 1, jan1}, "15", "45", {}, -30, 30},
        {"every week against every third week",
         {0, 1, jan1},
         "15",
         "45",
         {.started = QDate(2024, 1, 2), .recurfreq = 3},
         15,
         45,
         true,
         false,
         false,
         clash},
        {"fortnightly in the other weeks",
         {0, 2, jan1},
         "15",
         "45",
         {.started = QDate(2024, 1, 8), .recurfreq = 2}},
        {"fortnightly in the same weeks",
         {0, 2, jan1},
         "15",
         "45",
         {.started = QDate(2024, 1, 15), .recurfreq = 2},
         15,
         45,
         true,
         false,
         false,
         clash},
        {"the first Monday of the month",
         {0, 2, QDate(2024, 1, 8)},
         "15",
         "45",
         {.recurtype = 1, .recurfreq = -1},
         15,
         45,
         true,
         false,
         false,
         clash,
         "This Front Door scanner setting will clash with the Northside 6:00 PM Junior class "
         "on the first Monday in 'Hall 1' (scanning from 5:45 PM to 6:30 PM)"},
        {"a deleted class time", {0, 1, jan1}, "15", "45", {}, 15, 45, true, true},
        {"an unticked window", {0, 1, jan1}, "15", "45", {}, 15, 45, false},
        {"its own stored window", {0, 1, jan1}, "15", "45", {}, 15, 45, true, false, true},
        {"a class time that ended on this start",
         {0, 1, jan1},
         "15",
         "45",
         {.started = QDate(2023, 1, 2), .lastDate = jan1}},
        {"a class time starting after this one ends",
         {0, 1, jan1, QDate(2024, 3, 1)},
         "15",
         "45",
         {.started = QDate(2024, 3, 4)}},
        {"a later start when this one has no end",
         {0, 1, jan1},
         "15",
         "45",
         {.started = QDate(2024, 3, 4)},
         15,
         45,
         true,
         false,
         false,
         clash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied so that the case's own window is the one thing to clash with.
        db().execNative("DELETE FROM ClassTimes");
        db().execNative("DELETE FROM inputsforclasses");
        const QString other = classTime(c.other);
        window(other, "HQ.front", c.otherUse, c.otherBefore, c.otherMinutes);
        if (c.otherDeleted)
            db().execNative("UPDATE ClassTimes SET deleted = 45000 WHERE k = ?", {other});
        dlgClassName editor;
        // In the own-window case the editor is given the stored row's key. Its window is then the
        // same as the one typed, and it must not clash with itself.
        editor.setClassTimeKey(c.otherIsMine ? other : QString());
        // This fills the grid, so it has to come before setRow, which writes to row 0, Front Door.
        editor.initScanners();
        editor.setWeekdayKey("1");
        editor.setStartTime(QTime(18, 0));
        editor.setFirstDate(c.mine.start);
        // An unset last date is passed as "no end", which lets it clash with a class time that
        // starts months later.
        editor.setLastDate(c.mine.end.isValid(), c.mine.end);
        editor.setRepeat(c.mine.kind, c.mine.freq);
        setRow(&editor, 0, true, c.before, c.duration);
        // Drops whatever came up during the setup, so that the count below covers the check alone.
        dialogs().clear();
        EXPECT_EQ(editor.checkScanners(), c.title.isEmpty());
        if (c.title.isEmpty()) {
            EXPECT_TRUE(dialogs().messages().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, c.title);
        // Each is a refusal of the user's OK, told as a warning.
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(dialogs().messages().first().text, c.text);
        }
    }
}

TEST_F(ClassEditorScannersTest, OKWritesTickedWindowsAndKeepsTheMinutesOfUntickedOnes)
{
    const QString key = classTime({.day = 1});
    // Side Door is stored as ticked and unticked below, so a changed row can be told from one left
    // alone. Old Door has a stored window but no row in the grid.
    window(key, "HQ.side", true, 10, 30);
    window(key, "HQ.gone", true, 5, 20);
    dlgClassName* editor = editNorthside(QDate(2024, 11, 11));
    ASSERT_TRUE(editor);
    // Rows follow the tab's order: 0 is Front Door, which has no stored window yet, and 1 is Side
    // Door.
    setRow(editor, 0, true, "15", "45");
    setRow(editor, 1, false, "10", "30");
    child<QPushButton>(editor, "OKButton")->click();
    // No event loop runs here, so the deferred deletion of the closed editor is carried out by
    // hand. The pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Each part reads device:use:from:duration. Unticking Side Door sets its use to 0 and keeps 10
    // and 30; it does not remove the row.
    EXPECT_EQ(windows(), "HQ.front:1:15:45 HQ.gone:1:5:20 HQ.side:0:10:30")
        << "a device no longer listed is left alone";

    dlgClassName* again = editNorthside(QDate(2024, 11, 11));
    ASSERT_TRUE(again);
    EXPECT_EQ(shownRows(again), QStringList({"Front Door|x|15|45", "Side Door|-|10|30"}));
    setRow(again, 1, true, "10", "30");
    child<QPushButton>(again, "OKButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still three parts: ticking Side Door again changes its row and adds no second one.
    EXPECT_EQ(windows(), "HQ.front:1:15:45 HQ.gone:1:5:20 HQ.side:1:10:30");
}
