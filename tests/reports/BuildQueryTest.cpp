#include "core/RecordingDialogs.h"
#include "core/ui/ReportParameters.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/Query.h"
#include "platform/querypanel/QueryModelFile.h"
#include "reports/QueryModelInstall.h"
#include "reports/modsqlBuildQuery.h"
#include "reports/ui/QueryPanelEvents.h"
#include "reports/ui/dlgDateTimeEditor.h"
#include "tests/reports/DateTimeDialogAnswer.h"
#include "tests/support/ContractSchoolTest.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QueryPanel::QueryModel& buildModel()
{
    static const QueryPanel::QueryModel model =
        QueryPanel::QueryModelFile::parse(QueryModelInstall::deliveredModel());
    return model;
}

// The first field with exactly this display name wins. An unknown name gives 0 and does not fail
// here, so a misspelt name shows up only in what the query does later.
int buildFieldId(const QString& displayName)
{
    for (const QueryPanel::QueryField& field : buildModel().fields) {
        if (field.displayName == displayName)
            return field.id;
    }
    return 0;
}

// A panel that hands over whatever SQL it is given, with one result field.
class FixedSqlPanel : public QueryPanel::QuerySource
{
public:
    QString sql;
    // Does nothing, so that buildquery finds the text the test put into sql.
    void BuildQuery() override {}
    QString SQL() const override { return sql; }
    QueryPanel::ResultFieldList ResultFields() const override { return {1, false}; }
};

// The parts of the report definition window that building a query uses: the Results page's
// label and grid, the SQL page, the design-database button; it answers every parameter with
// "(True)" as that window does.
class StandInReportWindow : public QWidget, public QueryHost, public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource)
public:
    StandInReportWindow()
        : query(buildModel()), lblresults(new QLabel(this)), tlstresults(new QTableWidget(this)),
          txtsql(new QPlainTextEdit(this)), cmddesigndb(new QPushButton("Design", this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(lblresults);
        layout->addWidget(tlstresults);
        layout->addWidget(txtsql);
        layout->addWidget(cmddesigndb);
    }

    QueryPanel::Query query;
    // Points at the window's own query until a test redirects it to a FixedSqlPanel. The window
    // does not own that panel, so it must outlive the builds.
    QueryPanel::QuerySource* panel = &query;
    QLabel* lblresults;
    QTableWidget* tlstresults;
    QPlainTextEdit* txtsql;
    QPushButton* cmddesigndb;
    // Key of the last query, written and read back through setLastSQL and lastSQL; the window
    // never interprets it.
    QString last;
    int rowsShown = 20;

    // As the window does: the outcome kept in the design-database button.
    bool build(int rows)
    {
        // Set before buildquery runs, because displayResultsHead is handed only the recordset and
        // takes its limit from this member.
        rowsShown = rows;
        const bool ok = modsql::buildquery(txtsql->toPlainText(), *this, rows);
        // designDatabaseEnabled reads this state back, so a repeated build can return the earlier
        // outcome without running the query.
        cmddesigndb->setEnabled(ok);
        return ok;
    }

    QueryPanel::QuerySource& qp() override { return *panel; }
    void showResultsLabel(const QString& text) override
    {
        // Label and grid take turns: this shows the label and hides the grid, and showResultsGrid
        // does the reverse.
        lblresults->setText(text);
        tlstresults->setVisible(false);
        lblresults->setVisible(true);
    }
    void showResultsGrid() override
    {
        tlstresults->setVisible(true);
        lblresults->setVisible(false);
    }
    void setSqlText(const QString& sql) override { txtsql->setPlainText(sql); }
    bool designDatabaseEnabled() const override { return cmddesigndb->isEnabled(); }
    QString lastSQL() const override { return last; }
    void setLastSQL(const QString& key) override { last = key; }
    void displayResultsHead(Db::Recordset& rows) override
    {
        // clear() empties the cells but keeps the row and column counts, so both are set again.
        // Without the reset to 0 rows, a preview of 5 after one of 20 would find the limit already
        // reached and add nothing.
        tlstresults->clear();
        tlstresults->setColumnCount(rows.fieldCount());
        tlstresults->setRowCount(0);
        // Stops at the end of the data or at the limit, whichever comes first: with 25 records and
        // a limit of 20, five are never shown.
        for (; !rows.eof() && tlstresults->rowCount() < rowsShown; rows.moveNext()) {
            const int row = tlstresults->rowCount();
            tlstresults->insertRow(row);
            for (int c = 0; c < rows.fieldCount(); ++c)
                tlstresults->setItem(row, c, new QTableWidgetItem(rows.value(c).toString()));
        }
    }
    void extractEmails(const QString& sql) override { emailsFrom = sql; }
    ReportParameterSource& parameterSource() override { return *this; }
    // Ignores both arguments, so a parameter condition lets every record through.
    QString makesqlparam(const QString&, const QString&) const override
    {
        return QStringLiteral("(True)");
    }

    // The SQL last passed to extractEmails, kept so that a test can compare it with the query that
    // ran.
    QString emailsFrom;
};

} // namespace

