// The create-template command of the report definition window: a list layout of the report's
// extracts, written into the reports folder, taken as the report's template and previewed; the
// preview printed to PDF reads back the school's rows under their headings.
#include "core/RecordingDialogs.h"
#include "platform/db/JetFormat.h"
#include "platform/report/Samples.h"
#include "reports/ReportTemplates.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/dlgCreateReportTemplate.h"
#include "reports/ui/frmReportPreview.h"
#include "tests/reports/ReportWindowFixture.h"
#include "tests/support/PdfText.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTimer>

namespace {

// Drives the report window from a query built on the panel to the text on the printed page.
// Helpers build extracts, save them as a report without a template, read the Results page and
// print the layout the window writes. The create dialog is modal, so each test queues a zero-delay
// timer before clicking the edit command, and the timer presses the dialog's button from inside
// its event loop. The preview that follows is a separate top-level window, found among the
// application's widgets, and its pages are printed to PDF and read back or inspected directly.
// Previews outlive the test body, so they are deleted before the base fixture is torn down.
class ListTemplateTest : public ReportWindowFixture
{
protected:
    void TearDown() override
    {
        // Deleting one window may take others with it: hold them by guarded pointers.
        QList<QPointer<frmReportPreview>> previews;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* preview = qobject_cast<frmReportPreview*>(top))
                previews << preview;
        }
        // A preview already destroyed along with another reads as null here, and deleting null
        // does nothing.
        for (const QPointer<frmReportPreview>& preview : previews)
            delete preview.data();
        ReportWindowFixture::TearDown();
    }

    // An extract made on the query panel: its result fields and one condition.
    static QPair<QString, QString> built(const QStringList& results, const QString& field,
                                         const QString& op)
    {
        // The structure must be loaded first, since captions such as "Member Surname" are turned
        // into field ids through the panel's model. The query is built before its SQL is read. The
        // pair holds the saved query first and the SQL second, the reverse of the order in which
        // queryUpdate takes them.
        QueryPanel::QueryPanelWidget panel;
        panel.LoadStructureFromFile(QueryModelInstall::modelPath());
        QueryPanel::Query& query = panel.query();
        query.addCondition(fieldId(panel.model(), field), op);
        for (const QString& result : results)
            query.addResultField(fieldId(panel.model(), result));
        panel.BuildQuery();
        return {panel.SaveQueryToString(), panel.SQL()};
    }

    // The texts the Results page shows in one column of one extract of the report window.
    static QStringList shownColumn(frmReport& window, int extract, int column)
    {
        // The extract is selected before the Results page is brought up, so the table read below
        // belongs to that extract.
        window.tlsttables->setCurrentItem(window.tlsttables->topLevelItem(extract));
        window.tabs->setCurrentIndex(1);
        QStringList cells;
        // The table's first column is skipped: result field 0 is read from table column 1. An
        // extract without rows gives an empty list.
        for (int r = 0; r < window.tlstresults->rowCount(); ++r)
            cells << window.tlstresults->item(r, column + 1)->text();
        return cells;
    }

    // The text of the list layout the window writes for the report, printed to a PDF of that
    // name in the home folder; empty when no preview came up.
    QString printedLayout(frmReport& window, const Dialogs::RecordingDialogs& dialogs,
                          const QString& pdfName)
    {
        // The click below does not return while the dialog is open, so its answer has to be queued
        // beforehand.
        QTimer::singleShot(0, [] {
            auto* create =
                qobject_cast<dlgCreateReportTemplate*>(QApplication::activeModalWidget());
            ASSERT_NE(create, nullptr);
            create->cmdCrystal()->click();
        });
        // With no template named, the edit command offers to create one, even if an earlier step
        // had set a name.
        window.txtfile->clear();
        window.cmdedit->click();
        frmReportPreview* preview = nullptr;
        // Hidden previews are passed over, and if several are visible the last one found is taken.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<frmReportPreview*>(top); shown && shown->isVisible())
                preview = shown;
        }
        // On failure the first message the window showed is printed, as it usually tells why no
        // preview came up.
        EXPECT_NE(preview, nullptr)
            << (dialogs.messages().isEmpty() ? std::string()
                                             : dialogs.messages().first().text.toStdString());
        if (!preview)
            return {};
        const QString pdf = homeFile(pdfName);
        preview->pages().writePdf(pdf);
        // Pages are joined with a form feed, so a count made on the result covers the whole
        // document.
        return PdfText::pages(pdf).join(QLatin1Char('\f'));
    }

    // A saved report without a template, of extracts each named and built as `built` gives.
    static QString savedWith(const QString& name,
                             const QList<QPair<QString, QPair<QString, QString>>>& extracts)
    {
        // The file column is left empty, which is what makes this a report without a template.
        const QString key = DBCalls::insertkeyed(
            QStringLiteral("insert into reports (db, name, file, prompt, imported) values "
                           "(?, ?, '', 0, 0)"),
            {DBCalls::gDB(), name}, QStringLiteral("reports"), true);
        // The report's key is set before the commit, so that the extracts are stored under the
        // report just inserted.
        cReportTables tables;
        tables.setReportk(key);
        for (const auto& [extract, query] : extracts) {
            // Each extract starts from an index of -1 of its own, not from one carried over from
            // the extract before.
            int index = -1;
            tables.queryUpdate(index, "-", extract, query.second, query.first);
        }
        tables.commit(true);
        return key;
    }

    QString twoExtractReport()
    {
        // The first extract is limited to active members and shows surnames. The second is limited
        // only by having an attendance date and shows given names alone, so an inactive member can
        // appear there but without a surname.
        return savedWith(
            QStringLiteral("Roll call"),
            {{QStringLiteral("Member List"),
              built({"Member Given Name", "Member Surname", "Member Date of Birth"},
                    "Member Active", "isTrue")},
             {QStringLiteral("Attended"),
              built({"Member Given Name", "Attendance Date"}, "Attendance Date", "IsNotNull")}});
    }
};

} // namespace

