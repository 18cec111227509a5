// Every window a user can open, opened as the program opens it on a small school with rows in
// it and on a school just past the first-run wizard, is given every key and click a user gives
// (tests/sweep/WindowSweep.h): none may crash, show a critical or warning box nobody expects,
// fail in an event handler or change the school's file, by any connection, where nobody
// confirmed a change. Every question is declined, every dialog of the program's own cancelled
// once it has been swept; then each question a window asked is answered Yes once in that
// window, on the school as it was before the window's sweep, and the file must stay sound.
// Every kind of window the program registers has a row here, and faults planted behind a key
// of the member list show that the sweep catches each kind of fault.
#include "tests/sweep/WindowSweep.h"

#include "billing/cContract.h"
#include "billing/ui/dlgContract.h"
#include "billing/ui/dlgcontracttype.h"
#include "billing/ui/dlgschedpay.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/HomeFolder.h"
#include "core/Log.h"
#include "core/RoutinesUser.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/dlgWizard1.h"
#include "core/ui/help.h"
#include "lists/ui/MainListFrame.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/frmStudent.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusPrint.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridDelegate.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/cReportTables.h"
#include "schedule/ui/frmMonth.h"
#include "tests/support/ChildTest.h"
#include "tests/support/HelpKey.h"
#include "tests/support/MoneySchoolTest.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ShownAsText.h"
#include "tests/support/UrlCatcher.h"
#include "tests/sweep/FileWatch.h"
#include "tests/sweep/MarkupWatch.h"
#include "tests/sweep/OpenAndLeave.h"
#include "tests/sweep/PlantedKey.h"
#include "tests/sweep/SweepAnswers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

using sweeptest::DecliningDialogs;
using sweeptest::FileWatch;
using sweeptest::MarkupWatch;
using sweeptest::ModalCloser;
using sweeptest::OpenAndLeave;
using sweeptest::OpenAndLeaveCloser;
using sweeptest::Plant;
using sweeptest::PlantedKey;
using sweeptest::SweepPlace;
using sweeptest::WindowSweeper;

const char* const kCrashChild = "TALVORA_SWEEP_CRASH_CHILD";

// A planted fault: the date box it watches moves to the next day when its text box is left.
class DayShiftOnLeaving : public QObject
{
public:
    explicit DayShiftOnLeaving(DateBox* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_box->date().isValid())
            m_box->setDate(m_box->date().addDays(1));
        return false;
    }

private:
    DateBox* m_box;
};

// A planted fault: the text box it watches writes its text in capitals when it is left.
class CapitalsOnLeaving : public QObject
{
public:
    explicit CapitalsOnLeaving(QLineEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_box->text() != m_box->text().toUpper())
            m_box->setText(m_box->text().toUpper());
        return false;
    }

private:
    QLineEdit* m_box;
};

} // namespace

class WindowSweepTest : public MoneySchoolTest
{
protected:
    void SetUp() override
    {
        MoneySchoolTest::SetUp();
        Log::install();
        Log::reopen();
        Routines::setUser(QStringLiteral("HQ.1"));
        venue() = QStringLiteral("HQ.loc");
        DataLinks::reloadlists(); // as the login loads them
        m_windows.emplace();
        help::inithelp(); // as start-up makes the help object, for F1 and the Help menu
        // As the start-up does once the school's file is open: the report's query panel and the
        // samples.
        StartupHooks::hooks().installHomeFiles();
        // A tutorial for Help > Show Me.
        writeHomeFile(QStringLiteral("Show Me/First lesson.txt"), "Bow in.\n");
    }

    static void writeHomeFile(const QString& name, const QByteArray& text)
    {
        const QString path = HomeFolder::filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("the file could not be written: " + path.toStdString());
    }

    // The first extract of a report: the grading events after New Year 2024, a condition on a
    // date and time, which the query panel asks for in its date-time editor.
    static void gradingEventsExtract(const QString& report)
    {
        QueryPanel::QueryPanelWidget panel;
        panel.LoadStructureFromFile(QueryModelInstall::modelPath());
        const auto field = [&panel](const char* name) {
            for (const QueryPanel::QueryField& f : panel.model().fields) {
                if (f.displayName == QLatin1String(name))
                    return f.id;
            }
            throw std::runtime_error(std::string("the query model has no field ") + name);
        };
        QueryPanel::Query& query = panel.query();
        query.addResultField(field("Event Date and Time"));
        query.addCondition(field("Event Date and Time"), QStringLiteral("GreaterThan"),
                           {QStringLiteral("45292")});
        query.BuildQuery();
        cReportTables tables;
        tables.setReportk(report);
        int index = -1;
        tables.queryUpdate(index, QStringLiteral("-"), QStringLiteral("Grading Events"),
                           query.SQL(), query.SaveQueryToString());
        tables.commit(true);
    }

    // The contract school with its locations, karate's class in a room, a supplier with an
    // order, a stock item bought and paid for, a grading event and a sample report.
    void smallSchool()
    {
        const School& s = school();
        locationsAndArt();
        db().execNative("INSERT INTO Classes (db, k, dojang, art, description, color) VALUES "
                        "('HQ', 'HQ.class1', 'HQ.loc', 'HQ.karate', 'Adult karate', 0)");
        // Its class times in a room of the main dojo, so that the month shows their lessons.
        db().execNative("INSERT INTO Rooms (db, k, dojang, room, color) VALUES "
                        "('HQ', 'HQ.mat', 'HQ.loc', 'Mat', 255)");
        db().execNative("UPDATE ClassTimes SET roomk = 'HQ.mat'");
        db().execNative("INSERT INTO [External Suppliers] (db, k, name, active) VALUES "
                        "('HQ', 'HQ.sup', 'Budo Supplies', 1)");
        db().execNative("INSERT INTO [item types] (db, k, name, isstock, [default sell]) VALUES "
                        "('HQ', 'HQ.gi', 'Karate gi', 1, 45)");
        db().execNative("INSERT INTO [purch order] (db, k, [ordered from], [order date], closed) "
                        "VALUES ('HQ', 'HQ.po', 'HQ.sup', 45600, 0)");
        db().execNative("INSERT INTO [grading calendar] (db, k, Description, Venue, "
                        "[date and time]) VALUES ('HQ', 'HQ.grading', 'Winter grading', 'HQ.loc', "
                        "45625.75)");
        const QString item = orderItem(
            Item(s.anna, "45.00").ofType(QStringLiteral("HQ.gi"), QStringLiteral("Karate gi")));
        allocate(pay(s.anna, "45.00", QDate(2024, 11, 4)), item, "45.00");
        // The shipped sample "Members by Art" on the two extracts it reads, offered everywhere,
        // after a first extract whose query has a date in it.
        db().execNative("INSERT INTO reports (db, k, name, file, prompt) VALUES ('HQ', "
                        "'HQ.byart', 'Members by Art', 'members-by-art.rpt', 0)");
        gradingEventsExtract(QStringLiteral("HQ.byart"));
        db().execNative(
            "INSERT INTO reporttables (db, k, reportk, tablename, sql) VALUES ('HQ', 'HQ.t1', "
            "'HQ.byart', 'Member List', 'SELECT k as [Member], [given names] as [Member Given "
            "Name], surname as [Member Surname], null as [Member Picture], ''HQ.karate'' as "
            "[Grade Style] from members'), ('HQ', 'HQ.t2', 'HQ.byart', 'Member Gradings', "
            "'SELECT [membership number] as [Event Attendee], [when] as [Promotion Date and "
            "Time], result as [Result Belt Description] from gradings')");
        // A welcome letter e-mailed to the members with an address, offered everywhere too:
        // with no mail server set up, it asks for one.
        writeHomeFile(QStringLiteral("reports/welcome.rtf"),
                      "{\\rtf1\\ansi Dear {\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt "
                      "name}}, welcome to the dojo.\\par}");
        db().execNative("UPDATE members SET email = 'anna@dojo.example' WHERE k = ?", {s.anna});
        db().execNative("INSERT INTO reports (db, k, name, file, prompt, email) VALUES ('HQ', "
                        "'HQ.welcome', 'Welcome letter', 'welcome.rtf', 0, 'Members.[email]')");
        db().execNative("INSERT INTO reporttables (db, k, reportk, tablename, sql) VALUES ('HQ', "
                        "'HQ.t3', 'HQ.welcome', 'Members', 'SELECT [given names] as name, email "
                        "as [Member Email] from members')");
        // A saved view of the planner on the main dojo, for its Views menu.
        db().execNative("INSERT INTO views (db, k, type, memberk, name, spec) VALUES ('HQ', "
                        "'HQ.view', 1, 'HQ.1', 'Main dojo', 'dHQ.loc')");
        DataLinks::reloadlists();
    }

