// The month window brought up to date by the day's run, a slice of members at a time: what it
// shows at the end is what a month window opened afresh shows.
#include "members/ui/StudentUpdater.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/schedule/MonthSchool.h"
#include "tests/support/ShownRows.h"

#include <QLabel>
#include <QScrollBar>
#include <functional>

class MonthDayReloadTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));
        cy = pupil(QStringLiteral("Cy"), QStringLiteral("Moss"));
        attend(anna, monday, QDate(2024, 10, 7));
        payment(anna, QStringLiteral("30"), QDate(2024, 10, 8));
        payment(QVariant(), QStringLiteral("4"), QDate(2024, 10, 8));
    }

    // A month window opened on the day and shown, so that its view is filled.
    frmMonth* shown(const QDate& day)
    {
        frmMonth* w = open(day);
        w->resize(900, 500);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }

    // Every row the view shows, in its order: each cell's text and tick.
    static QStringList displayed(const frmMonth& w) { return shownRows(*w.tlstMonth()->model()); }

    static QStringList panels(const frmMonth& w)
    {
        return {w.panel(1)->text(), w.panel(2)->text(), w.panel(3)->text()};
    }

    // The day's reload to its end; the slices it took.
    static int reloadInSlices(frmMonth& w)
    {
        w.startReload();
        return finishReload(w);
    }

    // The reload begun taken to its end; the slices that took.
    static int finishReload(frmMonth& w)
    {
        int slices = 1;
        while (!w.reloadSlice() && slices < 100)
            ++slices;
        return slices;
    }

    // What the user made of the view: the rows expanded with the rows under them, the rows
    // selected, the current row and how far the list is scrolled, as the view shows them.
    static QStringList userState(const frmMonth& w)
    {
        QCoreApplication::processEvents();
        const GridView& view = *w.tlstMonth();
        const QAbstractItemModel& model = *view.model();
        const auto name = [&](const QModelIndex& row) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << model.index(row.row(), c, row.parent()).data().toString();
            return cells.join(QLatin1Char('|'));
        };
        QStringList state;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex row = model.index(r, 0);
            if (row.data(GridItemModel::SelectedRole).toBool())
                state << QStringLiteral("selected ") + name(row);
            if (!view.isExpanded(row))
                continue;
            state << QStringLiteral("expanded ") + name(row);
            for (int c = 0; c < model.rowCount(row); ++c)
                state << QStringLiteral("  under it ") + name(model.index(c, 0, row));
        }
        state << QStringLiteral("current ") + name(view.currentIndex().siblingAtColumn(0));
        state << QStringLiteral("scrolled to %1").arg(view.verticalScrollBar()->value());
        return state;
    }

    // Expands the rows of these members, selects the others given and makes the last selected
    // current, then scrolls the list down.
    static void useView(frmMonth& w, const QStringList& expand, const QStringList& select,
                        int scrolledTo)
    {
        Grid& g = w.grid();
        for (const QString& given : expand)
            w.expandchild(rowOf(w, given));
        for (const QString& given : select)
            g.setRowSelected(rowOf(w, given), true);
        g.setCurrentRow(rowOf(w, select.last()));
        QCoreApplication::processEvents();
        w.tlstMonth()->verticalScrollBar()->setValue(scrolledTo);
        QCoreApplication::processEvents();
    }

    // More holders of the art than a slice reads.
    QStringList manyPupils()
    {
        QStringList many;
        for (int i = 0; i < 260; ++i)
            many << pupil(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Many"));
        return many;
    }

    QString monday, anna, ben, cy;
};

