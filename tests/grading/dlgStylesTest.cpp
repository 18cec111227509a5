// The art editor, shown for real: a new art and a stored one with its ladder and ratings, the
// grade and rating commands, icons, colours and the logo, and the ways of leaving it. The save
// itself is stood in for here; the close rules only need to know whether it went through.
#include "grading/ui/dlgStyles.h"

#include "core/DataLinks.h"
#include "core/PromotionCheck.h"
#include "core/cComboData.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/GradingWindows.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The editor with a save that only says whether it went through.
class StandInSaveEditor : public dlgStyles
{
public:
    // What savestyle() answers. A test sets it after open() and before it presses OK or closes the
    // window.
    bool saveResult = true;
    // Counts the calls of savestyle(), those that fail included, so a test can tell a refused save
    // from one that was not tried.
    int saves = 0;

protected:
    // A save that goes through clears the changed flag, so the editor has nothing left to ask
    // about. A failed one leaves the flag set, and the edits stay pending.
    bool savestyle() override
    {
        ++saves;
        if (saveResult)
            setChanged(false);
        return saveResult;
    }
};

// The owner of the editor as the list of arts opens it: through its kind and interface.
class ArtListStandIn : public QWidget
{
public:
    // Turns null by itself when the dialog is destroyed, and stays null when edit() finds no art
    // to show.
    QPointer<QDialog> editor;
    void edit(const QString& key)
    {
        // The art is loaded before the window is shown. When setstyle() refuses the key, the
        // function returns early and the new window goes without having been on screen.
        WindowFactory::NewWindow editing(StylesKind);
        if (!editing->setstyle(key, false))
            return;
        editing.show();
        editor = editing.get();
    }
};

// One row of the grade list as the user sees it, read by ladder() from the view's model and not
// from the grid's values. Name and font marks come from column 2, the level from column 7 and the
// picture from column 1.
struct Shown
{
    QString name;
    int level = 0;
    bool struck = false;
    bool italic = false;
    bool picture = false;
};

} // namespace

