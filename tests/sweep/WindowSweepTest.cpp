// Every window a user can open, opened as the program opens it on a small school with rows in
// it and on a school as it starts, is given every key and click a user gives
// (tests/sweep/WindowSweep.h): none may crash, show an error box from an event handler or write
// to the school's file what nobody confirmed. Every question is declined, every dialog of the
// program's own cancelled once it has been swept.
#include "tests/sweep/WindowSweep.h"

#include "billing/cContract.h"
#include "billing/ui/dlgContract.h"
#include "billing/ui/dlgschedpay.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Log.h"
#include "core/RoutinesUser.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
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
#include "schedule/ui/frmMonth.h"
#include "tests/support/MoneySchoolTest.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <functional>
#include <optional>

namespace {

using sweeptest::DecliningDialogs;
using sweeptest::ModalCloser;
using sweeptest::SweepPlace;
using sweeptest::WindowSweeper;

// Tables the program writes without asking, left out of the comparison: the window layout
// (size, column widths and sort of each window kind) is kept whenever a window is sized, a
// column moved or a header clicked, as the user expects of every list.
const QStringList kLayoutTables = {QStringLiteral("windowdefaults")};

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
        DataLinks::reloadlists(); // as the login loads them
        m_windows.emplace();
        help::inithelp(); // as start-up makes the help object, for F1 and the Help menu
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
        // The shipped sample "Members by Art" on the two extracts it reads, offered everywhere.
        db().execNative("INSERT INTO reports (db, k, name, file, prompt) VALUES ('HQ', "
                        "'HQ.byart', 'Members by Art', 'members-by-art.rpt', 0)");
        db().execNative(
            "INSERT INTO reporttables (db, k, reportk, tablename, sql) VALUES ('HQ', 'HQ.t1', "
            "'HQ.byart', 'Member List', 'SELECT k as [Member], [given names] as [Member Given "
            "Name], surname as [Member Surname], null as [Member Picture], ''HQ.karate'' as "
            "[Grade Style] from members'), ('HQ', 'HQ.t2', 'HQ.byart', 'Member Gradings', "
            "'SELECT [membership number] as [Event Attendee], [when] as [Promotion Date and "
            "Time], result as [Result Belt Description] from gradings')");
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

    // Each table's rows, as text, in their stored order.
    QMap<QString, QStringList> tables()
    {
        QMap<QString, QStringList> all;
        for (const QString& name :
             rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
            if (!kLayoutTables.contains(name, Qt::CaseInsensitive))
                all.insert(name, rows(QStringLiteral("SELECT * FROM [%1]").arg(name)));
        }
        return all;
    }

    qint64 changes()
    {
        return db().scalarNative(QStringLiteral("SELECT total_changes()")).toLongLong();
    }

    static QByteArray logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The member browser, opened as Windows > Student Browser opens it.
    static MainListFrame& browser()
    {
        const QList<QWidget*> open = WindowFactory::loadedOfKind(MemberListKind);
        if (!open.isEmpty())
            return dynamic_cast<MainListFrame&>(*open.first());
        PopupMenu bar;
        menus::doWindowMenu(bar, QStringLiteral("browse"), nullptr, QString(),
                            QStringLiteral("HQ.loc"));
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
    // Sweeps each window in turn; each must neither crash, nor show an error, nor write unasked.
    // `cancelFirst`: a question with Cancel and No is answered Cancel, else No.
    void sweepEach(const std::vector<Row>& windows, bool cancelFirst);

private:
    std::optional<ProgramWindows> m_windows;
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
        {"month", &MonthKind, [] { karateMonth(); }},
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
        {"report definition", &ReportKind,
         [] {
             Routines::openreport(
                 DBCalls::gConn()
                     .scalarNative(QStringLiteral("SELECT k FROM reports ORDER BY id LIMIT 1"))
                     .toString(),
                 false, {});
         }},
        {"contract signing", &ContractKind, [s] { dlgContract::sign(s.adults, nullptr); }},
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
        // A sample report run from the member browser's Print menu.
        {"report preview", &ReportPreviewKind,
         [] {
             MainListFrame& list = browser();
             menus::fillPrintMenu(list.menubar(), &list);
             choose(list, "report.HQ.byart");
         }},
    };
    rows.insert(rows.end(), onRecords.begin(), onRecords.end());
    return rows;
}

void WindowSweepTest::sweepEach(const std::vector<Row>& windows, bool cancelFirst)
{
    DecliningDialogs declining;
    declining.cancelFirst = cancelFirst;
    UrlCatcher urls({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                     QStringLiteral("mailto")});
    WindowSweeper sweeper(
        declining, [this] { return changes(); }, [this] { return tables(); });
    ModalCloser closer(sweeper);
    for (const Row& row : windows) {
        SCOPED_TRACE(row.what);
        const qsizetype logBefore = logText().size();
        declining.errors.clear();
        sweeper.restart();
        SweepPlace place;
        // A key that closes the window (Escape, a command's OK) opens it again for the next.
        for (SweepPlace last{-1}; !place.done;) {
            if (place.control == last.control && place.key == last.key && place.list == last.list &&
                place.click == last.click && place.menu == last.menu &&
                place.chosen == last.chosen) {
                ADD_FAILURE() << "the window closes before the sweep gets any further";
                break;
            }
            last = place;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closer.target(row.kind->name(), &place);
            declining.doing = QStringLiteral("opening");
            try {
                row.open();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "opening failed: " << e.what();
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
                ADD_FAILURE() << "no window opened";
                break;
            }
            sweeper.sweep(window, place);
        }
        EXPECT_TRUE(place.done) << "the sweep never got to the end";
        EXPECT_GT(sweeper.presses, 0) << "no control took the focus";
        closeOpenWindows();
        sweeper.noteUnasked(QStringLiteral("the windows' end"));

        EXPECT_EQ(declining.errors, QStringList());
        const QByteArray log = logText().mid(logBefore);
        EXPECT_FALSE(log.contains("error in an event handler")) << log.toStdString();
        EXPECT_EQ(sweeper.unasked, QStringList());
    }
}

TEST_F(WindowSweepTest, NoKeyOrClickInAnyWindowOfASmallSchoolCrashesShowsAnErrorOrWritesUnasked)
{
    smallSchool();
    sweepEach(windows(&school()), true);
}

// A school as it starts: no member, no location, no class, nothing sold. Its windows' changes
// are given up where the small school's are kept on.
TEST_F(WindowSweepTest, NoKeyOrClickInAnyWindowOfAnEmptySchoolCrashesShowsAnErrorOrWritesUnasked)
{
    sweepEach(windows(nullptr), false);
}
