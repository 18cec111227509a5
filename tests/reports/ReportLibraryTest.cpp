// The report library window: its tree as the list shows it, the window-kind boxes, renaming
// and moving folders and reports, the report menu, deleting a folder and refills.
#include "core/DBCalls.h"
#include "core/RecordingDialogs.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/cReportTables.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/frmReport.h"
#include "reports/ui/frmReports.h"
#include "tests/support/ContractSchoolTest.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The window-kind cells of a row as shown: x a ticked box, o an empty box, . no box.
QString libraryBoxes(const Grid& grid, int row)
{
    QString out;
    // The string has one character for each of ten neighbouring kind columns, in column order, so
    // position n stands for column kFirstKindColumn + n. In "xxoooooooo" the first two kinds,
    // Student Details and Student Browser, are ticked.
    for (int column = frmReports::kFirstKindColumn; column < frmReports::kFirstKindColumn + 10;
         ++column) {
        const Grid::CellView cell = grid.cellView(row, column);
        // A check-box cell can still show no box: a check picture that is not null is drawn in its
        // place and counts as none. Testing the edit kind alone would report boxes the user can't
        // see.
        const bool box = cell.look.editKind == GridEditSettings::CheckBox &&
                         !(cell.look.checkPicture && cell.look.checkPicture->isNull());
        out += !box                        ? QLatin1Char('.')
               : cell.check == Qt::Checked ? QLatin1Char('x')
                                           : QLatin1Char('o');
    }
    return out;
}

// Every row in list order, indented two blanks a level: its name, then its boxes.
QStringList libraryShown(const Grid& grid)
{
    QStringList out;
    for (int row = 0; row < grid.rowCount(); ++row)
        out << QString(grid.rowDepth(row) * 2, QLatin1Char(' ')) + grid.cellView(row, 0).text +
                   QLatin1Char(' ') + libraryBoxes(grid, row);
    return out;
}

} // namespace