class BuildQueryTest : public ContractSchoolTest
{
protected:
    void TearDown() override
    {
        // Undone here and not in the tests, because this also runs when an ASSERT ends a test
        // early; an armed failure or a fixed clock would otherwise reach later tests.
        db().clearFailure();
        Clock::clearFixed();
        ContractSchoolTest::TearDown();
    }

    // The grid's first column as shown.
    static QStringList shownKeys(const StandInReportWindow& window)
    {
        QStringList keys;
        for (int r = 0; r < window.tlstresults->rowCount(); ++r)
            keys << window.tlstresults->item(r, 0)->text();
        return keys;
    }
};

TEST_F(BuildQueryTest, RefusalsShowTheirTextAndHideTheGrid)
{
    // Supplies members, so the INSERT case below would have rows to copy if it were ever run.
    school();
    struct Case
    {
        const char* what;
        std::function<void(StandInReportWindow&)> set;
        QString text;
    };
    // Declared outside the loop because the lambdas capture it by reference and each window keeps
    // only a pointer to it.
    FixedSqlPanel fixed;
    const Case cases[] = {
        {"no criteria",
         [](StandInReportWindow& w) { w.query.addResultField(buildFieldId("Member")); },
         modsql::NoCriteriaText},
        {"no result field",
         [](StandInReportWindow& w) {
             w.query.addCondition(buildFieldId("Member Active"), "isTrue");
         },
         modsql::NoOutputText},
        {"every field",
         [](StandInReportWindow& w) {
             w.query.setAllFields(true);
             w.query.addCondition(buildFieldId("Member Active"), "isTrue");
         },
         modsql::NoOutputText},
        {"a field named with update",
         [&](StandInReportWindow& w) {
             // The statement is a plain SELECT; the word "update" inside a bracketed column name
             // is enough for the refusal.
             fixed.sql = "SELECT Members.[Last update ] AS [x] FROM Members";
             w.panel = &fixed;
         },
         modsql::SelectOnlyText},
        {"insert passing the text test",
         [&](StandInReportWindow& w) {
             fixed.sql = "INSERT INTO todo (k) SELECT k FROM Members";
             w.panel = &fixed;
         },
         modsql::SelectOnlyText},
    };
    for (const Case& c : cases) {
        StandInReportWindow window;
        // isVisible() is false for any child of a window that is not shown, so the visibility
        // checks need this call.
        window.show();
        c.set(window);
        EXPECT_FALSE(window.build(20)) << c.what;
        EXPECT_EQ(window.lblresults->text(), c.text) << c.what;
        EXPECT_TRUE(window.lblresults->isVisible()) << c.what;
        EXPECT_FALSE(window.tlstresults->isVisible()) << c.what;
    }
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM todo").toInt(), 0);
}

TEST_F(BuildQueryTest, ThePreviewShowsAtMostTheChosenRowsAndRunsOnlyWhenSomethingChanged)
{
    // Five more members than the first preview may show, so the limit is what ends the list.
    for (int i = 0; i < 25; ++i)
        member(QStringLiteral("Member%1").arg(i), QStringLiteral("Sm%1").arg(i));
    StandInReportWindow window;
    window.show();
    FixedSqlPanel fixed;
    fixed.sql = "SELECT Members.[k] FROM Members";
    window.panel = &fixed;
    ASSERT_TRUE(window.build(20)) << window.lblresults->text().toStdString();
    EXPECT_EQ(window.tlstresults->rowCount(), 20);
    EXPECT_TRUE(window.tlstresults->isVisible());
    EXPECT_FALSE(window.lblresults->isVisible());
    EXPECT_EQ(window.txtsql->toPlainText(), fixed.sql);
    EXPECT_EQ(window.emailsFrom, fixed.sql);

    db().failStatement(1); // nothing may run for the same query and rows
    EXPECT_TRUE(window.build(20));
    EXPECT_EQ(window.tlstresults->rowCount(), 20);

    // The failure armed above is still waiting, because the repeated build ran no statement. Ten
    // rows instead of 20 make this a new request, which runs and meets it.
    EXPECT_FALSE(window.build(10)) << "a changed row count runs again";
    EXPECT_TRUE(window.lblresults->text().startsWith("SQL Error ("));
    db().clearFailure();
    // Nothing is armed any more, yet the answer is still false: a failed build is remembered for
    // its query and row count just as a successful one is.
    EXPECT_FALSE(window.build(10)) << "the earlier outcome, without running";
    EXPECT_TRUE(window.build(5));
    EXPECT_EQ(window.tlstresults->rowCount(), 5);
}