// Fixture with two arts in a test database and one editor at a time. A test opens the editor with
// open(), works it through its named controls or its two grids, and queues the answers to dialogs
// beforehand. It then checks both sides: the grids hold what a save would find, while ladder() and
// ratingNames() tell what the lists display. The two can differ, as a deleted stored rating stays
// in the grid but leaves the list.
class dlgStylesTest : public SchemaTest
{
protected:
    // The base class comes first because db() is used straight after it. The shared lists are
    // reloaded last, or they would not know the rows inserted here.
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The two arts cover both ways of having no icon: the text 'null' and a real Null.
        db().execute(
            QStringLiteral("insert into art (db, k, name, ratingdays, icon, display) values "
                           "('HQ', 'HQ.tkd', 'Taekwondo', 90, 'null', True), "
                           "('HQ', 'HQ.hkd', 'Hapkido', 60, Null, True)"));
        // Taekwondo's levels run from 0 to 5 without a gap, and Orange in the middle is already
        // deleted. Colours keep red in the lowest byte: 42495 is 0x00A5FF, so red 255, green 165
        // and blue 0.
        db().execute(QStringLiteral(
            "insert into belts (db, k, art, [level], description, points, colour, deleted) values "
            "('HQ', 'HQ.b0', 'HQ.tkd', 0, 'White', Null, 16777215, Null), "
            "('HQ', 'HQ.b1', 'HQ.tkd', 1, 'Yellow', 20, 65535, Null), "
            "('HQ', 'HQ.b2', 'HQ.tkd', 2, 'Orange', 30, 42495, 45000), "
            "('HQ', 'HQ.b3', 'HQ.tkd', 3, 'Green', 40, 32768, Null), "
            "('HQ', 'HQ.b4', 'HQ.tkd', 4, 'Blue', 50, 16711680, Null), "
            "('HQ', 'HQ.b5', 'HQ.tkd', 5, 'Black', 80, 0, Null), "
            "('HQ', 'HQ.h0', 'HQ.hkd', 0, 'Beginner', Null, 255, Null)"));
        // Retired is deleted and Keen belongs to the other art, so an editor on Taekwondo should
        // list Gold and Silver alone.
        db().execute(QStringLiteral(
            "insert into ratings (db, k, artk, name, points, font, call, deleted) values "
            "('HQ', 'HQ.r1', 'HQ.tkd', 'Gold', 20, 255, True, Null), "
            "('HQ', 'HQ.r2', 'HQ.tkd', 'Silver', 10, 65280, False, Null), "
            "('HQ', 'HQ.r3', 'HQ.tkd', 'Retired', 5, 0, False, 45000), "
            "('HQ', 'HQ.r4', 'HQ.hkd', 'Keen', 8, 0, False, Null)"));
        DataLinks::reloadlists(); // as a login does
    }

    // The editor goes first, while the database and the registered hooks it may use are still
    // there. The chooser, the window kind and the promotion check outlive a single test, so they
    // are put back for the next one.
    void TearDown() override
    {
        editor.reset();
        ColourPicker::setChooser({});
        WindowFactory::unregisterKind(StylesKind);
        PromotionCheck::install(nullptr); // the registration installs the promotion check
        SchemaTest::TearDown();
    }

    // Replaces the editor of an earlier call, so a loop can open afresh for each case and start
    // from the stored rows again. The returned reference, and control pointers taken from it, are
    // good only until the next open() or TearDown().
    StandInSaveEditor& open(const QString& key, bool asCopy = false)
    {
        editor = std::make_unique<StandInSaveEditor>();
        EXPECT_TRUE(editor->setstyle(key, asCopy));
        editor->show();
        return *editor;
    }

    // Finds a child by object name and type. A name that does not match records a failure and
    // yields null, so the names here must follow those set in the editor.
    template <class Control> Control* control(const char* name) const
    {
        auto* found = editor->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    GridView* belts() const { return control<GridView>("tlstBelts"); }
    GridView* ratingList() const { return control<GridView>("tlstratings"); }
    bool enabled(const char* name) const { return control<QAbstractButton>(name)->isEnabled(); }
    // Goes through the button's own click(), which does nothing on a disabled button. A test that
    // must know the button was usable checks enabled() first.
    void click(const char* name) { control<QAbstractButton>(name)->click(); }

    // The ladder as the list shows it, lowest first.
    QList<Shown> ladder() const
    {
        // The view is flushed before its model is read, so that the rows reflect the latest change
        // to the grid.
        GridView* view = belts();
        view->grid().flushView();
        QAbstractItemModel* model = view->model();
        QList<Shown> rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            // The font of the name cell carries both marks of a deleted grade, strike-through and
            // italics.
            const QFont font = model->index(r, 2).data(Qt::FontRole).value<QFont>();
            rows << Shown{model->index(r, 2).data(Qt::DisplayRole).toString(),
                          model->index(r, 7).data(Qt::DisplayRole).toInt(), font.strikeOut(),
                          font.italic(),
                          !model->index(r, 1).data(Qt::DecorationRole).value<QIcon>().isNull()};
        }
        return rows;
    }
    QStringList ladderNames() const
    {
        QStringList names;
        for (const Shown& row : ladder())
            names << row.name;
        return names;
    }
    QList<int> ladderLevels() const
    {
        QList<int> levels;
        for (const Shown& row : ladder())
            levels << row.level;
        return levels;
    }
    // Names in the order of the view. Deleted ratings are not among them even while the grid still
    // holds their rows, so the count can be lower than ratings().rowCount().
    QStringList ratingNames() const
    {
        GridView* view = ratingList();
        view->grid().flushView();
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            names << view->model()->index(r, dlgStyles::RatingNameColumn).data().toString();
        return names;
    }
    // The row whose cell under the key holds the text.
    static int rowOf(const Grid& grid, const QString& key, const QString& text)
    {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.text(row, key) == text)
                return row;
        // The failure is recorded but the test goes on with -1. The first match wins, so the text
        // looked for should occur once in the column.
        ADD_FAILURE() << "no row " << text.toStdString();
        return -1;
    }
    // Gives the grid's own row number, as value() and indexOfRow() take it, which is not the place
    // in ladder(). The tests look it up again by name after a command instead of keeping it.
    int gradeRow(const QString& name) const
    {
        return rowOf(editor->grades(), QStringLiteral("description"), name);
    }
    // Leaves exactly one row selected and makes it current as well, since a row can be selected
    // without being the current one.
    void selectGrade(const QString& name)
    {
        Grid& grid = editor->grades();
        const int row = gradeRow(name);
        grid.clearSelection();
        grid.setRowSelected(row, true);
        grid.setCurrentRow(row);
    }
    int ratingRow(const QString& name) const
    {
        return rowOf(editor->ratings(), QStringLiteral("name"), name);
    }
    // A real mouse click, so that the modifiers act as they do for the user: Ctrl adds the row to
    // the selection, and no modifier replaces it. The grid row is first turned into a model index
    // to find where it lies on screen.
    void clickRating(int row, Qt::KeyboardModifiers modifiers)
    {
        GridView* view = ratingList();
        view->grid().flushView();
        const QModelIndex index = view->grid().itemModel()->indexOfRow(row, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(index).center());
    }
    // Double-clicks the cell as the user does, on a row already selected.
    void doubleClick(GridView* view, int row, int column)
    {
        // The cell's position is asked of the view only after the flush, or the click could land
        // where the row was before the last change.
        view->grid().flushView();
        const QModelIndex index = view->grid().itemModel()->indexOfRow(row, column);
        const QPoint point = view->visualRect(index).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    // Writes a 16 by 16 icon of one colour into the test's home folder and returns its path.
    // Different colours give files that can be told apart.
    QString iconFile(const QString& name, Qt::GlobalColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = homeFile(name);
        EXPECT_TRUE(image.save(path, "ICO")) << path.toStdString();
        return path;
    }
    int storedCount(const char* sql) { return db().scalarNative(QString::fromLatin1(sql)).toInt(); }

    // Owned here and not by a parent window; open() replaces it and TearDown() destroys it.
    std::unique_ptr<StandInSaveEditor> editor;
};

