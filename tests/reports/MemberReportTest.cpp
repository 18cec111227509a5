/*
 * Two tests follow the keys of selected members from a browser window into the SQL of stored
 * extracts. The fixture seeds a dojang, an instructor display row and an art, and opens a browser
 * set to that art and dojang, where the tests select rows by first name. The first test drives the
 * extract tables directly, in the order load, substitute, open. The second goes through runreport,
 * with the export step replaced by a counter.
 */
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "reports/cReportTables.h"
#include "reports/ui/ReportRun.h"
#include "tests/support/ContractSchoolTest.h"

#include <QCoreApplication>
#include <QPointer>

// A stored report run from the member browser prints the members chosen there.
class MemberReportTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the statements below already use the database behind db().
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Dojo')");
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                        "('HQ.1', 'HQ.loc')");
        db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                        "('HQ', 'HQ.karate', 'Karate', 1)");
        // Runs after the inserts, so that the reload can take in the rows just added.
        DataLinks::reloadlists();
    }

    void TearDown() override
    {
        // The browser goes before the resets and the base's own teardown, while what it was opened
        // on is still there. If it is already gone the pointer is null, and deleting null does
        // nothing.
        delete m_browser.data();
        QCoreApplication::processEvents();
        closeOpenWindows();
        WindowFactory::reset();
        StartupHooks::reset();
        ContractSchoolTest::TearDown();
    }

    // The fixture keeps track of the window and deletes it in TearDown. Call this once per test: a
    // second call would overwrite the pointer to the first window.
    frmStudents* browser()
    {
        auto* w = new frmStudents;
        m_browser = w;
        w->setart(QStringLiteral("HQ.karate"));
        w->setdojang(QStringLiteral("HQ.loc"));
        return w;
    }

    // Replaces the selection rather than adding to it, so an empty list leaves nothing selected.
    // Rows match on first name alone: members who share one are selected together, and a name not
    // in the grid is passed over silently.
    static void select(frmStudents& w, const QStringList& names)
    {
        Grid& g = w.grid();
        g.clearSelection();
        for (int i = 0; i < g.topRowCount(); ++i) {
            const int row = g.topRow(i);
            if (names.contains(g.text(row, QStringLiteral("firstname"))))
                g.setRowSelected(row, true);
        }
    }

    // Rewinds first, so one recordset can be read several times, as the places are below; it is
    // left at its end.
    static QStringList column(Db::Recordset& rs, const QString& name)
    {
        QStringList values;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            values << rs.text(name);
        return values;
    }

    // Becomes null by itself when the window is destroyed elsewhere, which keeps the delete in
    // TearDown from running twice on one window.
    QPointer<frmStudents> m_browser;
};

TEST_F(MemberReportTest, TheExtractsOpenOnTheMembersSelectedInTheBrowser)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    // Cara is never selected; she would turn up in the results if the condition were lost or
    // always true.
    member(QStringLiteral("Cara"), QStringLiteral("Ode"));
    // The second extract has spaces inside its placeholder and joins another table, so both
    // spellings must give the same members.
    db().execNative("INSERT INTO reporttables (db, k, reportk, tablename, sql) VALUES "
                    "('HQ', 'HQ.e1', 'HQ.r', 'Members', 'select [Given Names] as given from "
                    "Members where KVPARAM(Members.[k]) order by [Given Names]'), "
                    "('HQ', 'HQ.e2', 'HQ.r', 'Places', 'select Members.[Given Names] as given, "
                    "dojangs.Dojang as place from Members inner join dojangs on Members.dojang = "
                    "dojangs.k where KVPARAM( Members.[k] ) order by Members.[Given Names]')");

    frmStudents* w = browser();
    select(*w, {QStringLiteral("Anna"), QStringLiteral("Ben")});
    cReportTables tables;
    tables.setReportk(QStringLiteral("HQ.r"));
    tables.queryLoad();
    ASSERT_EQ(tables.numtables(), 2);
    tables.doSQLSubst(*w, QStringLiteral("Chosen members"));

    // The order of the keys in the list is not fixed, so both are accepted. The substitution adds
    // one more pair of parentheses and a space on either side, hence the " (%1) " below.
    const QString inOrder = QStringLiteral("((Members.[k]) in ('%1','%2'))").arg(anna, ben);
    const QString reversed = QStringLiteral("((Members.[k]) in ('%2','%1'))").arg(anna, ben);
    const QString sql = tables.table(1)->sql;
    EXPECT_TRUE(sql.contains(QStringLiteral(" (%1) ").arg(inOrder)) ||
                sql.contains(QStringLiteral(" (%1) ").arg(reversed)))
        << sql.toStdString();
    EXPECT_FALSE(sql.contains(QLatin1String("KVPARAM")));

    tables.openrecordsets();
    auto members = tables.getRecordset(QStringLiteral("Members"));
    auto places = tables.getRecordset(QStringLiteral("Places"));
    ASSERT_TRUE(members && places);
    EXPECT_EQ(column(*members, QStringLiteral("given")), QStringList({"Anna", "Ben"}));
    EXPECT_EQ(column(*places, QStringLiteral("given")), QStringList({"Anna", "Ben"}));
    EXPECT_EQ(column(*places, QStringLiteral("place")), QStringList({"Main Dojo", "Main Dojo"}));
}

TEST_F(MemberReportTest,
       AReportOfTheSelectedMembersRunWithNoneSelectedSaysSoInsteadOfComingOutEmpty)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    db().execNative("INSERT INTO reports (db, k, name, file, prompt) VALUES ('HQ', 'HQ.r', "
                    "'Chosen members', '', 0)");
    db().execNative("INSERT INTO reporttables (db, k, reportk, tablename, sql) VALUES ('HQ', "
                    "'HQ.e1', 'HQ.r', 'Members', 'select [Given Names] as given from Members "
                    "where KVPARAM(Members.[k])')");
    // Counts the runs that get as far as exporting; set back to zero for each case.
    int exports = 0;
    reporting::runSteps().exportdata = [&](const QString&, cReportTables&, QWidget*) { ++exports; };
    frmStudents* w = browser();
    const struct
    {
        QStringList selected;
        int messages;
        int exports;
    } cases[] = {{{}, 1, 0}, {{QStringLiteral("Anna")}, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.join(',').toStdString());
        select(*w, c.selected);
        dialogs().clear();
        exports = 0;
        reporting::runreport(QStringLiteral("HQ.r"), w, false);
        // Fatal on a mismatch, so first() below is reached only when there is a message to read.
        ASSERT_EQ(dialogs().messages().size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(
                dialogs().messages().first().text.contains(QLatin1String("none is selected")));
        }
        EXPECT_EQ(exports, c.exports);
    }
    reporting::runSteps() = {};
}
