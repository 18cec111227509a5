/*
 * Reads four saved queries as text and compares whole result sets. SetUp puts belts, one event and
 * six gradings into the test database; the payments test adds its own member, payments and links.
 * Each test passes an ordered select to rows(), which turns every record into one bar-separated
 * line, so the lists can be compared position by position. Expected dates go through serial(),
 * since the queries give them as day numbers.
 */
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

#include <QDate>

// The saved queries that only the reports' query model reads, on a small set of gradings and
// supplier payments.
class ReportModelViewsTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execNative("INSERT INTO belts (db, k, art, level, description, colour) VALUES "
                        "('HQ', 'HQ.white', 'HQ.karate', 1, 'White', 1), "
                        "('HQ', 'HQ.yellow', 'HQ.karate', 2, 'Yellow', 2), "
                        "('HQ', 'HQ.blue', 'HQ.karate', 3, 'Blue', 3)");
        // The event is dated 5 July while the grading tied to it, HQ.g3, carries 1 July, so a test
        // can tell which of the two dates a query returns.
        db().execNative("INSERT INTO [grading calendar] (db, k, Description, [date and time]) "
                        "VALUES ('HQ', 'HQ.ev', 'Winter grading', ?)",
                        {QDate(2025, 7, 5)});
        // Anna: white, then yellow, then blue at an event; a later deleted entry; an entry
        // in another art. Ben: one entry still waiting for its result.
        grading("HQ.g1", "HQ.anna", "HQ.karate", QDate(2024, 1, 10), "HQ.white");
        grading("HQ.g2", "HQ.anna", "HQ.karate", QDate(2025, 1, 10), "HQ.yellow");
        grading("HQ.g3", "HQ.anna", "HQ.karate", QDate(2025, 7, 1), "HQ.blue", "HQ.ev");
        // Dated after Anna's other karate entries, this one would become her latest promotion in a
        // query that failed to leave out deleted rows.
        grading("HQ.g4", "HQ.anna", "HQ.karate", QDate(2025, 9, 1), "HQ.blue", {}, true);
        grading("HQ.g5", "HQ.anna", "HQ.judo", QDate(2025, 2, 1), "HQ.judo1");
        grading("HQ.g6", "HQ.ben", "HQ.karate", QDate(2025, 3, 1), {});
    }

    // An empty result or event is stored as NULL, not as an empty string, and an entry that is not
    // deleted has NULL in its deleted column.
    void grading(const QString& k, const QString& member, const QString& art, const QDate& when,
                 const QString& result, const QString& event = {}, bool deleted = false)
    {
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, [when], result, "
                        "grading, [dojang applied], deleted) VALUES ('HQ', ?, ?, ?, ?, ?, ?, "
                        "'HQ.loc', ?)",
                        {k, member, art, when, result.isEmpty() ? QVariant() : result,
                         event.isEmpty() ? QVariant() : event,
                         deleted ? QVariant(45900.0) : QVariant()});
    }

    // A NULL cell becomes an empty string, so it shows as nothing between two bars or after the
    // last one.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        auto rs = db().openNative(sql);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << rs->value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Days counted from 30 December 1899: 10 January 2024 is 45301.
    static QString serial(const QDate& day)
    {
        return QString::number(QDate(1899, 12, 30).daysTo(day));
    }
};

TEST_F(ReportModelViewsTest, MemberGradingsAreTheLiveEntriesDatedByTheirEvent)
{
    // HQ.g4 is left out as deleted. HQ.g3 shows 5 July, its event's date, and the others show
    // their own; HQ.g6 stays in the list with an empty result.
    EXPECT_EQ(
        rows("SELECT k, [Grading], [Date and Time], artk, [Dojang Applied], "
             "[Membership Number], [Result] FROM MemberGradings ORDER BY k"),
        QStringList({"HQ.g1||" + serial({2024, 1, 10}) + "|HQ.karate|HQ.loc|HQ.anna|HQ.white",
                     "HQ.g2||" + serial({2025, 1, 10}) + "|HQ.karate|HQ.loc|HQ.anna|HQ.yellow",
                     "HQ.g3|HQ.ev|" + serial({2025, 7, 5}) + "|HQ.karate|HQ.loc|HQ.anna|HQ.blue",
                     "HQ.g5||" + serial({2025, 2, 1}) + "|HQ.judo|HQ.loc|HQ.anna|HQ.judo1",
                     "HQ.g6||" + serial({2025, 3, 1}) + "|HQ.karate|HQ.loc|HQ.ben|"}));
}