// Fixture for the library window over a small fixed tree of folders and reports. A test calls
// open() first; the other helpers then find rows by name, send real mouse, key and drop events to
// the list's viewport, and read the outcome back from the grid or straight from the tables.
class ReportLibraryTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        // The kind must be registered before open(), which makes the window through the factory
        // and not by its class. The base SetUp has to come first because the script below already
        // writes through db().
        WindowFactory::registerKind(ReportsKind, [] { return new frmReports; });
        // Folder A > (folder B > (folder C > R4), R2), R1; folder D; M and R3 at the top. M reads
        // the attendance matrix; R1 is offered on the member windows; R5 is deleted.
        db().execScript(QStringLiteral(
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.1','A',null);"
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.2','B','HQ.1');"
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.3','C','HQ.2');"
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.4','D',null);"
            "insert into reports (db,k,name,parent,file) values ('HQ','HQ.11','R1','HQ.1','');"
            "insert into reports (db,k,name,parent,file) values ('HQ','HQ.12','R2','HQ.2','');"
            "insert into reports (db,k,name,parent,file) values ('HQ','HQ.13','R3',null,'a.rpt');"
            "insert into reports (db,k,name,parent,file) values ('HQ','HQ.14','R4','HQ.3','');"
            "insert into reports (db,k,name,parent,file) values ('HQ','HQ.15','M',null,'');"
            "insert into reports (db,k,name,parent,file,deleted) values "
            "('HQ','HQ.16','R5',null,'',45000);"
            "insert into reportwindows (k,appliesto) values ('HQ.11','student');"
            "insert into reportwindows (k,appliesto) values ('HQ.11','venue');"
            "insert into reporttables (db,k,reportk,tablename,sql) values "
            "('HQ','HQ.21','HQ.15','matrix','select * from attendmatrix');"));
    }
    // Undoes SetUp in reverse: windows are closed while their kind is still registered and before
    // the base fixture is taken down. A test that registers further kinds or services has to
    // remove those itself.
    void TearDown() override
    {
        closeOpenWindows();
        WindowFactory::unregisterKind(ReportsKind);
        ContractSchoolTest::TearDown();
    }

    // Answers null when the factory gives no frmReports, so tests wrap it in ASSERT_TRUE. grid()
    // and view() dereference `window` unchecked and may be used only after this has succeeded.
    // Waiting for exposure gives the list a real layout, which the click positions depend on.
    frmReports* open()
    {
        window = qobject_cast<frmReports*>(WindowFactory::create(ReportsKind));
        if (!window)
            return nullptr;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    Grid& grid() { return window->grid(); }
    GridView& view() { return *window->list(); }

    // Finds the first row with this name, folder or report alike, so names have to be unique among
    // the test's rows. Answers -1 when there is none; tests that expect a row to be there check
    // for that.
    int rowOf(const QString& name)
    {
        for (int row = 0; row < grid().rowCount(); ++row)
            if (grid().rowText(row) == name)
                return row;
        return -1;
    }
    void expandAll()
    {
        // rowCount() is asked again on each pass, so the loop stays right if opening a folder
        // changes the count. Rows without children, such as reports and the empty folder D, are
        // skipped.
        for (int row = 0; row < grid().rowCount(); ++row)
            if (grid().childCount(row) > 0)
                grid().setExpanded(row, true);
        grid().refresh();
        QCoreApplication::processEvents();
    }
    QPoint centreOf(int row, int column)
    {
        grid().refresh();
        const QModelIndex index = grid().itemModel()->indexOfRow(row, column);
        // Scrolling comes before visualRect because the rectangle is in viewport coordinates at
        // the present scroll position. The point holds only until the list scrolls or is refilled,
        // so callers work it out just before they use it.
        view().scrollTo(index);
        return view().visualRect(index).center();
    }
    void clickCell(const QString& name, int column)
    {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, centreOf(rowOf(name), column));
        QCoreApplication::processEvents();
    }
    // Types `typed` over the name of the row named `name`: a click makes the name current, a
    // second one edits it.
    void renameInPlace(const QString& name, const QString& typed)
    {
        clickCell(name, 0);
        clickCell(name, 0);
        // Qt's item views create a cell editor as a child of the viewport, which is why the line
        // edit is looked for there and not on the window.
        auto* editor = view().viewport()->findChild<QLineEdit*>();
        // ASSERT_NE returns from this helper only; the calling test runs on and fails again at its
        // own checks.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        // Return makes the item delegate commit the text and close the editor. Without it the
        // typed name would stay in the editor and not be written.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Replaces the selection rather than adding to it. An empty list just clears it, which leaves
    // the choice of row to the click that follows.
    void select(const QStringList& names)
    {
        grid().clearSelection();
        for (const QString& name : names)
            grid().setRowSelected(rowOf(name), true);
    }

    // Drags rows of `source` over the list to a point of its viewport and drops them there.
    // Answers whether the list offered to take them as a move.
    bool dropAt(const QPoint& at, QObject* source)
    {
        // The events below are built by hand with no QDrag running, so Qt itself knows no source
        // for them. DragSource is how the list learns which object the rows come from, and it must
        // be set before the enter event.
        DragSource::set(source);
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &move);
        // Acceptance alone is not enough: copy is on offer too, so the list must also have settled
        // on a move.
        const bool moves = move.isAccepted() && move.dropAction() == Qt::MoveAction;
        // The drop is sent even if the move was refused, which a real drag would not do. That lets
        // a test check that a refused source stores nothing even when a drop does arrive.
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &drop);
        // Cleared at once so that a later drop can't be taken for one from this source, and so
        // that no pointer is kept to a source local to the test.
        DragSource::clear();
        QCoreApplication::processEvents();
        return moves;
    }
    QPoint onRow(const QString& name) { return centreOf(rowOf(name), 0); }
    // Three pixels above the lower edge of the viewport. This is empty space only while the rows
    // don't fill the list, so a much larger fixture tree would turn it into a drop on a row.
    QPoint belowTheRows() { return QPoint(20, view().viewport()->height() - 3); }

    // Reads the stored parent, not the one the list shows. A null parent becomes "(top)" so that
    // it can't be mistaken for an empty string. The table name is put into the text because SQL
    // can't bind identifiers; the key is bound.
    QString parentOf(const char* table, const QString& key)
    {
        const QVariant parent = db().scalarNative(
            QStringLiteral("select parent from %1 where k=?").arg(QLatin1String(table)), {key});
        return parent.isNull() ? QStringLiteral("(top)") : parent.toString();
    }
    // Joins the stored offers into one string, such as "HQ.11:student HQ.11:venue". The inner
    // select sorts them so that the text doesn't depend on the order of writing, and one
    // comparison shows a missing offer as well as one too many.
    QString windowRows()
    {
        return db()
            .scalarNative(QStringLiteral("select group_concat(k || ':' || appliesto, ' ') from "
                                         "(select * from reportwindows order by k, appliesto)"))
            .toString();
    }

    // The items of the context menu a right click on a row shows: caption, "(off)" when
    // disabled. The item whose caption starts with `choose` is chosen; without one the menu is
    // closed.
    QStringList contextMenuOn(const QString& name, const QString& choose = {})
    {
        QStringList shown;
        // Queued before the right click because a menu running its own event loop keeps mouseClick
        // from returning; the timer then fires inside that loop. If no menu opens, it fires in the
        // processEvents after the click and reports the failure. Either way it runs while `shown`,
        // captured by reference, still exists.
        QTimer::singleShot(0, [&shown, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                ADD_FAILURE() << "no menu";
                return;
            }
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    shown << action->text() + (action->isEnabled() ? "" : " (off)");
                // The match is on the raw caption, so `choose` must carry the ampersand: "&Delete"
                // finds "&Delete...\tDEL". The test for an empty `choose` is needed because an
                // empty prefix matches any text.
                if (!choose.isEmpty() && action->text().startsWith(choose))
                    menu->setActiveAction(action);
            }
            if (choose.isEmpty())
                menu->close();
            else
                QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(view().viewport(), Qt::RightButton, {}, onRow(name));
        QCoreApplication::processEvents();
        return shown;
    }

    // Doesn't own the window; a QPointer turns null by itself when the window is deleted, for
    // instance when the open windows are closed.
    QPointer<frmReports> window;
};

