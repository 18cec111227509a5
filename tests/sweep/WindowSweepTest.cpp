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
#include "billing/ui/dlgschedpay.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/HomeFolder.h"
#include "core/Log.h"
#include "core/RoutinesUser.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/dlgWizard1.h"
#include "core/ui/help.h"
#include "lists/ui/MainListFrame.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/frmStudent.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusPrint.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/querypanel/ui/QueryPanel.h"
#include "reports/QueryModelInstall.h"
#include "reports/cReportTables.h"
#include "schedule/ui/frmMonth.h"
#include "tests/support/ChildTest.h"
#include "tests/support/MoneySchoolTest.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

using sweeptest::DecliningDialogs;
using sweeptest::ModalCloser;
using sweeptest::SweepPlace;
using sweeptest::WindowSweeper;

// Tables the program writes without asking, left out of the comparison: the window layout
// (size, column widths and sort of each window kind) is kept whenever a window is sized, a
// column moved or a header clicked, as the user expects of every list.
const QStringList kLayoutTables = {QStringLiteral("windowdefaults")};

// Boxes with a critical or warning icon that rightly come where the sweep goes: their title (any
// when empty), a part of their text, and why they are right.
struct ExpectedBox
{
    const char* title;
    const char* text;
    const char* why;
};
const std::vector<ExpectedBox> kExpectedBoxes = {
    {"Organisation", "\"Organisation\" on the General tab is empty.",
     "the options' OK with the school's name left empty"},
    {"Class not found", "You have not selected a valid day and time for this class",
     "a member number typed in the month before a lesson is chosen"},
    {"Mandatory field", "A ", "a member's required field left empty, asked what is wrong"},
    {"No Cashdrawer", "There is no cashdraw currently configured",
     "the drawer opened where none is set up"},
    {"Not a date", " box is empty. Type a day of the calendar",
     "OK with a required date box left empty"},
    {"", "which is not a whole number.", "letters typed into a box of whole numbers"},
    {"", "which is not an amount of money.",
     "letters typed into an amount, then the window closed or saved"},
    {"Calculate based on last ... days", "is empty.",
     "an art saved with its rating days left empty"},
    {"Report Template", "is not a report layout or mail-merge document of the reports folder",
     "a report's file name typed that names no layout"},
    {"Save Changes?", "The current changes are not saved",
     "a purchase order printed while it has unsaved changes"},
    {"Order Locked", "You cannot modify an order that has already been sent.",
     "Delete on the lines of an order already sent"},
    {"Cannot Remove Member", "you need to remove this person from the contract requirement",
     "Delete on the member a contract is signed for"},
    {"Unable to delete event", "No event selected.", "Cancel the event with no event listed"},
    {"Cannot Cancel Event", "there are people listed against it",
     "Cancel the event a member was dropped on"},
    {"No Matches", "Person not known", "a member number typed in the month that no member has"},
    {"Mail Server", "Enter the ", "OK on the mail server with a box empty or no address in it"},
    {"Grading Event",
     "The grading event was not saved: ", "Yes to saving an event with a required box left empty"},
    {"Sign Contract",
     "The contract was not signed: ", "Yes to signing with a required choice left open"},
    {"Incorrectly Configured Reports", "At least one report has not been configured",
     "Yes to saving a class time with a report row added and left empty"},
    {"No event selected", "You have not selected an event.",
     "a member dropped on the events where no event is chosen"},
    {"No Package", "You need to drop the fee item onto a specific package.",
     "a member dropped on the packages, which take fee items"},
    {"Not a fee", "You can only drop fee items on this list.",
     "a member dropped on a package's discounts, which take fee items"},
};

bool expectedBox(const Dialogs::Message& message)
{
    return std::any_of(kExpectedBoxes.cbegin(), kExpectedBoxes.cend(), [&](const ExpectedBox& box) {
        return (!*box.title || message.title == QLatin1String(box.title)) &&
               message.text.contains(QLatin1String(box.text));
    });
}

