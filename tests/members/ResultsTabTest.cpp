// The Results page of the member window for real: the list as loaded, its context menu, and
// what the member save writes of it, within the save's one transaction.
#include "members/ui/ResultsTab.h"

#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/ListMenus.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/members/TableRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// 2024-11-15, the fixed today of the tests.
constexpr int kToday = 45611;

class ResultsTabTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        // The base opens the database that the insert below writes to.
        StudentWindowTest::SetUp();
        // Ann's results: a club cup, the state titles (from a registration) and an old one
        // deleted long ago; Ben's result is his own.
        db().execNative(QStringLiteral(
            "INSERT INTO compresults (db, k, memberk, [when], competition, division, result, "
            "points, deleted, comprego) VALUES "
            "('HQ','HQ.r1','HQ.m1',45000,'Club Cup','Juniors','Gold',10,NULL,NULL),"
            "('HQ','HQ.r2','HQ.m1',45600,'State Titles','Open','Silver',6,NULL,'REG-77'),"
            "('HQ','HQ.r3','HQ.m1',45500,'Old Open','Seniors','Bronze',2,44000,NULL),"
            "('HQ','HQ.r4','HQ.m9',45610,'Ben''s Cup',NULL,NULL,1,NULL,NULL)"));
    }

    frmStudent* annOnResults()
    {
        // The page is selected before a test touches the list.
        frmStudent* ann = open(annKey());
        ann->selecttab(frmStudent::Results);
        return ann;
    }
    static GridView& list(frmStudent* window) { return *child<GridView>(window, "tlstresults"); }
    static Grid& grid(frmStudent* window) { return list(window).grid(); }
    static ResultsTab& tab(frmStudent* window) { return *child<ResultsTab>(window, "resultsTab"); }

    // The row whose cell holds the text.
    static int rowOf(frmStudent* window, const QString& key, const QString& text)
    {
        // Gives the first match, or -1. Row numbers do not outlive an addition, a deletion or a
        // save, so the tests look a row up again by its key or text each time.
        Grid& g = grid(window);
        for (int row = 0; row < g.rowCount(); ++row) {
            if (g.text(row, key) == text)
                return row;
        }
        return -1;
    }
    // A cell typed into, as its editor writes it.
    static void type(frmStudent* window, int row, int column, const QVariant& value)
    {
        // Writes through the item model with EditRole, as an editor does when it commits, and the
        // tests count on this marking the page as changed. Columns are 1 date, 2 competition, 3
        // division, 4 result and 5 points; column 0 holds the key.
        Grid& g = grid(window);
        g.flushView();
        g.itemModel()->setData(g.itemModel()->indexOfRow(row, column), value, Qt::EditRole);
    }
    static void select(frmStudent* window, std::initializer_list<int> rows)
    {
        // Adds to the selection; rows selected earlier stay selected.
        for (int row : rows)
            grid(window).setRowSelected(row, true);
    }

    // compresults as key|when|competition|division|result|points|deleted, in insertion order;
    // Null shows as "-".
    QStringList stored(const QString& member = QStringLiteral("HQ.m1"))
    {
        // Ordered by id, so first() is HQ.r1 and last() is the result inserted most recently.
        // Deleted results are included, which is why Ann begins with three rows here but two in
        // the list.
        return TableRows::read(
            db(),
            QStringLiteral("SELECT k, [when], competition, division, result, points, deleted "
                           "FROM compresults WHERE memberk=? ORDER BY id"),
            {member});
    }

    QString shownText(frmStudent* window, int row, int column)
    {
        // The text as the cell shows it, after formatting, and not the value held in the grid.
        return grid(window).cellView(row, column).text;
    }
};