// The two views are read together through a union, which matches columns by position. A column
// added to or moved in one view alone would break the library's query or put values under the
// wrong heading.
TEST_F(ReportLibraryTest, TheViewsGiveOneColumnLayoutForFoldersAndReports)
{
    const QStringList columns{"type", "k", "name", "parent", "file", "email", "appliesto"};
    auto rowsOf = [this](const QString& sql) {
        QStringList out;
        auto rows = db().openRecordset(sql);
        // The field names go in front of the rows, marked "#", so one comparison covers column
        // order as well as content. Null shows as "-" and an empty string as nothing:
        // "R1|HQ.1||-|student" has an empty file and a null email.
        for (int i = 0; i < rows->fieldCount(); ++i)
            out << QStringLiteral("#") + rows->field(i).name;
        for (; !rows->eof(); rows->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rows->fieldCount(); ++i)
                cells << (rows->value(i).isNull() ? QStringLiteral("-")
                                                  : rows->value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    QStringList header;
    for (const QString& column : columns)
        header << QStringLiteral("#") + column;
    EXPECT_EQ(rowsOf(QStringLiteral("select * from reports_folders order by k")),
              (header + QStringList{"folder|HQ.1|A|-|-|-|-", "folder|HQ.2|B|HQ.1|-|-|-",
                                    "folder|HQ.3|C|HQ.2|-|-|-", "folder|HQ.4|D|-|-|-|-"}));
    db().execNative("update reports set email='Members.[email]' where k='HQ.12'");
    // A report gives one row for each window it is offered on, so R1 comes twice, as student and
    // as venue. One that is offered nowhere still gives a single row, with a null appliesto;
    // otherwise it would vanish from the library.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from reports_reports order by k, appliesto")),
              (header +
               QStringList{"report|HQ.11|R1|HQ.1||-|student", "report|HQ.11|R1|HQ.1||-|venue",
                           "report|HQ.12|R2|HQ.2||Members.[email]|-", "report|HQ.13|R3|-|a.rpt|-|-",
                           "report|HQ.14|R4|HQ.3||-|-", "report|HQ.15|M|-||-|-"}));
    // A deleted folder is left out like a deleted report.
    db().execNative("update reportfolders set deleted=45000 where k='HQ.4'");
    // Ordering by type puts "folder" before "report", which gives folders first at each level. D
    // is gone since its deletion, and R5 was deleted from the start.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from reports_folders where parent is null union "
                                    "select * from reports_reports where parent is null order "
                                    "by [type], k")),
              (header + QStringList{"folder|HQ.1|A|-|-|-|-", "report|HQ.13|R3|-|a.rpt|-|-",
                                    "report|HQ.15|M|-||-|-"}));
}

TEST_F(ReportLibraryTest, ItShowsEveryLevelWithFoldersFirstAndTheKindsEachReportIsOfferedOn)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reports"));
    QStringList captions;
    for (int column = 0; column < grid().headerLevel().columnCount(); ++column)
        captions << grid().headerView(column).text;
    EXPECT_EQ(captions, (QStringList{"Name", "Student Details", "Student Browser", "Attendance",
                                     "Events", "Contracts", "Vendors", "Purchase Orders",
                                     "Stock Items", "Accounts", "Planner"}));
    // Folders come before reports on each level and names are sorted within them, so R4 in folder
    // C is listed ahead of R2, which lies beside C. R1's stored offers, student and venue, tick
    // the first two kind columns.
    EXPECT_EQ(libraryShown(grid()),
              (QStringList{"A ..........", "  B ..........", "    C ..........",
                           "      R4 oooooooooo", "    R2 oooooooooo", "  R1 xxoooooooo",
                           "D ..........", "M oooooooooo", "R3 oooooooooo"}));
    const int folder = rowOf(QStringLiteral("A"));
    EXPECT_TRUE(grid().cellView(folder, 0).look.bold);
    EXPECT_FALSE(grid().cellView(folder, 0).picture.isNull());
    EXPECT_FALSE(grid().cellView(rowOf(QStringLiteral("R1")), 0).look.bold);
    EXPECT_FALSE(grid().cellView(rowOf(QStringLiteral("R3")), 0).picture.isNull())
        << "a template shows its destination's icon";
    // The "is" column tells folders from reports. It is needed beside the key because the two
    // kinds of key come from different tables.
    EXPECT_EQ(grid().text(folder, QStringLiteral("is")), QStringLiteral("folder"));
    EXPECT_EQ(grid().text(rowOf(QStringLiteral("R4")), QStringLiteral("k")),
              QStringLiteral("HQ.14"));
}

