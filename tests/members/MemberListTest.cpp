// The member list: its columns, the member rows written from the member list query (looks,
// pictures, data cells, filter values, totals), the grade of the selected art, the refresh in
// place for a broadcast, and what a failing row leaves behind.
#include "core/DBCalls.h"
#include "lists/cformdefault.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/MemberListFill.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QWidget>
#include <memory>
#include <vector>

using ListCode::MemberListFill;
using ListCode::MemberListTotals;

namespace {

// One row of the member list query; what a test leaves out is an ordinary active member
// without money, alerts or grades.
struct Row
{
    // Tests find a row again through this value, which rowOf compares with the grid's "k" cell, so
    // it should differ between members. Several entries with the same value are one member with
    // several grades.
    QString k{};
    QString number = QStringLiteral("M");
    // The money fields are text so that money() can parse them exactly into Db::Currency, with no
    // floating-point value in between.
    const char* balance = "0";
    const char* totalpay = "0";
    const char* totalbuy = "0";
    const char* credit = "0";
    // A QVariant rather than an int, so that a test can store text such as "many" and make the row
    // fail while it is being written.
    QVariant openorders = 0;
    QVariant shouldpromote{};
    QVariant req{};
    QVariant lastPhoto{};
    QVariant dob = QDate(2000, 1, 1);
    QVariant enrolment{};
    QString given = QStringLiteral("Given");
    QString surname = QStringLiteral("Surname");
    bool active = true;
    QVariant needsaction{};
    // Decides whether the grid row is marked as having children to load; 0 means it has none.
    int howmany = 0;
    // Goes into both the Grade and the beltk column. A valid value also makes fill() store
    // 2024-06-01 as the grade date; without one the grade date is Null.
    QVariant grade{};
    QString artk{};
    QVariant level{};
    QVariant ratingname{};
    QVariant ratingfont{};
};

// The parse result is dereferenced directly, so the text must be a well-formed amount. Use it with
// literals written in the tests.
Db::Currency money(const char* amount)
{
    return *Db::Currency::fromString(QString::fromLatin1(amount));
}

// Wraps the amount as a Db::Currency, so the database layer is given a currency to bind and not a
// string.
QVariant amount(const char* text)
{
    return QVariant::fromValue(money(text));
}

// Fixture that replaces the member list query with a temporary table. A test describes its members
// as Row values, fill() stores them and runs the real memberlist_fill over them, and the helpers
// then look cells up by member key, since row numbers may shift when rows are added or removed.
// Grid and totals live through the whole test, so a second fill works on what the first one left.
class MemberListTest : public SchemaTest
{
protected:
    // The base class goes first because the table is created through db(). The photo limit of 365
    // days is fixed here because the member number alert depends on it: a photo 400 days old
    // raises it, one 10 days old does not.
    void SetUp() override
    {
        SchemaTest::SetUp();
        DBCalls::settings().gPhotoExpires = 365;
        // The query's columns, in its order, without types: values stay as given.
        db().execNative(
            "CREATE TEMP TABLE memberrows ([Member Name], k, Dojang, balance, totalpay, totalbuy, "
            "currentcredit, openorders, [Membership Number], shouldpromote, req, [last photo], "
            "DOB, [Enrolment date], [Given Names], Surname, Active, needsaction, howmany, Grade, "
            "artk, beltk, Level, gradedate, ratingname, ratingfont)");
        // Filter value 1 marks inactive members. Hiding it before any fill lets the tests check
        // that memberlist_fill leaves the setting as it found it, also with no rows or after a
        // failing one.
        m_grid.setFilterHidden(1, true);
    }