TEST_F(BuildQueryTest, AnSqlErrorShowsItsNumberAndDescription)
{
    StandInReportWindow window;
    window.show();
    FixedSqlPanel fixed;
    fixed.sql = "SELECT Members.[nosuch] FROM Members";
    window.panel = &fixed;
    EXPECT_FALSE(window.build(20));
    const QString text = window.lblresults->text();
    EXPECT_TRUE(text.startsWith("SQL Error (")) << text.toStdString();
    // A blank line parts the error number from the description; gap + 4 skips its two CR LF pairs.
    const qsizetype gap = text.indexOf("\r\n\r\n");
    ASSERT_GT(gap, 0);
    EXPECT_TRUE(text.mid(gap + 4).contains("nosuch")) << text.toStdString();
    EXPECT_FALSE(window.tlstresults->isVisible());
}

TEST_F(BuildQueryTest, MembersWhoseSurnameStartsWithSmAreListed)
{
    const QString smith = member("Sam", "Smith");
    const QString smart = member("Ada", "Smart");
    member("Ben", "Okafor");
    StandInReportWindow window;
    window.show();
    window.query.addResultField(buildFieldId("Member Given Name"));
    window.query.addResultField(buildFieldId("Member Surname"));
    window.query.addCondition(buildFieldId("Member Surname"), "StartsWith", {"Sm"});
    ASSERT_TRUE(window.build(20)) << window.lblresults->text().toStdString();
    // Sorted because the query asks for no order. The first column holds the given names, since
    // that result field was added first.
    QStringList shown = shownKeys(window);
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Ada", "Sam"}));
}

TEST_F(BuildQueryTest, ADateTimeValueIsEnteredThroughTheDialog)
{
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(9, 30, 0)));
    QWidget owner;
    QueryPanel::QueryNode row;
    row.op = "GreaterThan";

    // An empty value starts at the clock's now; Cancel leaves the row empty.
    QDateTime started;
    // Queued before the call below, which blocks in the modal dialog until this answer closes it.
    // An invalid moment means Cancel.
    answerDateTimeDialog(QDateTime(), &started);
    QueryPanelEvents::editDateTimeValue(row, 0, &owner);
    EXPECT_EQ(started, Clock::now());
    EXPECT_TRUE(row.values.isEmpty());

    const QDateTime moment(QDate(2005, 3, 7), QTime(14, 0));
    answerDateTimeDialog(moment);
    QueryPanelEvents::editDateTimeValue(row, 0, &owner);
    ASSERT_EQ(row.values.size(), 1);
    // Days since 30 December 1899, with the time as a fraction: 7 March 2005 is day 38418 and
    // 14:00 is 14/24 = 0.58333. The fraction does not end, so only the leading digits are
    // compared.
    EXPECT_TRUE(row.values[0].startsWith("38418.5833")) << row.values[0].toStdString();
    EXPECT_EQ(row.captions[0], Db::jetFormat(moment, "Long Date").toString() + ' ' +
                                   Db::jetFormat(moment, "Long Time").toString());
    EXPECT_TRUE(row.captions[0].contains("2005")) << row.captions[0].toStdString();

    // Opened again, the dialog starts at the stored moment.
    answerDateTimeDialog(QDateTime(), &started);
    QueryPanelEvents::editDateTimeValue(row, 0, &owner);
    // The stored text must carry enough digits to give back exactly 14:00, not a moment just
    // beside it.
    EXPECT_EQ(started, moment);
    EXPECT_TRUE(row.values[0].startsWith("38418.5833"));
}

TEST_F(BuildQueryTest, PanelErrorsAreShownExceptTheNotice)
{
    Dialogs::RecordingDialogs dialogs;
    // Number 1 is the notice and opens no dialog; other numbers, such as 7 below, show number,
    // colon and message.
    QueryPanelEvents::reportPanelError(1, "notice");
    EXPECT_TRUE(dialogs.asked().isEmpty());
    QueryPanelEvents::reportPanelError(7, "The model cannot be read");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().text, "7:The model cannot be read");
    EXPECT_EQ(dialogs.messages().first().title, QGuiApplication::applicationDisplayName());
}

#include "BuildQueryTest.moc"
