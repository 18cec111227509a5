// The contract alert views: days out of contract per requirement and member, and the
// requirements that need a contract signed today, with the columns their readers name.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaTest.h"

class ContractViewsTest : public SchemaTest
{
protected:
    QStringList rows(const QString& sql)
    {
        QStringList out;
        auto rs = db().openNative(sql);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->value(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(ContractViewsTest, NeedsSigningListsLiveDemandsThatNoContractCoversToday)
{
    // Today is 45611 (2024-11-15).
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Config] (contractconfigk, contracttypek, Description, billtok, "
        "effectivefrom, effectiveto, deleted) VALUES "
        "('HQ.r1', 'HQ.t1', 'Adults', 'HQ.9', 45000, NULL, NULL),"
        "('HQ.r2', 'HQ.t2', 'Summer', 'HQ.9', 45000, 45610, NULL),"
        "('HQ.r3', 'HQ.t1', 'Next year', 'HQ.9', 45612, NULL, NULL),"
        "('HQ.r4', 'HQ.t1', 'Gone', 'HQ.9', 45000, NULL, 45100)"));
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Config Members] (contractconfigk, memberk, deleted) VALUES "
        "('HQ.r1', 'HQ.1', NULL), ('HQ.r1', 'HQ.2', NULL), ('HQ.r1', 'HQ.3', NULL),"
        "('HQ.r1', 'HQ.4', 45500), ('HQ.r2', 'HQ.1', NULL), ('HQ.r3', 'HQ.1', NULL),"
        "('HQ.r4', 'HQ.1', NULL)"));
    // HQ.1 is covered through today; HQ.2's contract ended yesterday; HQ.3's contract of the
    // requirement is cancelled.
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract] (k, contractconfigk, deleted) VALUES ('HQ.c1', 'HQ.r1', NULL),"
        "('HQ.c2', 'HQ.r1', NULL), ('HQ.c3', 'HQ.r1', 45300)"));
    db().execNative(QStringLiteral("INSERT INTO [Contract Members] (contractk, memberk) VALUES "
                                   "('HQ.c1', 'HQ.1'), ('HQ.c2', 'HQ.2'), ('HQ.c3', 'HQ.3')"));
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Coverage] (coveragek, contractk, StartDate, EndDate) VALUES "
        "('HQ.v1', 'HQ.c1', 45500, 45611), ('HQ.v2', 'HQ.c2', 45500, 45610), "
        "('HQ.v3', 'HQ.c3', 45500, 46000)"));

    EXPECT_EQ(
        rows(QStringLiteral("SELECT contractconfigk, memberk, Description, contracttypek, billtok, "
                            "effectivefrom, effectiveto, deleted, created IS NOT NULL "
                            "FROM [contract - needs signing] ORDER BY memberk")),
        QStringList(
            {"HQ.r1|HQ.2|Adults|HQ.t1|HQ.9|45000|||1", "HQ.r1|HQ.3|Adults|HQ.t1|HQ.9|45000|||1"}));
}

TEST_F(ContractViewsTest, DaysOutCountsTheDaysOfEachLiveRequirementAndMember)
{
    db().execNative(QStringLiteral(
        "INSERT INTO [Contract Config] (contractconfigk, Description, effectivefrom, deleted) "
        "VALUES ('HQ.r1', 'Adults', 45000, NULL), ('HQ.r2', 'Gone', 45000, 45100)"));
    db().execNative(
        QStringLiteral("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                       "[training date]) VALUES ('HQ.r1', 'HQ.1', 'HQ.ct', 45200), "
                       "('HQ.r1', 'HQ.1', 'HQ.ct', 45207), ('HQ.r1', 'HQ.2', 'HQ.ct', 45207), "
                       "('HQ.r2', 'HQ.1', 'HQ.ct', 45207)"));
    EXPECT_EQ(rows(QStringLiteral("SELECT contractconfigk, memberk, Description, daysout "
                                  "FROM [contract - days out] ORDER BY memberk")),
              QStringList({"HQ.r1|HQ.1|Adults|2", "HQ.r1|HQ.2|Adults|1"}));
}