TEST_F(dlgStylesTest, NewArtStartsBlankAndStoresNothingOnCancel)
{
    // Counted before the editor opens and compared after Cancel, which shows that neither opening
    // nor leaving wrote a row.
    const int arts = storedCount("select count(*) from art");
    open(QString());
    auto* name = control<QLineEdit>("txtname");
    EXPECT_EQ(name->text(), "New Style");
    // The whole name is selected, so the first key typed replaces it.
    EXPECT_EQ(name->selectedText(), "New Style");
    EXPECT_EQ(editor->windowTitle(), "New Style");
    EXPECT_EQ(control<QLineEdit>("txtrating")->text(), "0") << "the days a save would store";
    EXPECT_EQ(editor->grades().rowCount(), 0);
    EXPECT_EQ(editor->ratings().rowCount(), 0);
    EXPECT_FALSE(enabled("cmdOK"));
    // An empty key marks an art that is not stored yet; a copy starts the same way.
    EXPECT_TRUE(editor->artkey().isEmpty());

    click("cmdCancel");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialogs().asked().isEmpty());
    EXPECT_EQ(storedCount("select count(*) from art"), arts);
    EXPECT_EQ(editor->saves, 0);
}

TEST_F(dlgStylesTest, StoredArtShowsItsLadderWithDeletedGradesStruckThrough)
{
    open(QStringLiteral("HQ.tkd"));
    EXPECT_EQ(control<QLineEdit>("txtname")->text(), "Taekwondo");
    EXPECT_EQ(control<QLineEdit>("txtrating")->text(), "90");
    EXPECT_EQ(editor->windowTitle(), "Taekwondo");
    EXPECT_TRUE(editor->iconfile().isEmpty()) << "the text null names no icon file";
    EXPECT_FALSE(editor->changed());
    EXPECT_FALSE(enabled("cmdOK"));

    const QList<Shown> rows = ladder();
    ASSERT_EQ(rows.size(), 6);
    const QStringList names{"White", "Yellow", "Orange", "Green", "Blue", "Black"};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].level, i);
        // Orange alone was stored with a deletion date. It keeps its place at level 2, so each
        // row's level still equals its index.
        EXPECT_EQ(rows[i].struck, names[i] == u"Orange");
        EXPECT_EQ(rows[i].italic, names[i] == u"Orange");
    }
}