TEST_F(ReportLibraryTest, ABoxWritesOrTakesBackExactlyOneOfferAndAFolderHasNone)
{
    ASSERT_TRUE(open());
    expandAll();
    // Kind columns count from zero after the name: Student Details 0, Student Browser 1,
    // Attendance 2, Events 3. A tick here is stored as "event".
    const int events = frmReports::kFirstKindColumn + 3;
    clickCell(QStringLiteral("R2"), events);
    EXPECT_EQ(windowRows(), QStringLiteral("HQ.11:student HQ.11:venue HQ.12:event"));
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("R2"))), QStringLiteral("oooxoooooo"));
    // R1 is offered on two windows. Taking back the student offer must leave its venue row and
    // R2's event row alone, so the delete has to match report and window kind together.
    clickCell(QStringLiteral("R1"), frmReports::kFirstKindColumn);
    EXPECT_EQ(windowRows(), QStringLiteral("HQ.11:venue HQ.12:event"));
    clickCell(QStringLiteral("R2"), events);
    EXPECT_EQ(windowRows(), QStringLiteral("HQ.11:venue"));
    clickCell(QStringLiteral("B"), events);
    EXPECT_EQ(windowRows(), QStringLiteral("HQ.11:venue"));
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("B"))), QStringLiteral(".........."));

    // A failed write leaves the box as stored and says so.
    db().failStatement(1);
    clickCell(QStringLiteral("R3"), events);
    db().clearFailure();
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("R3"))), QStringLiteral("oooooooooo"));
    EXPECT_EQ(windowRows(), QStringLiteral("HQ.11:venue"));
    EXPECT_EQ(dialogs().messages().size(), 1);
}

TEST_F(ReportLibraryTest, AnAttendanceMatrixReportKeepsOnlyTheAttendanceBoxOnceOffered)
{
    ASSERT_TRUE(open());
    const int attendance = frmReports::kFirstKindColumn + 2;
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("oooooooooo"));
    clickCell(QStringLiteral("M"), attendance);
    // While a matrix report is offered nowhere, its ten boxes are open. Once Attendance is ticked
    // the other nine disappear, and unticking it brings them back.
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("..x......."));
    // Repeating the check after a refill shows that the boxes follow from the stored offers and
    // extracts, not just from what the click left in the grid.
    window->refill_reports();
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("..x......."));
    clickCell(QStringLiteral("M"), attendance);
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("oooooooooo"));
    EXPECT_EQ(windowRows(), QStringLiteral("HQ.11:student HQ.11:venue"));

    // Offered elsewhere before its extract read the matrix: that box stays, so it can be cleared.
    db().execNative("insert into reportwindows (k, appliesto) values ('HQ.15','student')");
    window->refill_reports();
    // Two boxes remain: the ticked student offer, which must stay reachable to be cleared, and the
    // empty Attendance box. Clearing the first leaves no offer at all, so the next check sees ten
    // open boxes again.
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("x.o......."));
    clickCell(QStringLiteral("M"), frmReports::kFirstKindColumn);
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("oooooooooo"));
    // A deleted extract no longer counts.
    db().execNative("update reporttables set deleted=45000");
    db().execNative("insert into reportwindows (k, appliesto) values ('HQ.15','venue')");
    window->refill_reports();
    // With its extract deleted M counts as an ordinary report: the venue offer is ticked and the
    // other nine boxes stay, where a matrix report would have lost most of them.
    EXPECT_EQ(libraryBoxes(grid(), rowOf(QStringLiteral("M"))), QStringLiteral("oxoooooooo"));
}

