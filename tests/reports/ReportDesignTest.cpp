// What the report definition window answers while a report is designed: sample rows of the
// attendance matrix for every graded member, and every parameter true.
#include "reports/modsql.h"
#include "tests/reports/ReportWindowFixture.h"

class ReportDesignTest : public ReportWindowFixture
{
};

TEST_F(ReportDesignTest, AttendanceExtractsReadTenSampleRowsForEachGradedMember)
{
    const School& s = school();
    grade(s.ben, QStringLiteral("HQ.karate"), QStringLiteral("HQ.green"), 2);
    grade(s.ben, QStringLiteral("HQ.judo"), QStringLiteral("HQ.judo.yellow"), 1);
    // A grade row without a belt, as an old database may hold.
    db().execNative("INSERT INTO [member grade] (k, MaxOfResult, Level, artk) "
                    "VALUES (?, NULL, NULL, 'HQ.karate')",
                    {s.dev});
    db().execNative("INSERT INTO attendprint (k, level, class, date, attend) "
                    "VALUES ('left.over', 'x', 'x', 1, 'X')");

    frmReport window;
    // The SQL of an attendance extract makes the substitution refill the matrix through the
    // window, as the preview and the design database do.
    QString sql = QStringLiteral("select * from attendmatrix where KVPARAM(attendmatrix.[artk])");
    std::unique_ptr<cParamList> params;
    modsql::sqlsubst(sql, &window, params);
    EXPECT_FALSE(sql.contains("KVPARAM"));
    EXPECT_TRUE(sql.contains("(True)"));

    // Today is 2024-11-15, date serial 45611.
    EXPECT_EQ(rows("SELECT k, level, class, date, attend, count(*) FROM attendprint "
                   "GROUP BY k, level, class, date, attend ORDER BY k"),
              (QStringList{s.anna + "|HQ.blue|x|45611|X|10", s.ben + "|HQ.judo.yellow|x|45611|X|10",
                           s.dev + "|-|x|45611|X|10"}))
        << "Chloe has no grade and no rows; Ben one set for his two arts";
}
