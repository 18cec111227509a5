// The saved queries the entrant grid reads: each entrant's records together with the grade
// held going into the event, the result, fees and ticks; and the event's requirement columns.
#include "grading/GradingQueries.h"

#include "platform/db/Command.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

#include <QDate>

// Runs the two saved queries by name against a small set of rows in which most rows are there to
// be left out. SetUp registers the queries and fills the tables; each test binds the parameters,
// opens the query and joins every record into one string with bars, so a wrong column or order
// shows at once. The queries are registered by name outside the fixture, so TearDown has to remove
// them again.
class GradingQueriesTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        Grading::registerQueries();
        // Bob's membership number is an empty string and his photo date is null, so the expected
        // record can tell the two apart.
        db().execNative(
            "INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname, [last "
            "photo]) VALUES ('HQ', 'HQ.ann', '101', 'Ann', 'Lee', 45000), ('HQ', 'HQ.bob', "
            "'', 'Bob', 'Ng', NULL)");
        // The karate belt has the highest level of all, so picking a grade without regard to the
        // art would show up in Level.
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.white', 'HQ.tkd', 0, 'White'), ('HQ', 'HQ.yellow', "
                        "'HQ.tkd', 1, 'Yellow'), ('HQ', 'HQ.green', 'HQ.tkd', 2, 'Green'), "
                        "('HQ', 'HQ.kwhite', 'HQ.karate', 5, 'Karate white')");
        // Ann: yellow before the event, recorded without one (and a later green she does not
        // hold yet), a karate belt of another art; entered with a result and two ticks. Bob: no
        // grade, one fee.
        const char* gradings[][6] = {
            {"HQ.g1", "HQ.ann", "HQ.tkd", nullptr, "45000", "HQ.yellow"},
            {"HQ.g2", "HQ.ann", "HQ.tkd", "HQ.later", "46000", "HQ.green"},
            {"HQ.g3", "HQ.ann", "HQ.karate", "HQ.k", "45100", "HQ.kwhite"},
            {"HQ.e1", "HQ.ann", "HQ.tkd", "HQ.ev", "45619", "HQ.green"},
            {"HQ.e2", "HQ.bob", "HQ.tkd", "HQ.ev", "45619", nullptr},
        };
        // The values are the key, member, art, event, date and result, in that order; a null
        // pointer is stored as SQL NULL. The membership number column holds the member's key, such
        // as HQ.ann, and not the printed number 101.
        for (const auto& g : gradings)
            db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, "
                            "[when], result, [dojang applied]) VALUES ('HQ', ?, ?, ?, ?, ?, ?, "
                            "'HQ.north')",
                            {g[0], g[1], g[2], g[3] ? QVariant(QString(g[3])) : QVariant(),
                             QString(g[4]).toDouble(),
                             g[5] ? QVariant(QString(g[5])) : QVariant()});
        // Ann has two live ticks, which give her two records; the removed third one must not add
        // another, nor put its 0 in place of the 2 for HQ.forms.
        db().execNative("INSERT INTO [grading submissions] (db, grading, student, item, [value], "
                        "deleted) VALUES ('HQ', 'HQ.ev', 'HQ.ann', 'HQ.kata', '1', NULL), "
                        "('HQ', 'HQ.ev', 'HQ.ann', 'HQ.forms', '2', NULL), ('HQ', 'HQ.ev', "
                        "'HQ.ann', 'HQ.forms', '0', 45000)");
        // Only the first item counts as a fee for Bob: the second is cancelled and the third has
        // another supplier code. His countorders is therefore 1, and Ann's is 0.
        db().execNative("INSERT INTO [order items] (db, suppliercode, locationk, cancelled) VALUES "
                        "('HQ', 'grading', 'HQ.e2', NULL), ('HQ', 'grading', 'HQ.e2', 45000), "
                        "('HQ', 'other', 'HQ.e2', NULL)");
        // Kata is inserted after Forms but has the lower order. Gone is removed and Other belongs
        // to a different event, so neither may be returned.
        db().execNative("INSERT INTO [grading requirements] (db, k, name, [type], [order], "
                        "grading, width, deleted) VALUES ('HQ', 'HQ.forms', 'Forms', 'cbox', 1, "
                        "'HQ.ev', 900, NULL), ('HQ', 'HQ.kata', 'Kata', 'cbox', 0, 'HQ.ev', NULL, "
                        "NULL), ('HQ', 'HQ.gone', 'Gone', 'cbox', 2, 'HQ.ev', NULL, 45000), "
                        "('HQ', 'HQ.other', 'Other', 'cbox', 0, 'HQ.else', NULL, NULL)");
    }
    void TearDown() override
    {
        Db::NamedQueries::remove(Grading::detailsQuery);
        Db::NamedQueries::remove(Grading::requirementsQuery);
        SchemaTest::TearDown();
    }

    static QString cell(const Db::Recordset& rs, const char* field)
    {
        // Writes null as a word, so that it cannot be mistaken for an empty string in the joined
        // record.
        const QVariant v = rs.value(QLatin1String(field));
        return v.isNull() ? QStringLiteral("Null") : v.toString();
    }
};