    void TearDown() override
    {
        help::closehelp();
        closeOpenWindows();
        m_windows.reset();
        Log::uninstall();
        MoneySchoolTest::TearDown();
    }

    static QByteArray logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The location the windows open on: the small school's main dojo, or the venue the
    // first-run wizard stored.
    static QString& venue()
    {
        static QString key;
        return key;
    }

    // A new file just past the first-run wizard, its four boxes typed and OK pressed, as a
    // school starts: its first member, family and venue, and nothing else.
    void emptySchool()
    {
        dlgWizard1 wizard;
        const char* const answers[] = {"Tiger Dojo", "Ann", "O'Brien", "Main Hall"};
        for (int box = 0; box < 4; ++box) {
            // Offscreen windows get no focus of their own: the box is told it has it.
            QFocusEvent focus(QEvent::FocusIn);
            QApplication::sendEvent(wizard.txt(box), &focus);
            wizard.txt(box)->setText(QLatin1String(answers[box]));
        }
        wizard.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        if (!wizard.result())
            throw std::runtime_error("the first-run wizard did not finish");
        // As the login after the wizard loads them.
        DBCalls::loadsettings();
        DataLinks::reloadlists();
        venue() = db().scalarNative(QStringLiteral("SELECT dojang FROM members WHERE k = 'HQ.1'"))
                      .toString();
    }

    // The member browser, opened as Windows > Student Browser opens it.
    static MainListFrame& browser()
    {
        const QList<QWidget*> open = WindowFactory::loadedOfKind(MemberListKind);
        if (!open.isEmpty())
            return dynamic_cast<MainListFrame&>(*open.first());
        PopupMenu bar;
        menus::doWindowMenu(bar, QStringLiteral("browse"), nullptr, QString(), venue());
        return dynamic_cast<MainListFrame&>(*WindowFactory::loadedOfKind(MemberListKind).first());
    }

    // Chooses the item of a window's menu bar as the user does.
    static void choose(MainListFrame& window, const char* key)
    {
        PopupMenu& bar = window.menubar();
        const int index = bar.indexOfKey(QLatin1String(key));
        if (index == 0 || !bar.choose(index))
            throw std::runtime_error(std::string("no enabled menu item ") + key);
    }

    // The month attendance window, opened as Windows > Attendance opens it, on karate's class
    // as the user picks it.
    static frmMonth& karateMonth()
    {
        choose(browser(), "attend");
        QWidget* window = WindowFactory::loadedOfKind(MonthKind).last();
        auto* month = WindowFactory::offerOf(MonthKind, window);
        month->setart(QStringLiteral("HQ.karate"));
        month->setclass(QStringLiteral("HQ.class1"));
        return dynamic_cast<frmMonth&>(*window);
    }

    struct Row
    {
        const char* what;
        const WindowKindBase* kind;
        std::function<void()> open;
    };
    // Every window a user can open; the record windows on stored records only with a school.
    static std::vector<Row> windows(const School* school);
    // Sweeps each window in turn; what went wrong in each, by its row: an alarming box nobody
    // expects, a failure in an event handler, a change of the file nobody confirmed, a sweep
    // that could not go on. `cancelFirst`: a question with Cancel and No is answered Cancel,
    // else No.
    // `yesTo`: the title of a question answered Yes, the first time it comes, after which the
    // window's sweep stops and the file must be sound; `asked` gets the titles of the questions
    // that offered Yes.
    QStringList sweepEach(const std::vector<Row>& windows, bool cancelFirst,
                          Plant plant = Plant::None, const QString& yesTo = {},
                          QStringList* asked = nullptr);
    // Sweeps each window declining, then, on the school as it was before that window, again for
    // each question it asked, answering that one Yes; then goes on from the school as the
    // declining sweep left it.
    QStringList sweepAnsweringYesOnce(const std::vector<Row>& windows, Plant plant = Plant::None,
                                      bool cancelFirst = true);
    // The tables a Yes to `question` in `window` changed that it did not speak of: those of
    // the entries of `confirmed` noted while the sweep was `doing` what brought the question.
    static QStringList beyondTheQuestion(const QString& question, const char* window,
                                         const QStringList& confirmed, const QString& doing);
    // What is wrong with the school's file: damage, a ledger that does not sum to 0.
    QStringList unsound();
    void copySchool(const QString& to);
    void restoreSchool(const QString& from);
    // The kinds the program registers that no row sweeps.
    QStringList kindsWithoutRow();
    // Opens each row's window as its row does and hands it to `look`, which says what is wrong
    // with it ("": nothing); every question is declined and the windows are closed after each.
    using Look = std::function<QString(const Row&, QWidget*)>;
    QStringList lookAtEach(const std::vector<Row>& rows, const Look& look);
    // Opens the row's window with `closer` watching for it: the window, or null when it was
    // modal (worked on by the closer in its own loop) or none opened (told to `found`).
    static QWidget* openWatched(const Row& row, const sweeptest::OpenAndLeaveCloser& closer,
                                const std::function<void(const QString&)>& found);

    // Of the dialogs named by their name or class, those no sweep of this test has swept.
    QStringList notReached(const QStringList& classes) const
    {
        QStringList missing;
        for (const QString& name : classes) {
            if (std::none_of(m_reached.cbegin(), m_reached.cend(), [&](const QString& swept) {
                    return swept == name || swept.startsWith(name + QLatin1Char(' '));
                }))
                missing << name;
        }
        return missing;
    }

    // Each row's window opened and ended by its Apply, Save or OK, and again with every editor
    // in it opened and left (`pass`) before the same end, each on the school as it was before:
    // the file must hold the same rows after both, and what the window shows must not change
    // as an editor is left. `cellsOpened` gets the count of cell editors the pass opened.
    // A fault planted in the editors of the window's lists and boxes, for the pass's own test.
    enum class EditorPlant
    {
        None,
        RateAsFraction, // a text editor opens on a rate's stored fraction
        CentsDropped,   // a text editor opens on an amount without its cents
        DayShifted,     // a date editor moves to the next day as it opens
        BoxDayShifted,  // a date box moves to the next day when it is left
        BoxCapitalised  // a text box writes its text in capitals when it is left
    };
    QStringList openEachAndLeave(const std::vector<Row>& rows, OpenAndLeave::Pass pass,
                                 int* cellsOpened = nullptr, EditorPlant plant = EditorPlant::None);
    static void plantIn(QWidget* window, EditorPlant plant);
    // The pass over every window of the edited school finds nothing, having opened cells.
    void expectEveryWindowKept(OpenAndLeave::Pass pass)
    {
        editedSchool();
        int cells = 0;
        EXPECT_EQ(openEachAndLeave(windows(&school()), pass, &cells).join(QLatin1Char('\n')),
                  QString());
        EXPECT_GT(cells, 0);
    }
    // The small school with a value in each form an editor shows otherwise than it is kept: a
    // tax rate of 7 % on the main dojo's goods, a grading day of Anna's, a line of the
    // supplier's order at a cost with cents and the mat's rent with cents; Anna's family and the
    // grading's length, so that their windows can save; and its name.
    void editedSchool();

    // Every text column of the small school that holds people's words made markup of one kind
    // or another (ShownAsText::markedUp), the first member's given names a picture of a file
    // the sweep watches, and one member's notes a megabyte long; then names of every odd kind.
    void markUpSchool();
    // A family, suburb, member, report, fee, item, supplier, venue and planner view of each odd
    // name
    // (sweeptest::oddNames), a report folder named "-" with a report in it, and Anna of the
    // longest family with the longest name after her surname.
    void nameOddly();
    // A sweep of a school whose texts are markup runs on a screen of 1280x720, where every
    // window must fit: in a child on such a screen. True in the child, to go on with the sweep.
    static bool sweptOnASmallScreen(const char* test);
    // Shows the tip of each control of the window that has one, and of the first rows of each
    // of its lists.
    static void hoverTips(QWidget* window, MarkupWatch& markup);

private:
    QString m_picture; // named by the school's texts once they are markup
    std::optional<ProgramWindows> m_windows;
    QSet<QString> m_reached; // the dialogs swept, by name or class and title
};

