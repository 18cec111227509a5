// The run-time prompt of a report marked "prompt": its layout and destinations, what Generate,
// Cancel and the close box leave to the run, edits that change one run only, its help, and
// the run that asks it.
#include "core/RecordingDialogs.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/help.h"
#include "lists/IconTheme.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "reports/ui/ReportRun.h"
#include "tests/reports/ReportWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

// The window a report is run from: every parameter holds.
class PromptCaller : public QWidget, public ReportParameterSource, public AttendanceMatrixSource
{
    Q_OBJECT
    Q_INTERFACES(ReportParameterSource AttendanceMatrixSource)
public:
    // Every parameter in an extract's SQL becomes a condition that holds, so the caller never
    // narrows the rows of a run.
    QString makesqlparam(const QString&, const QString&) const override
    {
        return QStringLiteral("(True)");
    }
    void rebuildAttendMatrix() override {}
};

// The prompt is a modal frmReport, so promptForRun does not return until it closes. Tests
// therefore hand prompted() a callback that works on the open window, and check the result, file
// and email afterwards.
class ReportPromptTest : public ReportWindowFixture
{
protected:
    // The run steps are shared by the whole program, and a test's step may hold references to that
    // test's locals. They are cleared so that no later test calls one.
    void TearDown() override
    {
        reporting::runSteps() = {};
        ReportWindowFixture::TearDown();
    }

    // Shows the prompt for the report over the caller, lets `work` use it while it is up, and
    // closes it by its close box when `work` left it open. The prompt's result.
    int prompted(const QString& key, const QString& name, cReportTables& extracts, QString& file,
                 QVariant& email, const std::function<void(frmReport&)>& work)
    {
        bool shown = false;
        // Queued before the prompt opens, this fires inside the prompt's own event loop; after
        // promptForRun it would come too late, as that call blocks.
        QTimer::singleShot(0, [&] {
            if (auto* prompt = qobject_cast<frmReport*>(QApplication::activeModalWidget())) {
                shown = true;
                work(*prompt);
            }
            // Asked for again because the callback may already have closed the prompt. Another
            // modal window that came up in its place is closed here too.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close(); // never leave the test waiting
        });
        // The prompt's outcome comes back in extracts, file and email, which belong to the test;
        // the return value is 1 for Generate and 0 when the prompt is closed otherwise.
        const int result = frmReport::promptForRun(&caller, key, name, extracts, file, email);
        EXPECT_TRUE(shown) << "no prompt came up";
        return result;
    }

    static QStringList entries(const QComboBox& combo)
    {
        QStringList captions;
        for (int i = 0; i < combo.count(); ++i)
            captions << combo.itemText(i);
        return captions;
    }

    // Reads the saved SQL from the database, not from a loaded cReportTables, so it shows whether
    // an edit reached the stored report. It takes a single value, so it suits reports with one
    // extract.
    static QString storedSql(const QString& key)
    {
        return DBCalls::gConn()
            .scalarNative(QStringLiteral("select sql from reporttables where reportk=?"), {key})
            .toString();
    }

    // A condition that leaves no member: active and not active.
    static void addInactiveCondition(frmReport& window)
    {
        QueryPanel::QueryPanelWidget& qp = *window.qpanel;
        const int row = qp.addConditionRow();
        qp.setRowField(row, fieldId(qp.model(), "Member Active"));
        qp.setRowOperator(row, "isFalse");
        qp.setRowChecked(row, true);
    }

    PromptCaller caller;
    const QVariant memberEmail = QStringLiteral("Members.[email]");
};