TEST_F(GradingQueriesTest, DetailsGiveEachEntrantsRecordsTogetherWithWhatTheGridReads)
{
    // A removed entry is returned with its Del set, so that the grid's narrowing drops it.
    db().execNative("INSERT INTO Members (db, k, [Given Names], Surname) VALUES ('HQ', "
                    "'HQ.cara', 'Cara', 'Diaz')");
    // Cara matches the event and the art, so the Del condition alone keeps her out of the result.
    db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, deleted) "
                    "VALUES ('HQ', 'HQ.e3', 'HQ.cara', 'HQ.tkd', 'HQ.ev', 45600)");
    // The parameters pick the event and its date, while narrow() filters on the columns the query
    // returns; that is why Del and artk have to be among them.
    auto rs = Db::Command::named(db(), Grading::detailsQuery)
                  .addParameter(QStringLiteral("thedate"), QDate(2024, 11, 23))
                  .addParameter(QStringLiteral("thegrading"), QStringLiteral("HQ.ev"))
                  .narrow(QStringLiteral("Del IS NULL AND artk = ?"), {QStringLiteral("HQ.tkd")})
                  .open();
    QStringList records;
    for (; !rs->eof(); rs->moveNext()) {
        // The full name is read by position, as the first column; the other fields are read by
        // name.
        QStringList fields{rs->value(0).toString()};
        for (const char* field :
             {"grading details.members.k", "members.k", "gradingk", "Membership Number", "req",
              "last photo", "Grade", "beltk", "Level", "dojang", "Given Names", "Surname", "Result",
              "Resultsort", "countorders", "item", "value", "Del", "artk"})
            fields << cell(*rs, field);
        records << fields.join(QLatin1Char('|'));
    }
    // Ann's grade is the yellow belt dated 45000. The green one dated 46000 comes after the event
    // at 45619, and the karate belt of 45100, though more recent than the yellow, is of another
    // art. Level 1 is yellow's, and Resultsort 2 is the level of the green belt she received.
    const QString ann =
        QStringLiteral("Ann Lee|HQ.ann|HQ.ann|HQ.e1|101|0|45000|HQ.yellow|HQ.yellow|1|"
                       "HQ.north|Ann|Lee|HQ.green|2|0|");
    // Two records for Ann's ticks and one for Bob, who has none. The test must stop here on
    // another count, because the third record is read by index below.
    ASSERT_EQ(records.size(), 3) << records.join(QLatin1Char('\n')).toStdString();
    // Ann's two live ticks follow each other; which comes first does not matter.
    QStringList annTicks = records.mid(0, 2);
    annTicks.sort();
    EXPECT_EQ(annTicks,
              QStringList({ann + "HQ.forms|2|Null|HQ.tkd", ann + "HQ.kata|1|Null|HQ.tkd"}));
    // Bob has no earlier grade, no result and no ticks, yet he must still be listed, with those
    // columns null.
    EXPECT_EQ(records[2],
              "Bob Ng|HQ.bob|HQ.bob|HQ.e2||0|Null|Null|Null|Null|HQ.north|Bob|Ng|Null|Null|1|"
              "Null|Null|Null|HQ.tkd");
}

TEST_F(GradingQueriesTest, RequirementsComeInTheirOrderWithoutRemovedOnes)
{
    auto rs = Db::Command::named(db(), Grading::requirementsQuery)
                  .addParameter(QStringLiteral("thegrading"), QStringLiteral("HQ.ev"))
                  .open();
    QStringList rows;
    for (; !rs->eof(); rs->moveNext())
        rows << cell(*rs, "type") + "|" + cell(*rs, "k") + "|" + cell(*rs, "width") + "|" +
                    cell(*rs, "name");
    // A requirement without a width keeps its null, so the reader can tell it from one with a set
    // width such as 900.
    EXPECT_EQ(rows, QStringList({"cbox|HQ.kata|Null|Kata", "cbox|HQ.forms|900|Forms"}));
}