TEST_F(ResultsTabTest, TheListShowsTheLiveResultsNewestFirstAndRegisteredOnesReadOnly)
{
    frmStudent* ann = annOnResults();
    Grid& g = grid(ann);
    GridLevel& level = g.topLevel();
    QStringList captions;
    for (int c = 0; c < level.columnCount(); ++c)
        captions << level.column(c).caption();
    EXPECT_EQ(captions, (QStringList{"", "Date", "Competition", "Division", "Result", "Points"}));
    // The key column has no caption and no width: it is there for the code, not for the user.
    EXPECT_EQ(level.column(0).width(), 0);

    // Of the four stored rows HQ.r3 is left out as deleted and HQ.r4 as another member's. HQ.r2 at
    // 45600 comes before HQ.r1 at 45000.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.text(0, "k"), QStringLiteral("HQ.r2"));
    EXPECT_EQ(g.text(1, "k"), QStringLiteral("HQ.r1"));
    // 45600 is 11 days before 45611, the fixed today, hence 4 November.
    EXPECT_EQ(GridFormat::toDate(g.value(0, "when")), QDate(2024, 11, 4));
    EXPECT_EQ(shownText(ann, 1, 5), QStringLiteral("10"));
    // Starts at 1 to pass over the key column. HQ.r2 carries a comprego value, so none of its
    // cells opens an editor, while those of HQ.r1 do.
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g.cellView(0, c).look.editStart, GridEditSettings::Never) << "registered";
        EXPECT_EQ(g.cellView(1, c).look.editStart, GridEditSettings::CurrentCell);
    }
    EXPECT_EQ(g.cellView(1, 1).look.editKind, GridEditSettings::Date);
}

TEST_F(ResultsTabTest, ANewResultIsDatedTodayReadyForItsDateAndSavedUneditedWithNoPoints)
{
    frmStudent* ann = annOnResults();
    GridView& view = list(ann);
    // Clicked below the rows, so that the right click selects none of them. An entry that is
    // disabled is listed with "(off)".
    const QStringList items =
        ListMenus::rightClick(view, ListMenus::belowRows(view), QStringLiteral("New Results"));
    EXPECT_EQ(items, (QStringList{"New Results", "Delete Results (off)"}))
        << "nothing is selected, so nothing can be deleted";
    Grid& g = grid(ann);
    ASSERT_EQ(g.rowCount(), 3);
    // Today, 45611, is later than both listed dates, so the new row lands on top.
    const int added = rowOf(ann, "competition", "Name of Competition");
    ASSERT_EQ(added, 0) << "today's result comes first";
    EXPECT_EQ(g.value(added, "when").toDate(), Clock::today());
    EXPECT_EQ(g.text(added, "division"), QStringLiteral("Name of Division"));
    EXPECT_EQ(g.text(added, "result"), QStringLiteral("Results"));
    EXPECT_EQ(g.text(added, "points"), QString());
    // A row has no key until a save has stored it; an empty key is what tells a new result from a
    // stored one.
    EXPECT_EQ(g.text(added, "k"), QString());
    EXPECT_NE(view.findChild<DateBox*>(), nullptr) << "its date is open for editing";
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Results));
    EXPECT_TRUE(ann->dirty());

    // Saved while the date editor is still open, so the save must cope with an edit that has not
    // been closed.
    ASSERT_TRUE(ann->dosave());
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 4);
    const QString key = g.text(rowOf(ann, "competition", "Name of Competition"), "k");
    // The date is stored as a whole day without a time part, and the empty points text becomes 0.
    EXPECT_EQ(rows.last(), key + QStringLiteral("|%1|Name of Competition|Name of Division|"
                                                "Results|0|-")
                                     .arg(kToday));
    // The key is made from the row's own id behind the "HQ." prefix, so it can be known only once
    // the row has been inserted.
    EXPECT_EQ(key,
              QStringLiteral("HQ.") +
                  db().scalarNative(QStringLiteral("SELECT id FROM compresults WHERE k=?"), {key})
                      .toString());
}

TEST_F(ResultsTabTest, TheTypedTextsAreStoredByTheSaveRules)
{
    const struct
    {
        const char* points;
        const char* stored;
    } cases[] = {{"12 pts", "12"}, {"", "0"}, {"first", "0"}, {"2.5", "2.5"}};
    // One window serves all the cases, so each round also edits a row that the round before has
    // just saved.
    frmStudent* ann = annOnResults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // Looked up in every round, because the save before may have filled the list anew.
        const int row = rowOf(ann, "k", "HQ.r1");
        type(ann, row, 5, QString::fromUtf8(c.points));
        EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Results));
        ASSERT_TRUE(ann->dosave());
        EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT points FROM compresults WHERE "
                                                   "k='HQ.r1'"))
                      .toString(),
                  QLatin1String(c.stored));
    }
    // An emptied text is no text at all; blanks are kept as typed.
    type(ann, rowOf(ann, "k", "HQ.r1"), 2, QString());
    type(ann, rowOf(ann, "k", "HQ.r1"), 3, QStringLiteral(" "));
    // 2 January 2024 is 318 days before the fixed today: 45611 - 318 = 45293, the date expected
    // below.
    type(ann, rowOf(ann, "k", "HQ.r1"), 1, QDate(2024, 1, 2));
    ASSERT_TRUE(ann->dosave());
    // The emptied competition is stored as Null and shows as "-", the single blank in the division
    // survives, and 2.5 is left over from the last case above.
    EXPECT_EQ(stored().first(), QStringLiteral("HQ.r1|45293|-| |Gold|2.5|-"));
}