TEST_F(ReportPromptTest, ThePromptShowsTheRunsExtractsUnderItsOwnCaption)
{
    const QString key = savedReport("Monthly fees", {"Members", "Guardians"}, false);
    cReportTables extracts;
    // The report's key is set before queryLoad, which needs it to know whose extracts to read.
    extracts.setReportk(key);
    extracts.queryLoad();
    QString file = QStringLiteral("fees.rpt");
    QVariant email;
    QWidget* over = nullptr;
    QStringList seen;
    const int result = prompted(key, "Monthly fees", extracts, file, email, [&](frmReport& prompt) {
        over = prompt.parentWidget();
        seen << prompt.windowTitle() << prompt.btnOK->text() << prompt.lblEmail->text();
        EXPECT_TRUE(prompt.isModal());
        // The same window class serves as the report editor; as a prompt it hides its header and
        // the tab bar but keeps the query panel.
        EXPECT_FALSE(prompt.pHeader->isVisible());
        EXPECT_FALSE(prompt.tabs->tabBar()->isVisible());
        EXPECT_TRUE(prompt.qpanel->isVisible());
        EXPECT_EQ(listed(prompt), (QStringList{"Members", "Guardians"}));
        EXPECT_EQ(prompt.tlsttables->currentItem()->text(0), "Members");
        // Extracts are numbered from 1, so table(1) is Members, the one selected at the start.
        EXPECT_EQ(prompt.txtsql->toPlainText(), extracts.table(1)->sql);
        EXPECT_TRUE(prompt.btnOK->isEnabled());
        // As low as it may be, as wide as its rows need.
        EXPECT_EQ(prompt.height(), prompt.minimumHeight());
        EXPECT_GE(prompt.width(), prompt.minimumWidth());
    });
    EXPECT_EQ(over, &caller);
    EXPECT_EQ(seen, (QStringList{"Generate Report: Monthly fees", "Generate", "Destination:"}));
    EXPECT_EQ(result, 0) << "closed by its close box";
    EXPECT_EQ(file, "fees.rpt");
    EXPECT_TRUE(email.isNull());
}