    // Replaces the table's content with these rows and runs one fill over it. For an update, call
    // broadcast() first, because the fill takes the keys to refresh or remove from the last
    // broadcast.
    void fill(const std::vector<Row>& rows, const MemberListFill& how)
    {
        // Without this a second fill would read the rows of the first one again, and a member
        // meant to be missing from an update would still be found.
        db().execNative("DELETE FROM memberrows");
        for (const Row& r : rows) {
            // 24 values fill 26 columns: Dojang is the fixed 'HQ.loc', and ?19, the grade, is used
            // twice, for Grade and for beltk. The values are bound by position, so a new column
            // means changing the CREATE statement, the placeholders and the list below together.
            db().execNative(
                "INSERT INTO memberrows VALUES (?1, ?2, 'HQ.loc', ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?19, ?21, ?22, ?23, ?24)",
                {r.given + ' ' + r.surname,
                 r.k,
                 amount(r.balance),
                 amount(r.totalpay),
                 amount(r.totalbuy),
                 amount(r.credit),
                 r.openorders,
                 r.number,
                 r.shouldpromote,
                 r.req,
                 r.lastPhoto,
                 r.dob,
                 r.enrolment,
                 r.given,
                 r.surname,
                 r.active,
                 r.needsaction,
                 r.howmany,
                 r.grade,
                 r.artk,
                 r.level,
                 r.grade.isValid() ? QVariant(QDate(2024, 6, 1)) : QVariant(),
                 r.ratingname,
                 r.ratingfont});
        }
        // Ordering by rowid returns the rows in the order the test wrote them, which the tests on
        // grade order and on failing rows rely on.
        auto members = db().openNative("SELECT * FROM memberrows ORDER BY rowid");
        // The same totals object is handed to each fill. An update corrects the amounts and counts
        // already in it, so it must not be reset between a whole fill and the update that follows.
        ListCode::memberlist_fill(m_grid, *members, how, m_totals);
    }

    // The broadcast of these keys has just gone out.
    void broadcast(const QStringList& keys)
    {
        for (const QString& k : keys)
            Members::studentUpdater().add(k, true, false, {});
        // The keys are first collected and then sent out in one go, so a following update fill
        // sees them as a single broadcast.
        Members::studentUpdater().doUpdates();
    }

    // Returns the first row with this key, or -1 when there is none; a test uses the -1 to show
    // that a member's row was removed. The other helpers pass the result straight on, so they
    // expect a listed member.
    int rowOf(const QString& k) const
    {
        for (int row = 0; row < m_grid.rowCount(); ++row) {
            if (m_grid.text(row, QStringLiteral("k")) == k)
                return row;
        }
        return -1;
    }
    // Gives the cell as displayed, after formatting; value() below gives what is stored in it.
    QString text(const QString& k, const char* key)
    {
        return m_grid.cell(rowOf(k), QString::fromLatin1(key)).displayText();
    }
    QVariant value(const QString& k, const char* key) const
    {
        return m_grid.value(rowOf(k), QString::fromLatin1(key));
    }
    // An alert is bold and pure red together. A bold setting that was never made counts as not
    // bold, so red text alone is no alert.
    bool alert(const QString& k, const char* key)
    {
        const GridStyle& style = m_grid.cell(rowOf(k), QString::fromLatin1(key)).style();
        return style.bold.value_or(false) && style.textColour == QColor(255, 0, 0);
    }
    // A picture that is set but null counts as no picture.
    bool picture(const QString& k, const char* key)
    {
        const auto& picture = m_grid.cell(rowOf(k), QString::fromLatin1(key)).style().picture;
        return picture && !picture->isNull();
    }