std::vector<WindowSweepTest::Row> WindowSweepTest::windows(const School* school)
{
    const auto menu = [](const char* key) { return [key] { choose(browser(), key); }; };
    const auto help = [](const char* key) {
        return [key] {
            PopupMenu bar;
            menus::doHelpMenu(bar, QLatin1String(key), nullptr);
        };
    };
    const auto fromSchedule = [](const char* key) {
        return [key] {
            choose(browser(), "sched");
            choose(dynamic_cast<MainListFrame&>(*WindowFactory::loadedOfKind(ScheduleKind).first()),
                   key);
        };
    };
    std::vector<Row> rows = {
        {"member browser", &MemberListKind, [] { browser(); }},
        {"contracts", &ContractsKind, menu("contracts")},
        {"items", &StockLibraryKind, menu("stock")},
        {"packages", &FeesKind, menu("manfees")},
        {"locations", &DojangsKind, menu("venues")},
        {"suppliers and purchase orders", &SuppliersKind, menu("suppliers")},
        {"reports", &ReportsKind, menu("reports")},
        {"accounts", &AccountKind, menu("account")},
        {"planner", &ScheduleKind, menu("sched")},
        // On karate's class where the school has it, as Windows > Attendance opens it where not.
        {"month", &MonthKind,
         [school] {
             if (school)
                 karateMonth();
             else
                 choose(browser(), "attend");
         }},
        {"events", &EventKind, menu("event")},
        {"to-do list", &TodoKind, menu("todo")},
        {"options", &OptionsKind, menu("options")},
        {"new member", &StudentKind, [] { Routines::openstudent(QString(), QString()); }},
        {"class time", &ClassNameKind, fromSchedule("add")},
        {"holiday", &HolidayKind, fromSchedule("addholiday")},
        // The record windows again on a new record, as their New commands open them.
        {"new transaction", &PaymentKind,
         [] { Routines::openpayment(QString(), nullptr, -1, nullptr, QString()); }},
        {"new contract requirement", &ContractConfigKind,
         [] { Routines::opencontractconfig(QString(), nullptr); }},
        {"new purchase order", &PurchaseOrderKind,
         [] { Routines::openpurchaseorder(QString(), QString(), nullptr); }},
        {"new grading event", &EventDialogKind,
         [] { Routines::openeventdialog(QString(), nullptr); }},
        {"new item", &StockItemKind, [] { Routines::openstockitem(QString(), QString()); }},
        {"new supplier", &SupplierKind, [] { Routines::opensupplier(QString()); }},
        {"new location", &DojangKind, [] { Routines::opendojang(QString(), nullptr); }},
        {"new report definition", &ReportKind, [] { Routines::openreport(QString(), false, {}); }},
        {"package", &FeeKind, [] { Routines::openfee(QString(), nullptr, QString()); }},
        {"tip of the day", &TipKind, help("hlptip")},
        {"about", &LoadupKind, help("hlpabout")},
        {"help", &HelpKind, help("hlpcontents")},
        // The member window's Picture > Edit.
        {"photo editor", &CropKind,
         [] {
             Routines::openstudent(QString(), QString());
             dynamic_cast<frmStudent&>(*WindowFactory::loadedOfKind(StudentKind).last())
                 .photocommand(frmStudent::PhotoCommand::Edit);
         }},
        // The member window's New family button.
        {"new family", &FamilyKind,
         [] {
             Routines::openstudent(QString(), QString());
             WindowFactory::loadedOfKind(StudentKind)
                 .last()
                 ->findChild<QPushButton*>(QStringLiteral("cmdeditfamilyname"))
                 ->click();
         }},
        // As the custom field list's New Field command opens it in the member window.
        {"new custom field", &AddCustomFieldKind,
         [] {
             Routines::openstudent(QString(), QString());
             QWidget* member = WindowFactory::loadedOfKind(StudentKind).last();
             Grid& fields = member->findChild<CustomFieldsTab*>()->list()->grid();
             ModalDialog::run(AddCustomFieldKind, member,
                              [&](CustomFieldDialog& dialog) { dialog.setList(&fields); });
         }},
    };
    if (!school)
        return rows;
    const School& s = *school;
    const std::vector<Row> onRecords = {
        // As the month's class menu opens it on the first lesson shown; before the location's
        // sweep, whose keys may take the location off the user's list.
        {"cancel class", &CancelClassKind,
         [] {
             frmMonth& month = karateMonth();
             int column = 0;
             while (column < month.cancellations.count() &&
                    month.cancellations.classk(column).isEmpty())
                 ++column;
             if (column == month.cancellations.count())
                 throw std::runtime_error("the month shows no lesson");
             const QString title = month.grid().headerView(column).text;
             month.selectclass(column, title);
             ModalDialog::run(CancelClassKind, &month, [&](CancelClassDialog& dialog) {
                 dialog.setup(&month, title, column, month.cancellations.classk(column),
                              month.lessonDate(column, month.month()));
             });
         }},
        {"member", &StudentKind, [s] { Routines::openstudent(s.anna, QString()); }},
        {"transaction", &PaymentKind,
         [s] { Routines::openpayment(s.anna, nullptr, -1, nullptr, QString()); }},
        {"contract requirement", &ContractConfigKind,
         [s] { Routines::opencontractconfig(s.adults, nullptr); }},
        {"purchase order", &PurchaseOrderKind,
         [] { Routines::openpurchaseorder(QStringLiteral("HQ.po"), QString(), nullptr); }},
        {"grading event", &EventDialogKind,
         [] { Routines::openeventdialog(QStringLiteral("HQ.grading"), nullptr); }},
        {"item", &StockItemKind,
         [] { Routines::openstockitem(QStringLiteral("HQ.gi"), QString()); }},
        {"supplier", &SupplierKind, [] { Routines::opensupplier(QStringLiteral("HQ.sup")); }},
        {"location", &DojangKind, [] { Routines::opendojang(QStringLiteral("HQ.loc"), nullptr); }},
        // A sample report run from the member browser's Print menu; before the report's
        // definition is swept, which may change how it runs.
        {"report preview", &ReportPreviewKind,
         [] {
             MainListFrame& list = browser();
             menus::fillPrintMenu(list.menubar(), &list);
             choose(list, "report.HQ.byart");
         }},
        // The report opened as the user goes on to the moment its first extract's date
        // condition asks for.
        {"report definition", &ReportKind,
         [] {
             Routines::openreport(
                 DBCalls::gConn()
                     .scalarNative(QStringLiteral("SELECT k FROM reports ORDER BY id LIMIT 1"))
                     .toString(),
                 false, {});
             QWidget* report = WindowFactory::loadedOfKind(ReportKind).last();
             if (auto* moment =
                     report->findChild<QueryPanel::QueryPanelWidget*>()->findChild<QPushButton*>(
                         QStringLiteral("value1")))
                 moment->click();
         }},
        {"contract signing", &ContractKind, [s] { dlgContract::sign(s.adults, nullptr); }},
        // As the options' list of arts opens it on karate.
        {"art editor", &StylesKind,
         [] {
             WindowFactory::NewWindow editor(StylesKind);
             editor->setstyle(QStringLiteral("HQ.karate"), false);
             editor.show();
         }},
        // As the contract type editor opens it for a new option of a stored type.
        {"new payment option", &SchedulePaymentKind,
         [] {
             cContract type;
             type.setContractk(QStringLiteral("HQ.type1"));
             dlgschedpay editor;
             editor.newitem(type.contractk(), type);
             editor.exec();
         }},
        // As the transaction window opens it when Anna is sold an item that comes in sizes.
        {"size picker", &SizePickerKind,
         [s] {
             Routines::openpayment(s.anna, nullptr, -1, nullptr, QString());
             QWidget* sale = WindowFactory::loadedOfKind(PaymentKind).last();
             WindowFactory::NewWindow picker(SizePickerKind);
             picker->setup(sale, QStringLiteral("HQ.gi"), QVariant(), s.anna,
                           QStringLiteral("Anna Lee"), QStringLiteral("Karate gi"));
             picker.show();
         }},
    };
    rows.insert(rows.end(), onRecords.begin(), onRecords.end());
    return rows;
}

