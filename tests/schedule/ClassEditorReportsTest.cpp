// The Reports tab of the class-time editor: the stored schedule rows shown by report name and
// output text, rows added and removed with the menu and the keys, and what OK and Cancel write.
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/db/DateSerial.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/ListMenus.h"
#include "tests/schedule/ClassEditorFixture.h"

#include <QPushButton>
#include <QTest>

// Follows report schedule rows from the database into the editor's grid and back. SetUp creates
// the reports and one class time; a test stores rows for it, opens the editor, works the grid by
// menu and keys, and presses OK or Cancel. The outcome is read from the grid with shownRows() and
// from the table as text. Rows have to be stored before the editor opens, and an editor that
// closed must be destroyed before the next one is opened.
class ClassEditorReportsTest : public ClassEditorFixture
{
protected:
    void SetUp() override
    {
        ClassEditorFixture::SetUp();
        // Two live reports and one marked deleted; the deleted one must not be offered in the
        // report list.
        db().execNative("INSERT INTO reports (db, k, name, file, deleted) VALUES "
                        "('HQ', 'HQ.sheet', 'Attendance Sheet', 'sheet.rpt', NULL), "
                        "('HQ', 'HQ.birth', 'Birthdays', 'birthdays.rpt', NULL), "
                        "('HQ', 'HQ.old', 'Old List', 'old.rpt', 45000)");
        // Every test gets its own class time with the default start, which a later test expects to
        // be 18:00.
        m_key = classTime({.day = 1});
    }

    // Writes a schedule row directly, bypassing the editor, and returns its key. A null before
    // stores no minutes, and a null deleted leaves the row live.
    QString stored(const char* report, bool active, const QVariant& before, const char* output,
                   const QVariant& deleted = {})
    {
        db().execNative(
            "INSERT INTO ClassReportSched (db, classtimek, reportk, minutesbefore, "
            "active, printoptions, deleted) VALUES ('HQ', ?, ?, ?, ?, ?, ?)",
            {m_key, QLatin1String(report), before, active, QLatin1String(output), deleted});
        // The insert leaves k empty because it contains the row's own id: id 1 in HQ becomes HQ.1.
        // The condition keeps rows that already have a key untouched.
        db().execNative("UPDATE ClassReportSched SET k = db || '.' || id WHERE k IS NULL");
        return lastKey("ClassReportSched");
    }
    dlgClassName* openEditor()
    {
        dlgClassName* editor = editNorthside(QDate(2024, 11, 11));
        if (editor)
            editor->show();
        return editor;
    }
    static GridView* reports(dlgClassName* editor)
    {
        return child<GridView>(editor, "tlstreports");
    }
    // What the tab shows of each row that is shown: "report|active|before|output".
    static QStringList shownRows(dlgClassName* editor)
    {
        Grid& grid = reports(editor)->grid();
        QStringList rows;
        for (int row = 0; row < grid.rowCount(); ++row) {
            // The grid can hold rows that it does not show, so rowCount() alone does not tell what
            // the user sees.
            if (grid.isRowShown(row))
                rows << grid.cellView(row, 1).text + "|" +
                            (grid.cellView(row, 2).check == Qt::Checked ? "x" : "-") + "|" +
                            grid.cellView(row, 3).text + "|" + grid.cellView(row, 4).text;
        }
        return rows;
    }
    // Picks the report in the list the new row opens, as a click on it would.
    static void pickReport(dlgClassName* editor, const QString& key)
    {
        // The list exists inside the viewport only while the cell is being edited, so this must be
        // called right after Add Report.
        auto* list = reports(editor)->viewport()->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr) << "the new row's report list is open";
        // Looked up by the report key held as item data, not by the visible name.
        const int index = list->findData(key);
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so it is sent by
        // hand.
        emit list->activated(index);
        // Pending events run before any popup still open is closed, and again afterwards, so that
        // the choice has settled before the test goes on.
        QCoreApplication::processEvents();
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::processEvents();
    }
    // The key acts on the selected rows, so a test selects a row first.
    static void key(dlgClassName* editor, Qt::Key key) { QTest::keyClick(reports(editor), key); }
    // Presses OK and then carries out pending deferred deletions, which would otherwise wait for
    // the event loop. If the save went through, the editor pointer must not be used again.
    static void ok(dlgClassName* editor)
    {
        child<QPushButton>(editor, "OKButton")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString storedRows()
    {
        // In SQL one NULL makes the whole joined text NULL, and group_concat skips it, so nullable
        // columns are wrapped in ifnull. A live row reads like HQ.1:HQ.sheet:1:15:screen:live:-,
        // and an empty table gives an empty string.
        return db()
            .scalarNative("SELECT group_concat(k || ':' || reportk || ':' || active || ':' || "
                          "ifnull(minutesbefore, '') || ':' || printoptions || ':' || "
                          "ifnull(deleted, 'live') || ':' || ifnull(updated, '-'), ' ') FROM "
                          "(SELECT * FROM ClassReportSched ORDER BY id)")
            .toString();
    }

    // Key of the Monday class time from SetUp; stored() attaches its rows to it.
    QString m_key;
};