// What a Yes (or OK) to each question may change in the school's file: the tables its text
// speaks of, by the question's title and, where one title asks of different things, the
// windows (rows) that ask it; a change elsewhere fails.
struct YesChange
{
    const char* title;
    const char* tables;       // separated by '|'
    const char* windows = ""; // separated by '|'; "": any
};
const std::vector<YesChange> kYesChanges = {
    {"Confirm Deletion", "Fee Groups"},         // a package
    {"Event Cancellation", "grading calendar"}, // the grading event
    {"Confirm new family", "family"},
    {"Save Changes?", "views"}, // the planner's saved views, as Rename/Delete Views asks
    {"Confirm Deletion", "Contract Type", "packages"},
    {"Confirm Deletion", "reportfolders|reports|reporttables", "reports"},
    // "Save changes to ...?": the window's own record.
    {"Save Changes", "item types|item stock", "item|new item"},
    {"Save Changes", "External Suppliers", "supplier|new supplier"},
    {"Save Changes", "reports|reporttables", "report definition|new report definition"},
};

// What the key planted on the member list does in the sweep's own test: a fault of each kind
// the sweep claims to catch.
enum class Plant
{
    None,
    Crash,
    GuardedError,
    CriticalBox,
    WarningBox,
    TableWrite,
    SecondConnectionWrite,
    UserVersion,
    CreateTable,
    CreateTableAs,
    UnbalancedOnYes, // a question whose Yes posts one side of a ledger entry, unsaid
    // The same question in the member list and the contracts: Yes changes nothing in the
    // first, and posts one side of an entry in the second.
    UnbalancedOnYesInContracts,
    FirstClassUnasked, // reads the school's first class as if every school had one
};

// The key the plant hides behind, one the sweep gives every control.
constexpr Qt::Key kPlantKey = Qt::Key_F11;
const char* const kCrashChild = "TALVORA_SWEEP_CRASH_CHILD";

// Does the plant's fault the first time the plant key is pressed in a member list (and in the
// contracts, for the plant that asks there too); the program itself holds no plant.
class PlantedKey : public QObject
{
public:
    explicit PlantedKey(Plant plant) : m_plant(plant)
    {
        if (m_plant != Plant::None)
            qApp->installEventFilter(this);
    }
    ~PlantedKey() override { qApp->removeEventFilter(this); }
    PlantedKey(const PlantedKey&) = delete;
    PlantedKey& operator=(const PlantedKey&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
            static_cast<QKeyEvent*>(event)->key() != kPlantKey)
            return false;
        const WindowKindBase* kind = WindowKinds::of(static_cast<QWidget*>(watched)->window());
        const bool contracts =
            kind == &ContractsKind && m_plant == Plant::UnbalancedOnYesInContracts;
        if ((kind != &MemberListKind && !contracts) || m_done.contains(kind))
            return false;
        m_done.insert(kind);
        Db::Connection& program = DBCalls::gConn();
        switch (m_plant) {
        case Plant::None:
            break;
        case Plant::Crash:
            std::raise(SIGSEGV);
            break;
        case Plant::GuardedError:
            EventGuard::run([] { throw std::runtime_error("a planted failure"); });
            break;
        case Plant::CriticalBox:
            Dialogs::inform(QStringLiteral("Members"), QStringLiteral("A planted critical box."),
                            Dialogs::Icon::Critical);
            break;
        case Plant::WarningBox:
            Dialogs::inform(QStringLiteral("Members"), QStringLiteral("A planted warning."),
                            Dialogs::Icon::Warning);
            break;
        case Plant::TableWrite:
            program.execNative(QStringLiteral("UPDATE members SET surname = 'Planted'"));
            break;
        case Plant::SecondConnectionWrite:
            Db::openAux(program)->execNative(
                QStringLiteral("UPDATE members SET surname = 'Written apart'"));
            break;
        case Plant::UserVersion:
            program.execNative(QStringLiteral("PRAGMA user_version = 4242"));
            break;
        case Plant::CreateTable:
            program.execNative(QStringLiteral("CREATE TABLE planted (x INTEGER)"));
            break;
        case Plant::CreateTableAs:
            program.execNative(
                QStringLiteral("CREATE TABLE planted AS SELECT k FROM members WHERE 0"));
            break;
        case Plant::UnbalancedOnYes:
            if (Dialogs::confirm(QStringLiteral("Planted question"),
                                 QStringLiteral("Post one side of an entry?")))
                program.execNative(QStringLiteral("INSERT INTO ledger (db, k, amt) VALUES ('HQ', "
                                                  "'HQ.planted', 5)"));
            break;
        case Plant::UnbalancedOnYesInContracts:
            if (Dialogs::confirm(QStringLiteral("Planted question"),
                                 QStringLiteral("Post one side of an entry?")) &&
                contracts)
                program.execNative(QStringLiteral("INSERT INTO ledger (db, k, amt) VALUES ('HQ', "
                                                  "'HQ.planted', 5)"));
            break;
        case Plant::FirstClassUnasked:
            EventGuard::run([&program] {
                program.openRecordset(QStringLiteral("SELECT description FROM Classes"))
                    ->value(QStringLiteral("description"));
            });
            break;
        }
        return true;
    }