TEST_F(ListTemplateTest, ATwoExtractReportGetsAListLayoutThatPreviewsAndPrintsItsRows)
{
    // Dates are held as day numbers counted from 30 December 1899, so 36000 is 24 July 1998, the
    // date looked for in the PDF below.
    db().execNative("UPDATE Members SET DOB = 36000 WHERE k = ?", {school().anna});
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport(twoExtractReport());
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->txtfile->text().isEmpty());

    // The lambda writes this by reference. That is sound because the click below returns only
    // after the dialog has closed, and it stays false if no dialog came up.
    bool offered = false;
    QTimer::singleShot(0, [&] {
        auto* create = qobject_cast<dlgCreateReportTemplate*>(QApplication::activeModalWidget());
        ASSERT_NE(create, nullptr);
        offered = create->cmdCrystal()->isEnabled();
        EXPECT_EQ(create->cmdCrystal()->text(), QStringLiteral("New Report Layout"));
        create->cmdCrystal()->click();
    });
    window->cmdedit->click();
    ASSERT_TRUE(offered);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // The layout is the report's template, in the reports folder, in the engine's format.
    EXPECT_EQ(window->txtfile->text(), QStringLiteral("Roll call.rpt"));
    QFile layout(homeFile(QStringLiteral("reports/Roll call.rpt")));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    EXPECT_TRUE(layout.readAll().contains("<report format=\"talvora-report\""));

    frmReportPreview* preview = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<frmReportPreview*>(top); shown && shown->isVisible())
            preview = shown;
    }
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->pages().pageCount(), 1);

    const QString pdf = homeFile(QStringLiteral("roll.pdf"));
    preview->pages().writePdf(pdf);
    const QStringList pages = PdfText::pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages.first().split(QLatin1Char('\n'));
    // Gives the first line containing all the words, in whatever order, or an empty string when
    // there is none. Asking for several words at once proves that they were printed on one row,
    // not merely somewhere on the page.
    const auto lineWith = [&](const QStringList& words) {
        for (const QString& line : lines) {
            bool all = true;
            for (const QString& word : words)
                all = all && line.contains(word);
            if (all)
                return line.simplified();
        }
        return QString();
    };
    EXPECT_FALSE(lineWith({"Roll call"}).isEmpty());
    EXPECT_FALSE(
        lineWith({"Member Given Name", "Member Surname", "Member Date of Birth"}).isEmpty());
    // The active members with their date of birth as a date, the inactive one left out.
    const QString annaBorn =
        Db::jetFormat(QDate(1998, 7, 24), QStringLiteral("Short Date")).toString();
    EXPECT_FALSE(lineWith({"Anna", "Lee", annaBorn}).isEmpty()) << annaBorn.toStdString();
    EXPECT_FALSE(lineWith({"Ben", "Okafor"}).isEmpty());
    // The whole page can be searched for the surname, since the second extract has no surname
    // column that could bring it back.
    EXPECT_TRUE(lineWith({"Singh"}).isEmpty());
    // The second extract under its name and headings, a row per attendance.
    EXPECT_FALSE(lineWith({"Attended"}).isEmpty());
    EXPECT_FALSE(lineWith({"Member Given Name", "Attendance Date"}).isEmpty());
    // This counts lines, not occurrences: exactly one printed line may hold the name.
    EXPECT_EQ(lines.filter(QStringLiteral("Dev")).size(), 1);
    EXPECT_FALSE(lineWith({"Page 1 of 1"}).isEmpty());
}