TEST_F(ReportLibraryTest, ADropFilesRowsUnderTheFolderItLandsOnAndNeverAFolderBelowItself)
{
    ASSERT_TRUE(open());
    expandAll();
    struct Case
    {
        const char* name;
        QStringList dragged;
        const char* target;    // "" below the rows
        QStringList expected;  // table:key=parent after the drop
        const char* parentRow; // the dragged rows' parent in the list, "" at the top
    };
    // The cases run on the same data and each starts where the last one ended, so their order
    // matters. R2 goes to the top in the second and from there into D in the third; the last moves
    // D into C, and R2 goes along inside it.
    const Case cases[] = {
        {"a report on a report goes into its folder", {"R3"}, "R2", {"reports:HQ.13=HQ.2"}, "B"},
        {"a report on empty space goes to the top", {"R2"}, "", {"reports:HQ.12=(top)"}, ""},
        {"a report on a folder goes into it", {"R2"}, "D", {"reports:HQ.12=HQ.4"}, "D"},
        {"a folder on itself stays", {"B"}, "B", {"reportfolders:HQ.2=HQ.1"}, "A"},
        {"a folder on its grandchild stays", {"A"}, "C", {"reportfolders:HQ.1=(top)"}, ""},
        {"a folder on a report inside it stays", {"A"}, "R4", {"reportfolders:HQ.1=(top)"}, ""},
        {"several rows move each",
         {"R1", "D"},
         "C",
         {"reports:HQ.11=HQ.3", "reportfolders:HQ.4=HQ.3"},
         "C"},
    };
    // Takes the part before "=" of an expectation: "reports:HQ.13=HQ.2" gives "reports:HQ.13",
    // which is split at the colon into table and key. The stored parent is then put back behind
    // it, so both lists compare as plain text.
    auto key = [](const QString& stored) { return stored.section(QLatin1Char('='), 0, 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.dragged);
        const QPoint at = *c.target ? onRow(QLatin1String(c.target)) : belowTheRows();
        // This holds for the forbidden moves too: a folder over its own grandchild is still
        // offered a move, and the refusal comes at the drop, seen in the unchanged parent.
        EXPECT_TRUE(dropAt(at, window->list())) << "a move is offered over the list";
        QStringList stored;
        for (const QString& expected : c.expected) {
            const QString table = key(expected).section(QLatin1Char(':'), 0, 0);
            const QString k = key(expected).section(QLatin1Char(':'), 1);
            stored << key(expected) + QLatin1Char('=') + parentOf(table.toLatin1(), k);
        }
        EXPECT_EQ(stored, c.expected);
        for (const QString& name : c.dragged) {
            const int row = rowOf(name);
            ASSERT_GE(row, 0);
            const int parent = grid().parentRow(row);
            EXPECT_EQ(parent < 0 ? QString() : grid().rowText(parent), QLatin1String(c.parentRow));
            EXPECT_TRUE(grid().isRowSelected(row)) << "the dragged rows stay selected";
        }
        // Holds after refused drops as well, so neither way out of the drop may leave its
        // transaction open.
        EXPECT_FALSE(db().inTransaction());
        // The list shows what a refill reads.
        const QStringList shown = libraryShown(grid());
        window->refill_reports();
        EXPECT_EQ(libraryShown(grid()), shown);
        // The next case needs its target laid out in the list to have a point to drop on, so the
        // folders are opened again after the refill.
        expandAll();
    }
}

TEST_F(ReportLibraryTest, RowsFromAnotherListOrFromNoListAreNotTaken)
{
    ASSERT_TRUE(open());
    select({QStringLiteral("R3")});
    GridView other;
    const QPoint at = onRow(QStringLiteral("D"));
    EXPECT_FALSE(dropAt(at, &other));
    // With no source set, the rows can't be shown to come from this list, so they are refused just
    // like those of a foreign one.
    EXPECT_FALSE(dropAt(at, nullptr));
    EXPECT_EQ(parentOf("reports", QStringLiteral("HQ.13")), QStringLiteral("(top)"));
    EXPECT_EQ(grid().parentRow(rowOf(QStringLiteral("R3"))), -1);
}

TEST_F(ReportLibraryTest, AFolderIsRenamedInPlaceWithItsApostrophe)
{
    ASSERT_TRUE(open());
    // An apostrophe ends an SQL string literal, so this name is stored whole only if it is bound
    // or quoted.
    renameInPlace(QStringLiteral("D"), QStringLiteral("Dan's reports"));
    EXPECT_EQ(db().scalarNative("select name from reportfolders where k='HQ.4'").toString(),
              QStringLiteral("Dan's reports"));
    window->refill_reports();
    EXPECT_GE(rowOf(QStringLiteral("Dan's reports")), 0);

    // A report's name is not edited here.
    clickCell(QStringLiteral("R3"), 0);
    clickCell(QStringLiteral("R3"), 0);
    auto* none = view().viewport()->findChild<QLineEdit*>();
    // The line edit of the rename above may still exist, hidden, as a child of the viewport, so
    // finding one is no failure as long as it isn't visible.
    EXPECT_TRUE(!none || !none->isVisible());
}

