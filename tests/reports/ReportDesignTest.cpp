// What the report definition window answers while a report is designed: sample rows of the
// attendance matrix for every graded member, every parameter true, and the design database
// with the first rows of each extract beside the arts and pictures.
#include "core/RecordingDialogs.h"
#include "reports/modsql.h"
#include "tests/reports/ReportWindowFixture.h"

#include <QDir>
#include <QFileInfo>

class ReportDesignTest : public ReportWindowFixture
{
protected:
    void TearDown() override
    {
        DBCalls::gConn().clearFailure();
        ReportWindowFixture::TearDown();
    }

    // More active members than the preview's first count of rows, arts shown, hidden and
    // deleted, and pictures live and deleted.
    void biggerSchool()
    {
        school();
        for (int i = 0; i < 25; ++i)
            member(QStringLiteral("Pupil %1").arg(i), QStringLiteral("Design"));
        db().execNative("INSERT INTO art (db, k, name, display, deleted) VALUES "
                        "('HQ', 'HQ.art.shown', 'Karate', 1, NULL), "
                        "('HQ', 'HQ.art.hidden', 'Judo', 0, NULL), "
                        "('HQ', 'HQ.art.gone', 'Boxing', 1, 45000)");
        db().execNative("INSERT INTO pictures (db, k, title, pic, deleted) VALUES "
                        "('HQ', 'HQ.pic.logo', 'Logo', x'89504e47', NULL), "
                        "('HQ', 'HQ.pic.old', 'Old logo', x'89504e47', 45000)");
    }

    // Each table of the file with its row count, "name=count", in name order.
    static QStringList tablesIn(const QString& path)
    {
        Db::Connection file;
        file.openToLook(path);
        QStringList tables;
        auto names =
            file.openNative("select name from sqlite_master where type='table' and name not in "
                            "('info', 'binary', 'sqlite_sequence') order by name");
        for (; !names->eof(); names->moveNext()) {
            const QString name = names->text(QStringLiteral("name"));
            tables << name + "=" +
                          file.scalarNative("select count(*) from \"" + name + "\"").toString();
        }
        return tables;
    }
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
    modsql::sqlsubst(sql, window, params);
    EXPECT_FALSE(sql.contains("KVPARAM"));
    EXPECT_TRUE(sql.contains("(True)"));

    // Today is 2024-11-15, date serial 45611.
    EXPECT_EQ(rows("SELECT k, level, class, date, attend, count(*) FROM attendprint "
                   "GROUP BY k, level, class, date, attend ORDER BY k"),
              (QStringList{s.anna + "|HQ.blue|x|45611|X|10", s.ben + "|HQ.judo.yellow|x|45611|X|10",
                           s.dev + "|-|x|45611|X|10"}))
        << "Chloe has no grade and no rows; Ben one set for his two arts";
}

TEST_F(ReportDesignTest, TheDesignDatabaseHoldsTheFirstRowsOfEachExtractBesideArtsAndPictures)
{
    biggerSchool();
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window =
        openedReport(savedReport("Fees", {"Member's [list]]", "Guardians"}, false));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->cmddesigndb->isEnabled());
    // A name and a folder holding "]" and "'" reach the SQL quoted.
    ASSERT_TRUE(QDir().mkpath(homeFile("Kim's [old]] files")));
    const QString path = homeFile("Kim's [old]] files/design.db");

    dialogs.answerFile({}); // cancelled: nothing made, nothing said
    window->cmddesigndb->click();
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().message.title, "Save Report Design DB to");
    EXPECT_EQ(dialogs.asked().first().file.fileName, "Fees");

    dialogs.clear();
    dialogs.answerFile(path);
    window->cmddesigndb->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    const QString arts = QString::number(countOf("select count(*) from art"));
    EXPECT_EQ(
        tablesIn(path),
        (QStringList{"Guardians=20", "Member's [list]]=20", "art=" + arts,
                     "pictures=" + QString::number(countOf(
                                       "select count(*) from pictures where deleted is null"))}));
    EXPECT_EQ(countOf("select count(*) from art where display=0 or deleted is not null"), 2)
        << "hidden and deleted arts go too";
    Db::Connection file;
    file.openToLook(path);
    EXPECT_EQ(file.scalarNative("select value from info where name='type'").toString(),
              "DESIGN_DB");
}

TEST_F(ReportDesignTest, AFailedCopyIsTriedAgainOrTheExportEndsKeepingWhatWasCopied)
{
    biggerSchool();
    struct Case
    {
        Dialogs::Button answer;
        QStringList tables;
    };
    const QString arts = QString::number(countOf("select count(*) from art"));
    const QString pictures =
        QString::number(countOf("select count(*) from pictures where deleted is null"));
    const Case cases[] = {
        {Dialogs::Retry, {"Guardians=20", "Members=20", "art=" + arts, "pictures=" + pictures}},
        {Dialogs::Cancel, {"Members=20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == Dialogs::Retry ? "Retry" : "Cancel");
        Dialogs::RecordingDialogs dialogs;
        QPointer<frmReport> window =
            openedReport(savedReport("Fees", {"Members", "Guardians"}, false));
        ASSERT_TRUE(window);
        const QString path = homeFile(c.answer == Dialogs::Retry ? "retried.db" : "cancelled.db");
        dialogs.answerFile(path);
        dialogs.answer(c.answer);
        DBCalls::gConn().failStatement(2); // the copy of the second extract
        window->cmddesigndb->click();
        DBCalls::gConn().clearFailure();
        ASSERT_EQ(dialogs.messages().size(), 1);
        const Dialogs::Message& asked = dialogs.messages().first();
        EXPECT_EQ(asked.title, "Data export failure");
        EXPECT_TRUE(asked.text.startsWith("Error ")) << asked.text.toStdString();
        EXPECT_EQ(asked.buttons, Dialogs::Retry | Dialogs::Cancel);
        EXPECT_EQ(asked.icon, Dialogs::Icon::Critical);
        EXPECT_EQ(tablesIn(path), c.tables);
        window->btnCancel->click();
    }
}