TEST_F(ListTemplateTest, AMembersKeyAsAResultFieldReadsAsTheMembersNameOnResultsAndOnPaper)
{
    // The member's own key, and a grading's attendee, which the model joins to it.
    const QString key =
        savedWith(QStringLiteral("Who"),
                  {{QStringLiteral("Members"),
                    built({"Member", "Member Surname"}, "Member Active", "isTrue")},
                   {QStringLiteral("Graded"), built({"Event Attendee", "Promotion Date and Time"},
                                                    "Promotion Date and Time", "IsNotNull")}});
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport(key);
    ASSERT_TRUE(window);

    // Column 0 is the first result field, the one that holds a member's key in the database.
    const QStringList listed = shownColumn(*window, 0, 0);
    for (const char* name : {"Anna Lee", "Ben Okafor", "Chloe Park"})
        EXPECT_TRUE(listed.contains(QLatin1String(name))) << listed.join(", ").toStdString();
    EXPECT_FALSE(listed.contains(school().anna)) << "the key is not shown";
    // Comparing the whole list also fixes the row count: one grading, one row.
    EXPECT_EQ(shownColumn(*window, 1, 0), QStringList{QStringLiteral("Anna Lee")});

    // The Results page and the printed layout are checked separately, because a key turned into a
    // name on one could still come out raw on the other.
    const QString text = printedLayout(*window, dialogs, QStringLiteral("who.pdf"));
    // Anna under both extracts: a member and the one graded.
    EXPECT_EQ(text.count(QStringLiteral("Anna Lee")), 2) << text.toStdString();
    // Ben is active but not graded, so he is printed under the first extract alone.
    EXPECT_EQ(text.count(QStringLiteral("Ben Okafor")), 1) << text.toStdString();
    for (const QString& memberKey : {school().anna, school().ben})
        EXPECT_FALSE(text.contains(memberKey)) << text.toStdString();
}

TEST_F(ListTemplateTest, AnArtsKeyAsAResultFieldReadsAsTheArtsNameOnResultsAndOnPaper)
{
    // The insert is ignored when the art is already there, so the test runs whether or not the
    // fixture has made it.
    db().execNative("INSERT OR IGNORE INTO art (db, k, name, display) VALUES "
                    "('HQ', 'HQ.karate', 'Karate', 1)");
    // A member's current grade and a grading's art: the model joins each to the art's key, the
    // one through the other.
    const QString key =
        savedWith(QStringLiteral("Which art"),
                  {{QStringLiteral("Grades"),
                    built({"Grade Style", "Member Surname"}, "Member Active", "isTrue")},
                   {QStringLiteral("Graded"), built({"Event Style", "Promotion Date and Time"},
                                                    "Promotion Date and Time", "IsNotNull")}});
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport(key);
    ASSERT_TRUE(window);
    for (int extract : {0, 1}) {
        SCOPED_TRACE(extract);
        // An exact list is expected, so a second row, a blank or the raw key would each fail.
        EXPECT_EQ(shownColumn(*window, extract, 0), QStringList{QStringLiteral("Karate")});
    }

    const QString text = printedLayout(*window, dialogs, QStringLiteral("which art.pdf"));
    // One mention comes from each extract. The count is case-sensitive, so a leaked HQ.karate
    // would not be taken for the name, and the next check catches it.
    EXPECT_EQ(text.count(QStringLiteral("Karate")), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("HQ.karate"))) << text.toStdString();
}

