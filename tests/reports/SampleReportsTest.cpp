// The shipped samples used as the README says, on a new school: Settings > Reports..., Reports >
// New Report..., a name, the sample chosen as the Report File, a condition on the Data Selection
// page, OK; then the member browser's Print menu, the preview exported to PDF and read back. A
// report that lacks an extract its layout reads says so once, naming what to make.
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/MainListFrame.h"
#include "members/ui/frmStudents.h"
#include "menus/ui/menusServices.h"
#include "platform/grid/Grid.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/report/Report.h"
#include "platform/report/Samples.h"
#include "recurrence/DaysOutOfContract.h"
#include "reports/ReportTemplates.h"
#include "reports/TemplateExtracts.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/frmReportPreview.h"
#include "reports/ui/frmReports.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ClassFees.h"
#include "schedule/ui/frmMonth.h"
#include "tests/reports/ReportWindowFixture.h"
#include "tests/support/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace {

class SampleReportsTest : public ReportWindowFixture
{
protected:
    void SetUp() override
    {
        ReportWindowFixture::SetUp();
        Routines::setUser(QStringLiteral("HQ.1"));
        locationsAndArt();
        // Anna (graded blue by the school already), Ben and Dev (not active) graded in the one
        // art; Chloe in none.
        db().execNative("UPDATE belts SET description = 'Blue Belt' WHERE k = 'HQ.blue'");
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.white', 'HQ.karate', 1, 'White Belt'), "
                        "('HQ', 'HQ.yellow', 'HQ.karate', 2, 'Yellow Belt')");
        const struct
        {
            QString member;
            const char* belt;
            QDate when;
        } gradings[] = {{school().anna, "HQ.white", QDate(2024, 3, 2)},
                        {school().anna, "HQ.yellow", QDate(2024, 9, 7)},
                        {school().ben, "HQ.white", QDate(2024, 5, 4)},
                        {school().dev, "HQ.white", QDate(2024, 4, 1)}};
        for (const auto& g : gradings)
            db().execNative("INSERT INTO gradings (db, [membership number], artk, [when], result) "
                            "VALUES ('HQ', ?, 'HQ.karate', ?, ?)",
                            {g.member, g.when, QString::fromLatin1(g.belt)});
        DataLinks::reloadlists();
        Reports::registerWindows();
        Reports::installHomeFiles(); // as the start-up does once the school's file is open
    }

    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmReportPreview*>(top) || qobject_cast<frmReports*>(top) ||
                qobject_cast<frmStudents*>(top) || qobject_cast<frmMonth*>(top))
                top->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReportWindowFixture::TearDown();
        WindowFactory::reset();
        menus::resetServices();
        StartupHooks::hooks().installHomeFiles = nullptr;
    }

    frmStudents* browser()
    {
        auto* w = new frmStudents;
        w->setart(QStringLiteral("HQ.karate"));
        w->setdojang(QStringLiteral("HQ.loc"));
        w->show();
        return w;
    }

    static void choose(PopupMenu& bar, const QString& key)
    {
        const int index = bar.indexOfKey(key);
        ASSERT_NE(index, 0) << key.toStdString();
        ASSERT_TRUE(bar.isEnabled(index)) << key.toStdString();
        bar.choose(index);
    }

    // Settings > Reports... from the browser, then Reports > New Report... in the library.
    frmReport* newReport(frmStudents& from)
    {
        choose(from.menubar(), QStringLiteral("reports"));
        auto* library =
            qobject_cast<frmReports*>(WindowFactory::loadedOfKind(ReportsKind).value(0));
        if (!library)
            return nullptr;
        choose(library->menubar(), QStringLiteral("newreport"));
        for (QWidget* window : WindowFactory::loadedOfKind(ReportKind)) {
            if (auto* report = qobject_cast<frmReport*>(window); report && report->isVisible())
                return report;
        }
        return nullptr;
    }

    // The Report File chosen with the folder button.
    void chooseFile(frmReport& window, const QString& sample)
    {
        dialogs().answerFile(ReportTemplates::reportsFolder() + sample);
        window.cmdfile->click();
    }

    static void typeName(frmReport& window, const QString& name)
    {
        window.txtname->selectAll();
        QTest::keyClicks(window.txtname, name);
    }

    // A condition on the Data Selection page, as staff pick it.
    static void addCondition(frmReport& window, const QString& field, const QString& op)
    {
        QueryPanel::QueryPanelWidget& qp = *window.qpanel;
        const int row = qp.addConditionRow();
        qp.setRowField(row, fieldId(qp.model(), field));
        qp.setRowOperator(row, op);
        qp.setRowChecked(row, true);
    }

    // The browser's Print menu, the report chosen from it; the preview it shows.
    frmReportPreview* printFrom(MainListFrame& from, const QString& reportName)
    {
        PopupMenu& bar = from.menubar();
        bar.aboutToOpen(bar.indexOfKey(QStringLiteral("mnuPrintTOP")));
        int item = 0;
        for (int index : bar.children(bar.indexOfKey(QStringLiteral("mnuPrintTOP")))) {
            if (bar.caption(index) == reportName)
                item = index;
        }
        if (item == 0)
            return nullptr;
        bar.choose(item);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* preview = qobject_cast<frmReportPreview*>(top);
                preview && preview->isVisible())
                return preview;
        }
        return nullptr;
    }

    // The preview's Export to File, read back from the PDF.
    QString exported(frmReportPreview& preview)
    {
        const QString pdf = homeFile(QStringLiteral("printed.pdf"));
        dialogs().answerFile(pdf);
        for (QAction* action : preview.findChild<QToolBar*>(QStringLiteral("ctb"))->actions()) {
            if (action->objectName() == QLatin1String("export"))
                action->trigger();
        }
        return PdfText::pages(pdf).join(QLatin1Char('\f'));
    }

    QStringList warnings()
    {
        QStringList out;
        for (const Dialogs::Message& m : dialogs().messages()) {
            if (m.icon == Dialogs::Icon::Critical || m.icon == Dialogs::Icon::Warning)
                out << m.title + QStringLiteral(": ") + m.text;
        }
        return out;
    }
};