    GridView m_view;
    // Refers to the grid inside m_view, so m_view has to be declared before it to be constructed
    // first.
    Grid& m_grid = m_view.grid();
    MemberListTotals m_totals;
};

// A whole fill for one art, with no search and no update. Tests that need another mode copy it and
// change the copy.
const MemberListFill kWholeList{.artk = QStringLiteral("HQ.karate")};

// B and C both owe 12.50 and both turn red, but C is inactive, so the total owing is 12.50 and not
// 25.00. D's positive balance is not set off against it. The active count of 3 is A, B and D.
TEST_F(MemberListTest, BalancesShowOwingInRedAndAddToTheTotalOnlyForActiveMembers)
{
    fill({{.k = "A", .balance = "0"},
          {.k = "B", .balance = "-12.50"},
          {.k = "C", .balance = "-12.50", .active = false},
          {.k = "D", .balance = "30.00"}},
         kWholeList);
    struct Case
    {
        const char* k;
        const char* shown;
        bool red;
    };
    for (const Case& c : {Case{"A", "", false}, Case{"B", "-12.5", true}, Case{"C", "-12.5", true},
                          Case{"D", "30", false}}) {
        SCOPED_TRACE(c.k);
        // A zero balance is left blank, and the text carries no trailing zero: -12.50 reads
        // "-12.5".
        EXPECT_EQ(m_grid.text(rowOf(c.k), QStringLiteral("balance")), QString::fromLatin1(c.shown));
        EXPECT_EQ(alert(c.k, "balance"), c.red);
    }
    EXPECT_EQ(m_totals.totalOwing, money("12.50"));
    EXPECT_EQ(m_totals.activeCount, 3);
    // No search was asked for, so no member counts as a match.
    EXPECT_EQ(m_totals.matchCount, 0);
    EXPECT_EQ(m_grid.cell(rowOf("C"), QStringLiteral("active")).check(), Qt::Unchecked);
    EXPECT_EQ(m_grid.filterValue(rowOf("C")), 1);
    EXPECT_TRUE(m_grid.isFilterHidden(1)) << "the hide setting comes back";
}

// The first two rows lie on either side of totalpay less credit, 100 - 30 = 70: purchases of 80
// are above it and show the picture, purchases of 60 are below and do not. The third row has
// purchases of 500 but no credit, which shows that high purchases alone are not enough.
TEST_F(MemberListTest, MoneyPictureShowsWhenCreditCanSettlePurchases)
{
    fill({{.k = "yes", .totalpay = "100.00", .totalbuy = "80.00", .credit = "30.00"},
          {.k = "bought less", .totalpay = "100.00", .totalbuy = "60.00", .credit = "30.00"},
          {.k = "no credit", .totalpay = "100.00", .totalbuy = "500.00", .credit = "0"}},
         kWholeList);
    EXPECT_TRUE(picture("yes", "balance"));
    EXPECT_FALSE(picture("bought less", "balance"));
    EXPECT_FALSE(picture("no credit", "balance"));
}

// Days are kept as days and a moment with a time of day as the moment: each cell shows, and
// reads back as, what the local date and time of the stored value shows and reads.
TEST_F(MemberListTest, DatesShowAndReadAsTheStoredDaysAndMoments)
{
    const QDateTime taken(QDate(2024, 3, 5), QTime(14, 30, 15));
    // Giving "days" a grade is what gives it a grade date to check, the fixed 2024-06-01 from
    // fill(). "moment" has a time of day in its photo date, which must not be cut off.
    fill({{.k = "days",
           .lastPhoto = QDate(2024, 3, 5),
           .dob = QDate(1990, 7, 14),
           .enrolment = QDate(2019, 9, 2),
           .grade = "HQ.blue",
           .artk = "HQ.karate",
           .level = 3},
          {.k = "moment", .lastPhoto = taken}},
         kWholeList);
    struct Case
    {
        const char* k;
        const char* column;
        QDateTime stored;
    };
    const QTime midnight(0, 0);
    for (const Case& c : {Case{"days", "lastphoto", QDateTime(QDate(2024, 3, 5), midnight)},
                          Case{"days", "DOB", QDateTime(QDate(1990, 7, 14), midnight)},
                          Case{"days", "Enrolment date", QDateTime(QDate(2019, 9, 2), midnight)},
                          Case{"days", "gradedate", QDateTime(QDate(2024, 6, 1), midnight)},
                          Case{"moment", "lastphoto", taken}}) {
        SCOPED_TRACE(std::string(c.k) + " " + c.column);
        EXPECT_EQ(value(c.k, c.column).toDateTime(), c.stored);
        // The text must be read before the cell is overwritten. Writing the expected moment into
        // the same cell and reading its text again compares the two displays without tying the
        // test to a date format.
        const QString shown = text(c.k, c.column);
        m_grid.setValue(rowOf(c.k), QString::fromLatin1(c.column), c.stored);
        EXPECT_EQ(shown, text(c.k, c.column));
        EXPECT_FALSE(shown.isEmpty());
    }
}

// The alert comes from a request (req) or from a photo older than the limit. Under the alert a
// blank number becomes "?", while a real one such as "A7" stays and just turns red. A member with
// neither a request nor a photo, like "no birthday", gets no alert.
TEST_F(MemberListTest, BlankMemberNumberShowsAQuestionMarkOnlyUnderTheAlert)
{
    // Photo ages are counted from the fixed test clock, so 400 and 10 days stay on their sides of
    // the 365 day limit whenever the test runs. The number " " checks that a space counts as
    // blank.
    const QDate today = fixedNow().date();
    fill({{.k = "requested", .number = "", .req = 2},
          {.k = "old photo", .number = " ", .lastPhoto = today.addDays(-400)},
          {.k = "new photo", .number = "", .lastPhoto = today.addDays(-10)},
          {.k = "numbered", .number = "A7", .req = 1},
          {.k = "no birthday", .dob = QVariant()}},
         kWholeList);
    struct Case
    {
        const char* k;
        const char* number;
        bool red;
    };
    for (const Case& c :
         {Case{"requested", "?", true}, Case{"old photo", "?", true}, Case{"new photo", "", false},
          Case{"numbered", "A7", true}, Case{"no birthday", "M", false}}) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(text(c.k, "membernumber"), QString::fromLatin1(c.number));
        EXPECT_EQ(alert(c.k, "membernumber"), c.red);
    }
    // A missing date of birth is written as this text, not as a date, so it is compared as a
    // string.
    EXPECT_EQ(value("no birthday", "DOB"), QVariant(QStringLiteral("1/1/1900")));
    EXPECT_EQ(value("requested", "DOB").toDate(), QDate(2000, 1, 1));
    // This one column has a comma in its key and holds given name, surname and member key joined
    // by spaces.
    EXPECT_EQ(value("requested", "firstname,lastname"), QVariant("Given Surname requested"));
}