private:
    Plant m_plant;
    QSet<const WindowKindBase*> m_done; // the kinds of window the plant has done its fault in
};

// The school's file as a connection of its own sees it: a count that moves with every commit
// of any other connection (its rows, schema or header), and what it holds.
class FileWatch
{
public:
    explicit FileWatch(const Db::Connection& program) : m_look(Db::openAux(program)) {}

    qint64 commits()
    {
        return m_look->scalarNative(QStringLiteral("PRAGMA data_version")).toLongLong();
    }

    // Each table's rows, as text, in their stored order; the schema and the file's header as
    // tables of their own.
    QMap<QString, QStringList> contents()
    {
        QMap<QString, QStringList> all;
        for (const QString& name : ContractSchoolTest::rowsOn(
                 *m_look, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                         "'table' AND name NOT LIKE 'sqlite_%' ORDER BY "
                                         "name"))) {
            if (!kLayoutTables.contains(name, Qt::CaseInsensitive))
                all.insert(name, ContractSchoolTest::rowsOn(
                                     *m_look, QStringLiteral("SELECT * FROM [%1]").arg(name)));
        }
        all.insert(QStringLiteral("the schema"),
                   ContractSchoolTest::rowsOn(
                       *m_look, QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                               "sqlite_master ORDER BY type, name")));
        all.insert(
            QStringLiteral("the file's header"),
            ContractSchoolTest::rowsOn(*m_look, QStringLiteral("SELECT * FROM pragma_user_version, "
                                                               "pragma_application_id")));
        return all;
    }

private:
    std::unique_ptr<Db::Connection> m_look;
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
        QueryModelInstall::installIfMissing(); // as start-up does, for the report's query panel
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

    // Of the dialogs named by their class, those no sweep of this test has swept.
    QStringList notReached(const QStringList& classes) const
    {
        QStringList missing;
        for (const QString& name : classes) {
            if (std::none_of(m_reached.cbegin(), m_reached.cend(), [&](const QString& swept) {
                    return swept.startsWith(name + QLatin1Char(' '));
                }))
                missing << name;
        }
        return missing;
    }

private:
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
    declining.cancelFirst = cancelFirst;
    declining.yesTo = yesTo;
    declining.expected = expectedBox;
    UrlCatcher urls({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                     QStringLiteral("mailto")});
    FileWatch file(db());
    WindowSweeper sweeper(
        declining, [&file] { return file.commits(); }, [&file] { return file.contents(); });
    // The member browser's rows are what a user drags to the other windows.
    sweeper.dropFrom = []() -> GridView* {
        const QList<QWidget*> open = WindowFactory::loadedOfKind(MemberListKind);
        return open.isEmpty() ? nullptr : dynamic_cast<MainListFrame&>(*open.first()).list();
    };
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

QStringList WindowSweepTest::beyondTheQuestion(const QString& question, const char* window,
                                               const QStringList& confirmed, const QString& doing)
{
    QStringList allowed;
    for (const YesChange& change : kYesChanges) {
        const QStringList windows = QString::fromLatin1(change.windows).split(QLatin1Char('|'));
        if (question == QLatin1String(change.title) &&
            (!*change.windows || windows.contains(QLatin1String(window))))
            allowed << QString::fromLatin1(change.tables).split(QLatin1Char('|'));
    }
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
}

// The windows swept are those main() registers: a kind added without a row fails.
inline const WindowKind<QWidget> PlantedKind{"plantedWindow"};

TEST_F(WindowSweepTest, EveryKindOfWindowTheProgramRegistersHasARow)
{
    EXPECT_EQ(kindsWithoutRow(), QStringList());
    WindowFactory::registerKind(PlantedKind, [] { return new QWidget; });
    EXPECT_EQ(kindsWithoutRow(), QStringList(QStringLiteral("plantedWindow")));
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
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    ChildTest::start(
        child, QStringLiteral("WindowSweepTest.ACrashPlantedBehindAKeyOfTheMemberListEndsTheSweep"),
        env);
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
}