TEST_F(SampleReportsTest, MembersByArtMadeByTheReadmesStepsPrintsItsMembersAndGradings)
{
    frmStudents* members = browser();
    QPointer<frmReport> window = newReport(*members);
    ASSERT_TRUE(window);
    ASSERT_EQ(listed(*window), QStringList{QStringLiteral("New Extract")});
    typeName(*window, QStringLiteral("Members by Art"));
    chooseFile(*window, QStringLiteral("members-by-art.rpt"));
    EXPECT_EQ(window->txtfile->text(), QStringLiteral("members-by-art.rpt"));
    // The extracts the layout reads, the first shown on the panel to be narrowed.
    EXPECT_EQ(listed(*window),
              (QStringList{QStringLiteral("Member List"), QStringLiteral("Member Gradings")}));
    EXPECT_EQ(window->tlsttables->currentItem()->text(0), QStringLiteral("Member List"));
    addCondition(*window, QStringLiteral("Member Active"), QStringLiteral("isTrue"));
    window->btnOK->click();
    ASSERT_TRUE(gone(window)) << warnings().join('\n').toStdString();
    const QString key =
        DBCalls::gConn()
            .scalarNative(QStringLiteral("select k from reports where name='Members by Art'"))
            .toString();
    EXPECT_EQ(savedExtracts(key),
              (QStringList{QStringLiteral("Member List"), QStringLiteral("Member Gradings")}));

    frmReportPreview* preview = printFrom(*members, QStringLiteral("Members by Art"));
    ASSERT_NE(preview, nullptr) << warnings().join('\n').toStdString();
    const QString text = exported(*preview);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
    // The art by name; the active members graded in it, each once, with the gradings they sat
    // and no one else's; Dev, not active, left out by the condition, Chloe graded in no art.
    EXPECT_EQ(text.count(QStringLiteral("Art: Karate")), 1) << text.toStdString();
    for (const char* name : {"Lee, Anna", "Okafor, Ben"})
        EXPECT_EQ(text.count(QLatin1String(name)), 1) << name << "\n" << text.toStdString();
    for (const char* name : {"Singh", "Park"})
        EXPECT_FALSE(text.contains(QLatin1String(name))) << name << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("White Belt")), 2) << text.toStdString();
    const qsizetype anna = text.indexOf(QStringLiteral("Lee, Anna"));
    const qsizetype ben = text.indexOf(QStringLiteral("Okafor, Ben"));
    for (const char* belt : {"Blue Belt", "Yellow Belt"}) {
        const qsizetype at = text.indexOf(QLatin1String(belt));
        EXPECT_EQ(text.count(QLatin1String(belt)), 1) << belt;
        EXPECT_TRUE(anna < at && (at < ben) == (anna < ben)) << belt << " under Anna";
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Members in this art: 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Members listed: 2"))) << text.toStdString();
}

