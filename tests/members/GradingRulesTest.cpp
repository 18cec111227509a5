// The rules of recording gradings without a window: the level a new grading proposes over a
// belt ladder, the year the events list opens on, and the pending set of a member's gradings
// with its edits, stamps and the batch that writes them.
#include "members/GradingEvents.h"
#include "members/GradingSet.h"
#include "members/NextLevel.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/members/StoredGradings.h"
#include "tests/support/SchemaTest.h"

namespace {

// Builds a time in 2026, at midnight unless an hour is given. Midnight matters below: a bare day
// such as moment(5, 20) sorts before any other time on that day.
QDateTime moment(int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Hapkido has White (1), Yellow (2) and Black (10), Black's row first in the table; Judo has no
// belts; another art has a belt of its own.
class GradingRulesTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the insert below needs the test database it prepares.
        SchemaTest::SetUp();
        // The levels leave a gap from 2 to 10, so the belt after Yellow has to be looked up, not
        // computed as level + 1. HQ.x1 shares level 1 with White, so a query that forgets the art
        // could pick it.
        db().execNative(QStringLiteral(
            "INSERT INTO belts (db, k, art, level, description) VALUES "
            "('HQ','HQ.b3','HQ.a1',10,'Black'), ('HQ','HQ.b1','HQ.a1',1,'White'), "
            "('HQ','HQ.b2','HQ.a1',2,'Yellow'), ('HQ','HQ.x1','HQ.a9',1,'Other art')"));
    }

    // Ann's gradings: Yellow in Hapkido on 1 March (event e1), White in Hapkido on 1 February,
    // White in Judo on 5 March, and a Hapkido grading deleted earlier.
    void annGradings()
    {
        // The five times bind to the question marks in row order, g1 to g5. HQ.g4 counts as
        // deleted because its deleted column is not null, and HQ.g5 belongs to HQ.m2, so neither
        // may turn up in a set for HQ.m1.
        db().execNative(
            QStringLiteral("INSERT INTO gradings (db, k, [membership number], artk, grading, "
                           "[when], result, deleted) VALUES "
                           "('HQ','HQ.g1','HQ.m1','HQ.a1','HQ.e1',?,'HQ.b2',NULL), "
                           "('HQ','HQ.g2','HQ.m1','HQ.a1',NULL,?,'HQ.b1',NULL), "
                           "('HQ','HQ.g3','HQ.m1','HQ.a2',NULL,?,'HQ.j1',NULL), "
                           "('HQ','HQ.g4','HQ.m1','HQ.a1',NULL,?,'HQ.b3',46000), "
                           "('HQ','HQ.g5','HQ.m2','HQ.a1',NULL,?,'HQ.b3',NULL)"),
            {moment(3, 1), moment(2, 1), moment(3, 5), moment(4, 1), moment(4, 1)});
    }

    // The default condition matches every row, deleted ones included, so a test can also check
    // that the table is empty.
    QStringList stored(const QString& where = QStringLiteral("1=1"))
    {
        return storedGradings(db(), where);
    }

    // Turns rows into short labels in list order. A row not yet saved has a null key, so it is
    // shown by its result instead, as in "new HQ.b1".
    static QStringList keys(const QList<GradingSet::Row>& rows)
    {
        QStringList out;
        for (const GradingSet::Row& row : rows)
            out << (row.k.isNull() ? QStringLiteral("new ") + row.result : row.k.toString());
        return out;
    }
};

// --- The next level --------------------------------------------------------------------------