TEST_F(ClassEditorReportsTest, TheTabShowsStoredReportsByNameAndTheMenuAddsRows)
{
    stored("HQ.sheet", true, 15, "screen");
    // The report is live but this schedule row is deleted, so Birthdays must be missing from the
    // rows and still be offered in the list.
    stored("HQ.birth", true, 5, "default", 45000);
    dlgClassName* editor = openEditor();
    ASSERT_TRUE(editor);
    GridView* view = reports(editor);
    EXPECT_EQ(shownRows(editor), QStringList({"Attendance Sheet|x|15|to screen"}));
    QStringList captions;
    for (int column = 1; column <= 4; ++column)
        captions << view->grid().headerView(column).text;
    EXPECT_EQ(captions, QStringList({"Report", "Active", "Minutes Before", "Output"}));
    const GridDropDownList* list = view->grid().topLevel().column(1).style().edit.listIfAny();
    ASSERT_TRUE(list);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i).text + "=" + list->item(i).key;
    EXPECT_EQ(names, QStringList({"Attendance Sheet=HQ.sheet", "Birthdays=HQ.birth"}));

    // Delete Report is expected to be off, which needs a grid with no row selected.
    view->grid().clearSelection();
    EXPECT_EQ(ListMenus::rightClick(*view, ListMenus::belowRows(*view), "Add Report"),
              QStringList({"Add Report", "Delete Report (off)"}));
    // A new row starts active, with no report and no minutes, and goes to the default printer.
    EXPECT_EQ(shownRows(editor),
              QStringList({"Attendance Sheet|x|15|to screen", "|x||to default printer"}));
}

TEST_F(ClassEditorReportsTest, ARowWithoutAReportStopsTheSaveUntilItIsRemoved)
{
    dlgClassName* editor = openEditor();
    ASSERT_TRUE(editor);
    GridView* view = reports(editor);
    ListMenus::rightClick(*view, ListMenus::belowRows(*view), "Add Report");
    ASSERT_EQ(view->grid().rowCount(), 1);
    TimeBox* start = child<TimeBox>(editor, "starttime");
    // The start is changed as well, to give the save something to write: it must still be 1080
    // minutes after the refused OK and 1020 after the accepted one.
    start->setTime(QTime(17, 0));
    emit start->timeTyped(QTime(17, 0));
    // Cleared so that the count below covers only what OK reports.
    dialogs().clear();
    child<QPushButton>(editor, "OKButton")->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Incorrectly Configured Reports");
    EXPECT_EQ(db().scalarNative("SELECT [start time] FROM ClassTimes").toInt(), 18 * 60)
        << "nothing is written";
    EXPECT_TRUE(editor->isVisible());

    view->grid().setRowSelected(0, true);
    key(editor, Qt::Key_Backspace);
    EXPECT_EQ(view->grid().rowCount(), 0) << "a row never stored goes at once";
    dialogs().clear();
    ok(editor);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(db().scalarNative("SELECT [start time] FROM ClassTimes").toInt(), 17 * 60);
    // The removed row left no trace in the table, not even one marked deleted.
    EXPECT_EQ(storedRows(), "");
}