TEST_F(dlgStylesTest, EachArtShowsOnlyItsOwnLiveRatingsAndTheSharedListKeepsAll)
{
    open(QStringLiteral("HQ.tkd"));
    // Sorted because the test is about which ratings are listed, not about their order.
    QStringList shown = ratingNames();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Gold", "Silver"}));
    open(QStringLiteral("HQ.hkd"));
    EXPECT_EQ(ratingNames(), QStringList{"Keen"});

    // The shared list is queried again after both editors have been open. It still holds the
    // ratings of both arts, so narrowing to one art must not touch the shared records. Retired is
    // missing here too, as the list holds live ratings only.
    cComboData& shared = DataLinks::gRatings();
    shared.Requery();
    Db::Recordset& all = shared.Recordset();
    QStringList listed;
    for (all.moveFirst(); !all.eof(); all.moveNext())
        listed << all.text(QStringLiteral("name"));
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Gold", "Keen", "Silver"}));
}

TEST_F(dlgStylesTest, BeltWithoutLevelShowsLevelZeroAndNoIcon)
{
    // Inserted before open(), since the editor reads the grades when it loads the art.
    db().execute(QStringLiteral("insert into belts (db, k, art, [level], description) values "
                                "('HQ', 'HQ.h9', 'HQ.hkd', Null, 'Unplaced')"));
    open(QStringLiteral("HQ.hkd"));
    const QList<Shown> rows = ladder();
    ASSERT_EQ(rows.size(), 2);
    for (const Shown& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(row.level, 0);
        // Both rows stand at level 0, so the row is picked by name and no order between the two is
        // assumed.
        if (row.name == u"Unplaced") {
            EXPECT_FALSE(row.picture);
        }
    }
}