// The query gives one row per member and art. These rows must fold into one grid row that carries
// the karate grade, whether karate comes first, in the middle or last among the member's rows.
TEST_F(MemberListTest, GradeAndRatingComeFromTheSelectedArtWhateverTheOrderOfTheRows)
{
    // Builds a member's row for one art with a grade key made of art and level, so ("HQ.karate",
    // 5) gives "HQ.karate.b5". An empty rating is stored as Null. The font colour 0x0000FF has red
    // in its lowest byte, so it is expected as QColor(255, 0, 0).
    const auto art = [](const char* k, const char* artk, int level, const char* rating = "") {
        return Row{.k = k,
                   .grade = QStringLiteral("%1.b%2").arg(artk).arg(level),
                   .artk = QString::fromLatin1(artk),
                   .level = level,
                   .ratingname = *rating ? QVariant(rating) : QVariant(),
                   .ratingfont = 0x0000FF};
    };
    fill({art("first", "HQ.karate", 5, "Gold"),
          art("first", "HQ.judo", 2),
          art("first", "HQ.kendo", 7),
          art("middle", "HQ.judo", 2),
          art("middle", "HQ.karate", 6, "Gold"),
          art("middle", "HQ.kendo", 7),
          art("last", "HQ.judo", 2),
          art("last", "HQ.kendo", 7),
          art("last", "HQ.karate", 4, "Gold"),
          art("none", "HQ.judo", 2),
          {.k = "ungraded"}},
         kWholeList);
    struct Case
    {
        const char* k;
        int level;
    };
    for (const Case& c : {Case{"first", 5}, Case{"middle", 6}, Case{"last", 4}}) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(value(c.k, "grade").toString(), QStringLiteral("HQ.karate.b%1").arg(c.level));
        EXPECT_EQ(value(c.k, "beltk").toString(), QStringLiteral("HQ.karate.b%1").arg(c.level));
        EXPECT_EQ(value(c.k, "level").toInt(), c.level);
        EXPECT_TRUE(value(c.k, "gradedate").toDate().isValid());
        EXPECT_EQ(text(c.k, "rating"), QStringLiteral("Gold"));
        EXPECT_EQ(m_grid.cell(rowOf(c.k), QStringLiteral("rating")).style().textColour,
                  QColor(255, 0, 0));
    }
    // "none" has a grade, but in judo; for the selected art that is the same as no grade at all.
    // Both members get -1 for grade and level, with no belt picture and no rating.
    for (const char* k : {"none", "ungraded"}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(value(k, "grade").toInt(), -1);
        EXPECT_EQ(value(k, "level").toInt(), -1);
        EXPECT_FALSE(picture(k, "Grd"));
        EXPECT_EQ(text(k, "rating"), QString());
    }
    // Eleven query rows, five members: each member has one top row.
    EXPECT_EQ(m_grid.topRowCount(), 5);
}