TEST_F(GradingRulesTest, TheNextLevelFollowsTheLatestGradeWithinTheBound)
{
    // This bound is exclusive: a grading must lie before 10:00 on 12 April to count.
    const NextLevel::Bound spring = NextLevel::beforeEvent(moment(4, 12, 10, 0));
    // This bound includes midnight of 20 May but no later time that day, so a grading at 9:00 on
    // the 20th is passed over.
    const NextLevel::Bound today = NextLevel::upToDay(QDate(2026, 5, 20));
    struct Case
    {
        const char* name;
        const char* art;
        QList<NextLevel::Listed> listed; // newest first, as the list shows them
        NextLevel::Bound bound;
        const char* expected;
    };
    // In each case the first listed grading within the bound decides, and the proposal is the belt
    // with the next higher level in that art. With gradings on 1 May (Black) and 1 March (White)
    // and an event on 12 April, May is skipped, White has level 1, and Yellow follows. If the
    // deciding grading has no level, the result is empty; the search does not go on to the older
    // White. If no grading counts, as with an undated one, the lowest belt is proposed.
    const Case cases[] = {
        {"no gradings: the lowest belt", "HQ.a1", {}, spring, "HQ.b1"},
        {"at the top: none", "HQ.a1", {{moment(3, 1), "HQ.b3"}}, spring, ""},
        {"an art without belts: none", "HQ.a2", {}, spring, ""},
        {"the latest without a level: none",
         "HQ.a1",
         {{moment(3, 1), ""}, {moment(2, 1), "HQ.b1"}},
         spring,
         ""},
        {"an event before the latest grading follows the one before the event",
         "HQ.a1",
         {{moment(5, 1), "HQ.b3"}, {moment(3, 1), "HQ.b1"}},
         spring,
         "HQ.b2"},
        {"a grading at exactly the event's time does not count",
         "HQ.a1",
         {{moment(4, 12, 10, 0), "HQ.b2"}, {moment(3, 1), "HQ.b1"}},
         spring,
         "HQ.b2"},
        {"a grading a minute before the event counts",
         "HQ.a1",
         {{moment(4, 12, 9, 59), "HQ.b2"}, {moment(3, 1), "HQ.b1"}},
         spring,
         "HQ.b3"},
        {"today: one dated today counts", "HQ.a1", {{moment(5, 20), "HQ.b1"}}, today, "HQ.b2"},
        {"today: one earlier today at a time of day does not",
         "HQ.a1",
         {{moment(5, 20, 9, 0), "HQ.b2"}, {moment(3, 1), "HQ.b1"}},
         today,
         "HQ.b2"},
        {"of two at the same time the first listed counts",
         "HQ.a1",
         {{moment(3, 1), "HQ.b2"}, {moment(3, 1), "HQ.b1"}},
         spring,
         "HQ.b3"},
        {"a grading without a date never counts",
         "HQ.a1",
         {{QDateTime(), "HQ.b2"}},
         spring,
         "HQ.b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt treats a null and an empty string as equal here, so either one satisfies a case that
        // expects no proposal.
        EXPECT_EQ(NextLevel::propose(db(), QString::fromLatin1(c.art), c.listed, c.bound),
                  QString::fromLatin1(c.expected));
    }
}

// --- The first year --------------------------------------------------------------------------

TEST_F(GradingRulesTest, TheEventsListOpensOnThisYearElseTheNearestLaterElseTheNewest)
{
    struct Case
    {
        const char* name;
        QList<int> years; // newest first
        int expected;
    };
    // With 2026 as the current year, {2029, 2027, 2024} has two later years and 2027 is the
    // closer. Zero stands for no year at all.
    const Case cases[] = {
        {"this year", {2028, 2027, 2026, 2024}, 2026},
        {"the nearest later year", {2029, 2027, 2024}, 2027},
        {"the newest when all lie before", {2025, 2023}, 2025},
        {"none in an empty calendar", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current year is passed in, so the result does not depend on the clock.
        EXPECT_EQ(GradingEvents::firstYear(c.years, 2026), c.expected);
    }
}

// --- The pending set -------------------------------------------------------------------------

TEST_F(GradingRulesTest, TheSetHoldsTheMembersLiveRowsOfEveryArtAndListsOneArtNewestFirst)
{
    annGradings();
    GradingSet set(db(), QStringLiteral("HQ.m1"));
    // HQ.g1 of 1 March comes before HQ.g2 of 1 February. The deleted HQ.g4 is dated 1 April and
    // would head the list if it were loaded.
    EXPECT_EQ(keys(set.rows(QStringLiteral("HQ.a1"))), (QStringList{"HQ.g1", "HQ.g2"}));
    EXPECT_EQ(keys(set.rows(QStringLiteral("HQ.a2"))), (QStringList{"HQ.g3"}));
    // A new row takes its place by date.
    set.add(QStringLiteral("HQ.a1"), {}, moment(2, 15), QStringLiteral("HQ.b1"));
    EXPECT_EQ(keys(set.rows(QStringLiteral("HQ.a1"))),
              (QStringList{"HQ.g1", "new HQ.b1", "HQ.g2"}));

    // A member not yet stored has no key, so the set starts empty although the table holds
    // gradings of others.
    GradingSet newMember(db(), QString());
    EXPECT_TRUE(newMember.rows(QStringLiteral("HQ.a1")).isEmpty());
}

TEST_F(GradingRulesTest, AnEventIsEnteredOncePerArtAndAStampedEntryNoLongerCounts)
{
    annGradings();
    GradingSet set(db(), QStringLiteral("HQ.m1"));
    EXPECT_TRUE(set.entered(QStringLiteral("HQ.a1"), QStringLiteral("HQ.e1")));
    // The same event under another art is not a repeat, since the check takes art and event
    // together.
    EXPECT_FALSE(set.entered(QStringLiteral("HQ.a2"), QStringLiteral("HQ.e1")));
    // add returns the row's bookmark, which identifies it while it still has no key.
    const qint64 added =
        set.add(QStringLiteral("HQ.a2"), QStringLiteral("HQ.e7"), moment(6, 1), {});
    EXPECT_TRUE(set.entered(QStringLiteral("HQ.a2"), QStringLiteral("HQ.e7")));
    EXPECT_TRUE(set.stamp(added));
    EXPECT_FALSE(set.entered(QStringLiteral("HQ.a2"), QStringLiteral("HQ.e7")));
    EXPECT_TRUE(set.rows(QStringLiteral("HQ.a2")).size() == 1); // the stamped row is not listed
}

TEST_F(GradingRulesTest, EditsChangeOnlyWhatDiffersAndBlankIsNull)
{
    annGradings();
    GradingSet set(db(), QStringLiteral("HQ.m1"));
    // The bookmark stays with the row while its values change, so it is fetched once and used for
    // all the edits below.
    const qint64 g1 = set.rows(QStringLiteral("HQ.a1")).first().bookmark;
    const QString when = QStringLiteral("when");

    // HQ.g1 already holds HQ.b2, so nothing changes and set returns false.
    EXPECT_FALSE(set.set(g1, QStringLiteral("result"), QStringLiteral("HQ.b2")));
    EXPECT_TRUE(set.set(g1, QStringLiteral("result"), QStringLiteral("HQ.b3")));
    EXPECT_TRUE(set.set(g1, QStringLiteral("dojang applied"), QStringLiteral("HQ.d1")));
    // An empty string clears the field to null. Clearing it a second time therefore finds no
    // difference and returns false.
    EXPECT_TRUE(set.set(g1, QStringLiteral("dojang applied"), QString()));
    EXPECT_TRUE(set.value(g1, QStringLiteral("dojang applied")).isNull());
    EXPECT_FALSE(set.set(g1, QStringLiteral("dojang applied"), QString()));

    // The same day keeps the time of day; another day replaces it.
    ASSERT_TRUE(set.set(g1, when, moment(3, 1, 18, 30)));
    // A bare date is compared by day only. The row stands at 18:30 on 1 March, so 1 March changes
    // nothing, while 2 March moves it to midnight of that day.
    EXPECT_FALSE(set.set(g1, when, QDate(2026, 3, 1)));
    EXPECT_EQ(set.rows(QStringLiteral("HQ.a1")).first().when, moment(3, 1, 18, 30));
    EXPECT_TRUE(set.set(g1, when, QDate(2026, 3, 2)));
    EXPECT_EQ(set.rows(QStringLiteral("HQ.a1")).first().when, moment(3, 2));

    // An unknown bookmark is refused with false, and the set stays usable.
    EXPECT_FALSE(set.set(9999, when, QDate(2026, 3, 2))); // no such row
    EXPECT_FALSE(set.stamp(9999));
}

TEST_F(GradingRulesTest, TheSaveKeysNewRowsApartAndStoresStampsOfEveryArt)
{
    annGradings();
    GradingSet set(db(), QStringLiteral("HQ.m1"));
    set.add(QStringLiteral("HQ.a1"), {}, moment(5, 20), QStringLiteral("HQ.b3"));
    set.add(QStringLiteral("HQ.a2"), QStringLiteral("HQ.e7"), moment(6, 1), {});
    // This row is added and stamped before any save. It is still written, as HQ.8 with its stamp,
    // not dropped from the batch.
    const qint64 dropped = set.add(QStringLiteral("HQ.a1"), {}, moment(5, 21), {});
    set.stamp(dropped);
    // With the dropped row no longer listed, Hapkido shows the new row of 20 May, HQ.g1 and HQ.g2,
    // so the last one is HQ.g2.
    set.stamp(set.rows(QStringLiteral("HQ.a1")).last().bookmark); // HQ.g2
    set.save(QStringLiteral("HQ.m1"));

    const QStringList after = stored(QStringLiteral("[membership number]='HQ.m1'"));
    // Five gradings are already stored, and the new rows take 6, 7 and 8 in the order they were
    // added, across both arts. Each needs its own number although all are written in one save.
    // HQ.g4 reads as stamped from its earlier deletion.
    EXPECT_EQ(after, (QStringList{"HQ.g1|HQ.m1|HQ.a1|HQ.e1|2026-03-01 00:00|HQ.b2|-|live",
                                  "HQ.g2|HQ.m1|HQ.a1|-|2026-02-01 00:00|HQ.b1|-|stamped",
                                  "HQ.g3|HQ.m1|HQ.a2|-|2026-03-05 00:00|HQ.j1|-|live",
                                  "HQ.g4|HQ.m1|HQ.a1|-|2026-04-01 00:00|HQ.b3|-|stamped",
                                  "HQ.6|HQ.m1|HQ.a1|-|2026-05-20 00:00|HQ.b3|-|live",
                                  "HQ.7|HQ.m1|HQ.a2|HQ.e7|2026-06-01 00:00|-|-|live",
                                  "HQ.8|HQ.m1|HQ.a1|-|2026-05-21 00:00|-|-|stamped"}));
    // Saved again: nothing is written twice.
    set.save(QStringLiteral("HQ.m1"));
    // The set has to remember what it wrote: if the three added rows still counted as new, a
    // second save would insert them again under further keys.
    EXPECT_EQ(stored(QStringLiteral("[membership number]='HQ.m1'")), after);
}

TEST_F(GradingRulesTest, ANewMembersRowsTakeItsKeyAndARolledBackSaveIsWrittenAgain)
{
    // The set is made without a member key. The key given to save is the one that ends up in the
    // rows.
    GradingSet set(db(), QString());
    set.add(QStringLiteral("HQ.a1"), {}, moment(5, 20), QStringLiteral("HQ.b1"));
    set.add(QStringLiteral("HQ.a1"), {}, moment(5, 20), QStringLiteral("HQ.b2"));
    // The state is kept before the save, because a rollback undoes the database but not the set in
    // memory. Without the restore, the set could still take its rows as written and skip them next
    // time.
    const auto before = set.keep();
    {
        // The save runs inside this transaction, so the rollback takes both inserted rows away
        // together.
        Db::Transaction tx(db());
        set.save(QStringLiteral("HQ.m7"));
        tx.rollback();
    }
    set.restore(*before);
    // Checked before the second save, so that the rows found afterwards can only come from that
    // save.
    EXPECT_TRUE(stored().isEmpty());
    set.save(QStringLiteral("HQ.m7"));
    // Both rows have the same date and art, yet get separate keys in the order they were added.
    EXPECT_EQ(stored(), (QStringList{"HQ.1|HQ.m7|HQ.a1|-|2026-05-20 00:00|HQ.b1|-|live",
                                     "HQ.2|HQ.m7|HQ.a1|-|2026-05-20 00:00|HQ.b2|-|live"}));
}

} // namespace