QStringList WindowSweepTest::sweepEach(const std::vector<Row>& windows, bool cancelFirst,
                                       Plant plant, const QString& yesTo, QStringList* asked)
{
    DecliningDialogs declining;
    MarkupWatch markup(declining, m_picture);
    declining.cancelFirst = cancelFirst;
    declining.yesTo = yesTo;
    declining.expected = sweeptest::expectedBox;
    UrlCatcher urls({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                     QStringLiteral("mailto")});
    FileWatch file(db());
    WindowSweeper sweeper(
        declining, [&file] { return file.commits(); }, [&file] { return file.contents(); });
    // The member browser's rows are what a user drags to the other windows; it is opened
    // beside them where it is not open yet.
    sweeper.dropFrom = []() -> GridView* { return browser().list(); };
    sweeper.looked = [&markup] { markup.lookAtShown(); };
    ModalCloser closer(sweeper);
    for (const Row& row : WindowSweepTest::windows(&school()))
        closer.sweptElsewhere(row.kind->name());
    PlantedKey planted(plant);
    QStringList findings;
    for (const Row& row : windows) {
        const auto found = [&](const QString& what) {
            findings << QStringLiteral("%1: %2").arg(QLatin1String(row.what), what);
        };
        const qsizetype logBefore = logText().size();
        declining.errors.clear();
        sweeper.restart();
        // Help's every item from the first window's menu bar; the other windows' Help menus
        // open the same.
        sweeper.sharedMenus = {QStringLiteral("&Windows")};
        if (row.kind != &MemberListKind)
            sweeper.sharedMenus << QStringLiteral("&Help");
        SweepPlace place;
        // A key that closes the window (Escape, a command's OK) opens it again for the next.
        for (SweepPlace last{-1}; !place.done && !sweeper.halted();) {
            if (place.control == last.control && place.key == last.key && place.list == last.list &&
                place.click == last.click && place.menu == last.menu &&
                place.chosen == last.chosen && place.again == last.again) {
                found(QStringLiteral("the window closes before the sweep gets any further"));
                break;
            }
            last = place;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closer.target(row.kind->name(), &place);
            declining.doing = QStringLiteral("opening");
            try {
                row.open();
            } catch (const std::exception& e) {
                found(QStringLiteral("opening failed: %1").arg(QString::fromUtf8(e.what())));
                break;
            }
            QCoreApplication::processEvents();
            if (place.done || closer.sweptModal)
                continue;
            QWidget* window = closer.shown;
            if (!window || !window->isVisible()) {
                const QList<QWidget*> open = WindowFactory::loadedOfKind(*row.kind);
                window = open.isEmpty() ? nullptr : open.last();
            }
            if (!window || !window->isVisible()) {
                found(QStringLiteral("no window opened"));
                break;
            }
            if (!m_picture.isEmpty() && place.control == 0 && place.list == 0) {
                declining.doing = QStringLiteral("the tips");
                hoverTips(window, markup);
            }
            sweeper.sweep(window, place);
        }
        if (!place.done && !sweeper.halted())
            found(QStringLiteral("the sweep never got to the end"));
        if (sweeper.presses == 0 && !sweeper.halted())
            found(QStringLiteral("no control took the focus"));
        closeOpenWindows();
        sweeper.noteUnasked(QStringLiteral("the windows' end"));

        for (const QString& error : declining.errors)
            found(QStringLiteral("a box: ") + error);
        for (const QString& shown : markup.takeFindings())
            found(shown);
        const QByteArray log = logText().mid(logBefore);
        if (log.contains("error in an event handler"))
            found(QStringLiteral("the log: ") + QString::fromUtf8(log));
        for (const QString& write : sweeper.unasked)
            found(QStringLiteral("written unasked: ") + write);
        if (!yesTo.isEmpty()) {
            if (declining.saidYes.isEmpty())
                found(QStringLiteral("\"%1\" was not asked again").arg(yesTo));
            else
                for (const QString& fault :
                     unsound() +
                         beyondTheQuestion(yesTo, row.what, sweeper.confirmed, declining.yesDoing))
                    found(QStringLiteral("Yes to %1: %2").arg(declining.saidYes, fault));
        }
    }
    if (asked)
        *asked = declining.asked;
    m_reached += QSet<QString>(closer.swept.cbegin(), closer.swept.cend());
    return findings;
}

void WindowSweepTest::markUpSchool()
{
    m_picture = HomeFolder::filePath(QStringLiteral("watched picture.png"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    if (!picture.save(m_picture))
        throw std::runtime_error("the watched picture could not be written");
    // The columns of names, descriptions and notes; keys, codes, file names and queries stay.
    const QStringList words = {QStringLiteral("given names"), QStringLiteral("surname"),
                               QStringLiteral("description"), QStringLiteral("contractconfigdesc"),
                               QStringLiteral("notes"),       QStringLiteral("name"),
                               QStringLiteral("room"),        QStringLiteral("dojang")};
    const QList<ShownAsText::Sample> samples = ShownAsText::markedUp(m_picture);
    int next = 0;
    for (const QString& table : ContractSchoolTest::rowsOn(
             db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                  "NOT LIKE 'sqlite_%' ORDER BY name"))) {
        for (const QString& column :
             ContractSchoolTest::rowsOn(db(),
                                        QStringLiteral("SELECT name FROM pragma_table_info(?) "
                                                       "ORDER BY cid"),
                                        {table})) {
            if (!words.contains(column, Qt::CaseInsensitive))
                continue;
            // A key (HQ.loc) names a row; a text of words has no dot in the small school.
            const QStringList ids = ContractSchoolTest::rowsOn(
                db(),
                QStringLiteral("SELECT rowid FROM [%1] WHERE typeof([%2]) = 'text' AND [%2] <> '' "
                               "AND instr([%2], '.') = 0 ORDER BY rowid")
                    .arg(table, column));
            for (const QString& id : ids) {
                db().execNative(QStringLiteral("UPDATE [%1] SET [%2] = ? || ' ' || [%2] WHERE "
                                               "rowid = ?")
                                    .arg(table, column),
                                {samples.at(next++ % samples.size()).text, id});
            }
        }
    }
    db().execNative("UPDATE members SET [given names] = ? || coalesce(' ' || [given names], '') "
                    "WHERE id = (SELECT min(id) FROM members)",
                    {samples.front().text});
    db().execNative("UPDATE members SET notes = ? WHERE id = (SELECT max(id) FROM members)",
                    {ShownAsText::megabyte()});
    nameOddly();
    DataLinks::reloadlists();
}

void WindowSweepTest::nameOddly()
{
    const QList<sweeptest::OddName>& names = sweeptest::oddNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i].text;
        const QString key = QStringLiteral("HQ.odd%1").arg(i);
        db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', ?, ?)", {key, name});
        db().execNative("INSERT INTO postcodes (suburb, state, postcode) VALUES (?, 'VIC', "
                        "'3000')",
                        {name});
        member(QStringLiteral("Odd"), name);
        db().execNative("INSERT INTO reports (db, k, name, file, prompt) VALUES ('HQ', ?, ?, "
                        "'members-by-art.rpt', 0)",
                        {key, name});
        db().execNative("INSERT INTO reporttables (db, k, reportk, tablename, sql, querydef) "
                        "SELECT db, k || ?, ?, tablename, sql, querydef FROM reporttables WHERE "
                        "reportk = 'HQ.byart'",
                        {QStringLiteral(".") + key, key});
        db().execNative("INSERT INTO [item types] (db, k, name, isstock) VALUES ('HQ', ?, ?, 1), "
                        "('HQ', ?, ?, 0)",
                        {key + QStringLiteral("item"), name, key + QStringLiteral("fee"), name});
        db().execNative("INSERT INTO [External Suppliers] (db, k, name, active) VALUES ('HQ', ?, "
                        "?, 1)",
                        {key, name});
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', ?, ?)",
                        {key + QStringLiteral("venue"), name});
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES ('HQ.1', ?)",
                        {key + QStringLiteral("venue")});
        db().execNative("INSERT INTO views (db, k, type, memberk, name, spec) VALUES ('HQ', ?, 1, "
                        "'HQ.1', ?, 'dHQ.loc')",
                        {key + QStringLiteral("view"), name});
    }
    db().execNative("INSERT INTO reportfolders (db, k, name) VALUES ('HQ', 'HQ.dashfolder', '-')");
    db().execNative("INSERT INTO reports (db, k, name, file, prompt, parent) VALUES ('HQ', "
                    "'HQ.infolder', ?, 'members-by-art.rpt', 0, 'HQ.dashfolder')",
                    {QString::fromLatin1(sweeptest::kReportInDashFolder)});
    db().execNative("INSERT INTO reporttables (db, k, reportk, tablename, sql, querydef) SELECT "
                    "db, k || '.infolder', 'HQ.infolder', tablename, sql, querydef FROM "
                    "reporttables WHERE reportk = 'HQ.byart'");
    db().execNative("UPDATE members SET family = ?, surname = surname || ' ' || ? WHERE k = ?",
                    {QStringLiteral("HQ.odd5"), names.back().text, school().anna});
}