TEST_F(ReportPromptTest, DestinationsOfferWhatTheTemplateAllows)
{
    // The shared icons, as the background window loads them at start-up.
    menus::gIconCount() = IconTheme::fillStandardIcons(menus::gIcons());
    // Without the icons loaded, every index would be negative and the icon comparison below would
    // have only empty images to expect.
    ASSERT_GE(menus::iconIndex("disk"), 0);
    const QString key = savedReport("Letters", {"Members"}, false);
    struct Case
    {
        const char* file;
        bool withEmail;
        QStringList shown;
        QString selected; // "" when none
        bool choosable;
        QStringList icons; // the shared icon each entry shows, "" for none
    };
    // The file's extension and the email field together decide the list. letter.rtf with an email
    // field offers an email merge before the document merge, while letter.doc without one offers
    // the document merge and Disk File. With no template, Disk File is the only entry, in a
    // disabled box with nothing selected. An unrecognised file also disables the box, and shows
    // the delete icon if its name has no extension.
    const Case cases[] = {
        {"roll.rpt",
         false,
         {"Crystal Report", "Disk File"},
         "Crystal Report",
         true,
         {"printer", "disk"}},
        {"letter.rtf",
         true,
         {"Word Email Merge", "Word Document Merge", "Disk File"},
         "Word Email Merge",
         true,
         {"wordmail", "worddoc", "disk"}},
        {"letter.doc",
         false,
         {"Word Document Merge", "Disk File"},
         "Word Document Merge",
         true,
         {"worddoc", "disk"}},
        {"notice.eml",
         false,
         {"Email Merge", "Disk File"},
         "Email Merge",
         true,
         {"envelope", "disk"}},
        {"", true, {"Disk File"}, "", false, {"disk"}},
        {"sheet.xls",
         false,
         {"Unrecognised File Format", "Disk File"},
         "Unrecognised File Format",
         false,
         {"", "disk"}},
        {"sheet",
         false,
         {"Unrecognised File Format", "Disk File"},
         "Unrecognised File Format",
         false,
         {"delete", "disk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cReportTables extracts;
        extracts.setReportk(key);
        extracts.queryLoad();
        QString file = QString::fromLatin1(c.file);
        QVariant email = c.withEmail ? memberEmail : QVariant();
        prompted(key, "Letters", extracts, file, email, [&](frmReport& prompt) {
            const QComboBox& combo = *prompt.cmbemail;
            EXPECT_EQ(entries(combo), c.shown);
            EXPECT_EQ(combo.currentText(), c.selected);
            EXPECT_EQ(combo.isEnabled(), c.choosable);
            // ASSERT leaves only this callback, not the test, and keeps the loop from reading past
            // the end of the expected icons.
            ASSERT_EQ(combo.count(), c.icons.size());
            for (int i = 0; i < combo.count(); ++i) {
                // A name without an icon gives a negative index and so an empty image, which the
                // entry must match by having no icon.
                const int icon = menus::iconIndex(c.icons[i]);
                const QImage expected =
                    icon < 0 ? QImage() : menus::gIcons().ItemCopyOfIcon(icon).pixmap(16).toImage();
                EXPECT_EQ(combo.itemIcon(i).pixmap(16).toImage(), expected) << i;
            }
        });
        EXPECT_EQ(file, QString::fromLatin1(c.file)) << "closing changes nothing";
        EXPECT_EQ(email.isNull(), !c.withEmail);
    }
}

// The destination chosen reaches the run through file and email: Disk File empties both, Word
// Document Merge keeps the file and clears the email, and Word Email Merge keeps both. An
// unrecognised template such as sheet.xls ends like Disk File.
TEST_F(ReportPromptTest, GenerateFitsTheRunToTheDestinationChosen)
{
    const QString key = savedReport("Letters", {"Members"}, false);
    struct Case
    {
        const char* file;
        const char* choose; // "" keeps the entry selected at the start
        QString fileAfter;
        bool emailKept;
    };
    const Case cases[] = {
        {"roll.rpt", "", "roll.rpt", true},
        {"roll.rpt", "Disk File", "", false},
        {"letter.rtf", "Word Email Merge", "letter.rtf", true},
        {"letter.rtf", "Word Document Merge", "letter.rtf", false},
        {"letter.rtf", "Disk File", "", false},
        {"notice.eml", "", "notice.eml", true},
        {"sheet.xls", "", "", false},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.choose);
        cReportTables extracts;
        extracts.setReportk(key);
        extracts.queryLoad();
        QString file = QString::fromLatin1(c.file);
        // Every case starts with an email field, so a cleared one can be told from one that was
        // never set.
        QVariant email = memberEmail;
        const int result = prompted(key, "Letters", extracts, file, email, [&](frmReport& prompt) {
            if (*c.choose)
                prompt.cmbemail->setCurrentIndex(prompt.cmbemail->findText(c.choose));
            prompt.btnOK->click();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(file, c.fileAfter);
        EXPECT_EQ(email, c.emailKept ? memberEmail : QVariant());
    }
}

TEST_F(ReportPromptTest, EditsInThePromptChangeThisRunOnly)
{
    const QString key = savedReport("Roll", {"Members"}, false);
    const QString stored = storedSql(key);
    struct Case
    {
        const char* what;
        std::function<void(frmReport&)> end;
        int result;
    };
    const Case cases[] = {
        {"Generate", [](frmReport& prompt) { prompt.btnOK->click(); }, 1},
        {"Cancel", [](frmReport& prompt) { prompt.btnCancel->click(); }, 0},
        {"the close box", [](frmReport& prompt) { prompt.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cReportTables extracts;
        extracts.setReportk(key);
        extracts.queryLoad();
        QString file = QStringLiteral("roll.rpt");
        QVariant email;
        QStringList destinations;
        const int result = prompted(key, "Roll", extracts, file, email, [&](frmReport& prompt) {
            addInactiveCondition(prompt);
            destinations = entries(*prompt.cmbemail);
            c.end(prompt);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(destinations, (QStringList{"Crystal Report", "Disk File"}))
            << "the preview of the changed query keeps the destinations";
        // This holds after Cancel and the close box as well: the edit is already in the caller's
        // extracts, and only the result of 0 tells the caller not to run them.
        EXPECT_NE(extracts.table(1)->sql, stored) << "the run's extract has the new condition";
        EXPECT_EQ(storedSql(key), stored);
        // Still one report under the key: the prompt neither added a second one nor removed it.
        EXPECT_EQ(countOf("select count(*) from reports where k=?", {key}), 1);
    }
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> editor = openedReport(key);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->txtsql->toPlainText(), stored);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(ReportPromptTest, AReportWithoutANameCannotBeGenerated)
{
    const QString key = savedReport("Roll", {"Members"}, false);
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        cReportTables extracts;
        extracts.setReportk(key);
        extracts.queryLoad();
        QString file;
        QVariant email;
        // Starts as true so that the check fails if the callback never ran.
        bool generateOffered = true;
        const int result = prompted(key, name, extracts, file, email, [&](frmReport& prompt) {
            generateOffered = prompt.btnOK->isEnabled();
            // A click on a disabled button does nothing, so the prompt stays open until prompted()
            // closes it, and the result is 0.
            prompt.btnOK->click();
        });
        EXPECT_FALSE(generateOffered);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(ReportPromptTest, F1OpensThePromptsSectionOfTheReportsHelp)
{
    const QString key = savedReport("Roll", {"Members"}, false);
    cReportTables extracts;
    extracts.setReportk(key);
    extracts.queryLoad();
    QString file;
    QVariant email;
    // The help is set up before the key is pressed, and closed before the checks so that no help
    // window outlives the test.
    help::inithelp();
    QUrl shown;
    prompted(key, "Roll", extracts, file, email, [&](frmReport& prompt) {
        QTest::keyClick(&prompt, Qt::Key_F1);
        // The help opens as a top-level window of its own, so it is searched for there rather than
        // under the prompt.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HelpWindow*>(w))
                shown = window->currentPage();
    });
    help::closehelp();
    EXPECT_EQ(shown.fileName(), QStringLiteral("reports.html"));
    EXPECT_EQ(shown.fragment(), QStringLiteral("prompt"));
}

TEST_F(ReportPromptTest, AReportMarkedPromptAsksBeforeItRunsUnlessPrintedDirectly)
{
    const QString key = savedReport("Roll", {"Members"}, false);
    DBCalls::gConn().execute("update reports set prompt=1 where k=?", {key});
    // TearDown empties the run steps, so the real prompt has to be put in here; the export step is
    // one that records the report's name and first extract.
    reporting::runSteps().prompt = &frmReport::promptForRun;
    QStringList exported;
    reporting::runSteps().exportdata = [&](const QString& name, cReportTables& extracts,
                                           QWidget* from) {
        EXPECT_EQ(from, &caller);
        exported << name + " | " + extracts.table(1)->sql;
    };
    int prompts = 0;
    // A single shot answers the first run only; it adds a condition and presses Generate, so the
    // recorded SQL must differ from the stored SQL.
    QTimer::singleShot(0, [&] {
        if (auto* prompt = qobject_cast<frmReport*>(QApplication::activeModalWidget())) {
            ++prompts;
            addInactiveCondition(*prompt);
            prompt->btnOK->click();
        }
    });
    reporting::runreport(key, &caller, false);
    ASSERT_EQ(prompts, 1);
    ASSERT_EQ(exported.size(), 1);
    EXPECT_TRUE(exported[0].startsWith("Roll | "));
    EXPECT_NE(exported[0], "Roll | " + storedSql(key)) << "the run has the condition added";

    // The second run is direct and uses the stored SQL, which shows that the condition from the
    // first run was not kept.
    exported.clear();
    reporting::runreport(key, &caller, true); // no prompt would answer: the test would wait
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(exported, QStringList{"Roll | " + storedSql(key)});
}

#include "ReportPromptTest.moc"

// An unfinished row stops Generate: the field and operator are set but no value, and the message
// names the row by its number, 2, because the saved query already has one row.
TEST_F(ReportPromptTest, GenerateNamesARowLeftIncompleteAndTheRunWaitsForIt)
{
    const QString key = savedReport("Roll", {"Members"}, false);
    cReportTables extracts;
    extracts.setReportk(key);
    extracts.queryLoad();
    QString file = QStringLiteral("roll.rpt");
    QVariant email;
    Dialogs::RecordingDialogs dialogs;
    bool open = false;
    const int result = prompted(key, "Roll", extracts, file, email, [&](frmReport& prompt) {
        QueryPanel::QueryPanelWidget& qp = *prompt.qpanel;
        const int row = qp.addConditionRow();
        qp.setRowField(row, fieldId(qp.model(), "Member Surname"));
        qp.setRowOperator(row, "StartsWith");
        // Nothing is reported while the row is being filled in; the message comes with Generate.
        EXPECT_TRUE(dialogs.messages().isEmpty());
        prompt.btnOK->click();
        // Noted right after the click, because prompted() closes a prompt that is still open as
        // soon as the callback returns.
        open = prompt.isVisible();
    });
    EXPECT_TRUE(open) << "Generate leaves the prompt up";
    EXPECT_EQ(result, 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().text.contains(
        "Row 2, Member Surname starts with: the value is missing."))
        << dialogs.messages().first().text.toStdString();
    EXPECT_FALSE(extracts.table(1)->sql.contains("Surname")) << "the incomplete row is not run";
}