// The new grade takes the level just above the selected one, and the grades from that level up
// rise by one. With Green (3) selected it gets 4, Blue goes from 4 to 5 and Black from 5 to 6.
// With no selection it gets 0 and the whole ladder rises. The deleted Orange is raised like the
// others, which keeps the levels free of duplicates.
TEST_F(dlgStylesTest, AddingAGradePlacesItAboveTheSelectionAndRaisesTheRest)
{
    struct Case
    {
        const char* selected; // nullptr: none
        int newLevel;
        QList<int> levelsAfter; // White .. Black
    };
    const Case cases[] = {
        {nullptr, 0, {1, 2, 3, 4, 5, 6}},
        {"Green", 4, {0, 1, 2, 3, 5, 6}},
        {"White", 1, {0, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "nothing selected");
        // Opened anew for each case: nothing was saved, so the levels are 0 to 5 again.
        open(QStringLiteral("HQ.tkd"));
        if (c.selected)
            selectGrade(QString::fromLatin1(c.selected));
        click("cmdAdd");
        const Grid& grid = editor->grades();
        const int added = gradeRow(QStringLiteral("New Grade"));
        EXPECT_EQ(grid.value(added, QStringLiteral("grade")).toInt(), c.newLevel);
        // The key stays empty until a save, which is how a new grade is told from a stored one.
        EXPECT_TRUE(grid.text(added, QStringLiteral("k")).isEmpty());
        EXPECT_EQ(grid.selectedCount(), 1);
        EXPECT_EQ(grid.currentRow(), added);
        QList<int> levels;
        // Read by name in the order of levelsAfter, because the grid rows need not follow the
        // levels.
        for (const char* name : {"White", "Yellow", "Orange", "Green", "Blue", "Black"})
            levels
                << grid.value(gradeRow(QString::fromLatin1(name)), QStringLiteral("grade")).toInt();
        EXPECT_EQ(levels, c.levelsAfter);
        EXPECT_EQ(ladderLevels(), (QList<int>{0, 1, 2, 3, 4, 5, 6})) << "shown lowest first";
        EXPECT_TRUE(enabled("cmdOK"));
    }
}

TEST_F(dlgStylesTest, MovingGradesExchangesLevelsWithinTheLadder)
{
    open(QStringLiteral("HQ.tkd"));
    selectGrade(QStringLiteral("White"));
    // The list runs from the lowest grade down to the highest, so cmdup moves a grade towards
    // level 0 and cmddown towards the top.
    click("cmdup");
    EXPECT_EQ(ladderNames().first(), "White") << "the lowest grade cannot go lower";
    EXPECT_FALSE(editor->changed());

    selectGrade(QStringLiteral("Black"));
    EXPECT_FALSE(enabled("cmddown")) << "the top grade cannot go higher";
    EXPECT_TRUE(enabled("cmdup"));

    // The grade just above a level-0 grade passes below it.
    selectGrade(QStringLiteral("Yellow"));
    click("cmdup");
    // Yellow (1) and White (0) have exchanged levels. Level 0 is an ordinary place for a move,
    // though it is the lowest.
    EXPECT_EQ(ladderNames().mid(0, 2), (QStringList{"Yellow", "White"}));
    EXPECT_EQ(editor->grades().value(gradeRow("Yellow"), "grade").toInt(), 0);
    EXPECT_EQ(editor->grades().currentRow(), gradeRow("Yellow"));
    EXPECT_TRUE(editor->changed());

    // Down passes the deleted grade too, and back up again.
    selectGrade(QStringLiteral("White"));
    // White (1) changes places with the deleted Orange (2). The cmdup after it selects nothing
    // anew, so it works only because the selection follows the moved grade.
    click("cmddown");
    EXPECT_EQ(ladderNames().mid(0, 3), (QStringList{"Yellow", "Orange", "White"}));
    click("cmdup");
    EXPECT_EQ(ladderNames().mid(0, 3), (QStringList{"Yellow", "White", "Orange"}));
}

// Deleting has two outcomes: a stored grade stays in its place with a deletion mark for the save
// to find, while a new one has nothing stored and its row goes at once. A double-click on the name
// of a marked grade offers to take the mark back.
TEST_F(dlgStylesTest, DeletingMarksStoredGradesAndDropsNewOnes)
{
    open(QStringLiteral("HQ.tkd"));
    selectGrade(QStringLiteral("Green"));
    click("cmdDelete");
    Shown green = ladder().at(3);
    EXPECT_EQ(green.name, "Green");
    EXPECT_TRUE(green.struck);
    EXPECT_TRUE(enabled("cmdOK"));
    // Kept to compare after the second delete, which must neither lift the mark nor give it
    // another time.
    const QVariant stamp = editor->grades().value(gradeRow("Green"), "deleted");

    // A second delete keeps the pending deletion.
    selectGrade(QStringLiteral("Green"));
    click("cmdDelete");
    EXPECT_TRUE(ladder().at(3).struck);
    EXPECT_EQ(editor->grades().value(gradeRow("Green"), "deleted"), stamp);

    // The new grade lands above Green and becomes the selected row, so the Delete key below acts
    // on it and not on Green. The count goes from 6 to 7 and back.
    click("cmdAdd");
    ASSERT_EQ(ladder().size(), 7);
    // The Delete key of the list works as the button does.
    belts()->setFocus();
    QTest::keyClick(belts(), Qt::Key_Delete);
    EXPECT_EQ(ladder().size(), 6);
    EXPECT_FALSE(ladderNames().contains("New Grade"));

    // Reinstating asks, then shows the grade as before, colour and all.
    dialogs().answer(Dialogs::Ok);
    selectGrade(QStringLiteral("Green"));
    doubleClick(belts(), gradeRow("Green"), 2);
    ASSERT_TRUE(dialogs().wasAsked("Do you wish to reinstate grade 'Green'?"));
    EXPECT_EQ(dialogs().messages().last().title, "Reinstate Grade");
    green = ladder().at(3);
    EXPECT_FALSE(green.struck);
    EXPECT_FALSE(green.italic);
    EXPECT_FALSE(editor->grades().hasValue(gradeRow("Green"), "deleted"));

    // A grade deleted before the editor opened comes back with its colour.
    dialogs().answer(Dialogs::Ok);
    selectGrade(QStringLiteral("Orange"));
    doubleClick(belts(), gradeRow("Orange"), 2);
    // The stored colour number of Orange, unchanged by the deletion and the return.
    EXPECT_EQ(editor->grades().value(gradeRow("Orange"), "color").toLongLong(), 42495);
    EXPECT_FALSE(ladder().at(2).struck);
}

// Entries go in through editorWrote(), the way a cell editor hands over its value. Blue starts
// with 50 points, so its 0 really removes a value; the 7 that follows shows that an emptied cell
// accepts a number again.
TEST_F(dlgStylesTest, ZeroTypedIntoARequirementEmptiesIt)
{
    open(QStringLiteral("HQ.tkd"));
    Grid& grid = editor->grades();
    const int row = gradeRow("Blue");
    for (const char* key : {"points", "months", "age"}) {
        SCOPED_TRACE(key);
        const int column = grid.columnLevelOfRow(row).columnIndex(QString::fromLatin1(key));
        grid.editorWrote(grid.nodeAt(row), column, 0, false);
        EXPECT_FALSE(grid.hasValue(row, QString::fromLatin1(key)));
        grid.editorWrote(grid.nodeAt(row), column, 7, false);
        EXPECT_EQ(grid.text(row, QString::fromLatin1(key)), "7");
    }
    EXPECT_TRUE(editor->changed());
}

// A new grade has no key yet, so its chosen icon is kept under a placeholder until the save. Two
// new grades must get different ones, or the second icon would replace the first just as a second
// choice for Yellow does.
TEST_F(dlgStylesTest, IconsOfNewGradesStayPendingUnderTheirOwnPlaceholders)
{
    open(QStringLiteral("HQ.tkd"));
    const QString red = iconFile(QStringLiteral("red|tip.ico"), Qt::red);
    const QString blue = iconFile(QStringLiteral("blue.ico"), Qt::blue);
    for (const QString& path : {red, blue}) {
        selectGrade(QStringLiteral("Black"));
        click("cmdAdd");
        dialogs().answerFile(path);
        // cmdAdd has made the new grade the current row, which tells it from the other one with
        // the same name. Column 1 is the icon cell.
        doubleClick(belts(), editor->grades().currentRow(), 1);
    }
    // A stored grade's icon is pending under its key; choosing again replaces it.
    selectGrade(QStringLiteral("Yellow"));
    dialogs().answerFile(blue);
    doubleClick(belts(), gradeRow("Yellow"), 1);
    dialogs().answerFile(red);
    doubleClick(belts(), gradeRow("Yellow"), 1);

    const QList<PendingIcons::Entry>& pending = editor->newicons().entries();
    // Four files were chosen but three entries remain: one for each new grade, and one for Yellow
    // with the later path.
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0].path, red) << "a path with a bar stays whole";
    EXPECT_EQ(pending[1].path, blue);
    EXPECT_NE(pending[0].owner, pending[1].owner);
    EXPECT_EQ(pending[2].owner, "HQ.b1");
    EXPECT_EQ(pending[2].path, red);
    EXPECT_EQ(dialogs().asked().first().message.title, "Select icon file");
    for (const Shown& row : ladder())
        if (row.name == u"New Grade" || row.name == u"Yellow") {
            EXPECT_TRUE(row.picture) << row.name.toStdString();
        }
}