TEST_F(MonthDayReloadTest, TheReloadShowsWhatAFreshMonthShows)
{
    frmMonth* w = shown(QDate(2024, 10, 20));
    // What the day's jobs and the desk changed meanwhile: a tick, money of a member and of
    // nobody, a new member, one who left the location and one who left the school.
    attend(ben, monday, QDate(2024, 10, 14));
    payment(ben, QStringLiteral("12.50"), QDate(2024, 10, 14));
    payment(QVariant(), QStringLiteral("6"), QDate(2024, 10, 15));
    const QString dee = pupil(QStringLiteral("Dee"), QStringLiteral("Adams"));
    attend(dee, monday, QDate(2024, 10, 21));
    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {cy});
    db().execNative("DELETE FROM Members WHERE k = ?", {anna});
    // A row read again moves to its place in the list's order.
    db().execNative("UPDATE Members SET [Given Names] = 'Zed' WHERE k = ?", {ben});
    ASSERT_NE(displayed(*w), displayed(*shown(QDate(2024, 10, 20))));

    EXPECT_GE(reloadInSlices(*w), 3) << "the members listed, read, then the money of nobody";
    frmMonth* fresh = shown(QDate(2024, 10, 20));
    EXPECT_EQ(displayed(*w), displayed(*fresh));
    EXPECT_EQ(panels(*w), panels(*fresh));
    EXPECT_EQ(w->studentcount, 2);
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("$22.50 Recvd"));
}

// Each slice leaves every row whole: a member is shown as read before or after, and the counts
// and money add up to the rows shown.
TEST_F(MonthDayReloadTest, EachSliceShowsWholeRowsAndTheirCounts)
{
    frmMonth* w = shown(QDate(2024, 10, 20));
    attend(ben, monday, QDate(2024, 10, 14));
    payment(ben, QStringLiteral("12.50"), QDate(2024, 10, 14));
    db().execNative("UPDATE Members SET [Given Names] = 'Zed' WHERE k = ?", {ben});
    const QStringList before = displayed(*w);
    w->startReload();
    ASSERT_FALSE(w->reloadSlice()) << "the rows mapped";
    EXPECT_EQ(displayed(*w), before) << "mapping the rows changes none";
    ASSERT_FALSE(w->reloadSlice());
    const QStringList fresh = displayed(*shown(QDate(2024, 10, 20)));
    EXPECT_EQ(displayed(*w), fresh) << "a row read again moves to its place in the list's order";
    const QStringList read = panels(*w);
    EXPECT_EQ(read,
              QStringList({"2 students this month ", "0 students this lesson ", "$46.50 Recvd"}))
        << "the location's holders of the art read first";
    for (int more = 0; !w->reloadSlice() && more < 100; ++more)
        EXPECT_EQ(panels(*w), read) << "listing the others changes no row";
    EXPECT_EQ(panels(*w), read);
}

// More holders than a slice reads: they come a range at a time in key order, and the others
// (a holder who left, a visitor from another location, a member of the location who attended
// without holding the art, one who left the school) after them; a renamed member's row moves to
// its place. The end is what a fresh window shows.
TEST_F(MonthDayReloadTest, HoldersBeyondOneSliceAndTheOthersShowAsAFreshMonth)
{
    const QStringList many = manyPupils();
    const QString graded = member(QStringLiteral("Gil"), QStringLiteral("Graded"));
    grade(graded, kKarate, QStringLiteral("HQ.blue"), 3);
    frmMonth* w = shown(QDate(2024, 10, 20));

    attend(many.first(), monday, QDate(2024, 10, 14));
    attend(many.last(), monday, QDate(2024, 10, 14));
    payment(many.last(), QStringLiteral("7"), QDate(2024, 10, 14));
    attend(graded, monday, QDate(2024, 10, 21));
    const QString visitor = pupil(QStringLiteral("Vi"), QStringLiteral("Sitor"), kFar);
    attend(visitor, monday, QDate(2024, 10, 7));
    const QString walkIn = member(QStringLiteral("Wal"), QStringLiteral("Kin"));
    attend(walkIn, monday, QDate(2024, 10, 21));
    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {cy});
    db().execNative("DELETE FROM Members WHERE k = ?", {many.at(100)});
    db().execNative("UPDATE Members SET [Given Names] = 'Zed' WHERE k = ?", {many.at(3)});
    ASSERT_NE(displayed(*w), displayed(*shown(QDate(2024, 10, 20))));

    EXPECT_GE(reloadInSlices(*w), 5) << "two ranges of holders, the others listed and read, and "
                                        "the money of nobody";
    frmMonth* fresh = shown(QDate(2024, 10, 20));
    EXPECT_EQ(displayed(*w), displayed(*fresh));
    EXPECT_EQ(panels(*w), panels(*fresh));
    EXPECT_EQ(w->studentcount, 6);
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("$41.00 Recvd"));
}