bool WindowSweepTest::sweptOnASmallScreen(const char* test)
{
    if (!ChildTest::screenSize().isEmpty())
        return true;
    const ChildTest::Outcome child =
        ChildTest::run(QStringLiteral("WindowSweepTest.") + QLatin1String(test),
                       ChildTest::onScreen(QSize(1280, 720)));
    EXPECT_TRUE(child.ended) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    return false;
}

void WindowSweepTest::hoverTips(QWidget* window, MarkupWatch& markup)
{
    const auto showTip = [&markup](QWidget* widget, const QPoint& at) {
        QHelpEvent hover(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &hover);
        markup.lookAtShown();
        ShownAsText::closeTips();
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!widget->toolTip().isEmpty() && widget->isVisible())
            showTip(widget, widget->rect().center());
    }
    for (GridView* list : window->findChildren<GridView*>()) {
        if (!list->isVisible())
            continue;
        Grid& grid = list->grid();
        grid.flushView();
        for (int row = 0; row < std::min(grid.rowCount(), 3); ++row) {
            for (int column = 0; column < grid.itemModel()->columnCount(); ++column) {
                const QRect cell = list->visualRect(grid.itemModel()->indexOfRow(row, column));
                if (cell.isValid() && list->viewport()->rect().contains(cell.center()))
                    showTip(list->viewport(), cell.center());
            }
        }
    }
}

QStringList WindowSweepTest::beyondTheQuestion(const QString& question, const char* window,
                                               const QStringList& confirmed, const QString& doing)
{
    const QStringList allowed =
        sweeptest::tablesAYesMayChange(question, QString::fromLatin1(window));
    QStringList beyond;
    for (const QString& entry : confirmed) {
        if (!entry.startsWith(doing + QLatin1String(": ")))
            continue;
        for (const QString& table : entry.mid(doing.size() + 2).split(QLatin1String(", "))) {
            if (!allowed.contains(table))
                beyond << QStringLiteral("changed %1, which the question did not say").arg(table);
        }
    }
    return beyond;
}

QStringList WindowSweepTest::unsound()
{
    QStringList faults;
    const QString check = db().scalarNative(QStringLiteral("PRAGMA integrity_check")).toString();
    if (check != QLatin1String("ok"))
        faults << QStringLiteral("the file is damaged: ") + check;
    const QString sum =
        db().scalarNative(QStringLiteral("SELECT printf('%.2f', coalesce(sum(amt), 0)) FROM ledger "
                                         "WHERE deleted IS NULL"))
            .toString();
    if (sum != QLatin1String("0.00") && sum != QLatin1String("-0.00"))
        faults << QStringLiteral("the ledger sums to ") + sum;
    return faults;
}

void WindowSweepTest::copySchool(const QString& to)
{
    QFile::remove(to);
    db().execNative(QStringLiteral("VACUUM INTO ?"), {to});
}

void WindowSweepTest::restoreSchool(const QString& from)
{
    sqlite3* source = nullptr;
    const int opened =
        sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_backup* backup =
        opened == SQLITE_OK ? sqlite3_backup_init(db().handle(), "main", source, "main") : nullptr;
    const int copied = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    if (backup)
        sqlite3_backup_finish(backup);
    sqlite3_close(source);
    if (copied != SQLITE_DONE)
        throw std::runtime_error("the school could not be put back from " + from.toStdString());
    DataLinks::reloadlists();
}

QStringList WindowSweepTest::sweepAnsweringYesOnce(const std::vector<Row>& windows, Plant plant,
                                                   bool cancelFirst)
{
    QStringList findings;
    const QString before = HomeFolder::filePath(QStringLiteral("before the window.db"));
    const QString after = HomeFolder::filePath(QStringLiteral("after the window.db"));
    for (const Row& row : windows) {
        copySchool(before);
        QStringList asked;
        findings << sweepEach({row}, cancelFirst, plant, {}, &asked);
        // A question is asked again in the next window that asks it, where its Yes may do
        // something else.
        QSet<QString> answered;
        bool restored = false;
        for (const QString& question : asked) {
            if (answered.contains(question))
                continue;
            answered.insert(question);
            if (!restored)
                copySchool(after);
            restored = true;
            restoreSchool(before);
            findings << sweepEach({row}, cancelFirst, plant, question);
        }
        if (restored)
            restoreSchool(after);
    }
    return findings;
}

void WindowSweepTest::editedSchool()
{
    smallSchool();
    db().execNative("INSERT INTO taxlocation (db, k, name) VALUES ('HQ', 'HQ.tl', 'Main dojo')");
    db().execNative("INSERT INTO taxgroup (db, k, name) VALUES ('HQ', 'HQ.tg', 'Goods')");
    db().execNative("INSERT INTO accounts (db, k, name, acctype, display) VALUES ('HQ', "
                    "'HQ.taxacc', 'Sales tax', 7, 1)");
    db().execNative("INSERT INTO taxrate (db, k, name, rate, taxgroupk, taxlocationk, accountk) "
                    "VALUES ('HQ', 'HQ.tr', 'Sales tax', 0.07, 'HQ.tg', 'HQ.tl', 'HQ.taxacc')");
    db().execNative("INSERT INTO gradings (db, k, [membership number], artk, [when], result) "
                    "VALUES ('HQ', 'HQ.gr1', ?, 'HQ.karate', 45600, 'White')",
                    {school().anna});
    db().execNative("INSERT INTO [PO - Items] (db, k, [order], [item type], description, count, "
                    "buy) VALUES ('HQ', 'HQ.poi', 'HQ.po', 'HQ.gi', 'Karate gi', 2, 20.55)");
    db().execNative("UPDATE Rooms SET rent = 12.5 WHERE k = 'HQ.mat'");
    // A member window saves only a member of a family: Anna's can be saved as it stands.
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.lee', 'Lee')");
    db().execNative("UPDATE Members SET Family = 'HQ.lee' WHERE k = ?", {school().anna});
    // Nor an event without a length: the grading takes two hours.
    db().execNative("UPDATE [grading calendar] SET duration = 120 WHERE k = 'HQ.grading'");
    DBCalls::setsysvar(QStringLiteral("Location"), QStringLiteral("HQ.tl"));
    // Named, so that the options can be applied.
    DBCalls::setsysvar(QStringLiteral("Organisation"), QStringLiteral("Tiger Dojo"));
    DBCalls::loadsettings();
    DataLinks::reloadlists();
}