TEST_F(dlgStylesTest, ArtIconAndLogoComeFromTheirFiles)
{
    open(QString());
    dialogs().answerFile(QString()); // cancelled: nothing changes
    click("cmdchangeicon");
    EXPECT_FALSE(editor->changed());

    const QString icon = iconFile(QStringLiteral("art.ico"), Qt::green);
    dialogs().answerFile(icon);
    click("cmdchangeicon");
    EXPECT_EQ(editor->iconfile(), icon);
    // The art's own icon waits in the same list as those of the grades, told apart by its kind.
    ASSERT_EQ(editor->newicons().entries().size(), 1);
    EXPECT_EQ(editor->newicons().entries()[0].kind, PendingIcons::OwnerKind::Art);
    EXPECT_FALSE(control<QLabel>("articon")->pixmap().isNull());
    EXPECT_TRUE(editor->changed());

    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::yellow);
    const QString logoPath = homeFile(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(logo.save(logoPath, "BMP"));
    // A file that does not exist comes first and a readable one second, so the second choice also
    // shows that the first did no lasting harm.
    dialogs().answerFile(homeFile(QStringLiteral("missing.bmp")));
    click("Command1");
    EXPECT_EQ(dialogs().asked().last().message.title, "Select Logo Image");
    dialogs().answerFile(logoPath);
    click("Command1");
    EXPECT_EQ(editor->findChild<QWidget*>("dbpic")->toolTip(),
              "For best results, ensure height=width ");
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "an unreadable logo is passed over quietly";
}