TEST_F(MemberListTest, ABeltWithoutAPictureShowsItsNameOnItsColour)
{
    // Colours are stored with red in the lowest byte: 65535 is 0x00FFFF, so red and green are 255
    // and blue is 0, which is yellow. 0 is black, where the name has to turn white to stay
    // readable.
    db().execNative("INSERT INTO belts (db, k, art, level, description, colour) VALUES "
                    "('HQ', 'HQ.karate.b1', 'HQ.karate', 1, 'Yellow', 65535), "
                    "('HQ', 'HQ.karate.b2', 'HQ.karate', 2, 'Black', 0)");
    cformdefault layout;
    // Sets up the columns, among them "Grd", whose index is looked up below.
    ListCode::memberlist_init(m_grid, layout);
    const auto graded = [](const char* k, int level) {
        return Row{.k = k,
                   .grade = QStringLiteral("HQ.karate.b%1").arg(level),
                   .artk = QStringLiteral("HQ.karate"),
                   .level = level};
    };
    fill({graded("yellow", 1), graded("black", 2), {.k = "ungraded"}}, kWholeList);
    // The checks below read through the item model, so pending grid changes are flushed to the
    // view first.
    m_grid.flushView();

    const int belt = m_grid.headerLevel().columnIndex(QStringLiteral("Grd"));
    // The grid's column index is used as the model's column from here on; this stops the test if
    // the two numberings do not agree.
    ASSERT_EQ(m_view.model()->headerData(belt, Qt::Horizontal).toString(), QStringLiteral("Grd"));
    const auto shown = [&](const QString& k, int role) {
        return m_grid.itemModel()->indexOfRow(rowOf(k), belt).data(role);
    };
    const struct
    {
        const char* k;
        QString name;
        QColor colour;
        QColor text;
    } cases[] = {
        {"yellow", QStringLiteral("Yellow"), QColor(255, 255, 0), QColor(Qt::black)},
        {"black", QStringLiteral("Black"), QColor(0, 0, 0), QColor(Qt::white)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(shown(c.k, Qt::DisplayRole).toString(), c.name);
        EXPECT_EQ(shown(c.k, Qt::BackgroundRole).value<QBrush>().color(), c.colour);
        EXPECT_EQ(shown(c.k, Qt::ForegroundRole).value<QBrush>().color(), c.text);
    }
    EXPECT_TRUE(shown(QStringLiteral("ungraded"), Qt::DisplayRole).toString().isEmpty());
}

// The filter value adds 1 for an inactive member and 2 for a search match, so Joanne, who is both,
// gets 3. "ann" matches regardless of case and inside a word. The match count includes the
// inactive Joanne, whereas the active count of 2 is A and D.
TEST_F(MemberListTest, FilterValuesMarkInactiveMembersAndSearchMatches)
{
    MemberListFill search = kWholeList;
    search.searchMode = true;
    search.searchText = QStringLiteral("ann");
    fill({{.k = "A", .given = "Anna"},
          {.k = "B", .given = "Joanne", .active = false},
          {.k = "C", .given = "Ben", .active = false},
          {.k = "D", .given = "Ben"}},
         search);
    EXPECT_EQ(m_grid.filterValue(rowOf("A")), 2);
    EXPECT_EQ(m_grid.filterValue(rowOf("B")), 3);
    EXPECT_EQ(m_grid.filterValue(rowOf("C")), 1);
    EXPECT_EQ(m_grid.filterValue(rowOf("D")), 0);
    EXPECT_EQ(m_totals.matchCount, 2);
    EXPECT_EQ(m_totals.activeCount, 2);
}

TEST_F(MemberListTest, OrdersContractsAndRecordsUnderTheRow)
{
    fill({{.k = "A", .openorders = 3, .needsaction = 1, .howmany = 2}, {.k = "B"}}, kWholeList);
    EXPECT_EQ(text("A", "orders"), QStringLiteral("3"));
    EXPECT_TRUE(alert("A", "orders"));
    EXPECT_TRUE(picture("A", "orders"));
    // The cell holds the number of the orders column, where the alert belongs, and not the 1 the
    // query returned.
    EXPECT_EQ(value("A", "needsaction").toInt(), ListCode::MemberColumn::kOrders);
    // The records below a member are only announced here: the row is marked as having children to
    // load and stays collapsed. For B, howmany is 0, so there is nothing to load.
    EXPECT_EQ(m_grid.childState(rowOf("A")), Grid::ChildrenToLoad);
    EXPECT_FALSE(m_grid.isExpanded(rowOf("A")));
    EXPECT_EQ(text("B", "orders"), QString());
    EXPECT_FALSE(alert("B", "orders"));
    EXPECT_FALSE(picture("B", "orders"));
    EXPECT_FALSE(m_grid.hasValue(rowOf("B"), QStringLiteral("needsaction")));
    EXPECT_EQ(m_grid.childState(rowOf("B")), Grid::NoChildrenToLoad);
}

// After the first fill 20 + 7 + 5 = 32 is owed. The update takes out the shares of "gone" and
// "changed", adds nothing for "changed" because it is now inactive, and adds 2 for "new", which
// leaves 5 + 2 = 7.
TEST_F(MemberListTest, UpdateModeRewritesAddsAndRemovesOnlyTheBroadcastMembers)
{
    const Row stays{.k = "stays", .balance = "-5.00"};
    fill({{.k = "gone", .balance = "-20.00"},
          {.k = "changed",
           .balance = "-7.00",
           .shouldpromote = 1,
           .enrolment = QDate(2020, 2, 2),
           .needsaction = 1,
           .grade = "HQ.karate.b3",
           .artk = "HQ.karate",
           .level = 3,
           .ratingname = "Gold",
           .ratingfont = 255},
          stays},
         {.showPromotions = true, .artk = QStringLiteral("HQ.karate")});
    ASSERT_EQ(m_totals.totalOwing, money("32.00"));
    // The row id tells a row left in place from one removed and added again, which the key alone
    // would not show.
    const int staysId = m_grid.rowId(rowOf("stays"));
    const int hidden = m_grid.isFilterHidden(1);

    // "gone" is broadcast but missing from the rows of the next fill, and that combination is what
    // removes its row. "new" has no row yet and gets one. "stays" is in neither list.
    broadcast({"gone", "changed", "new"});
    fill({{.k = "changed", .balance = "-1.00", .active = false}, {.k = "new", .balance = "-2.00"}},
         {.showPromotions = true, .artk = QStringLiteral("HQ.karate"), .updateMode = true});

    EXPECT_EQ(rowOf("gone"), -1);
    EXPECT_EQ(m_grid.rowId(rowOf("stays")), staysId) << "other rows stay as they were";
    EXPECT_EQ(m_grid.topRowCount(), 3);
    EXPECT_EQ(m_totals.activeCount, 2);
    EXPECT_EQ(m_totals.totalOwing, money("7.00")) << "stays 5.00 and new 2.00";
    EXPECT_EQ(m_grid.filterValue(rowOf("changed")), 1);
    // What the new row leaves Null keeps the old cells.
    EXPECT_EQ(value("changed", "Enrolment date").toDate(), QDate(2020, 2, 2));
    EXPECT_EQ(text("changed", "rating"), QStringLiteral("Gold"));
    EXPECT_TRUE(picture("changed", "promote"));
    EXPECT_EQ(value("changed", "grade").toString(), QStringLiteral("HQ.karate.b3"));
    // A contract alert that no longer holds goes.
    EXPECT_FALSE(picture("changed", "orders"));
    EXPECT_FALSE(m_grid.hasValue(rowOf("changed"), QStringLiteral("needsaction")));
    // A new row has no old cells to keep, so a missing grade becomes -1 here, while "changed" kept
    // its earlier grade.
    EXPECT_EQ(value("new", "grade").toInt(), -1);
    EXPECT_EQ(m_grid.isFilterHidden(1), bool(hidden));
    EXPECT_EQ(Members::studentUpdater().removed(), QStringList({"gone"}))
        << "the keys looked for at the end";
}

// The rows of a fill that look alike may share their looks; a row written again changes its own
// looks alone, and the rows that looked like it show what they showed.
TEST_F(MemberListTest, ARowWrittenAgainChangesItsOwnLooksNotThoseOfRowsThatLookedLikeIt)
{
    cformdefault layout;
    ListCode::memberlist_init(m_grid, layout);
    // Three members with the same data, so their rows look alike before A is rewritten.
    fill({{.k = "A"}, {.k = "B"}, {.k = "C"}}, kWholeList);
    broadcast({"A"});
    MemberListFill update = kWholeList;
    update.updateMode = true;
    // Each value brings one mark: the balance turns red, purchases of 80 against 100 - 30 = 70
    // bring the money picture, req reddens the number, and the open orders and needsaction mark
    // the orders cell.
    fill({{.k = "A",
           .balance = "-5.00",
           .totalpay = "100.00",
           .totalbuy = "80.00",
           .credit = "30.00",
           .openorders = 2,
           .req = 1,
           .needsaction = 1}},
         update);
    m_grid.flushView();

    struct Case
    {
        const char* key;
        bool pictureOnA; // the money or contracts picture; every marked cell of A turns red
    };
    for (const Case& c :
         {Case{"balance", true}, Case{"membernumber", false}, Case{"orders", true}}) {
        const int column = m_grid.headerLevel().columnIndex(QString::fromLatin1(c.key));
        ASSERT_GE(column, 0) << c.key;
        for (const char* k : {"A", "B", "C"}) {
            SCOPED_TRACE(std::string(c.key) + " of " + k);
            const QModelIndex cell = m_grid.itemModel()->indexOfRow(rowOf(k), column);
            // Comparing with a std::string compares the characters; two const char pointers would
            // compare addresses.
            const bool isA = k == std::string("A");
            // Checks both directions at once: the cell must be red for A and must not be red for B
            // and C.
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0),
                      isA);
            EXPECT_EQ(cell.data(Qt::DecorationRole).isValid(), isA && c.pictureOnA);
        }
    }
}

