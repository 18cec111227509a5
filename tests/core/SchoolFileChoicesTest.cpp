// A file chosen to be written (save as, export, print to file) that names the open school's file
// or one of its journals, by any path, is refused with a message that names it, before anything
// writes it: the program's own dialogs and Qt's print dialog alike answer through here.
#include "core/Dialogs.h"
#include "platform/db/Connection.h"
#include "tests/support/TalvoraTest.h"

#include <QFile>

namespace {

class SchoolFileChoicesTest : public TalvoraTest
{
};

TEST_F(SchoolFileChoicesTest, TheSchoolsFileOrAJournalChosenToBeWrittenIsRefusedByName)
{
    const QString path = homeFile(QStringLiteral("data.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execScript(QStringLiteral("CREATE TABLE t (v)"));
    QFile::link(path, homeFile(QStringLiteral("linked.kvd")));
    QFile::link(homePath(), homeFile(QStringLiteral("school")));

    struct Case
    {
        QString chosen;
        bool refused;
    };
    const Case cases[] = {
        {path, true},
        {path + QStringLiteral("-wal"), true},
        {path + QStringLiteral("-shm"), true},
        {path + QStringLiteral("-journal"), true},
        {homeFile(QStringLiteral("linked.kvd")), true},
        {homeFile(QStringLiteral("school/data.kvd")), true},
        {homePath() + QStringLiteral("/./data.kvd"), true},
        {homeFile(QStringLiteral("report.pdf")), false},
        {homeFile(QStringLiteral("data.kvd.pdf")), false},
    };
    using Dialogs::provider;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        const QString expected = c.refused ? QString() : c.chosen;
        dialogs().clear();
        dialogs().answerFile(c.chosen);
        EXPECT_EQ(provider().saveFile({QStringLiteral("Export to File"), homePath(), {}, {}}),
                  expected);
        Dialogs::PrinterChoice toFile;
        toFile.outputFile = c.chosen;
        dialogs().answerPrinter(toFile);
        const std::optional<Dialogs::PrinterChoice> printed =
            provider().print(QStringLiteral("Print"), {});
        EXPECT_EQ(printed.has_value(), !c.refused);
        const QList<Dialogs::Message> said = dialogs().messages();
        ASSERT_EQ(said.size(), c.refused ? 2 : 0);
        for (const Dialogs::Message& m : said) {
            EXPECT_TRUE(m.text.contains(c.chosen)) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(QStringLiteral("school's file"))) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(QStringLiteral("Choose another"))) << m.text.toStdString();
        }
    }
    EXPECT_EQ(conn.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
}

} // namespace