TEST_F(dlgStylesTest, ColoursChangeOnlyWhenAnotherIsChosen)
{
    std::optional<QColor> answer;
    // The chooser refers to the local answer, so each case sets what the next colour dialog
    // returns without installing it again. No value stands for a cancelled dialog.
    ColourPicker::setChooser([&](const QColor&, QWidget*) { return answer; });
    struct Case
    {
        std::optional<QColor> chosen;
        bool changes;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {QColor(0xFF, 0xFF, 0), false}, // Yellow's own colour
        {QColor(0xFF, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen->name().toStdString() : "cancelled");
        open(QStringLiteral("HQ.tkd"));
        selectGrade(QStringLiteral("Yellow"));
        answer = c.chosen;
        doubleClick(belts(), gradeRow("Yellow"), 3);
        // Choosing the colour the grade already has must count as no change, just like cancelling,
        // or closing would ask to save nothing.
        EXPECT_EQ(editor->changed(), c.changes);
        const QColor swatch = belts()
                                  ->grid()
                                  .itemModel()
                                  ->indexOfRow(gradeRow("Yellow"), 3)
                                  .data(Qt::BackgroundRole)
                                  .value<QBrush>()
                                  .color();
        EXPECT_EQ(swatch, c.changes ? QColor(0xFF, 0, 0) : QColor(0xFF, 0xFF, 0));
    }

    // A rating's name takes its colour too.
    Grid& ratings = editor->ratings();
    const int gold = ratingRow("Gold");
    answer = QColor(0, 0, 0xFF);
    doubleClick(ratingList(), gold, dlgStyles::RatingColourColumn);
    // Pure blue is stored as 0xFF0000, because red sits in the lowest byte and blue in the
    // highest.
    EXPECT_EQ(ratings.value(gold, "color").toLongLong(), 0xFF0000);
    EXPECT_EQ(ratings.cellView(gold, dlgStyles::RatingNameColumn).look.textColour,
              QColor(0, 0, 0xFF));
}

TEST_F(dlgStylesTest, RatingsAreAddedBelowTheSelectionAndDeletedOutOfSight)
{
    open(QStringLiteral("HQ.tkd"));
    Grid& grid = editor->ratings();
    // No rating is selected after loading, so there is nothing to delete yet.
    EXPECT_FALSE(enabled("cmdrdelete"));
    click("cmdradd");
    int added = grid.currentRow();
    // Without a selection a new rating gets 0 points. With Silver (10) selected the next one gets
    // 9, one below it.
    EXPECT_EQ(grid.value(added, "points").toInt(), 0);
    // Named so that it can be told from the second rating added below.
    grid.setValue(added, "name", "Bronze");

    clickRating(ratingRow("Silver"), Qt::NoModifier);
    click("cmdradd");
    added = grid.currentRow();
    EXPECT_EQ(grid.value(added, "points").toInt(), 9);
    EXPECT_TRUE(grid.text(added, "k").isEmpty());

    // Silver (stored) and the new row (not stored) selected and deleted.
    clickRating(ratingRow("Silver"), Qt::NoModifier);
    clickRating(added, Qt::ControlModifier);
    ASSERT_EQ(grid.selectedCount(), 2);
    ASSERT_TRUE(enabled("cmdrdelete"));
    click("cmdrdelete");
    QStringList shown = ratingNames();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Bronze", "Gold"}));
    // Four rows were there: Gold, Silver, Bronze and the unnamed new one. The new one is dropped
    // and Silver is only hidden, which leaves three in the grid and two in the list.
    EXPECT_EQ(grid.rowCount(), 3) << "the stored rating stays for the save";
    EXPECT_TRUE(enabled("cmdOK"));
}

// A name of blanks closes without a question or a save, although the text differs from the stored
// one. Otherwise Yes closes only if the save goes through, No closes without saving, and Cancel
// keeps the window open.
TEST_F(dlgStylesTest, ClosingAsksToSaveWhatChanged)
{
    struct Case
    {
        const char* name;
        std::optional<Dialogs::Button> answer; // none: closing asks nothing
        bool saveResult;
        bool staysOpen;
        int saves;
    };
    const Case cases[] = {
        {"   ", std::nullopt, true, false, 0},
        {"Taekwondo ITF", Dialogs::Yes, true, false, 1},
        {"Taekwondo ITF", Dialogs::Yes, false, true, 1},
        {"Taekwondo ITF", Dialogs::No, true, false, 0},
        {"Taekwondo ITF", Dialogs::Cancel, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " +
                     std::to_string(c.answer.value_or(Dialogs::NoButton)));
        // Cleared for each case, so that the single message expected below is this one's own.
        dialogs().clear();
        open(QStringLiteral("HQ.tkd"));
        editor->saveResult = c.saveResult;
        control<QLineEdit>("txtname")->setText(QString::fromLatin1(c.name));
        EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(c.name));
        if (c.answer)
            dialogs().answer(*c.answer);
        editor->close();
        EXPECT_EQ(editor->isVisible(), c.staysOpen);
        EXPECT_EQ(editor->saves, c.saves);
        if (c.answer) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages()[0].title, "Save Changes?");
            EXPECT_EQ(dialogs().messages()[0].text, "Save changes to 'Taekwondo ITF'?");
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty());
        }
        // Hiding sends no close event, so a case that leaves the window open can end without the
        // question being asked again.
        editor->hide();
    }
}