TEST_F(ResultsTabTest, SavedTwiceANewResultIsInsertedOnceThenUpdatedUnderItsKey)
{
    frmStudent* ann = annOnResults();
    ann->newresults();
    ASSERT_TRUE(ann->dosave());
    // The key must reach the list during the first save; without it the second save would take the
    // row for a new one and insert it again.
    const QString key = grid(ann).text(rowOf(ann, "competition", "Name of Competition"), "k");
    ASSERT_FALSE(key.isEmpty());
    type(ann, rowOf(ann, "k", key), 2, QStringLiteral("Winter Open"));
    ASSERT_TRUE(ann->dosave());
    const QStringList rows = stored();
    // Three rows from the set-up and one new one; a second insert would make five.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.last(),
              key + QStringLiteral("|%1|Winter Open|Name of Division|Results|0|-").arg(kToday));
}

TEST_F(ResultsTabTest, DeletingStampsStoredResultsAtTheSaveOnlyAndDropsTheirEdits)
{
    frmStudent* ann = annOnResults();
    const QStringList before = stored();
    // Edited, then deleted, with the registered one beside it.
    type(ann, rowOf(ann, "k", "HQ.r1"), 2, QStringLiteral("Renamed Cup"));
    // HQ.r2 is registered and cannot be edited, but it can be deleted like any other result.
    select(ann, {rowOf(ann, "k", "HQ.r1"), rowOf(ann, "k", "HQ.r2")});
    ann->delselectedresults();
    Grid& g = grid(ann);
    // A stored row is only hidden, since the save still needs its key to stamp it. The row count
    // therefore stays at 2.
    EXPECT_EQ(g.rowCount(), 2) << "stored rows stay until the save";
    EXPECT_FALSE(g.isRowShown(0));
    EXPECT_FALSE(g.isRowShown(1));
    // The selection has to go with the rows, or a later delete would act on rows the user no
    // longer sees.
    EXPECT_EQ(g.selectedCount(), 0);
    EXPECT_EQ(stored(), before) << "nothing is written before the save";

    // The clock moves between the deletion and the save, so the stamp tells which moment it was
    // taken at. 9:00 is 9/24 = 0.375 of a day, and 16 November is 45612.
    Clock::setFixed(QDateTime(QDate(2024, 11, 16), QTime(9, 0)));
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(g.rowCount(), 0) << "stamped results leave the list";
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 3);
    // Still "Club Cup": the rename typed before the deletion is not written along with the stamp.
    EXPECT_EQ(rows.at(0), QStringLiteral("HQ.r1|45000|Club Cup|Juniors|Gold|10|45612.375"));
    EXPECT_EQ(rows.at(1), QStringLiteral("HQ.r2|45600|State Titles|Open|Silver|6|45612.375"));
    EXPECT_EQ(rows.at(2), before.at(2)) << "deleted long ago: its stamp stays";

    // Opened again, neither comes back.
    ann->close();
    // Lets the closing of the first window finish before Ann is opened again.
    settle();
    EXPECT_EQ(grid(annOnResults()).rowCount(), 0);
}

// Deleting a result that is already deleted elsewhere is no conflict, as both sides want the same.
// The save succeeds and the stamp already stored wins; an edit of such a result is refused
// instead, as the last test shows.
TEST_F(ResultsTabTest, AResultDeletedMeanwhileKeepsItsFirstStamp)
{
    frmStudent* ann = annOnResults();
    // Another window stamped it after this one listed it.
    db().execNative(QStringLiteral("UPDATE compresults SET deleted=45605.5 WHERE k='HQ.r1'"));
    select(ann, {rowOf(ann, "k", "HQ.r1")});
    ann->delselectedresults();
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(stored().first(), QStringLiteral("HQ.r1|45000|Club Cup|Juniors|Gold|10|45605.5"));

    // A later save writing the page again leaves it as it is.
    Clock::advance(3600);
    // An edit of the other result makes the page count as changed, so that the save writes it
    // again. With the clock moved on, a second stamp on HQ.r1 would show.
    type(ann, rowOf(ann, "k", "HQ.r2"), 4, QStringLiteral("Gold"));
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(stored().first(), QStringLiteral("HQ.r1|45000|Club Cup|Juniors|Gold|10|45605.5"));
}