TEST_F(ClassEditorReportsTest, ARemovedStoredRowIsStampedByOKAndKeptByCancel)
{
    const QString row = stored("HQ.sheet", true, 15, "screen");
    dlgClassName* editor = openEditor();
    ASSERT_TRUE(editor);
    reports(editor)->grid().setRowSelected(0, true);
    key(editor, Qt::Key_Delete);
    EXPECT_TRUE(shownRows(editor).isEmpty());
    child<QPushButton>(editor, "CancelButton")->click();
    // The cancelled editor is destroyed here, as ok() does for a saved one, before another is
    // opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The row was gone from the grid, yet its stored copy is still live and has no update stamp.
    EXPECT_EQ(storedRows(), row + ":HQ.sheet:1:15:screen:live:-");

    editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(shownRows(editor).size(), 1);
    reports(editor)->grid().setRowSelected(0, true);
    key(editor, Qt::Key_Delete);
    ok(editor);
    // Both stamps must equal the fixture's fixed time. They are day fractions, so 1e-6 allows just
    // under a tenth of a second; a NULL stamp makes the result NULL, which reads as 0 and fails.
    EXPECT_EQ(db().scalarNative("SELECT abs(deleted - ?1) < 1e-6 AND abs(updated - ?1) < 1e-6 FROM "
                                "ClassReportSched",
                                {Db::toSerial(fixedNow().date(), fixedNow().time())})
                  .toInt(),
              1)
        << storedRows().toStdString();
    // The row is still in the table, only marked deleted, and a newly opened editor leaves it out.
    editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(shownRows(editor).isEmpty());
}

TEST_F(ClassEditorReportsTest, OKInsertsNewRowsByReportKeyAndWritesEveryShownRowAgain)
{
    const QString row = stored("HQ.sheet", true, 15, "screen");
    dlgClassName* editor = openEditor();
    ASSERT_TRUE(editor);
    Grid& grid = reports(editor)->grid();
    grid.cell(0, QStringLiteral("active")).setCheck(Qt::Unchecked);
    // The same report is added twice on purpose, as two separate rows. The text "2.5 min" must be
    // stored as 2.5.
    for (const char* before : {"30", "2.5 min"}) {
        ListMenus::rightClick(*reports(editor), ListMenus::belowRows(*reports(editor)),
                              "Add Report");
        pickReport(editor, QStringLiteral("HQ.birth"));
        // A new row is added at the end, so the last index is the one just picked.
        grid.setValue(grid.rowCount() - 1, QStringLiteral("before"), QLatin1String(before));
    }
    ok(editor);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Renamed only after the save: the reopened tab must show the new name, which works only if
    // the rows refer to the report by key.
    db().execNative("UPDATE reports SET name = 'Birthdays This Week' WHERE k = 'HQ.birth'");
    // The second field is 1 when the key equals db, a dot and the id, so inserted rows follow the
    // same pattern as stored ones. The last field is 1 for the rewritten row and 0 for the two new
    // ones.
    EXPECT_EQ(db().scalarNative("SELECT group_concat(db || ':' || (k = db || '.' || id) || ':' || "
                                "classtimek || ':' || reportk || ':' || active || ':' || "
                                "minutesbefore || ':' || printoptions || ':' || "
                                "(updated IS NOT NULL), ' ') FROM (SELECT * FROM "
                                "ClassReportSched ORDER BY id)")
                  .toString(),
              QStringLiteral("HQ:1:%1:HQ.sheet:0:15:screen:1 HQ:1:%1:HQ.birth:1:30:default:0 "
                             "HQ:1:%1:HQ.birth:1:2.5:default:0")
                  .arg(m_key));
    editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(shownRows(editor), QStringList({"Attendance Sheet|-|15|to screen",
                                              "Birthdays This Week|x|30|to default printer",
                                              "Birthdays This Week|x|2.5|to default printer"}));
}