// A load meanwhile (another class, month or a refill) ends the reload: nothing older is written
// over it.
TEST_F(MonthDayReloadTest, ALoadMeanwhileEndsTheReload)
{
    frmMonth* w = shown(QDate(2024, 10, 20));
    w->startReload();
    ASSERT_FALSE(w->reloadSlice());
    attend(ben, monday, QDate(2024, 10, 14));
    w->reloadstudents();
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), displayed(*shown(QDate(2024, 10, 20))));

    w->startReload();
    ASSERT_FALSE(w->reloadSlice());
    w->setmonth(QDate(2024, 11, 20));
    w->timeclick();
    const QStringList november = displayed(*w);
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), november);
}

// Rows the desk removes and adds between two slices (a member who left the location, a new
// member who came to a lesson) shift the rows after them: the later slices still find each
// member's own row, and the new member is not listed twice.
TEST_F(MonthDayReloadTest, RowsRemovedAndAddedBetweenSlicesKeepEveryMembersRow)
{
    const QStringList many = manyPupils();
    payment(many.at(150), QStringLiteral("9"), QDate(2024, 10, 9));
    payment(cy, QStringLiteral("2"), QDate(2024, 10, 9));
    frmMonth* w = shown(QDate(2024, 10, 20));
    attend(many.at(150), monday, QDate(2024, 10, 14));
    attend(many.last(), monday, QDate(2024, 10, 14));
    db().execNative("UPDATE Members SET [Given Names] = 'Zed' WHERE k = ?", {many.at(7)});

    w->startReload();
    ASSERT_FALSE(w->reloadSlice()) << "the rows mapped";
    ASSERT_FALSE(w->reloadSlice()) << "the first range of holders";
    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {cy});
    const QString newcomer = pupil(QStringLiteral("Aaron"), QStringLiteral("New"));
    attend(newcomer, monday, QDate(2024, 10, 21));
    w->updategrades({cy, newcomer});
    ASSERT_LT(rowOf(*w, QStringLiteral("Cy")), 0);
    ASSERT_GE(rowOf(*w, QStringLiteral("Aaron")), 0);
    finishReload(*w);

    frmMonth* fresh = shown(QDate(2024, 10, 20));
    EXPECT_EQ(displayed(*w), displayed(*fresh));
    EXPECT_EQ(panels(*w), panels(*fresh));
    EXPECT_EQ(w->grid().topRowCount(), fresh->grid().topRowCount());
    // Anna's 30, P150's 9 and nobody's 4: Cy's 2 left with him.
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("$43.00 Recvd"));
}

// What the user made of the list (rows expanded, rows selected, the current row, the scroll)
// stays through the reload; an expanded member's rows under it are read again.
TEST_F(MonthDayReloadTest, TheReloadKeepsExpandedAndSelectedRowsTheCurrentRowAndTheScroll)
{
    const QStringList many = manyPupils();
    // A member's row lists the money of the grade's art under it.
    grade(anna, kKarate, QStringLiteral("HQ.blue"), 3);
    grade(many.at(200), kKarate, QStringLiteral("HQ.blue"), 3);
    payment(many.at(200), QStringLiteral("9"), QDate(2024, 10, 9));
    frmMonth* w = shown(QDate(2024, 10, 20));
    const QStringList expand{QStringLiteral("Anna"), QStringLiteral("P200"),
                             QStringLiteral("Non-Member")};
    const QStringList select{QStringLiteral("P010"), QStringLiteral("P150")};
    useView(*w, expand, select, 40);
    ASSERT_EQ(userState(*w).filter(QStringLiteral("under it Payment")).size(), 3)
        << "a payment under each expanded row";
    // Meanwhile: the expanded members and nobody paid again, a member before them in the list
    // left and one joined.
    payment(many.at(200), QStringLiteral("5"), QDate(2024, 10, 16));
    payment(anna, QStringLiteral("3"), QDate(2024, 10, 16));
    payment(QVariant(), QStringLiteral("1"), QDate(2024, 10, 16));
    db().execNative("DELETE FROM Members WHERE k = ?", {many.at(2)});
    attend(pupil(QStringLiteral("Aaron"), QStringLiteral("New")), monday, QDate(2024, 10, 21));

    EXPECT_GE(reloadInSlices(*w), 5);
    frmMonth* fresh = shown(QDate(2024, 10, 20));
    useView(*fresh, expand, select, 40);
    EXPECT_EQ(displayed(*w), displayed(*fresh));
    EXPECT_EQ(userState(*w), userState(*fresh));
    EXPECT_EQ(userState(*w).filter(QStringLiteral("under it Payment")).size(), 6);
}