TEST_F(ResultsTabTest, AResultAddedAndDeletedBeforeTheSaveWritesNothing)
{
    frmStudent* ann = annOnResults();
    const QStringList before = stored();
    ann->newresults();
    // The page is saved for the addition; the deletion of a row never stored marks nothing.
    ann->tabinfo().setChanged(frmStudent::Results, false);
    select(ann, {rowOf(ann, "competition", "Name of Competition")});
    ann->delselectedresults();
    // The flag was cleared by hand above, so it would be set now only if the deletion had set it.
    // A row that was never stored leaves nothing for a save to do.
    EXPECT_FALSE(ann->tabinfo().changed(frmStudent::Results));
    // A new row leaves the list at once, unlike a stored one, which is hidden until the save.
    EXPECT_EQ(grid(ann).rowCount(), 2);

    // Set by hand so that the save does go through the page, and must find nothing to write there.
    ann->tabinfo().setChanged(frmStudent::Results, true);
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(stored(), before);
}

TEST_F(ResultsTabTest, TheDeleteCommandTakesEverySelectedRow)
{
    frmStudent* ann = annOnResults();
    ann->newresults();
    GridView& view = list(ann);
    ASSERT_EQ(grid(ann).rowCount(), 3);
    // Row 0 is the new result and rows 1 and 2 are the stored ones, so one command meets both ways
    // of deleting.
    select(ann, {0, 1, 2});
    const QStringList items =
        ListMenus::rightClick(view, ListMenus::belowRows(view), QStringLiteral("Delete Results"));
    EXPECT_EQ(items, (QStringList{"New Results", "Delete Results"}));
    Grid& g = grid(ann);
    ASSERT_EQ(g.rowCount(), 2) << "the new row went, the stored ones wait for the save";
    EXPECT_FALSE(g.isRowShown(0));
    EXPECT_FALSE(g.isRowShown(1));
    ASSERT_TRUE(ann->dosave());
    // HQ.r3 was stamped before the test began, so a count of 0 means that both stored results are
    // stamped now.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM compresults WHERE "
                                               "memberk='HQ.m1' AND deleted IS NULL"))
                  .toInt(),
              0);
}

TEST_F(ResultsTabTest, ANewMembersResultsAreStoredUnderTheKeyTheSaveGivesIt)
{
    frmStudent* nina = open(QString());
    QTest::keyClicks(child<QLineEdit>(nina, "txtgiven"), QStringLiteral("Nina"));
    QTest::keyClicks(child<QLineEdit>(nina, "txtsurname"), QStringLiteral("Nguyen"));
    chooseFamily(nina, QStringLiteral("HQ.f1"));
    nina->selecttab(frmStudent::Results);
    // A member without a key has no results yet, and the list must not pick up anyone else's.
    EXPECT_EQ(grid(nina).rowCount(), 0);
    nina->newresults();
    ASSERT_TRUE(nina->dosave());
    ASSERT_FALSE(nina->k().isEmpty());
    // The result was added while the member had no key, so the save has to store the member first
    // and then pass the fresh key on to the result.
    EXPECT_EQ(stored(nina->k()).size(), 1);
}