TEST_F(ListTemplateTest, AReportWithoutABuiltExtractIsToldToBuildOneFirst)
{
    Dialogs::RecordingDialogs dialogs;
    QPointer<frmReport> window = openedReport(savedReport("Empty", {}, false));
    ASSERT_TRUE(window);
    // The dialog still opens for a report without extracts. The refusal comes only after its
    // button is pressed.
    QTimer::singleShot(0, [] {
        auto* create = qobject_cast<dlgCreateReportTemplate*>(QApplication::activeModalWidget());
        ASSERT_NE(create, nullptr);
        create->cmdCrystal()->click();
    });
    window->cmdedit->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().text.contains(
        QStringLiteral("on the Data Selection page first")));
    // A refused layout must leave no trace, neither a template name in the window nor a file in
    // the reports folder.
    EXPECT_TRUE(window->txtfile->text().isEmpty());
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("reports/Empty.rpt"))));
}

TEST_F(ListTemplateTest, TheShippedMembersByArtSampleRunsOnExtractsMadeOnTheQueryPanel)
{
    db().execNative("INSERT OR IGNORE INTO art (db, k, name, display) VALUES "
                    "('HQ', 'HQ.karate', 'Karate', 1)");
    // The sample has to be in the reports folder before the preview is asked for, since it is
    // opened from there by path.
    Report::Samples::installInto(ReportTemplates::reportsFolder());
    auto extracts = std::make_shared<cReportTables>();
    // Grade Style brings the art into the extract and, as in the Grades extract above, leaves one
    // row although several members are active. That is why the layout is expected to count a
    // single member.
    const auto members =
        built({"Member", "Member Given Name", "Member Surname", "Member Picture", "Grade Style"},
              "Member Active", "isTrue");
    const auto gradings =
        built({"Event Attendee", "Promotion Date and Time", "Result Belt Description"},
              "Promotion Date and Time", "IsNotNull");
    int index = -1;
    extracts->queryUpdate(index, QString(), "Member List", members.second, members.first);
    // The index is set back to -1 so that the gradings are added as an extract of their own and
    // not in place of the member list.
    index = -1;
    extracts->queryUpdate(index, QString(), "Member Gradings", gradings.second, gradings.first);
    Dialogs::RecordingDialogs dialogs;
    // The preview is started directly with the extracts in memory, without a saved report or the
    // report window.
    reporting::previewreport(QString(), "Members by Art",
                             ReportTemplates::reportsFolder() + "members-by-art.rpt", extracts,
                             false, QString());
    EXPECT_TRUE(dialogs.messages().isEmpty())
        << (dialogs.messages().isEmpty() ? std::string()
                                         : dialogs.messages().first().text.toStdString());
    frmReportPreview* preview = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<frmReportPreview*>(top); shown && shown->isVisible())
            preview = shown;
    }
    ASSERT_NE(preview, nullptr);
    // The texts are taken from the placed items instead of a PDF, so each check below must match
    // one whole item: "Art: Karate" would not be found inside a longer text.
    QStringList texts;
    for (int p = 0; p < preview->pages().pageCount(); ++p) {
        for (const auto& item : preview->pages().page(p)) {
            if (item.kind == Report::PlacedItem::Text)
                texts << item.text;
        }
    }
    // Anna is the one graded member: her art by name, her name and her grading.
    EXPECT_TRUE(texts.contains("Art: Karate")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Lee, Anna")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("HQ.blue")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Members listed: 1")) << texts.join(" | ").toStdString();
}