// With no rows returned, each broadcast member found in the list is removed together with its
// share: 3 + 4 leaves the total of 12 at 5, and both search matches go. X was never listed, so its
// key changes nothing.
TEST_F(MemberListTest, UpdateModeOnNoRowsRemovesEveryBroadcastMemberAndItsShare)
{
    MemberListFill search = kWholeList;
    search.searchMode = true;
    search.searchText = QStringLiteral("ann");
    fill({{.k = "A", .balance = "-3.00", .given = "Anna"},
          {.k = "B", .balance = "-4.00", .given = "Joanne"},
          {.k = "C", .balance = "-5.00"}},
         search);
    ASSERT_EQ(m_totals.matchCount, 2);
    broadcast({"A", "B", "X"});
    search.updateMode = true;
    fill({}, search);
    EXPECT_EQ(m_grid.topRowCount(), 1);
    EXPECT_EQ(m_totals.activeCount, 1);
    EXPECT_EQ(m_totals.matchCount, 0);
    EXPECT_EQ(m_totals.totalOwing, money("5.00"));
    EXPECT_TRUE(m_grid.isFilterHidden(1));
}

// Unlike an update, a whole fill starts over, so A's row and its 3.00 must go even though no row
// takes their place. Redrawing has to be on again afterwards, or the grid would no longer show
// changes.
TEST_F(MemberListTest, WholeListOnNoRowsLeavesAnEmptyListAndZeroTotals)
{
    fill({{.k = "A", .balance = "-3.00"}}, kWholeList);
    fill({}, kWholeList);
    EXPECT_EQ(m_grid.rowCount(), 0);
    EXPECT_EQ(m_totals.activeCount, 0);
    EXPECT_EQ(m_totals.totalOwing, Db::Currency());
    EXPECT_TRUE(m_grid.isFilterHidden(1));
    EXPECT_TRUE(m_grid.redraw());
}