TEST_F(ResultsTabTest, AFailingStatementTakesBackTheWholeSaveAndTheListKeepsItsEdits)
{
    // A day after the usual today, so the stamp on HQ.r1 can be told from the date of the new
    // result.
    Clock::setFixed(QDateTime(QDate(2024, 11, 16), QTime(9, 0)));
    frmStudent* ann = annOnResults();
    QTest::keyClicks(child<QLineEdit>(ann, "txtothernames"), QStringLiteral("Mei"));
    ann->newresults();
    // Together with the typed name, the added row and the deletion below, one save now has to
    // update the member and to insert, update and stamp results. The helper writes through the
    // model, so it reaches HQ.r2 although its cells open no editor.
    type(ann, rowOf(ann, "k", "HQ.r2"), 4, QStringLiteral("Gold"));
    select(ann, {rowOf(ann, "k", "HQ.r1")});
    ann->delselectedresults();
    const QStringList before = stored();
    const QString member =
        db().scalarNative(QStringLiteral("SELECT [Other Names] FROM members WHERE k='HQ.m1'"))
            .toString();
    // Each round makes a later statement of the save fail: the first, then the second, and so on.
    // The loop ends when the number lies beyond the last statement and the save goes through, so
    // every statement has had its turn.
    int failing = 1;
    for (;; ++failing) {
        // Stops the loop should the save keep failing for some other reason.
        ASSERT_LT(failing, 60) << "the save never got through";
        SCOPED_TRACE(failing);
        // Emptied in every round, so the check for exactly one message counts this round's alone.
        dialogs().clear();
        db().failStatement(failing);
        const bool saved = ann->dosave();
        // Must come before the queries below, which use the same connection and could otherwise
        // meet the failure themselves.
        db().clearFailure();
        if (saved)
            break;
        EXPECT_FALSE(db().inTransaction()) << "no transaction is left open";
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT [Other Names] FROM members WHERE "
                                                   "k='HQ.m1'"))
                      .toString(),
                  member);
        ASSERT_EQ(dialogs().messages().size(), 1);
        Grid& g = grid(ann);
        // Three rows are HQ.r2, the hidden HQ.r1 and the new one. If the new row kept the key of
        // an insert that was taken back, the next round would try to update a row that does not
        // exist.
        EXPECT_EQ(g.rowCount(), 3) << "the deleted row waits, the new row keeps no key";
        EXPECT_EQ(g.text(rowOf(ann, "competition", "Name of Competition"), "k"), QString());
        // The page must still count as changed, or the next round would save without its results.
        EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Results));
    }
    // Makes sure that at least three statements really failed on the way, so the loop did not pass
    // by saving at once.
    EXPECT_GT(failing, 3);
    const QStringList rows = stored();
    // One new row, however many rounds tried to insert it.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0), QStringLiteral("HQ.r1|45000|Club Cup|Juniors|Gold|10|45612.375"));
    EXPECT_EQ(rows.at(1), QStringLiteral("HQ.r2|45600|State Titles|Open|Gold|6|-"));
}

// A result deleted elsewhere is refused by name (as the page showed it before the edit) as a
// warning; the page shows what is stored, the member keeps its own edits, and the next save
// writes them.
TEST_F(ResultsTabTest, AResultDeletedElsewhereIsRefusedAsAWarningAndThePageShowsWhatIsStored)
{
    frmStudent* ann = annOnResults();
    child<QLineEdit>(ann, "txtothernames")->setText(QStringLiteral("Ngoc"));
    type(ann, rowOf(ann, "k", "HQ.r1"), 2, QStringLiteral("Renamed Cup"));
    {
        // A second connection plays the other window; the block ends it before the save begins.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("UPDATE compresults SET deleted=45605.5 WHERE k='HQ.r1'"));
    }
    // Taken after the other side's deletion, so the comparisons below show what this window's save
    // alone changed.
    const QStringList before = stored();
    const auto otherNames = [&] {
        return db().scalarNative(QStringLiteral("SELECT [Other Names] FROM members WHERE k=?"),
                                 {annKey()});
    };
    const QVariant namesBefore = otherNames();
    const int shown = rowOf(ann, "k", "HQ.r1");
    // Read before the save, because the refusal names the result by this date and the row is gone
    // from the list afterwards.
    const QString shownDate = shownText(ann, shown, 1);
    ASSERT_FALSE(shownDate.isEmpty());
    // The message says "Club Cup", the name as listed, and not the "Renamed Cup" typed since.
    EXPECT_EQ(refusedElsewhere(ann),
              QStringLiteral("The competition result \"%1 Club Cup\" was deleted elsewhere "
                             "since it was shown here, so nothing was saved.")
                  .arg(shownDate));
    EXPECT_EQ(stored(), before);
    // The refused result holds back the whole save, the member's own fields included.
    EXPECT_EQ(otherNames(), namesBefore);
    EXPECT_TRUE(ann->isVisible());
    EXPECT_EQ(rowOf(ann, "k", "HQ.r1"), -1) << "the page shows what is stored";
    EXPECT_NE(rowOf(ann, "k", "HQ.r2"), -1);
    EXPECT_EQ(child<QLineEdit>(ann, "txtothernames")->text(), QLatin1String("Ngoc"));

    // The refused edit left together with its row, so nothing stands in the way of the second
    // save, and the name typed before goes in.
    ASSERT_TRUE(ann->dosave()) << dialogs().messages().last().text.toStdString();
    // Still the one message of the refusal: the second save adds none.
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(otherNames().toString(), QLatin1String("Ngoc"));
    EXPECT_EQ(stored(), before);
}

} // namespace