// A folder or report deleted elsewhere while listed: its rename or move is refused naming it as
// the library lists it, nothing of the drop is stored, and the list shows what is.
TEST_F(ReportLibraryTest, ARenameOrMoveOfARowDeletedElsewhereIsRefusedByItsListedName)
{
    ASSERT_TRUE(open());
    struct Case
    {
        const char* name;
        const char* table;
        const char* key;
        // The user's action, run after the row has been marked deleted behind the window's back.
        // It works because the list isn't refilled in between and still shows the row.
        std::function<void()> write;
        const char* refusal;
        const char* column; // of the row, stored as before
        const char* stored;
    };
    // The rename is refused under the newly typed name, "Dan's", while the stored name must still
    // be "D". An empty `stored` for a parent stands for null, which toString() turns into an empty
    // string.
    const Case cases[] = {
        {"a folder renamed", "reportfolders", "HQ.4",
         [this] { renameInPlace(QStringLiteral("D"), QStringLiteral("Dan's")); },
         "The report folder \"Dan's\"", "name", "D"},
        {"a folder moved with a report", "reportfolders", "HQ.4",
         [this] {
             // R3 still exists and could be moved on its own. Dropping it together with the
             // deleted D checks that one refused row undoes the whole drop, which the check on
             // R3's parent below confirms.
             select({QStringLiteral("R3"), QStringLiteral("D")});
             dropAt(onRow(QStringLiteral("A")), window->list());
         },
         "The report folder \"D\"", "parent", ""},
        {"a report moved", "reports", "HQ.13",
         [this] {
             select({QStringLiteral("R3")});
             dropAt(onRow(QStringLiteral("D")), window->list());
         },
         "The report \"R3\"", "parent", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gone = QStringLiteral("update %1 set deleted = 46200 where k = '%2'")
                                 .arg(QLatin1String(c.table), QLatin1String(c.key));
        db().execNative(gone);
        dialogs().clear();
        c.write();
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages()[0].title, "Changed Elsewhere");
        EXPECT_EQ(dialogs().messages()[0].text,
                  QLatin1String(c.refusal) +
                      " was deleted elsewhere since it was shown here, so nothing was saved.");
        EXPECT_EQ(db().scalarNative(QStringLiteral("select %1 from %2 where k = ?")
                                        .arg(QLatin1String(c.column), QLatin1String(c.table)),
                                    {QLatin1String(c.key)})
                      .toString(),
                  QLatin1String(c.stored));
        EXPECT_EQ(parentOf("reports", QStringLiteral("HQ.13")), QStringLiteral("(top)"))
            << "nothing of the drop is stored";
        EXPECT_FALSE(db().inTransaction());
        const QStringList shown = libraryShown(grid());
        window->refill_reports();
        EXPECT_EQ(libraryShown(grid()), shown) << "the list shows what is stored";
        // Brings the row back for the next case; the refill after it is what puts it into the list
        // again.
        db().execNative(QStringLiteral("update %1 set deleted = null where k = '%2'")
                            .arg(QLatin1String(c.table), QLatin1String(c.key)));
        window->refill_reports();
    }
}