TEST_F(dlgStylesTest, OkSavesAndClosesOnlyWhenTheSaveWentThrough)
{
    for (const bool saveResult : {false, true}) {
        SCOPED_TRACE(saveResult);
        open(QStringLiteral("HQ.tkd"));
        editor->saveResult = saveResult;
        // The stored value is 90, so 30 is a real change and enables OK.
        control<QLineEdit>("txtrating")->setText(QStringLiteral("30"));
        ASSERT_TRUE(enabled("cmdOK"));
        click("cmdOK");
        EXPECT_EQ(editor->saves, 1);
        EXPECT_EQ(editor->isVisible(), !saveResult);
        // OK is itself the answer to save, so the closing that follows must not ask once more.
        EXPECT_TRUE(dialogs().messages().isEmpty());
        editor->hide();
    }
}

// A copy is a new art filled from a stored one: its own key and those of its rows are empty. It
// counts as changed from the start, so it can be saved without typing anything.
TEST_F(dlgStylesTest, CopyLoadsTheArtAsANewOneThatCountsAsChanged)
{
    open(QStringLiteral("HQ.tkd"), true);
    EXPECT_TRUE(editor->artkey().isEmpty());
    EXPECT_TRUE(editor->changed());
    EXPECT_TRUE(enabled("cmdOK"));
    EXPECT_EQ(control<QLineEdit>("txtname")->text(), "Taekwondo");
    const Grid& grid = editor->grades();
    EXPECT_EQ(grid.rowCount(), 5) << "the deleted grade is not copied";
    for (int row = 0; row < grid.rowCount(); ++row)
        EXPECT_TRUE(grid.text(row, "k").isEmpty());
    for (int row = 0; row < editor->ratings().rowCount(); ++row)
        EXPECT_TRUE(editor->ratings().text(row, "k").isEmpty());
    // Gold and Silver; the deleted Retired is left out, as Orange is among the grades.
    EXPECT_EQ(editor->ratings().rowCount(), 2);
}

TEST_F(dlgStylesTest, OwnerOpensTheRegisteredEditorUnlessTheArtIsMissing)
{
    // Registered in this test alone, because the others build the editor directly; TearDown()
    // takes it back.
    Grading::registerWindows();
    ArtListStandIn owner;
    owner.edit(QStringLiteral("HQ.gone"));
    EXPECT_TRUE(owner.editor.isNull());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Internal error");
    EXPECT_EQ(dialogs().messages()[0].text, "Missing Key Value");
    EXPECT_EQ(dialogs().messages()[0].icon, Dialogs::Icon::Critical);
    // A refused art must leave no hidden window behind, which a null pointer in the owner alone
    // would not show.
    EXPECT_TRUE(WindowFactory::loadedOfKind(StylesKind).isEmpty());

    owner.edit(QStringLiteral("HQ.hkd"));
    ASSERT_FALSE(owner.editor.isNull());
    EXPECT_TRUE(owner.editor->isVisible());
    EXPECT_EQ(owner.editor->windowTitle(), "Hapkido");
    // This window came from the factory and not from open(), so the test destroys it itself before
    // TearDown() withdraws the kind.
    delete owner.editor.data();
}