// The text "many" in openorders makes the second row fail. If no grade has been met by then, the
// fill ends there: "bad" is already listed but "last" is not. After a row with a grade the failure
// is passed over and "last" is written too.
TEST_F(MemberListTest, AFailingRowEndsTheFillBeforeAGradeAndIsPassedOverAfterOne)
{
    struct Case
    {
        const char* name;
        QVariant firstGrade;
        QStringList listed;
    };
    for (const Case& c : {Case{"no grade yet", QVariant(), {"first", "bad"}},
                          Case{"after a grade", "HQ.karate.b1", {"first", "bad", "last"}}}) {
        SCOPED_TRACE(c.name);
        // The update fill further down uses this broadcast. The whole fill in between lists "gone"
        // and also clears what the previous case left in the grid.
        broadcast({"gone"});
        fill({{.k = "gone"}}, kWholeList);
        fill({{.k = "first", .grade = c.firstGrade, .artk = "HQ.karate", .level = 1},
              {.k = "bad", .openorders = "many", .given = "Bad"},
              {.k = "last"}},
             {.artk = QStringLiteral("HQ.karate"), .updateMode = true});
        QStringList listed;
        for (int row = 0; row < m_grid.rowCount(); ++row)
            listed << m_grid.text(row, QStringLiteral("k"));
        EXPECT_EQ(listed, c.listed) << "the broadcast member's row goes all the same";
        EXPECT_TRUE(m_grid.isFilterHidden(1));
        EXPECT_TRUE(m_grid.redraw());
        if (c.firstGrade.isValid()) {
            EXPECT_EQ(text("bad", "firstname"), QStringLiteral("Bad")) << "the rest is written";
        }
    }
}