TEST_F(ReportLibraryTest, TheContextMenuIsWordedAndEnabledForTheSelection)
{
    ASSERT_TRUE(open());
    expandAll();
    WindowFactory::registerKind(ReportKind, [] { return new frmReport; });
    // An empty function is enough, since the menu is only shown and Export never chosen. Having
    // the service set is what lets the item be enabled, as the last check shows by taking it away.
    menus::services().exportreports = [](Grid*) {};
    struct Case
    {
        const char* name;
        QStringList selected;
        const char* clicked;
        QStringList shown;
    };
    // The wording counts reports, not rows: R1 with folder D gives "Edit Report", two reports give
    // "Edit Reports", and a folder alone gives the plural, switched off. New Folder is on only in
    // the case where a folder is clicked.
    const Case cases[] = {
        {"one report and one folder",
         {"R1", "D"},
         "R1",
         {"&New Report...", "&Edit Report...", "Duplicate Report...", "New &Folder... (off)",
          "&Delete...\tDEL", "&Import Reports... (off)", "Ex&port Report...",
          "Restore Query &Model... (off)"}},
        {"two reports",
         {"R1", "R3"},
         "R3",
         {"&New Report...", "&Edit Reports...", "Duplicate Reports...", "New &Folder... (off)",
          "&Delete...\tDEL", "&Import Reports... (off)", "Ex&port Reports...",
          "Restore Query &Model... (off)"}},
        {"a folder",
         {},
         "C",
         {"&New Report...", "&Edit Reports... (off)", "Duplicate Reports... (off)",
          "New &Folder...", "&Delete...\tDEL", "&Import Reports... (off)",
          "Ex&port Reports... (off)", "Restore Query &Model... (off)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selected);
        EXPECT_EQ(contextMenuOn(QLatin1String(c.clicked)), c.shown);
    }
    // Without the package service, export stays off whatever is selected.
    menus::services().exportreports = nullptr;
    select({QStringLiteral("R1")});
    EXPECT_TRUE(contextMenuOn(QStringLiteral("R1")).contains("Ex&port Report... (off)"));
    // TearDown removes only ReportsKind, so this kind must go here or it would still be registered
    // for later tests.
    WindowFactory::unregisterKind(ReportKind);
}

TEST_F(ReportLibraryTest, ARefillKeepsTheOpenFoldersAndTheCurrentRow)
{
    ASSERT_TRUE(open());
    // Starts from a closed tree and opens just A and B, so the refill is tested both ways: open
    // folders must stay open, and C and D must not be opened.
    grid().collapseAll();
    grid().setExpanded(rowOf(QStringLiteral("A")), true);
    grid().setExpanded(rowOf(QStringLiteral("B")), true);
    grid().setCurrentRow(rowOf(QStringLiteral("R2")));
    // Folder and report keys come from different tables and may be equal.
    db().execNative("insert into reports (db,k,name,parent,file) values ('HQ','HQ.2','New',"
                    "'HQ.2','')");
    window->refill_reports();
    auto expanded = [this](const char* name) {
        return grid().isExpanded(rowOf(QLatin1String(name)));
    };
    EXPECT_TRUE(expanded("A"));
    EXPECT_TRUE(expanded("B"));
    EXPECT_FALSE(expanded("C"));
    EXPECT_FALSE(expanded("D"));
    ASSERT_GE(grid().currentRow(), 0);
    EXPECT_EQ(grid().rowText(grid().currentRow()), QStringLiteral("R2"));
    EXPECT_EQ(grid().parentRow(rowOf(QStringLiteral("New"))), rowOf(QStringLiteral("B")));
    // Painting must be on again once the refill is over, or the list would stop showing changes.
    EXPECT_TRUE(grid().redraw());
}

TEST_F(ReportLibraryTest, DeletingAFolderNeverOpenedTakesEverythingBelowItOffThePrintMenus)
{
    ASSERT_TRUE(open());
    // With the folders closed, the rows below A have not been opened by the user. The deletion
    // must still reach R4, three folders down, whose venue offer is added next.
    grid().collapseAll();
    db().execNative("insert into reportwindows (k, appliesto) values ('HQ.14','venue')");
    auto offered = [this] {
        return db()
            .scalarNative("select group_concat(k, ' ') from (select k from [report menu items] "
                          "where appliesto='venue' order by k)")
            .toString();
    };
    EXPECT_EQ(offered(), QStringLiteral("HQ.11 HQ.14"));
    // Queued beforehand because the confirmation comes up while the menu command runs, inside
    // contextMenuOn.
    dialogs().answer(Dialogs::Ok);
    contextMenuOn(QStringLiteral("A"), QStringLiteral("&Delete"));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Confirm Deletion"));
    EXPECT_EQ(db().scalarNative("select group_concat(k, ' ') from (select k from reportfolders "
                                "where deleted is not null order by k)")
                  .toString(),
              QStringLiteral("HQ.1 HQ.2 HQ.3"));
    // Of these, HQ.16 was deleted from the start. The other three are the reports in A, B and C; M
    // and R3 at the top are untouched.
    EXPECT_EQ(db().scalarNative("select group_concat(k, ' ') from (select k from reports where "
                                "deleted is not null order by k)")
                  .toString(),
              QStringLiteral("HQ.11 HQ.12 HQ.14 HQ.16"));
    // Joining no rows gives null, which reads as an empty string: neither R1 nor R4 is offered any
    // more, even though nothing here checks that their rows in reportwindows are gone.
    EXPECT_EQ(offered(), QString());
    EXPECT_EQ(libraryShown(grid()), (QStringList{"D ..........", "M oooooooooo", "R3 oooooooooo"}));
}

TEST_F(ReportLibraryTest, ADoubleClickOpensTheReportAndItsSaveRefillsTheLibrary)
{
    school(); // members for the extract to read
    QueryModelInstall::installIfMissing();
    WindowFactory::registerKind(ReportKind, [] { return new frmReport; });
    {
        // An extract built on the query panel, as a saved report has.
        QueryPanel::QueryPanelWidget panel;
        panel.LoadStructureFromFile(QueryModelInstall::modelPath());
        // Fields are looked up by display name because the query wants their ids, which come from
        // the loaded model. BuildQuery must follow the additions, before the SQL is read for the
        // extract.
        for (const QueryPanel::QueryField& field : panel.model().fields) {
            if (field.displayName == QLatin1String("Member"))
                panel.query().addResultField(field.id);
            if (field.displayName == QLatin1String("Member Active"))
                panel.query().addCondition(field.id, "isTrue");
        }
        panel.BuildQuery();
        cReportTables tables;
        tables.setReportk(QStringLiteral("HQ.12"));
        int index = -1;
        tables.queryUpdate(index, "-", "members", panel.SQL(), panel.SaveQueryToString());
        tables.commit(true);
    }
    ASSERT_TRUE(open());
    expandAll();
    // Counted before the double click on folder D, so the next check shows that a folder opens no
    // report window, whatever was loaded already.
    const int folderDoubleClicks = WindowFactory::loadedOfKind(ReportKind).size();
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, onRow(QStringLiteral("D")));
    EXPECT_EQ(WindowFactory::loadedOfKind(ReportKind).size(), folderDoubleClicks);
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, onRow(QStringLiteral("R2")));
    QCoreApplication::processEvents();
    const QList<QWidget*> opened = WindowFactory::loadedOfKind(ReportKind);
    ASSERT_EQ(opened.size(), 1);
    auto* report = qobject_cast<frmReport*>(opened.first());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportKey(), QStringLiteral("HQ.12"));
    report->txtname->setText(QStringLiteral("R2 renamed"));
    // Written straight to the table while the library is open, so E can appear in the list only if
    // saving the report makes the library read its rows again.
    db().execNative("insert into reportfolders (db,k,name,parent) values ('HQ','HQ.5','E',null)");
    ASSERT_TRUE(report->saveReport()) << report->lblresults->text().toStdString();
    EXPECT_GE(rowOf(QStringLiteral("R2 renamed")), 0) << "the library was refilled";
    EXPECT_GE(rowOf(QStringLiteral("E")), 0);
    report->close();
    QCoreApplication::processEvents();
    WindowFactory::unregisterKind(ReportKind);
}

