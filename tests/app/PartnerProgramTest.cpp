// The program running on a school while another SQLite program (the sqlite3 shell, as a scan
// server or a backup script is) writes a member and copies its log into the file after each
// write, from the first moment of the start: the program's save is stored, nothing is said of a
// changed file, the program ends with success, and the other program's last write is in the file.
#include "core/DatabaseFileWatch.h"
#include "platform/db/MovedFile.h"
#include "tests/app/ProgramTest.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"

namespace {

const QString kNamesBothWrote =
    QStringLiteral("select [Given Names] || '|' || [Other Names] from members where k = 'HQ.1'");

QString partnerWrite(int n, const char* copy)
{
    return QStringLiteral("update members set [Other Names] = 'OUT %1' where k = 'HQ.1'; "
                          "pragma wal_checkpoint(%2);")
        .arg(n)
        .arg(QLatin1String(copy));
}

} // namespace

class PartnerProgramTest : public ProgramTest
{
};

TEST_F(PartnerProgramTest, AnotherProgramsWritesAndCopiesBesideASaveStopNothing)
{
    QProcess copy;
    const DrivenSchool school = startDriven(copy, QStringLiteral("partner"),
                                            QStringLiteral("wait|member|&File>&Save Student "
                                                           "Details|E&xit"));
    const QString& path = school.path;
    QString errors;
    int writes = 0;
    {
        // At work from the first moment of the start, through the opening and the file's check.
        OtherSqlite other(path);
        static const char* const copies[] = {"PASSIVE", "FULL", "RESTART", "TRUNCATE"};
        const QString waiting = QStringLiteral("menu driver: waiting for the test");
        while (!errors.contains(waiting) && copy.state() != QProcess::NotRunning &&
               writes < 20000) {
            other.run(partnerWrite(writes, copies[writes % 4]));
            ++writes;
            copy.waitForReadyRead(0);
            errors += QString::fromLocal8Bit(copy.readAllStandardError());
        }
        ASSERT_TRUE(errors.contains(waiting)) << errors.toStdString();
        for (const int more = writes + 20; writes < more; ++writes)
            other.run(partnerWrite(writes, copies[writes % 4]));
        QFile(school.go).open(QIODevice::WriteOnly);
        // The other program goes on while the program saves and ends.
        while (!copy.waitForFinished(0) && writes < 2000) {
            errors += QString::fromLocal8Bit(copy.readAllStandardError());
            other.run(partnerWrite(writes, copies[writes % 4]));
            ++writes;
        }
    }
    const bool ended = copy.state() == QProcess::NotRunning || copy.waitForFinished(60000);
    stop(copy);
    errors += QString::fromLocal8Bit(copy.readAllStandardError());
    EXPECT_TRUE(ended) << errors.toStdString();
    EXPECT_EQ(copy.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("menu driver: typed into the member window")))
        << errors.toStdString();
    for (const Db::AtPath now : {Db::AtPath::Nothing, Db::AtPath::AnotherFile}) {
        EXPECT_FALSE(errors.contains(Db::movedText(now))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(DatabaseFileWatch::movedNotice(now))) << errors.toStdString();
    }
    EXPECT_FALSE(errors.contains(Db::holdLostText())) << errors.toStdString();
    EXPECT_EQ(outsideSql(path, kNamesBothWrote), QStringLiteral("PatJo|OUT %1").arg(writes - 1))
        << errors.toStdString();
    EXPECT_EQ(outsideSql(path, QStringLiteral("pragma quick_check")), QStringLiteral("ok"));
}