// Values in the stored layout win, and anything it leaves out falls back to a default: column 2
// takes the stored 1234 and column 7 its own default of 900. One stored sort is enough to keep the
// default sorts from being added.
TEST_F(MemberListTest, ColumnsTakeTheStoredLayoutElseTheirDefaults)
{
    cformdefault stored;
    stored.addsort(QStringLiteral("balance"), 1);
    stored.Setcolwidth(2, 1234);
    ListCode::memberlist_init(m_grid, stored);
    GridLevel& level = m_grid.allLevels();
    ASSERT_EQ(level.columnCount(), 10);
    EXPECT_EQ(level.column(2).width(), 1234);
    EXPECT_EQ(level.column(5).width(), GridColumn::kDefaultWidth);
    EXPECT_EQ(level.column(7).width(), 900);
    EXPECT_EQ(stored.numsort, 1);
    EXPECT_EQ(level.sortKey(0), QStringLiteral("balance"));
    const char* keys[] = {"promote", "membernumber", "Grd",    "firstname", "lastname",
                          "orders",  "balance",      "active", "rating"};
    // Column 0 has no entry in keys, so column col is compared with keys[col - 1].
    for (int col = 1; col <= 9; ++col)
        EXPECT_EQ(level.column(col).key(), QString::fromLatin1(keys[col - 1]));
    EXPECT_EQ(level.column(7).style().format, QStringLiteral("*Currency*"));
    EXPECT_EQ(level.column(8).style().edit.kind, GridEditSettings::CheckBox);

    cformdefault empty;
    ListCode::memberlist_init(m_grid, empty);
    // The default sorts are written back into the layout passed in, so an empty one comes back
    // with two entries.
    ASSERT_EQ(empty.numsort, 2);
    QString name;
    int order = -1;
    empty.getsort(1, name, order);
    EXPECT_EQ(name, QStringLiteral("lastname"));
    EXPECT_EQ(level.sortKey(0), QStringLiteral("firstname"));
}

TEST_F(MemberListTest, PromotionColumnStartsHiddenWhileTheWindowIsNotShown)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        QWidget window;
        // The window is the view's parent and deletes it at the end of each round.
        auto* view = new GridView(&window);
        // The window must be shown before memberlist_init, since that call decides from the
        // window's state whether the promotion column is visible.
        if (shown)
            window.show();
        cformdefault layout;
        ListCode::memberlist_init(view->grid(), layout);
        EXPECT_EQ(view->grid().allLevels().column(1).isVisible(), shown);
    }
}

// The real query on a school: a payment refreshes only its member's row and the totals.
TEST_F(MemberListTest, APaymentChangesOnlyThatMembersRowAndTheTotals)
{
    // The insert gives no key, so it is read back from the newest row, the one with the highest
    // id. This holds as long as nothing else is inserted into Members in between.
    auto addMember = [&](const char* given) {
        db().execNative("INSERT INTO Members (db, [Given Names], Surname, dojang, active, "
                        "[Membership Number]) VALUES ('HQ', ?, 'Lee', 'HQ.loc', 1, ?)",
                        {QString::fromLatin1(given), QString::fromLatin1(given).left(1)});
        return db().scalarNative("SELECT k FROM Members ORDER BY id DESC LIMIT 1").toString();
    };
    const QString anna = addMember("Anna"), ben = addMember("Ben");
    for (const QString& k : {anna, ben}) {
        // The order's [membership number] column takes the member's key and not the printed number
        // "A" or "B". The item is attached to the newest order, so it must be inserted straight
        // after its own order. Each member then owes 40, 80 together.
        db().execNative("INSERT INTO [order] (db, [membership number]) VALUES ('HQ', ?)", {k});
        db().execNative("INSERT INTO [order items] (db, [order], buy) VALUES ('HQ', (SELECT k "
                        "FROM [order] ORDER BY id DESC LIMIT 1), 40)");
    }
    auto all = ListCode::openMemberList(db(), QStringLiteral("HQ.loc"));
    ListCode::memberlist_fill(m_grid, *all, kWholeList, m_totals);
    ASSERT_EQ(m_totals.totalOwing, money("80.00"));
    const int benId = m_grid.rowId(rowOf(ben));

    db().execNative("INSERT INTO payments (db, [membership number], amount) VALUES ('HQ', ?, 25)",
                    {anna});
    // The broadcast must come before openBroadcastMembers, which reads the members whose keys were
    // just sent, and after the payment, so that the new balance is read.
    broadcast({anna});
    auto changed = ListCode::openBroadcastMembers(db(), QStringLiteral("HQ.loc"));
    MemberListFill update = kWholeList;
    update.updateMode = true;
    ListCode::memberlist_fill(m_grid, *changed, update, m_totals);

    // 40 bought less 25 paid leaves 15 owing for Anna. Ben's row keeps its balance and its id, and
    // the total becomes 15 + 40 = 55.
    EXPECT_EQ(value(anna, "balance").value<Db::Currency>(), money("-15.00"));
    EXPECT_EQ(value(ben, "balance").value<Db::Currency>(), money("-40.00"));
    EXPECT_EQ(m_grid.rowId(rowOf(ben)), benId);
    EXPECT_EQ(m_totals.totalOwing, money("55.00"));
    EXPECT_EQ(m_totals.activeCount, 2);
}

} // namespace