void WindowSweepTest::plantIn(QWidget* window, EditorPlant plant)
{
    if (plant == EditorPlant::None)
        return;
    if (plant == EditorPlant::BoxDayShifted) {
        for (DateBox* box : window->findChildren<DateBox*>()) {
            auto* filter = new DayShiftOnLeaving(box);
            box->lineEdit()->installEventFilter(filter);
        }
        return;
    }
    if (plant == EditorPlant::BoxCapitalised) {
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            // Boxes of their own, not the text of a list, date or number.
            QWidget* holder = box->parentWidget();
            if (!box->isReadOnly() && !qobject_cast<QComboBox*>(holder) &&
                !qobject_cast<QAbstractSpinBox*>(holder) && !qobject_cast<DateBox*>(holder))
                box->installEventFilter(new CapitalsOnLeaving(box));
        }
        return;
    }
    for (GridView* view : window->findChildren<GridView*>()) {
        auto* delegate = qobject_cast<GridDelegate*>(view->itemDelegate());
        QObject::connect(delegate, &GridDelegate::editorOpened, view,
                         [delegate, plant](int, int, QWidget* editor) {
                             if (plant == EditorPlant::DayShifted) {
                                 if (auto* date = qobject_cast<DateBox*>(editor))
                                     QTimer::singleShot(0, date, [date] {
                                         date->setDate(date->date().addDays(1));
                                     });
                                 return;
                             }
                             delegate->setEditorText(editor, [plant](const QVariant& value) {
                                 const bool number = value.typeId() == QMetaType::Double ||
                                                     value.canConvert<Db::Currency>();
                                 if (plant == EditorPlant::CentsDropped && number)
                                     return QString::number(qint64(value.toDouble()));
                                 return GridFormat::plainText(value);
                             });
                         });
    }
}

QStringList WindowSweepTest::openEachAndLeave(const std::vector<Row>& rows, OpenAndLeave::Pass pass,
                                              int* cellsOpened, EditorPlant plant)
{
    using Tables = QMap<QString, QStringList>;
    QStringList findings;
    const QString before = HomeFolder::filePath(QStringLiteral("before the editors.db"));
    DecliningDialogs declining;
    // A window closed after its OK was refused gives up what it holds.
    declining.cancelFirst = false;
    declining.expected = [](const Dialogs::Message& message) {
        // A stored class keeps its art: opening that cell says so.
        return sweeptest::expectedBox(message) ||
               message.title == QLatin1String("Cannot change style for classes");
    };
    FileWatch file(db());
    int cells = 0;
    for (const Row& row : rows) {
        const auto found = [&](const QString& what) {
            findings << QStringLiteral("%1: %2").arg(QLatin1String(row.what), what);
        };
        copySchool(before);
        const auto endedBy = [&](bool leaveEditors) {
            OpenAndLeave leaving(pass);
            const qsizetype logBefore = logText().size();
            declining.errors.clear();
            const auto work = [&](QWidget* window) {
                if (leaveEditors) {
                    declining.doing = QStringLiteral("leaving the editors");
                    plantIn(window, plant);
                    leaving.sweep(window);
                }
                declining.doing = QStringLiteral("its Apply or OK");
                if (window)
                    OpenAndLeave::confirm(window);
            };
            OpenAndLeaveCloser closer(row.kind->name(), work);
            declining.doing = QStringLiteral("opening");
            if (const QPointer<QWidget> window = openWatched(row, closer, found))
                work(window);
            closeOpenWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (leaveEditors) {
                for (const QString& shown : leaving.findings)
                    found(shown);
                cells += leaving.cells;
            }
            for (const QString& error : declining.errors)
                found(QStringLiteral("a box: ") + error);
            const QByteArray log = logText().mid(logBefore);
            if (log.contains("error in an event handler"))
                found(QStringLiteral("the log: ") + QString::fromUtf8(log));
            const Tables stored = file.contents();
            restoreSchool(before);
            return stored;
        };
        const Tables asOpened = endedBy(false);
        const Tables afterEditors = endedBy(true);
        for (auto table = asOpened.cbegin(); table != asOpened.cend(); ++table) {
            const QStringList now = afterEditors.value(table.key());
            if (now == *table)
                continue;
            QStringList gone = *table;
            QStringList came = now;
            for (const QString& kept : *table)
                came.removeOne(kept);
            for (const QString& kept : now)
                gone.removeOne(kept);
            found(QStringLiteral("%1 holds other rows: %2 for %3")
                      .arg(table.key(), came.join(QLatin1String("; ")).left(400),
                           gone.join(QLatin1String("; ")).left(400)));
        }
    }
    if (cellsOpened)
        *cellsOpened = cells;
    return findings;
}

QWidget* WindowSweepTest::openWatched(const Row& row, const OpenAndLeaveCloser& closer,
                                      const std::function<void(const QString&)>& found)
{
    try {
        row.open();
    } catch (const std::exception& e) {
        found(QStringLiteral("opening failed: %1").arg(QString::fromUtf8(e.what())));
    }
    QCoreApplication::processEvents();
    if (closer.modal)
        return nullptr;
    QWidget* window = closer.shown;
    if (!window || !window->isVisible()) {
        const QList<QWidget*> open = WindowFactory::loadedOfKind(*row.kind);
        window = open.isEmpty() ? nullptr : open.last();
    }
    if (!window)
        found(QStringLiteral("no window opened"));
    return window;
}

QStringList WindowSweepTest::lookAtEach(const std::vector<Row>& rows, const Look& look)
{
    QStringList findings;
    DecliningDialogs declining;
    declining.expected = sweeptest::expectedBox;
    for (const Row& row : rows) {
        const auto found = [&](const QString& what) {
            if (!what.isEmpty())
                findings << QStringLiteral("%1: %2").arg(QLatin1String(row.what), what);
        };
        declining.errors.clear();
        OpenAndLeaveCloser closer(row.kind->name(), [&](QWidget* window) {
            found(window ? look(row, window) : QStringLiteral("no window opened"));
        });
        if (QWidget* window = openWatched(row, closer, found))
            found(look(row, window));
        closeOpenWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& error : declining.errors)
            found(QStringLiteral("a box: ") + error);
    }
    return findings;
}

QStringList WindowSweepTest::kindsWithoutRow()
{
    std::set<const WindowKindBase*> swept;
    for (const School* school : {&this->school(), static_cast<const School*>(nullptr)}) {
        for (const Row& row : windows(school))
            swept.insert(row.kind);
    }
    QStringList missing;
    for (const WindowKindBase* kind : WindowFactory::registeredKinds()) {
        if (!swept.count(kind))
            missing << kind->name();
    }
    missing.sort();
    return missing;
}

// The small school in two halves, so that the test's shards share the work: the windows every
// school has, then the record windows on its stored records. Each question answered Yes once
// in each window that asks it.
TEST_F(WindowSweepTest, NoKeyOrClickInAnyWindowOfASmallSchoolCrashesShowsAnErrorOrWritesUnasked)
{
    smallSchool();
    std::vector<Row> rows = windows(&school());
    rows.resize(windows(nullptr).size());
    EXPECT_EQ(sweepAnsweringYesOnce(rows).join(QLatin1Char('\n')), QString());
    // An e-mail merge from a Print menu asks for the mail server; a member dropped on the
    // month with no lesson chosen asks which lesson.
    EXPECT_EQ(notReached({QStringLiteral("dlgMailServer"), QStringLiteral("dlgattendselect")}),
              QStringList());
}

TEST_F(WindowSweepTest, NoKeyOrClickInARecordWindowOfASmallSchoolCrashesShowsAnErrorOrWritesUnasked)
{
    smallSchool();
    std::vector<Row> rows = windows(&school());
    rows.erase(rows.begin(), rows.begin() + std::ssize(windows(nullptr)));
    EXPECT_EQ(sweepAnsweringYesOnce(rows).join(QLatin1Char('\n')), QString());
    // The report's date condition asks for its moment.
    EXPECT_EQ(notReached({QStringLiteral("dlgDateTimeEditor")}), QStringList());
}

// A school as it starts, just past the first-run wizard: its one member and venue, no class,
// nothing sold. Its windows' changes are given up where the small school's are kept on; each
// question is answered Yes once in each window that asks it, as on the small school.
TEST_F(WindowSweepTest, NoKeyOrClickInAnyWindowOfAnEmptySchoolCrashesShowsAnErrorOrWritesUnasked)
{
    emptySchool();
    EXPECT_EQ(sweepAnsweringYesOnce(windows(nullptr), Plant::None, false).join(QLatin1Char('\n')),
              QString());
    // It has no e-mail merge and no class: the check of the dialogs reached names what it
    // could not reach.
    EXPECT_EQ(notReached({QStringLiteral("dlgMailServer"), QStringLiteral("dlgattendselect"),
                          QStringLiteral("resultFieldsDialog")}),
              QStringList({QStringLiteral("dlgMailServer"), QStringLiteral("dlgattendselect")}));
}

// The windows swept are those main() registers: a kind added without a row fails.
inline const WindowKind<QWidget> PlantedKind{"plantedWindow"};