// A lesson cancelled or on a tag day stays grey on every row through the reload, and one
// cancelled elsewhere while the reload goes greys on every row, not only on those read after.
TEST_F(MonthDayReloadTest, CancelledLessonsAndTagDaysStayGreyOnEveryRow)
{
    manyPupils();
    db().execNative("INSERT INTO tagtypes (db, k, name) VALUES ('HQ', 'HQ.hol', 'Holiday')");
    db().execNative("INSERT INTO tagdays (db, k, [when], name, [type]) VALUES "
                    "('HQ', 'HQ.t1', ?, 'Thanksgiving', 'HQ.hol')",
                    {QDate(2024, 10, 14)});
    const auto cancel = [&](const char* key, const QDate& day) {
        db().execNative("INSERT INTO [Cancelled Classes] (db, k, classtime, [when], reason) "
                        "VALUES ('HQ', ?, ?, ?, 'Flooded')",
                        {QString::fromLatin1(key), monday, day});
    };
    cancel("HQ.c1", QDate(2024, 10, 28));
    frmMonth* w = shown(QDate(2024, 10, 20));
    w->startReload();
    ASSERT_FALSE(w->reloadSlice()) << "the rows mapped";
    ASSERT_FALSE(w->reloadSlice()) << "the first range of holders";
    cancel("HQ.c2", QDate(2024, 10, 21));
    finishReload(*w);

    frmMonth* fresh = shown(QDate(2024, 10, 20));
    const int mon21 = columnOf(*fresh, QStringLiteral("21 Mo 6:30"));
    ASSERT_EQ(fresh->cancellations.k(mon21), QStringLiteral("HQ.c2"));
    ASSERT_EQ(mark(*fresh, rowOf(*fresh, QStringLiteral("P000")), mon21), 2);
    EXPECT_EQ(displayed(*w), displayed(*fresh));
}

// A refresh finds its members' rows in a map of the list kept between refreshes: whatever made
// the list before (a whole reload, the day's reload, a refresh that added the member), the
// member's row is rewritten, never listed a second time, and a member who leaves the location
// leaves the month.
TEST_F(MonthDayReloadTest, ARefreshRewritesTheOneRowWhateverMadeTheListBefore)
{
    const QDate day(2024, 10, 20);
    const auto refresh = [](const QString& member) {
        Members::studentUpdater().add(member, false, true, {});
    };
    const struct
    {
        const char* before;
        std::function<void(frmMonth&)> make;
    } cases[] = {
        {"a whole reload", [](frmMonth& w) { w.reloadstudents(); }},
        {"the day's reload, which added the member",
         [this](frmMonth& w) {
             db().execNative("UPDATE Members SET dojang = ? WHERE k = ?", {kMain, ben});
             reloadInSlices(w);
         }},
        {"a refresh that added the member",
         [&, this](frmMonth&) {
             db().execNative("UPDATE Members SET dojang = ? WHERE k = ?", {kMain, ben});
             refresh(ben);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {ben});
        frmMonth* w = shown(day);
        refresh(anna); // the map is made
        c.make(*w);
        db().execNative("UPDATE Members SET dojang = ?, Surname = ? WHERE k = ?",
                        {kMain, QStringLiteral("Okafor%1").arg(++round), ben});
        attend(ben, monday, QDate(2024, 10, 14));
        refresh(ben);
        refresh(anna);
        frmMonth* fresh = shown(day);
        EXPECT_EQ(displayed(*w), displayed(*fresh));
        EXPECT_EQ(panels(*w), panels(*fresh));
        EXPECT_EQ(displayed(*w).filter(QStringLiteral("|Ben/")).size(), 1);

        db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {ben});
        db().execNative("DELETE FROM Attendance WHERE member = ?", {ben});
        refresh(ben);
        EXPECT_EQ(displayed(*w).filter(QStringLiteral("|Ben/")).size(), 0);
        for (frmMonth* open : {w, fresh})
            open->close();
    }
}