TEST_F(ReportLibraryTest, InstallingTheReportWindowsEnablesSettingsReports)
{
    // SetUp has registered this kind already. Without removing it, the command would be available
    // from the start and the test would prove nothing about registerWindows().
    WindowFactory::unregisterKind(ReportsKind);
    EXPECT_FALSE(menus::commandAvailable(QStringLiteral("reports")));
    Reports::registerWindows();
    EXPECT_TRUE(menus::commandAvailable(QStringLiteral("reports")));
    PopupMenu bar;
    menus::doSettingsMenu(bar, QStringLiteral("reports"), nullptr, QString());
    const QList<QWidget*> libraries = WindowFactory::loadedOfKind(ReportsKind);
    ASSERT_EQ(libraries.size(), 1);
    EXPECT_NE(qobject_cast<frmReports*>(libraries.first()), nullptr);
    EXPECT_TRUE(libraries.first()->isVisible());
    closeOpenWindows();
    // registerWindows() may leave more behind than the one kind TearDown removes, so the factory,
    // the menu services, the startup hook and the run steps are all put back by hand. They are
    // global and would otherwise carry over into later tests. Windows are closed first.
    WindowFactory::reset();
    menus::resetServices();
    StartupHooks::hooks().installHomeFiles = nullptr;
    reporting::runSteps() = {};
}

TEST_F(ReportLibraryTest, ANewFolderComesInsideTheClickedFolderWithoutBoxesAndIsNamedAtOnce)
{
    ASSERT_TRUE(open());
    contextMenuOn(QStringLiteral("D"), QStringLiteral("New &Folder"));
    const int row = rowOf(QStringLiteral("New Folder"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid().rowText(grid().parentRow(row)), QStringLiteral("D"));
    EXPECT_EQ(libraryBoxes(grid(), row), QStringLiteral(".........."));
    // No click comes before this: the command itself must have opened the editor on the new row.
    // The name is then typed into it at once.
    auto* editor = view().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Belts"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The new folder's key is made by the program, so it is read from the list instead of being
    // assumed. The query checks in one go that the typed name was stored and that the folder lies
    // in D, HQ.4.
    EXPECT_EQ(db().scalarNative("select name || ' in ' || parent from reportfolders where k=?",
                                {grid().text(rowOf(QStringLiteral("Belts")), "k")})
                  .toString(),
              QStringLiteral("Belts in HQ.4"));
}