TEST_F(WindowSweepTest, EveryKindOfWindowTheProgramRegistersHasARow)
{
    EXPECT_EQ(kindsWithoutRow(), QStringList());
    WindowFactory::registerKind(PlantedKind, [] { return new QWidget; });
    EXPECT_EQ(kindsWithoutRow(), QStringList(QStringLiteral("plantedWindow")));
}

// F1 in every window that shows a menu bar opens the guide on its contents, whether or not its
// menus have a Help menu: each window is opened as its row opens it, on the small school, and
// F1 is pressed where its focus is.
namespace {

bool showsMenuBar(const QWidget* window)
{
    const QList<QMenuBar*> bars = window->findChildren<QMenuBar*>();
    return std::any_of(bars.cbegin(), bars.cend(), [window](const QMenuBar* bar) {
        return bar->window() == window && bar->isVisibleTo(window);
    });
}

// A planted fault: the window it watches takes F1 and does nothing with it.
class SwallowsF1 : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1;
    }
};

} // namespace

class WindowHelpKeyTest : public WindowSweepTest
{
protected:
    // What F1 did wrong in each window with a menu bar; `withBars` gets the rows that had one.
    // `deaf`: the rows whose window is planted to swallow F1.
    QStringList f1Findings(QStringList* withBars, const QStringList& deaf = {})
    {
        smallSchool();
        return lookAtEach(windows(&school()), [&](const Row& row, QWidget* window) {
            if (!showsMenuBar(window))
                return QString();
            *withBars << QLatin1String(row.what);
            if (deaf.contains(QLatin1String(row.what)))
                window->installEventFilter(new SwallowsF1(window));
            QWidget* focus = window->focusWidget();
            const QString pressed = HelpKey::contentsAfterF1(focus ? focus : window);
            help::inithelp(); // the press closed the help object; the help row opens it again
            return pressed;
        });
    }
};

TEST_F(WindowHelpKeyTest, F1InEveryWindowThatShowsAMenuBarOpensTheGuidesContents)
{
    QStringList withBars;
    EXPECT_EQ(f1Findings(&withBars).join(QLatin1Char('\n')), QString());
    // Among them the windows whose menus have no Help menu of their own.
    for (const char* without : {"locations", "new item", "item"})
        EXPECT_TRUE(withBars.contains(QLatin1String(without))) << without;
}

TEST_F(WindowHelpKeyTest, AWindowPlantedToSwallowF1FailsTheCheck)
{
    QStringList withBars;
    EXPECT_EQ(f1Findings(&withBars, {QStringLiteral("locations"), QStringLiteral("member")}),
              (QStringList{QStringLiteral("locations: no guide was shown"),
                           QStringLiteral("member: no guide was shown")}));
}

// A new record's window is titled with what it is, never a bare mark, no title (the program's
// name in the title bar) or a caption with an empty part: a part its record does not fill yet
// reads "New ...". Each opened as the program opens it.
TEST_F(WindowSweepTest, EveryNewRecordsWindowIsTitledWithWhatItIs)
{
    smallSchool();
    const std::vector<Row> all = windows(&school());
    const auto opener = [&all](const char* what) {
        const auto row = std::find_if(all.cbegin(), all.cend(),
                                      [what](const Row& r) { return qstrcmp(r.what, what) == 0; });
        if (row == all.cend())
            throw std::runtime_error(std::string("no row ") + what);
        return *row;
    };
    struct Case
    {
        Row row;
        const char* title;
    };
    const std::vector<Case> cases = {
        {opener("new member"), "New Student"},
        {opener("new transaction"), "Transaction-NON-REGISTERED PERSON"},
        {opener("new purchase order"), "New Purchase Order"},
        {opener("new item"), "New Stock Item*"},
        {opener("new supplier"), "New Supplier"},
        {opener("class time"), "Main Dojo:Friday New Class Time"},
        {opener("holiday"), "Holiday Editor"},
        {opener("new grading event"), "New Event"},
        {opener("new location"), "New Venue"},
        {opener("new report definition"), "New Report"},
        {opener("package"), "New Fee"},
        {opener("new contract requirement"), "Untitled Contract Config"},
        {{"new art", &StylesKind,
          [] {
              WindowFactory::NewWindow editor(StylesKind);
              editor->setstyle(QString(), false);
              editor.show();
          }},
         "New Style"},
        {{"new contract type", &ContractTypeKind,
          [] {
              dlgcontracttype editor;
              editor.setagreement(QString());
              editor.exec();
          }},
         "Untitled Contract Type"},
    };
    std::vector<Row> rows;
    QStringList expected;
    for (const Case& c : cases) {
        rows.push_back(c.row);
        expected << QStringLiteral("%1: %2").arg(QLatin1String(c.row.what), QLatin1String(c.title));
    }
    EXPECT_EQ(lookAtEach(rows,
                         [](const Row&, QWidget* window) {
                             const QString title = window->windowTitle();
                             return title.isEmpty() ? QStringLiteral("(no title)") : title;
                         }),
              expected);
}