// The month window of a class on Mondays, five of them in September 2024, with Anna (two
// lessons), Ben (one) and Chloe (none, and no grade): the sample chosen as the README says
// prints each of them at each lesson, and counts out of those lines.
TEST_F(SampleReportsTest, TheAttendanceSheetPrintsEveryMemberAtEveryLessonOfTheMonthWindow)
{
    Attendance::registerContractQueries();
    Attendance::registerFeeQueries();
    Attendance::registerMonthQueries();
    db().execNative("INSERT INTO Rooms (db, k, dojang, room, color) VALUES ('HQ', 'HQ.mat', "
                    "'HQ.loc', 'Mat', 255)");
    db().execNative("INSERT INTO Classes (db, k, dojang, art, description, color) VALUES ('HQ', "
                    "'HQ.kids', 'HQ.loc', 'HQ.karate', 'Kids Karate', 0)");
    db().execNative("INSERT INTO ClassTimes (db, k, class, roomk, day, [start time], duration, "
                    "started, recurtype, recurfreq) VALUES ('HQ', 'HQ.mon', 'HQ.kids', 'HQ.mat', "
                    "1, 1080, 60, ?, 0, 1)",
                    {QDate(2024, 1, 1)});
    // Chloe holds the art through her rating row, her lessons being in other months.
    db().execNative("INSERT INTO [student art] (memberk, artk) VALUES (?, 'HQ.karate')",
                    {school().chloe});
    for (const auto& [member, day] :
         {std::pair{school().anna, 2}, std::pair{school().anna, 9}, std::pair{school().ben, 16}})
        db().execNative("INSERT INTO Attendance (db, member, class, [when]) VALUES ('HQ', ?, "
                        "'HQ.mon', ?)",
                        {member, QDate(2024, 9, day)});
    frmStudents* members = browser();
    QPointer<frmReport> window = newReport(*members);
    ASSERT_TRUE(window);
    typeName(*window, QStringLiteral("Attendance Sheet"));
    chooseFile(*window, QStringLiteral("attendance-sheet.rpt"));
    window->btnOK->click();
    ASSERT_TRUE(gone(window)) << warnings().join('\n').toStdString();

    auto* month = new frmMonth;
    month->setart(QStringLiteral("HQ.karate"));
    month->setdojang(QStringLiteral("HQ.loc"));
    month->setmonth(QDate(2024, 9, 20));
    month->timeclick();
    month->show();
    ASSERT_EQ(month->grid().topRowCount(), 3);
    frmReportPreview* preview = printFrom(*month, QStringLiteral("Attendance Sheet"));
    ASSERT_NE(preview, nullptr) << warnings().join('\n').toStdString();
    const QString text = exported(*preview);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();

    QStringList expected;
    const struct
    {
        const char* name;
        const char* level; // the level of the belt held (Anna: blue); none without a grade
        QList<int> came;
    } rows[] = {{"Anna Lee", "3", {2, 9}}, {"Ben Okafor", "1", {16}}, {"Chloe Park", "", {}}};
    for (const auto& r : rows)
        for (const int day : {2, 9, 16, 23, 30})
            expected << QStringList{QLatin1String(r.name), QLatin1String(r.level),
                                    QStringLiteral("9/%1/2024").arg(day),
                                    r.came.contains(day) ? QStringLiteral("X") : QString()}
                            .join(QLatin1Char('|'));
    EXPECT_EQ(PdfText::sheetLines(text).join(u'\n').toStdString(),
              expected.join(u'\n').toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("Class: Kids Karate"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Attended: 3 of 15"))) << text.toStdString();
}

TEST_F(SampleReportsTest, EachSampleChosenAsTheReportFileGetsTheExtractsItReads)
{
    const struct
    {
        const char* file;
        QStringList extracts;
        QStringList columns; // of the first
    } cases[] = {
        {"members-by-art.rpt",
         {"Member List", "Member Gradings"},
         {"Grade Style", "Member Picture", "Member Surname", "Member Given Name", "Member"}},
        {"attendance-sheet.rpt",
         {"Attendance Matrix"},
         // The last read only by the sub-report of lessons, from its master's table.
         {"Matrix Class Description", "Matrix Given Name", "Matrix Surname", "Matrix Member Number",
          "Matrix Attended", "Matrix Date of Attendance", "Matrix Member Level"}},
        {"member-letter.rtf",
         {"member-letter"},
         {"Organisation Name", "Member Given Name", "Member Surname", "Member Street Address",
          "Member Suburb", "Member State", "Member Postcode", "Membership Number"}},
    };
    frmStudents* members = browser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs().clear();
        QPointer<frmReport> window = newReport(*members);
        ASSERT_TRUE(window);
        chooseFile(*window, QLatin1String(c.file));
        EXPECT_EQ(listed(*window), c.extracts);
        // Built, so the Results page shows the first one's columns, read from the school.
        window->tabs->setCurrentIndex(1);
        QStringList heads;
        for (int col = 1; col < window->tlstresults->columnCount(); ++col)
            heads << window->tlstresults->horizontalHeaderItem(col)->text();
        EXPECT_EQ(heads, c.columns);
        EXPECT_GT(window->tlstresults->rowCount(), 0);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
        // Chosen again, nothing is added twice.
        chooseFile(*window, QLatin1String(c.file));
        EXPECT_EQ(listed(*window), c.extracts);
        window->btnCancel->click();
        ASSERT_TRUE(gone(window));
    }
}

TEST_F(SampleReportsTest, AReportLackingExtractsSaysOnceWhichWithTheirColumnsAndPrintsNothing)
{
    db().execNative("INSERT INTO reports (db, k, name, file, prompt) VALUES ('HQ', 'HQ.art', "
                    "'Members by Art', 'members-by-art.rpt', 0)");
    db().execNative("INSERT INTO reporttables (db, k, reportk, tablename, sql) VALUES ('HQ', "
                    "'HQ.t1', 'HQ.art', 'New Extract', 'select k as Member from members')");
    frmStudents* members = browser();
    EXPECT_EQ(printFrom(*members, QStringLiteral("Members by Art")), nullptr);
    const QList<Dialogs::Message> told = dialogs().messages();
    ASSERT_EQ(told.size(), 1) << warnings().join('\n').toStdString();
    EXPECT_EQ(told[0].title, QStringLiteral("Missing extract"));
    EXPECT_EQ(told[0].icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(told[0].text.contains(QStringLiteral(
        "\"Member List\", with the columns Grade Style, Member Picture, Member Surname, Member "
        "Given Name, Member\n\"Member Gradings\", with the columns Promotion Date and Time, "
        "Result Belt Description, Event Attendee")))
        << told[0].text.toStdString();
    EXPECT_TRUE(told[0].text.contains(QStringLiteral("Settings > Reports...")));
}

} // namespace