TEST_F(ReportModelViewsTest, TheLatestPromotionIsPerMemberAndArt)
{
    // Ben has no row because his only entry has no result. Anna's karate row is dated 1 July, the
    // grading's own date and not that of its event.
    EXPECT_EQ(rows("SELECT k, artk, [when], result FROM [Member - Latest Promotion] "
                   "ORDER BY k, artk"),
              QStringList({"HQ.anna|HQ.judo|" + serial({2025, 2, 1}) + "|HQ.judo1",
                           "HQ.anna|HQ.karate|" + serial({2025, 7, 1}) + "|HQ.blue"}));
}

// The level, description, colour and date belong to the earlier promotion: HQ.g3, for blue, is
// listed with Yellow and 10 January 2025, the values of HQ.g2.
TEST_F(ReportModelViewsTest, EachGradingShowsThePromotionBeforeIt)
{
    // The first entry of each art has none; Ben's waiting entry has none either.
    EXPECT_EQ(rows("SELECT k, artk, [Level], [Description], [Colour], [when] "
                   "FROM [gradings - last promotion] ORDER BY k"),
              QStringList({"HQ.g2|HQ.karate|1|White|1|" + serial({2024, 1, 10}),
                           "HQ.g3|HQ.karate|2|Yellow|2|" + serial({2025, 1, 10})}));
}

TEST_F(ReportModelViewsTest, PurchaseOrderPaymentsSumTheLiveLinksPerPayment)
{
    db().execNative("INSERT INTO Members (db, k, [Given Names], Surname) VALUES "
                    "('HQ', 'HQ.ann', 'Ann', 'Ito')");
    // The second payment names a member this test does not insert; its row must stay, with empty
    // names.
    db().execNative("INSERT INTO payments (db, k, [membership number], amount, stamp, accountk) "
                    "VALUES ('HQ', 'HQ.p1', 'HQ.ann', 100, 46000, 'HQ.bank'), "
                    "('HQ', 'HQ.p2', 'HQ.gone', 30, 46001, 'HQ.cash')");
    // HQ.p1 on HQ.po1 adds up to 40 + 25 = 65, because the refunded 99 is left out. Its 35 on
    // HQ.po2 makes a separate row, so the sum is per order and payment.
    db().execNative("INSERT INTO [payment link] (db, k, payment, [order], amount, refunded) VALUES "
                    "('HQ', 'HQ.l1', 'HQ.p1', 'HQ.po1', 40, NULL), "
                    "('HQ', 'HQ.l2', 'HQ.p1', 'HQ.po1', 25, NULL), "
                    "('HQ', 'HQ.l3', 'HQ.p1', 'HQ.po1', 99, 46002), "
                    "('HQ', 'HQ.l4', 'HQ.p2', 'HQ.po1', 30, NULL), "
                    "('HQ', 'HQ.l5', 'HQ.p1', 'HQ.po2', 35, NULL)");
    EXPECT_EQ(
        rows("SELECT [order], payment, stamp, [Given Names], Surname, Sumofamount, accountk "
             "FROM [PO - payments] ORDER BY [order], payment"),
        QStringList({"HQ.po1|HQ.p1|46000|Ann|Ito|65|HQ.bank", "HQ.po1|HQ.p2|46001|||30|HQ.cash",
                     "HQ.po2|HQ.p1|46000|Ann|Ito|35|HQ.bank"}));
}