// The sweep's own test: a fault of each kind it claims to catch, planted behind a key of the
// member list, fails it, and says what.
TEST_F(WindowSweepTest, EachFaultPlantedBehindAKeyOfTheMemberListFailsTheSweep)
{
    struct Case
    {
        Plant plant;
        const char* says;
        const char* alsoSays = "";
        bool answersYes = false; // the sweep that answers each question Yes once
    };
    const Case cases[] = {
        {Plant::GuardedError, "the log: ", "F11: Error: \"a planted failure"},
        {Plant::CriticalBox, "F11: Members: \"A planted critical box.\""},
        {Plant::WarningBox, "F11: Members: \"A planted warning.\""},
        {Plant::TableWrite, "F11: Members"},
        {Plant::SecondConnectionWrite, "F11: Members"},
        {Plant::UserVersion, "F11: the file's header"},
        {Plant::CreateTable, "F11: the schema"},
        {Plant::CreateTableAs, "F11: the schema"},
        {Plant::UnbalancedOnYes,
         "F11: Planted question: \"Post one side of an entry?\": the ledger sums to 5.00",
         "F11: Planted question: \"Post one side of an entry?\": changed ledger, which the "
         "question did not say",
         true},
    };
    smallSchool();
    const std::vector<Row> all = windows(&school());
    const std::vector<Row> browserOnly(all.begin(), all.begin() + 1);
    ASSERT_EQ(browserOnly.front().kind, &MemberListKind);
    const QVariant version = db().scalarNative(QStringLiteral("PRAGMA user_version"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const QString findings = (c.answersYes ? sweepAnsweringYesOnce(browserOnly, c.plant)
                                               : sweepEach(browserOnly, true, c.plant))
                                     .join(QLatin1Char('\n'));
        EXPECT_TRUE(findings.contains(QLatin1String(c.says))) << findings.toStdString();
        EXPECT_TRUE(findings.contains(QLatin1String(c.alsoSays))) << findings.toStdString();
        db().execNative(QStringLiteral("DROP TABLE IF EXISTS planted"));
        db().execNative(QStringLiteral("PRAGMA user_version = %1").arg(version.toInt()));
    }
    // Unplanted, the same sweep passes; so does the fault only an empty school shows.
    EXPECT_EQ(sweepAnsweringYesOnce(browserOnly).join(QLatin1Char('\n')), QString());
    EXPECT_EQ(sweepEach(browserOnly, true, Plant::FirstClassUnasked).join(QLatin1Char('\n')),
              QString());

    // A question the member list asks too, where its Yes is harmless, is answered Yes in the
    // contracts all the same.
    const std::vector<Row> twoWindows(all.begin(), all.begin() + 2);
    ASSERT_EQ(twoWindows.back().kind, &ContractsKind);
    const QStringList findings =
        sweepAnsweringYesOnce(twoWindows, Plant::UnbalancedOnYesInContracts);
    const auto of = [&findings](const char* window) {
        return findings.filter(QRegularExpression(QStringLiteral("^%1: ").arg(window)));
    };
    EXPECT_EQ(of("member browser"), QStringList());
    EXPECT_TRUE(of("contracts")
                    .join(QLatin1Char('\n'))
                    .contains(QLatin1String("F11: Planted question: \"Post one side of an "
                                            "entry?\": the ledger sums to 5.00")))
        << findings.join(QLatin1Char('\n')).toStdString();
}

// The small school with its texts made markup of every kind: every window shows them as they
// stand, in its labels, tips and questions, fits its boxes on the screen and opens no file a text
// names. In two halves, as the sweeps of the small school.
TEST_F(WindowSweepTest, EveryWindowOfASchoolWhoseTextsAreMarkupShowsThemAsTheyStand)
{
    if (!sweptOnASmallScreen("EveryWindowOfASchoolWhoseTextsAreMarkupShowsThemAsTheyStand"))
        return;
    smallSchool();
    markUpSchool();
    std::vector<Row> rows = windows(&school());
    rows.resize(windows(nullptr).size());
    EXPECT_EQ(sweepEach(rows, true).join(QLatin1Char('\n')), QString());
}

TEST_F(WindowSweepTest, EveryRecordWindowOfASchoolWhoseTextsAreMarkupShowsThemAsTheyStand)
{
    if (!sweptOnASmallScreen("EveryRecordWindowOfASchoolWhoseTextsAreMarkupShowsThemAsTheyStand"))
        return;
    smallSchool();
    markUpSchool();
    std::vector<Row> rows = windows(&school());
    rows.erase(rows.begin(), rows.begin() + std::ssize(windows(nullptr)));
    EXPECT_EQ(sweepEach(rows, true).join(QLatin1Char('\n')), QString());
}

// Every editable cell of each window of a small school, and every box, opened and left without
// typing, every way a user leaves it, changes nothing the window shows, nor, after its Apply,
// Save or OK, anything its file holds.
TEST_F(WindowSweepTest, EveryEditorOfEveryWindowOpenedAndLeftChangesNothingShownOrStored)
{
    expectEveryWindowKept(OpenAndLeave::Pass::Left);
}

// Every editable cell of each window of a small school typed over with the text its editor
// shows keeps its value: what an editor shows is read back as the value it came from.
TEST_F(WindowSweepTest, EveryCellTypedOverWithTheTextItsEditorShowsKeepsItsValue)
{
    expectEveryWindowKept(OpenAndLeave::Pass::TypedOver);
}

// The passes' own test: each fault planted in the editors of a window it shows in fails one pass
// or both, naming the place, and what the window's own save then stored.
TEST_F(WindowSweepTest, EachFaultPlantedInAnEditorFailsTheOpenAndLeavePasses)
{
    struct Case
    {
        EditorPlant plant;
        const char* window;
        bool failsLeft; // a fault of what an editor shows fails only the pass that types it
        QStringList says;
    };
    const Case cases[] = {
        {EditorPlant::RateAsFraction, "options", false, {"taxrate holds other rows"}},
        {EditorPlant::CentsDropped, "location", false, {"Rooms holds other rows"}},
        {EditorPlant::DayShifted,
         "member",
         true,
         {"tlstgradings row 1 \"When\"", "gradings holds other rows"}},
        {EditorPlant::BoxDayShifted,
         "grading event",
         true,
         {"mdate, its calendar dropped", "grading calendar holds other rows"}},
        {EditorPlant::BoxCapitalised,
         "member",
         true,
         {"txtsurname, taken into and left", "Members holds other rows"}},
    };
    editedSchool();
    const std::vector<Row> all = windows(&school());
    for (const Case& c : cases) {
        const auto row = std::find_if(all.cbegin(), all.cend(), [&](const Row& r) {
            return QLatin1String(r.what) == QLatin1String(c.window);
        });
        ASSERT_NE(row, all.cend()) << c.window;
        for (const OpenAndLeave::Pass pass :
             {OpenAndLeave::Pass::Left, OpenAndLeave::Pass::TypedOver}) {
            const bool typed = pass == OpenAndLeave::Pass::TypedOver;
            SCOPED_TRACE(std::string(c.window) + (typed ? ", typed over" : ", left"));
            const QString findings =
                openEachAndLeave({*row}, pass, nullptr, c.plant).join(QLatin1Char('\n'));
            // A box is typed into by neither pass: only leaving it shows its fault.
            const bool inABox =
                c.plant == EditorPlant::BoxDayShifted || c.plant == EditorPlant::BoxCapitalised;
            const bool fails = typed ? !inABox : c.failsLeft;
            for (const QString& says : c.says)
                EXPECT_EQ(findings.contains(says), fails) << says.toStdString() << "\n"
                                                          << findings.toStdString();
            EXPECT_EQ(openEachAndLeave({*row}, pass).join(QLatin1Char('\n')), QString());
        }
    }
}

// The watch's own test: a member's name shown as markup behind a key of the member list, in a
// label or in a box past the dialog layer, fails the sweep, and so does the picture it names
// being opened; so do a window widened by an uncapped combo, a member window widened by its
// longest venue, and menus that read the report or view names as captions.
TEST_F(WindowSweepTest, AMemberNameShownAsMarkupBehindAKeyFailsTheSweep)
{
    if (!sweptOnASmallScreen("AMemberNameShownAsMarkupBehindAKeyFailsTheSweep"))
        return;
    struct Case
    {
        Plant plant;
        const char* says;
        const char* andThen = ""; // said after it in the same finding
    };
    const Case cases[] = {
        {Plant::RichLabel, "F11: frmStudents"},
        {Plant::RichLabel, "member browser: the picture a text names was opened"},
        {Plant::RichBox, "F11: QMessageBox \"Members\" shows"},
        {Plant::UncappedCombo, "F11: QWidget \"\" is larger than the screen"},
        {Plant::MarkupCaption, "shows \"Xanthe heading\" as a heading"},
        {Plant::MarkupCaption, "reads an access key from \"Tom & Jerry Yarrow"},
        {Plant::MarkupCaption, "shows part of \"Tab\tZephyr\" as a shortcut"},
        {Plant::ViewCaptions, "shows \"Xanthe heading\" as a heading"},
        {Plant::ViewCaptions, "reads an access key from \"Tom & Jerry Yarrow"},
        {Plant::VenueWidensMemberWindow, "F11: frmStudent", "is larger than the screen"},
    };
    smallSchool();
    markUpSchool();
    const std::vector<Row> browserOnly = {windows(&school()).front()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const QStringList findings = sweepEach(browserOnly, true, c.plant);
        EXPECT_TRUE(std::any_of(findings.cbegin(), findings.cend(), [&c](const QString& finding) {
            const qsizetype at = finding.indexOf(QLatin1String(c.says));
            return at >= 0 && finding.indexOf(QLatin1String(c.andThen), at) >= 0;
        })) << findings.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(sweepEach(browserOnly, true).join(QLatin1Char('\n')), QString());
}

// A fault the small school never shows, as it has a class: the empty school's sweep fails on it.
TEST_F(WindowSweepTest, AFaultOnlyAnEmptySchoolShowsFailsItsSweep)
{
    emptySchool();
    const std::vector<Row> browserOnly = {windows(nullptr).front()};
    const QString findings =
        sweepEach(browserOnly, false, Plant::FirstClassUnasked).join(QLatin1Char('\n'));
    EXPECT_TRUE(findings.contains(QLatin1String("member browser: the log: ")))
        << findings.toStdString();
    EXPECT_TRUE(findings.contains(QLatin1String("F11: Error: "))) << findings.toStdString();
}

// A crash behind the key ends the sweep's process: run in a child, it must die of it.
TEST_F(WindowSweepTest, ACrashPlantedBehindAKeyOfTheMemberListEndsTheSweep)
{
    if (qEnvironmentVariableIsSet(kCrashChild)) {
        smallSchool();
        const std::vector<Row> all = windows(&school());
        sweepEach({all.front()}, true, Plant::Crash);
        return; // not reached when the sweep pressed the key
    }
    QProcessEnvironment env = ChildTest::environment();
    env.insert(kCrashChild, QStringLiteral("1"));
    // The child dies before it can remove its folders: they go with this one.
    const QTemporaryDir childTemp;
    ASSERT_TRUE(childTemp.isValid());
    env.insert(QStringLiteral("TMPDIR"), childTemp.path());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    ChildTest::start(
        child, QStringLiteral("WindowSweepTest.ACrashPlantedBehindAKeyOfTheMemberListEndsTheSweep"),
        env);
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
}
