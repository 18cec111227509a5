// The record windows against changes made elsewhere while they were open, in another window of
// the program where it can have one beside them, else through a second connection: a change to
// another field is kept beside the one saved here, a change to the same field refuses the save
// naming the record and the field, writes nothing and shows what is stored, and a record deleted
// or cancelled takes nothing and leaves a list.
#include "billing/Financials.h"
#include "billing/cContract.h"
#include "billing/ui/CoverageMenu.h"
#include "billing/ui/DiscountsTab.h"
#include "billing/ui/FeeLists.h"
#include "billing/ui/FeePackagesTab.h"
#include "billing/ui/dlgcontractconfig.h"
#include "billing/ui/dlgcontracttype.h"
#include "billing/ui/dlgfee.h"
#include "billing/ui/dlgfeemodify.h"
#include "billing/ui/dlgschedpay.h"
#include "billing/ui/frmFees.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/GradingQueries.h"
#include "grading/ui/GradingWindows.h"
#include "grading/ui/dlgStyles.h"
#include "grading/ui/dlgevent.h"
#include "grading/ui/frmEvent.h"
#include "lists/DragSource.h"
#include "members/customfields.h"
#include "members/ui/CustomFieldsTab.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/ResultsTab.h"
#include "members/ui/frmStudent.h"
#include "menus/ui/menusRecord.h"
#include "platform/db/Connection.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ui/dlgClassName.h"
#include "schedule/ui/dlgHoliday.h"
#include "schedule/ui/frmSched.h"
#include "settings/ui/TaxesPage.h"
#include "settings/ui/frmDojang.h"
#include "settings/ui/frmOptions.h"
#include "settings/ui/frmtodo.h"
#include "stock/StockQueries.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/StockWindows.h"
#include "stock/ui/frmItemEdit.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "stock/ui/frmStockLibrary.h"
#include "stock/ui/frmSuppliers.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/TypedCellInput.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

class RecordWindowSavesTest;

// How a case reaches its window: opens it on the record, types into the field, saves, and reads
// what the field shows.
struct WindowDriver
{
    QWidget* (*open)(RecordWindowSavesTest& test, const QString& key);
    void (*type)(QWidget* window, const QString& text);
    void (*save)(QWidget* window);
    QString (*shown)(QWidget* window);
    // Whether a list still lists the record: one drops a record found gone (none for an editor).
    bool (*lists)(QWidget* window) = nullptr;
    // What the window shows of the case's other field, as the file stores it; none where the
    // case does not read it.
    QString (*otherShown)(QWidget* window) = nullptr;
    // The window's Save (its object name); none where each edit is stored as it is made.
    const char* saveButton = nullptr;
    // Whether a record gone is told by its name ("The fee "Monthly dues" was deleted
    // elsewhere"), as the case names it.
    bool goneByName = false;
    // Whether each edit is stored as it is typed (a list's cell): an edit refused is gone from
    // the list, which shows what is stored, and is typed again to be tried again.
    bool storesEachEdit = false;
};

struct WindowCase;

// What another window of the program does to the record while this one is open, where the
// program can have one open beside it; a step it has none for runs through a second connection,
// as another copy of the program would.
struct SecondWindow
{
    // The field typed here, typed there as the case's meanwhileShown and saved.
    void (*sameField)(RecordWindowSavesTest& test, const WindowCase& c);
    // The case's other field changed there.
    void (*otherField)(RecordWindowSavesTest& test, const WindowCase& c);
    // The record deleted or cancelled by that window's own command, its question answered Ok.
    void (*remove)(RecordWindowSavesTest& test, const WindowCase& c);
};

// One record window: the record it edits, the field typed into here and another one, and its
// driver. Values given elsewhere are SQL literals; stored values are as the file gives them.
struct WindowCase
{
    const char* record;
    const char* table;
    const char* keyColumn;
    const char* key;
    const char* column; // the field typed into here, as the file names it
    const char* label;  // the same field as the window names it
    const char* other;  // another field, changed elsewhere; none where the window edits one field
    const char* otherValue;
    const char* typed;          // what is typed here
    const char* typedAs;        // what that is stored as
    const char* meanwhile;      // what is stored elsewhere in the typed field meanwhile
    const char* meanwhileShown; // how the window shows that
    const char* name;           // the record's name in the message, or how it starts; "" none
    const char* gone;           // how the record is left gone with its row kept (the program's
                                // own Delete, or a cancel), as SQL; none when nothing does
    WindowDriver driver;
    const SecondWindow* second = nullptr; // none: every change elsewhere is a second connection
};

template <class Control> Control* child(QWidget* window, const char* name)
{
    auto* found = window->findChild<Control*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

void typeIntoBox(QWidget* window, const char* box, const QString& text)
{
    auto* edit = child<QLineEdit>(window, box);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class RecordWindowSavesTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execScript(QStringLiteral(
            "INSERT INTO Members (db, k, [Given Names], Surname) VALUES ('HQ', 'HQ.1', 'Ann', "
            "'Lee'), ('HQ', 'HQ.2', 'Ben', 'Ode');"
            "INSERT INTO dojangs (db, k, Dojang, phone, fax, active) VALUES ('HQ', 'HQ.north', "
            "'North Hall', '555 0100', NULL, 1);"
            "INSERT INTO [item categories] (name) VALUES ('Lessons'), ('Uniforms');"
            "INSERT INTO [item types] (db, k, name, [default sell], frequency, parent, incTax, "
            "isstock) VALUES ('HQ', 'HQ.monthly', 'Monthly dues', 15, 1, (SELECT id FROM [item "
            "categories] WHERE name = 'Lessons'), 1, 0);"
            "INSERT INTO [item types] (db, k, name, [default buy], [default sell], frequency, "
            "parent, incTax, isstock) VALUES ('HQ', 'HQ.belt', 'Belt', 8, 15, 2, (SELECT id FROM "
            "[item categories] WHERE name = 'Lessons'), 0, 1);"
            "INSERT INTO [purch order] (db, k, PO, [ordered from], closed, locationk, delivery, "
            "shipping) VALUES ('HQ', 'HQ.po1', 'P1', 'HQ.s1', 0, (SELECT k FROM [stock "
            "locations] LIMIT 1), '12 Dojo Lane', 5);"
            "INSERT INTO [PO - Items] (db, k, [order], [item type], description, [count], buy) "
            "VALUES ('HQ', 'HQ.pl1', 'HQ.po1', 'HQ.belt', 'Belt', 2, 8);"
            "INSERT INTO [grading calendar] (db, k, Description, Venue, [date and time], "
            "duration) VALUES ('HQ', 'HQ.ge1', 'Spring grading', 'Main hall', 45619.5, 90);"
            "INSERT INTO [Contract Type] (db, contracttypek, description, duration, startfrom) "
            "VALUES ('HQ', 'HQ.ct1', 'Annual', '1.0.0', '0|-1|0|0');"
            "INSERT INTO [Contract Config] (db, contractconfigk, contracttypek, Description, "
            "billtok, effectivefrom) VALUES ('HQ', 'HQ.cc1', 'HQ.ct1', 'Adults', 'HQ.1', 46000);"
            "INSERT INTO [Contract Config Members] (contractconfigk, memberk) VALUES ('HQ.cc1', "
            "'HQ.1');"
            "INSERT INTO [contract type bill options] (db, billoptionk, contracttypek, itemk, "
            "price, downpayment, bynuminstallments, installments, perinstallment, "
            "paymentstartfrom) VALUES ('HQ', 'HQ.bo1', 'HQ.ct1', 'HQ.monthly', 120, 0, 1, 12, "
            "10, '1.0.0.0');"
            "INSERT INTO taxlocation (db, k, name) VALUES ('HQ', 'HQ.vic', 'Victoria');"
            "INSERT INTO taxgroup (db, k, name) VALUES ('HQ', 'HQ.goods', 'Goods');"
            "INSERT INTO accounts (db, k, name, acctype, display) VALUES ('HQ', 'HQ.gst', 'GST "
            "Collected', 7, 1), ('HQ', 'HQ.levy', 'Levy Payable', 7, 1);"
            "INSERT INTO taxrate (db, k, name, rate, taxgroupk, taxlocationk, accountk) VALUES "
            "('HQ', 'HQ.gst10', 'GST', 0.1, 'HQ.goods', 'HQ.vic', 'HQ.gst');"
            "INSERT INTO todo (db, k, subject, due, icon) VALUES ('HQ', 'HQ.t1', 'Call parents', "
            "46000, 2);"
            "INSERT INTO [External Suppliers] (db, k, name, phone, active) VALUES ('HQ', 'HQ.s1', "
            "'Budo Supply', '555 0200', 1);"
            "INSERT INTO [fee groups] (DB, k, description) VALUES ('HQ', 'HQ.fg1', 'Kids');"
            "INSERT INTO [fee group link] (db, linkk, groupk, itemk, price) VALUES ('HQ', "
            "'HQ.fl1', 'HQ.fg1', 'HQ.monthly', 15);"
            "INSERT INTO [fee discounts] (DB, k, description) VALUES ('HQ', 'HQ.d1', 'Family');"
            "INSERT INTO [discount rows] (DB, k, feediscount, [member number], subtract) VALUES "
            "('HQ', 'HQ.dr1', 'HQ.d1', 1, 0);"
            "INSERT INTO [Contract] (db, k, billtok, contractconfigk, contractconfigdesc, "
            "contracttypek, contracttypedesc, billitemk, active) VALUES ('HQ', 'HQ.c1', 'HQ.1', "
            "'HQ.cc1', 'Adults', 'HQ.ct1', 'Annual', 'HQ.monthly', 1);"
            "INSERT INTO [Contract Coverage] (db, coveragek, contractk, StartDate, EndDate) "
            "VALUES ('HQ', 'HQ.cv1', 'HQ.c1', 45597, 45626);"
            "INSERT INTO [meta-field] (db, metak, type, name) VALUES ('HQ', 'HQ.cf1', 1, "
            "'Size');"
            "INSERT INTO sizegroups (db, k, Description) VALUES ('HQ', 'HQ.kids', 'Kids');"
            "INSERT INTO sizes (db, k, sizegroup, [size], listorder) VALUES ('HQ', 'HQ.sz140', "
            "'HQ.kids', '140cm', 1), ('HQ', 'HQ.sz150', 'HQ.kids', '150cm', 2);"
            "INSERT INTO [item types] (db, k, name, [default buy], [default sell], frequency, "
            "parent, incTax, isstock, family, sizegroup, [size]) SELECT 'HQ', 'HQ.gi' || s, "
            "'Gi', 20, 40, 2, (SELECT id FROM [item categories] WHERE name = 'Lessons'), 0, 1, "
            "'HQ.gi140', 'HQ.kids', 'HQ.sz' || s FROM (SELECT 140 AS s UNION ALL SELECT 150);"
            "INSERT INTO art (db, k, name, display) VALUES ('HQ', 'HQ.karate', 'Karate', 1);"
            "INSERT INTO Classes (db, k, dojang, art, description, color, active) VALUES ('HQ', "
            "'HQ.junior', 'HQ.north', 'HQ.karate', 'Junior', 255, 1);"
            "INSERT INTO Rooms (db, k, dojang, room, color, rent) VALUES ('HQ', 'HQ.hall1', "
            "'HQ.north', 'Hall 1', 16711680, 10);"
            "INSERT INTO ClassTimes (db, k, class, roomk, day, [start time], duration, started, "
            "recurtype, recurfreq, holidays, points) VALUES ('HQ', 'HQ.ct1', 'HQ.junior', "
            "'HQ.hall1', 1, 1080, 60, 45292, 0, 1, 0, 1);"
            "INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.lee', 'Lee');"
            "UPDATE Members SET Family = 'HQ.lee';"
            "UPDATE art SET ratingdays = 90;"
            "INSERT INTO tagtypes (db, k, name, color) VALUES ('HQ', 'HQ.closed', 'Closed', "
            "255);"
            "INSERT INTO tagdays (db, k, [when], name, type) VALUES ('HQ', 'HQ.xmas', 45651, "
            "'Christmas', 'HQ.closed');"
            "INSERT INTO compresults (db, k, memberk, [when], competition, division, result, "
            "points) VALUES ('HQ', 'HQ.cr1', 'HQ.1', 45597, 'Nationals', 'Juniors', 'Gold', 3);"
            "INSERT INTO [grading requirements] (db, k, name, type, value, [order], grading) "
            "VALUES ('HQ', 'HQ.gr1', 'Forms', 'cbox', '0', 0, 'HQ.ge1'), ('HQ', 'HQ.gr2', "
            "'Sparring', 'cbox', '0', 1, 'HQ.ge1');"
            "INSERT INTO belts (db, k, art, [level], description, colour) VALUES ('HQ', "
            "'HQ.white', 'HQ.karate', 1, 'White', 16777215), ('HQ', 'HQ.yellow', 'HQ.karate', "
            "2, 'Yellow', 65535);"
            "UPDATE [System Variables] SET [Value] = 'Crane School' WHERE [Variable] = "
            "'Organisation';"));
        Routines::setUser(QStringLiteral("HQ.1"));
        DBCalls::loadsettings();
        DBCalls::settings().gLocation = QStringLiteral("HQ.vic");
        DataLinks::reloadlists();
        WindowFactory::registerKind(DojangKind, [] { return new frmDojang; });
        WindowFactory::registerKind(StudentKind, [] { return new frmStudent; });
        Members::registerCustomFields();
        Stock::registerWindows();
        Stock::registerQueries();
        Grading::registerWindows();
        WindowFactory::registerKind(ContractConfigKind, [] { return new dlgcontractconfig; });
        WindowFactory::registerKind(ClassNameKind, [] { return new dlgClassName; });
        Grading::registerQueries();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    }
    void TearDown() override
    {
        m_owned.reset();
        closeOpenWindows();
        WindowFactory::reset();
        menus::setFieldHandler({});
        Db::NamedQueries::remove(Stock::itemsAndSizesQuery);
        Db::NamedQueries::remove(Grading::detailsQuery);
        Db::NamedQueries::remove(Grading::requirementsQuery);
        SchemaTest::TearDown();
    }

public:
    // A window the program opens as its own dialog, kept by the test.
    template <class Window> Window* own(Window* window)
    {
        m_owned.reset(window);
        window->show();
        return window;
    }

protected:
    void endCase()
    {
        m_owned.reset();
        closeOpenWindows();
    }
    QString stored(const WindowCase& c, const char* column)
    {
        return db()
            .scalarNative(
                QStringLiteral("select %1 from %2 where %3 = ?")
                    .arg(QLatin1String(column), QLatin1String(c.table), QLatin1String(c.keyColumn)),
                {QString::fromLatin1(c.key)})
            .toString();
    }
    QString otherField(const WindowCase& c) { return c.other ? stored(c, c.other) : QString(); }
    // The other field changed meanwhile: in the program's own second window where it has one.
    void changeOther(const WindowCase& c)
    {
        if (c.second && c.second->otherField)
            c.second->otherField(*this, c);
        else
            elsewhere(c, c.other, c.otherValue);
    }
    void changeSame(const WindowCase& c)
    {
        if (c.second && c.second->sameField)
            c.second->sameField(*this, c);
        else
            elsewhere(c, c.column, c.meanwhile);
    }
    void elsewhere(const WindowCase& c, const char* column, const char* value)
    {
        elsewhere(c, QStringLiteral("update %1 set %2 = %3 where %4 = ?")
                         .arg(QLatin1String(c.table), QLatin1String(column), QLatin1String(value),
                              QLatin1String(c.keyColumn)));
    }
    // A statement of the record's key run through a second connection, as another copy of the
    // program would.
    void elsewhere(const WindowCase& c, const QString& sql)
    {
        Db::Connection second;
        second.open(db().connectionString());
        second.execNative(sql, {QString::fromLatin1(c.key)});
    }
    // The record's row as text, "" when there is none.
    QString rowOf(const WindowCase& c)
    {
        const auto row =
            db().openNative(QStringLiteral("select * from %1 where %2 = ?")
                                .arg(QLatin1String(c.table), QLatin1String(c.keyColumn)),
                            {QString::fromLatin1(c.key)});
        QStringList cells;
        for (; !row->eof(); row->moveNext()) {
            for (int i = 0; i < row->fieldCount(); ++i)
                cells << row->value(i).toString();
        }
        return cells.join(u'|');
    }
    // The record's row kept aside, and put back as it was for the next case.
    void keepRow(const WindowCase& c)
    {
        db().execNative(QStringLiteral("create temp table kept as select * from %1 where %2 = ?")
                            .arg(QLatin1String(c.table), QLatin1String(c.keyColumn)),
                        {QString::fromLatin1(c.key)});
    }
    void putKeptRowBack(const WindowCase& c)
    {
        db().execNative(QStringLiteral("delete from %1 where %2 = ?")
                            .arg(QLatin1String(c.table), QLatin1String(c.keyColumn)),
                        {QString::fromLatin1(c.key)});
        db().execNative(
            QStringLiteral("insert into %1 select * from kept").arg(QLatin1String(c.table)));
        db().execNative(QStringLiteral("drop table kept"));
    }
    QString ledgerSum()
    {
        return db()
            .scalarNative(QStringLiteral("select printf('%.2f', coalesce(sum(amt), 0)) from "
                                         "ledger where deleted is null"))
            .toString();
    }

    std::unique_ptr<QWidget> m_owned;

public:
    // A command of a second window that asks one question first, answered Ok.
    template <class Command> void answeredOk(const char* question, Command command)
    {
        dialogs().clear();
        dialogs().answer(Dialogs::Ok);
        command();
        const QList<Dialogs::Message> said = dialogs().messages();
        EXPECT_EQ(said.size(), 1) << said.value(1).text.toStdString();
        EXPECT_EQ(said.value(0).title, QLatin1String(question));
        dialogs().clear();
    }
    // The contract type a payment option editor is opened under.
    cContract contractType;
};

const WindowDriver kLocationEditor{
    [](RecordWindowSavesTest&, const QString& key) -> QWidget* {
        Routines::opendojang(key, nullptr);
        const QList<QWidget*> open = WindowFactory::loadedOfKind(DojangKind);
        return open.isEmpty() ? nullptr : open.last();
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtphone", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "cmdOK")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtphone")->text(); },
    nullptr,
    nullptr,
    "cmdOK",
    true,
};

const WindowDriver kFeeEditor{
    [](RecordWindowSavesTest& test, const QString& key) -> QWidget* {
        auto* fee = new dlgfee;
        fee->set_fee(key, nullptr, {});
        return test.own(fee);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txttotal", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txttotal")->text(); },
    nullptr,
    nullptr,
    "OKButton",
    true,
};

// The Taxes page of the options: the rate's name cell, committed as its editor commits it.
Grid& taxGrid(QWidget* window)
{
    return static_cast<TaxesPage*>(static_cast<frmOptions*>(window)->page(frmOptions::Taxes))
        ->tlstTaxes->grid();
}
// The row of a list whose key column holds the key.
int listedAt(const Grid& grid, const char* keyColumn, const char* key)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, QLatin1String(keyColumn)) == QLatin1String(key))
            return row;
    }
    return -1;
}
int rowOfKey(const Grid& grid, const char* keyColumn, const char* key)
{
    const int row = listedAt(grid, keyColumn, key);
    if (row >= 0)
        return row;
    ADD_FAILURE() << "no row " << key;
    return 0;
}
int gstRow(QWidget* window)
{
    return rowOfKey(taxGrid(window), "k", "HQ.gst10");
}

const WindowDriver kTaxRates{
    [](RecordWindowSavesTest& test, const QString&) -> QWidget* {
        auto* options = test.own(new frmOptions({}, nullptr));
        options->selectTab(frmOptions::Taxes);
        return options;
    },
    [](QWidget* window, const QString& text) {
        Grid& grid = taxGrid(window);
        grid.flushView();
        grid.itemModel()->setData(
            grid.itemModel()->indexOfRow(gstRow(window),
                                         grid.topLevel().columnIndex(QStringLiteral("name"))),
            text, Qt::EditRole);
    },
    [](QWidget* window) { child<QAbstractButton>(window, "cmdApply")->click(); },
    [](QWidget* window) { return taxGrid(window).text(gstRow(window), QStringLiteral("name")); },
    [](QWidget* window) { return listedAt(taxGrid(window), "k", "HQ.gst10") >= 0; },
    nullptr,
    nullptr,
    true,
};

// The to-do list: the task's row chosen, as a click chooses it, and its subject in the list.
QTreeWidgetItem* listedTask(QWidget* window)
{
    QTreeWidget* list = static_cast<frmtodo*>(window)->ctList1;
    for (int n = 0; n < list->topLevelItemCount(); ++n) {
        if (list->topLevelItem(n)->data(0, Qt::UserRole).toString() == QLatin1String("HQ.t1"))
            return list->topLevelItem(n);
    }
    return nullptr;
}
QTreeWidgetItem* taskRow(QWidget* window)
{
    QTreeWidgetItem* row = listedTask(window);
    if (!row)
        ADD_FAILURE() << "no row of the task";
    return row;
}

const WindowDriver kTodoList{
    [](RecordWindowSavesTest& test, const QString&) -> QWidget* {
        auto* todo = new frmtodo;
        todo->setAttribute(Qt::WA_DeleteOnClose, false);
        return test.own(todo);
    },
    [](QWidget* window, const QString& text) {
        // The task chosen again once its entry was saved (opening the list chooses it).
        if (static_cast<frmtodo*>(window)->editedKey().isEmpty()) {
            QTreeWidget* list = static_cast<frmtodo*>(window)->ctList1;
            list->setCurrentItem(nullptr);
            list->setCurrentItem(taskRow(window));
        }
        typeIntoBox(window, "txtNewTask", text);
    },
    [](QWidget* window) { static_cast<frmtodo*>(window)->cmdSave->click(); },
    [](QWidget* window) { return taskRow(window)->text(frmtodo::SubjectColumn); },
    [](QWidget* window) { return listedTask(window) != nullptr; },
    nullptr,
    nullptr,
    true,
};

const WindowDriver kSupplierWindow{
    [](RecordWindowSavesTest&, const QString& key) -> QWidget* {
        Routines::opensupplier(key);
        const QList<QWidget*> open = WindowFactory::loadedOfKind(SupplierKind);
        return open.isEmpty() ? nullptr : open.last();
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txthomephone", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "cmdOK")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txthomephone")->text(); },
    nullptr,
    [](QWidget* window) {
        return QString::number(child<QAbstractButton>(window, "chkactive")->isChecked() ? 1 : 0);
    },
    "cmdOK",
    true,
};

// The fees window's lists: a row found by its key, a cell typed into as its editor takes it.
struct FeesListCell
{
    GridView* (*list)(frmFees& window);
    const char* keyColumn;
    const char* key;
    int column;
};

int feesRow(GridView& list, const FeesListCell& cell)
{
    list.grid().flushView();
    return rowOfKey(list.grid(), cell.keyColumn, cell.key);
}

void typeInFeesCell(QWidget* window, const FeesListCell& cell, const QString& text)
{
    GridView& list = *cell.list(*static_cast<frmFees*>(window));
    // The list's own tab shown, as a click on it shows it.
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(&list))
            tabs->setCurrentIndex(i);
    }
    list.editCell(feesRow(list, cell), cell.column);
    auto* editor = qobject_cast<QLineEdit*>(FeeLists::openEditor(list));
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString feesCell(QWidget* window, const FeesListCell& cell)
{
    GridView& list = *cell.list(*static_cast<frmFees*>(window));
    const int row = feesRow(list, cell);
    return cell.column == 0 ? list.grid().rowText(row)
                            : list.grid().cellView(row, cell.column).text;
}

QWidget* openFees(RecordWindowSavesTest& test, const QString&)
{
    auto* fees = test.own(new frmFees);
    QCoreApplication::processEvents();
    return fees;
}

GridView* packageList(frmFees& window)
{
    return window.packages()->list();
}
GridView* discountList(frmFees& window)
{
    return window.discounts()->list();
}

const FeesListCell kPackageName{packageList, "k", "HQ.fg1", 0};
const FeesListCell kPackagePrice{packageList, "linkk", "HQ.fl1", 2};
const FeesListCell kScheduleName{discountList, "k", "HQ.d1", 1};
const FeesListCell kPlaceRebate{discountList, "k", "HQ.dr1", 2};

bool feesListed(QWidget* window, const FeesListCell& cell)
{
    GridView& list = *cell.list(*static_cast<frmFees*>(window));
    list.grid().flushView();
    return listedAt(list.grid(), cell.keyColumn, cell.key) >= 0;
}

// A cell of the fees window's lists: each edit is stored as it is made, and a record found gone
// is named.
template <const FeesListCell& cell>
constexpr WindowDriver kFeesListDriver{
    openFees,
    [](QWidget* w, const QString& text) { typeInFeesCell(w, cell, text); },
    [](QWidget*) {},
    [](QWidget* w) { return feesCell(w, cell); },
    [](QWidget* w) { return feesListed(w, cell); },
    nullptr,
    nullptr,
    true,
    true};
const WindowDriver& kFeePackageName = kFeesListDriver<kPackageName>;
const WindowDriver& kFeePackagePrice = kFeesListDriver<kPackagePrice>;
const WindowDriver& kDiscountScheduleName = kFeesListDriver<kScheduleName>;
const WindowDriver& kDiscountPlaceRebate = kFeesListDriver<kPlaceRebate>;

const WindowDriver kItemEditor{
    [](RecordWindowSavesTest&, const QString& key) -> QWidget* {
        Routines::openstockitem(key, {});
        QCoreApplication::processEvents();
        const QList<QWidget*> open = WindowFactory::loadedOfKind(StockItemKind);
        return open.isEmpty() ? nullptr : open.last();
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtsell", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "btnOK")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtsell")->text(); },
    nullptr,
    [](QWidget* window) { return ComboItems::currentKey(child<QComboBox>(window, "cmbcategory")); },
    "btnOK",
    true,
};

// The item editor of a family: a cell of a size's row typed as staff type it, and what the
// list shows in it.
struct FamilyCell
{
    const char* keyColumn; // of the row: its item's key, or its size's
    const char* key;
    const char* cell;
};

int familyRow(QWidget* window, const FamilyCell& cell)
{
    return rowOfKey(static_cast<frmItemEdit*>(window)->sizeList()->grid(), cell.keyColumn,
                    cell.key);
}

void typeInFamily(QWidget* window, const FamilyCell& cell, const QString& text)
{
    typeIntoCell(*static_cast<frmItemEdit*>(window)->sizeList(), familyRow(window, cell),
                 QLatin1String(cell.cell), text);
}

QString familyShows(QWidget* window, const FamilyCell& cell)
{
    return shownInCell(*static_cast<frmItemEdit*>(window)->sizeList(), familyRow(window, cell),
                       QLatin1String(cell.cell));
}

const FamilyCell kSizeSell{"k", "HQ.gi140", "sell"};
const FamilyCell kSizeName{"sizek", "HQ.sz140", "desc"};

QWidget* openFamily(RecordWindowSavesTest& test, const QString&)
{
    return kItemEditor.open(test, QStringLiteral("HQ.gi140"));
}

const WindowDriver kFamilyItem{
    openFamily,       [](QWidget* w, const QString& text) { typeInFamily(w, kSizeSell, text); },
    kItemEditor.save, [](QWidget* w) { return familyShows(w, kSizeSell); },
    nullptr,          nullptr,
    "btnOK",          true};
const WindowDriver kFamilySize{
    openFamily,       [](QWidget* w, const QString& text) { typeInFamily(w, kSizeName, text); },
    kItemEditor.save, [](QWidget* w) { return familyShows(w, kSizeName); },
    nullptr,          nullptr,
    "btnOK",          true};

QPlainTextEdit* ownNotes(QWidget* window)
{
    return child<QPlainTextEdit>(window, "txtmynotes");
}

const WindowDriver kPurchaseOrder{
    [](RecordWindowSavesTest& test, const QString& key) -> QWidget* {
        auto* order = new frmPurchaseOrder;
        order->set_PO(key, {});
        return test.own(order);
    },
    [](QWidget* window, const QString& text) { ownNotes(window)->setPlainText(text); },
    [](QWidget* window) { child<QAbstractButton>(window, "cmdSave")->click(); },
    [](QWidget* window) { return ownNotes(window)->toPlainText(); },
    nullptr,
    nullptr,
    "cmdSave",
    true,
};

// The order window's line of the record: its Qty typed into the cell, and the Qty the line
// shows.
int orderLineRow(QWidget* window)
{
    return rowOfKey(static_cast<frmPurchaseOrder*>(window)->orderLines(), "k", "HQ.pl1");
}

const WindowDriver kPurchaseOrderLine{
    [](RecordWindowSavesTest& test, const QString&) {
        return kPurchaseOrder.open(test, QStringLiteral("HQ.po1"));
    },
    [](QWidget* window, const QString& text) {
        typeIntoCell(*static_cast<frmPurchaseOrder*>(window)->tlstorder(), orderLineRow(window),
                     QStringLiteral("qty"), text);
    },
    kPurchaseOrder.save,
    [](QWidget* window) {
        Grid& lines = static_cast<frmPurchaseOrder*>(window)->orderLines();
        lines.flushView();
        return lines.cellView(orderLineRow(window), Stock::PoLines::Qty).text;
    },
    nullptr,
    nullptr,
    "cmdSave",
    true,
};

const WindowDriver kGradingEvent{
    [](RecordWindowSavesTest&, const QString& key) -> QWidget* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Routines::openeventdialog(key, nullptr);
        const QList<QWidget*> open = WindowFactory::loadedOfKind(EventDialogKind);
        return open.isEmpty() ? nullptr : open.last();
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txttitle", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txttitle")->text(); },
    nullptr,
    nullptr,
    "OKButton",
    true,
};

const WindowDriver kContractRequirement{
    [](RecordWindowSavesTest&, const QString& key) -> QWidget* {
        Routines::opencontractconfig(key, nullptr);
        return WindowFactory::findByReuseKey(ContractConfigKind, key);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtDescription", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtDescription")->text(); },
    nullptr,
    nullptr,
    "OKButton",
};

const WindowDriver kContractType{
    [](RecordWindowSavesTest& test, const QString& key) -> QWidget* {
        auto* type = new dlgcontracttype;
        type->setagreement(key);
        return test.own(type);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtfee", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtfee")->text(); },
    nullptr,
    nullptr,
    "OKButton",
    true,
};

const WindowDriver kPaymentOption{
    [](RecordWindowSavesTest& test, const QString& key) -> QWidget* {
        test.contractType.setContractk(QStringLiteral("HQ.ct1"));
        auto* option = new dlgschedpay;
        option->setbilloption(key, test.contractType);
        return test.own(option);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtfee", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtfee")->text(); },
    nullptr,
    nullptr,
    "OKButton",
    true,
};

// The coverage editor on the contract of the period: the period's end cut to the typed day (as
// the calendar menu's command does), and the end the periods list shows.
const WindowDriver kCoverage{
    [](RecordWindowSavesTest& test, const QString&) -> QWidget* {
        auto* editor = new dlgfeemodify;
        editor->setcontract(QStringLiteral("HQ.c1"));
        return test.own(editor);
    },
    [](QWidget* window, const QString& text) {
        static_cast<dlgfeemodify*>(window)->commands().run(QStringLiteral("truncend"),
                                                           QDate::fromString(text, Qt::ISODate));
    },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) {
        Grid& periods = child<GridView>(window, "tlstPeriods")->grid();
        periods.flushView();
        return periods.rowCount() == 1 ? periods.rowText(0).section(QStringLiteral(" - "), 1)
                                       : QString();
    },
    nullptr,
    nullptr,
    "OKButton",
    true,
};

// The member window's custom fields: the field's name edited in place, as the list's editor
// writes it (it is stored at once), and the name the list shows.
int customFieldRow(QWidget* window)
{
    return rowOfKey(static_cast<frmStudent*>(window)->customfields()->grid(), "k", "HQ.cf1");
}

const WindowDriver kCustomField{
    [](RecordWindowSavesTest&, const QString&) -> QWidget* {
        Routines::openstudent(QStringLiteral("HQ.1"), {});
        const QList<QWidget*> open = WindowFactory::loadedOfKind(StudentKind);
        if (open.isEmpty())
            return nullptr;
        static_cast<frmStudent*>(open.last())->selecttab(frmStudent::Custom);
        return open.last();
    },
    [](QWidget* window, const QString& text) {
        Grid& fields = static_cast<frmStudent*>(window)->customfields()->grid();
        fields.editorWrote(fields.nodeAt(customFieldRow(window)), customfields::kFieldColumn, text,
                           false);
    },
    [](QWidget*) {},
    [](QWidget* window) {
        return static_cast<frmStudent*>(window)->customfields()->grid().text(
            customFieldRow(window), customfields::kNameKey);
    },
    [](QWidget* window) {
        return listedAt(static_cast<frmStudent*>(window)->customfields()->grid(), "k", "HQ.cf1") >=
               0;
    },
    nullptr,
    nullptr,
    false,
    true,
};

// The second windows the program can have open beside a record window.

// The item library with the item's row chosen.
template <class Use> void withItemChosenInLibrary(const WindowCase& c, Use use)
{
    frmStockLibrary library;
    library.show();
    Grid& items = library.grid();
    items.refresh();
    const int row = rowOfKey(items, "id", c.key);
    items.clearSelection();
    items.setRowSelected(row, true);
    items.setCurrentRow(row);
    use(library);
}

// The item library: the item dragged to the Uniforms folder, and its Delete.
const SecondWindow kItemLibrary{
    nullptr,
    [](RecordWindowSavesTest&, const WindowCase& c) {
        withItemChosenInLibrary(c, [](frmStockLibrary& library) {
            GridView& view = *library.tlstIcons();
            int folder = -1;
            for (int row = 0; row < view.grid().rowCount() && folder < 0; ++row) {
                if (view.grid().rowDepth(row) == 0 &&
                    view.grid().text(row, QStringLiteral("name")) == QLatin1String("Uniforms"))
                    folder = row;
            }
            ASSERT_GE(folder, 0);
            DragSource::set(&view);
            const QPointF at = GridPoints::twips(view, folder, frmStockLibrary::kName);
            emit view.dropped(nullptr, Qt::MoveAction, Qt::LeftButton, Qt::NoModifier, at.x(),
                              at.y());
            DragSource::clear();
        });
    },
    [](RecordWindowSavesTest& test, const WindowCase& c) {
        withItemChosenInLibrary(c, [&](frmStockLibrary& library) {
            test.answeredOk("Confirm Deletion", [&] { library.delete_selected(); });
        });
    }};

// The grading events window's Cancel on the event.
const SecondWindow kGradingEvents{
    nullptr, nullptr, [](RecordWindowSavesTest& test, const WindowCase& c) {
        frmEvent events;
        events.show();
        events.inited();
        events.setevent(QString::fromLatin1(c.key));
        test.answeredOk("Event Cancellation",
                        [&] { child<QAbstractButton>(&events, "cmdCancel")->click(); });
    }};

// The supplier list's Active tick taken off the supplier.
const SecondWindow kSupplierList{
    nullptr,
    [](RecordWindowSavesTest&, const WindowCase& c) {
        std::unique_ptr<QWidget> window(WindowFactory::create(SuppliersKind));
        auto* list = qobject_cast<frmSuppliers*>(window.get());
        ASSERT_NE(list, nullptr);
        list->show();
        Grid& suppliers = list->tlstSuppliers()->grid();
        const int row = rowOfKey(suppliers, "k", c.key);
        suppliers.cell(row, frmSuppliers::kSupplierActive).setCheck(Qt::Unchecked);
        emit suppliers.cellEdited(row, frmSuppliers::kSupplierActive);
    },
    nullptr};

// Another member's window: its custom fields list is the same list of fields.
template <class Use> void inOtherMemberWindow(Use use)
{
    Routines::openstudent(QStringLiteral("HQ.2"), {});
    auto* member = static_cast<frmStudent*>(
        WindowFactory::findByReuseKey(StudentKind, QStringLiteral("HQ.2")));
    ASSERT_NE(member, nullptr);
    member->selecttab(frmStudent::Custom);
    use(*member->customfields(), customFieldRow(member));
    member->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const SecondWindow kOtherMemberWindow{
    [](RecordWindowSavesTest&, const WindowCase& c) {
        inOtherMemberWindow([&](CustomFieldsTab& fields, int row) {
            fields.grid().editorWrote(fields.grid().nodeAt(row), customfields::kFieldColumn,
                                      QString::fromLatin1(c.meanwhileShown), false);
        });
    },
    nullptr,
    [](RecordWindowSavesTest& test, const WindowCase&) {
        inOtherMemberWindow([&](CustomFieldsTab& fields, int row) {
            fields.grid().clearSelection();
            fields.grid().setRowSelected(row, true);
            fields.preparemenu();
            test.answeredOk("Confirm Field Deletion", [&] {
                menus::doFieldMenu(fields.menu().indexOfKey(QStringLiteral("delfield")),
                                   fields.menu(), fields.grid());
            });
        });
    }};

// A row's comment says why a change it makes through a second connection cannot come from a
// window of the program beside the one tested.
// The class-time editor as the schedule window opens it on the class time's lesson.
const WindowDriver kClassTimeEditor{
    [](RecordWindowSavesTest& test, const QString&) -> QWidget* {
        auto* schedule = test.own(new frmSched);
        schedule->add_display(QStringLiteral("HQ.north"), QStringLiteral("North Hall"),
                              QStringLiteral("dojang"));
        schedule->chooseWeek(QDate(2024, 11, 11));
        WeekTimetable& t = *schedule->ctMD();
        for (int n = 1; n <= t.itemCount(); ++n) {
            if (t.item(n).text.startsWith(QLatin1String("Junior")))
                t.setCurrentItem(n);
        }
        schedule->pop().choose(schedule->pop().indexOfKey(QStringLiteral("edit")));
        return WindowFactory::findByReuseKey(ClassNameKind, QStringLiteral("HQ.ct1"));
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtpointvalue", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtpointvalue")->text(); },
};

// The location editor's room list: the rent typed into the room's cell, as its editor commits
// it, and the rent the list shows.
Grid& roomGrid(QWidget* window)
{
    return static_cast<frmDojang*>(window)->rooms();
}
int hallRow(QWidget* window)
{
    return rowOfKey(roomGrid(window), "k", "HQ.hall1");
}

const WindowDriver kRoomOfLocation{
    [](RecordWindowSavesTest& test, const QString&) {
        return kLocationEditor.open(test, QStringLiteral("HQ.north"));
    },
    [](QWidget* window, const QString& text) {
        Grid& grid = roomGrid(window);
        grid.flushView();
        grid.itemModel()->setData(
            grid.itemModel()->indexOfRow(hallRow(window), frmDojang::RentColumn), text,
            Qt::EditRole);
    },
    kLocationEditor.save,
    [](QWidget* window) { return roomGrid(window).text(hallRow(window), QStringLiteral("rent")); },
};

// The member window: the given name typed into its box and saved with OK.
const WindowDriver kMemberWindow{
    [](RecordWindowSavesTest&, const QString& key) -> QWidget* {
        Routines::openstudent(key, {});
        return WindowFactory::findByReuseKey(StudentKind, key);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtgiven", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "Command1")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtgiven")->text(); },
    nullptr,
    nullptr,
    "Command1",
    true,
};

// The member window's Results page: the competition typed into the result's cell, saved with
// the member.
GridView& resultsList(QWidget* window)
{
    return *window->findChild<ResultsTab*>(QStringLiteral("resultsTab"))->list();
}
int resultRow(QWidget* window)
{
    return rowOfKey(resultsList(window).grid(), "k", "HQ.cr1");
}

const WindowDriver kCompetitionResult{
    [](RecordWindowSavesTest& test, const QString&) -> QWidget* {
        QWidget* member = kMemberWindow.open(test, QStringLiteral("HQ.1"));
        if (member)
            static_cast<frmStudent*>(member)->selecttab(frmStudent::Results);
        return member;
    },
    [](QWidget* window, const QString& text) {
        typeIntoCell(resultsList(window), resultRow(window), QStringLiteral("competition"), text);
    },
    kMemberWindow.save,
    [](QWidget* window) {
        return shownInCell(resultsList(window), resultRow(window), QStringLiteral("competition"));
    },
    [](QWidget* window) { return listedAt(resultsList(window).grid(), "k", "HQ.cr1") >= 0; },
    nullptr,
    nullptr,
    true,
};

// The holiday editor as the calendars open it, kept by the test.
const WindowDriver kHolidayEditor{
    [](RecordWindowSavesTest& test, const QString& key) -> QWidget* {
        auto* holiday = new dlgHoliday;
        holiday->setAttribute(Qt::WA_DeleteOnClose, false);
        holiday->setholiday(key, {});
        return test.own(holiday);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtname", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "OKButton")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtname")->text(); },
    nullptr,
    nullptr,
    "OKButton",
    true,
};

// The grading event editor's checklist: a requirement's description typed into its cell.
GridView& requirementsOf(QWidget* window)
{
    return *static_cast<dlgevent*>(window)->requirementList();
}
int requirementRow(QWidget* window)
{
    return rowOfKey(requirementsOf(window).grid(), "k", "HQ.gr1");
}

const WindowDriver kGradingRequirement{
    [](RecordWindowSavesTest& test, const QString&) {
        return kGradingEvent.open(test, QStringLiteral("HQ.ge1"));
    },
    [](QWidget* window, const QString& text) {
        typeIntoCell(requirementsOf(window), requirementRow(window), QStringLiteral("name"), text);
    },
    kGradingEvent.save,
    [](QWidget* window) {
        return shownInCell(requirementsOf(window), requirementRow(window), QStringLiteral("name"));
    },
    [](QWidget* window) { return listedAt(requirementsOf(window).grid(), "k", "HQ.gr1") >= 0; },
    nullptr,
    nullptr,
    true,
};

// The art editor: the art's name typed into its box, and a grade's name into the ladder.
const WindowDriver kArtEditor{
    [](RecordWindowSavesTest& test, const QString& key) -> QWidget* {
        auto* art = new dlgStyles;
        art->setstyle(key, false);
        return test.own(art);
    },
    [](QWidget* window, const QString& text) { typeIntoBox(window, "txtname", text); },
    [](QWidget* window) { child<QAbstractButton>(window, "cmdOK")->click(); },
    [](QWidget* window) { return child<QLineEdit>(window, "txtname")->text(); },
    nullptr,
    nullptr,
    nullptr,
    true,
};

GridView& ladderOf(QWidget* window)
{
    return *child<GridView>(window, "tlstBelts");
}
int yellowRow(QWidget* window)
{
    return rowOfKey(ladderOf(window).grid(), "k", "HQ.yellow");
}

const WindowDriver kGradeOfArt{
    [](RecordWindowSavesTest& test, const QString&) {
        return kArtEditor.open(test, QStringLiteral("HQ.karate"));
    },
    [](QWidget* window, const QString& text) {
        typeIntoCell(ladderOf(window), yellowRow(window), QStringLiteral("description"), text);
    },
    kArtEditor.save,
    [](QWidget* window) {
        return shownInCell(ladderOf(window), yellowRow(window), QStringLiteral("description"));
    },
    nullptr,
    nullptr,
    nullptr,
    true,
};

const WindowCase kCases[] = {
    // One location editor per login; no Delete.
    {"location", "dojangs", "k", "HQ.north", "phone", "Phone", "fax", "'555 0199'", "555 0111",
     "555 0111", "'555 0122'", "555 0122", "North Hall", nullptr, kLocationEditor},
    // Modal: nothing else of the program takes input while it is open.
    {"fee", "[item types]", "k", "HQ.monthly", "[default sell]", "Total", "name", "'Monthly fee'",
     "17.00", "17", "16", "$16.00", "Monthly dues", "update %1 set deleted = 46000 where %2 = ?",
     kFeeEditor},
    // The to-do list is one window, the task's only editor and its Delete.
    {"task", "todo", "k", "HQ.t1", "subject", "Task", "notes", "'Bring the forms'",
     "Call the parents", "Call the parents", "'Phone parents'", "Phone parents", "Call parents",
     "update %1 set deleted = 46000 where %2 = ?", kTodoList},
    // One editor per item, the only window that edits its price.
    {"item", "[item types]", "k", "HQ.belt", "[default sell]", "Default Sell Price", "parent",
     "(SELECT id FROM [item categories] WHERE name = 'Uniforms')", "$18.00", "18", "16", "$16.00",
     "Belt", "update %1 set deleted = 46000 where %2 = ?", kItemEditor, &kItemLibrary},
    {"item", "[item types]", "k", "HQ.gi140", "[default sell]", "Default Sell Price",
     "reorderlevel", "4", "48", "48", "46", "$46.00", "Gi\" in size 140cm",
     "update %1 set deleted = 46000 where %2 = ?", kFamilyItem},
    {"size", "sizes", "k", "HQ.sz140", "[size]", "Description", "listorder", "9", "140 cm",
     "140 cm", "'Kids 140'", "Kids 140", "140cm", "update %1 set deleted = 46000 where %2 = ?",
     kFamilySize},
    // One window per order, the only one that writes it; no Delete, its cancel stamped elsewhere.
    {"purchase order", "[purch order]", "k", "HQ.po1", "notes", "Own notes", "shipping", "9",
     "Call before delivery", "Call before delivery", "'Leave at the door'", "Leave at the door",
     "P1", "update %1 set cancelled = 46000 where %2 = ?", kPurchaseOrder},
    {"line", "[PO - Items]", "k", "HQ.pl1", "[count]", "Qty", "buy", "7", "3", "3", "5", "5",
     "Belt\" of purchase order P1", "update %1 set cancelled = 46000 where %2 = ?",
     kPurchaseOrderLine},
    // One editor per event, the only window that edits it.
    {"grading event", "[grading calendar]", "k", "HQ.ge1", "Description", "Title", "Venue",
     "'Dojo'", "Autumn grading", "Autumn grading", "'Winter grading'", "Winter grading",
     "Spring grading on 11/23/2024", "update %1 set cancelled = 46000 where %2 = ?", kGradingEvent,
     &kGradingEvents},
    // One window per supplier, the only one that edits its phone; no Delete.
    {"supplier", "[External Suppliers]", "k", "HQ.s1", "phone", "Phone", "active", "0", "555 0211",
     "555 0211", "'555 0222'", "555 0222", "Budo Supply", nullptr, kSupplierWindow, &kSupplierList},
    // The fees window is one window, the only one that edits its lists.
    {"fee package", "[fee groups]", "k", "HQ.fg1", "description", "Name", "type", "2", "Juniors",
     "Juniors", "'Kids plan'", "Kids plan", "Kids", "update %1 set deleted = 46000 where %2 = ?",
     kFeePackageName},
    {"fee of the package", "[fee group link]", "linkk", "HQ.fl1", "price", "Price", nullptr,
     nullptr, "$17.00", "17", "16", "$16.00", "Monthly dues",
     "update %1 set deleted = 46000 where %2 = ?", kFeePackagePrice},
    {"discount schedule", "[fee discounts]", "k", "HQ.d1", "description", "Name", "feek",
     "'HQ.monthly'", "Siblings", "Siblings", "'Family plan'", "Family plan", "Family",
     "update %1 set deleted = 46000 where %2 = ?", kDiscountScheduleName},
    {"discount place", "[discount rows]", "k", "HQ.dr1", "subtract", "Rebate for this Student",
     "minimum", "5", "$12.50", "12.5", "9", "$9.00", "1 of Family",
     "update %1 set deleted = 46000 where %2 = ?", kDiscountPlaceRebate},
    // Modal, as are the payment option, coverage and options windows below.
    {"contract type", "[Contract Type]", "contracttypek", "HQ.ct1", "description", "Description",
     "warnbeforeend", "14", "Annual plan", "Annual plan", "'Yearly'", "Yearly", "Annual",
     "update %1 set deleted = 46000 where %2 = ?", kContractType},
    {"payment option", "[contract type bill options]", "billoptionk", "HQ.bo1", "price", "Price",
     "itemk", "'HQ.belt'", "132", "132", "144", "144", "",
     "update %1 set deleted = 46000 where %2 = ?", kPaymentOption},
    // One window per requirement, the only one that writes it.
    {"contract requirement", "[Contract Config]", "contractconfigk", "HQ.cc1", "Description",
     "Description", "effectiveto", "46500", "Adults and teens", "Adults and teens", "'Seniors'",
     "Seniors", "Adults", "update %1 set deleted = 46000 where %2 = ?", kContractRequirement},
    {"period of coverage", "[contract coverage]", "coveragek", "HQ.cv1", "enddate", "End",
     "startdate", "45600", "2024-11-20", "45616", "45621", "11/25/24", "11/1/2024 - 11/30/2024",
     nullptr, kCoverage},
    // Another member's window renames or deletes it.
    {"custom field", "[meta-field]", "metak", "HQ.cf1", "name", "Name", nullptr, nullptr,
     "Belt size", "Belt size", "'Uniform size'", "Uniform size", "Size",
     "update %1 set deleted = 46000 where %2 = ?", kCustomField, &kOtherMemberWindow},
    {"tax rate", "taxrate", "k", "HQ.gst10", "name", "Name", "accountk", "'HQ.levy'", "VAT", "VAT",
     "'Sales Tax'", "Sales Tax", "GST", "update %1 set deleted = 46000 where %2 = ?", kTaxRates},
    {"class time", "classtimes", "k", "HQ.ct1", "points", "Point Value", "duration", "45", "2.5",
     "2.5", "3", "3", "Junior on Monday at 6:00 PM", "update %1 set deleted = 46000 where %2 = ?",
     kClassTimeEditor},
    {"room", "rooms", "k", "HQ.hall1", "rent", "Rental Rate/Hr", "color", "65280", "15", "15", "20",
     "20", "Hall 1", "update %1 set deleted = 46000 where %2 = ?", kRoomOfLocation},
    // One member window per member, the only one that edits the member's row and results; a
    // member is removed outright.
    {"member", "members", "k", "HQ.1", "[Given Names]", "Given Names", "surname", "'Leigh'", "Thom",
     "Thom", "'Tommy'", "Tommy", "Ann Lee", nullptr, kMemberWindow},
    {"competition result", "compresults", "k", "HQ.cr1", "competition", "Competition", "division",
     "'Seniors'", "State titles", "State titles", "'Open'", "Open", "11/1/2024 Nationals",
     "update %1 set deleted = 46000 where %2 = ?", kCompetitionResult},
    // One editor per holiday, the only window that edits it.
    {"holiday", "tagdays", "k", "HQ.xmas", "name", "Description", "[when]", "45652",
     "Christmas Day", "Christmas Day", "'Xmas'", "Xmas", "Christmas",
     "update %1 set deleted = 46000 where %2 = ?", kHolidayEditor},
    // The event's editor is the only window that edits its checklist.
    {"requirement", "[grading requirements]", "k", "HQ.gr1", "name", "Description", "[value]",
     "'1'", "Kata", "Kata", "'Forms and kata'", "Forms and kata", "Forms",
     "update %1 set deleted = 46000 where %2 = ?", kGradingRequirement},
    // One art editor per art, the only window that edits the art and its ladder.
    {"art", "art", "k", "HQ.karate", "name", "Style Name", "ratingdays", "30", "Karate-do",
     "Karate-do", "'Goju karate'", "Goju karate", "Karate",
     "update %1 set deleted = 46000 where %2 = ?", kArtEditor},
    {"grade", "belts", "k", "HQ.yellow", "description", "Name", "age", "12", "Yellow belt",
     "Yellow belt", "'Gold'", "Gold", "Yellow", "update %1 set deleted = 46000 where %2 = ?",
     kGradeOfArt},
};

TEST_F(RecordWindowSavesTest, AChangeElsewhereToAnotherFieldIsKeptBesideTheSavedOne)
{
    for (const WindowCase& c : kCases) {
        SCOPED_TRACE(c.record);
        QPointer<QWidget> window = c.driver.open(*this, QString::fromLatin1(c.key));
        ASSERT_TRUE(window);
        // Changed elsewhere after the window was filled (lists store each edit at once).
        const QString otherLoaded = otherField(c);
        if (c.other)
            changeOther(c);
        const QString otherStored = otherField(c);
        if (c.other) {
            ASSERT_NE(otherStored, otherLoaded) << "changed elsewhere";
        }
        c.driver.type(window, QString::fromLatin1(c.typed));
        dialogs().clear();
        c.driver.save(window);

        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().value(0).text.toStdString();
        EXPECT_EQ(stored(c, c.column), QString::fromLatin1(c.typedAs));
        EXPECT_EQ(otherField(c), otherStored) << "the change made elsewhere stays";
        if (c.driver.otherShown && window) {
            EXPECT_EQ(c.driver.otherShown(window), otherStored) << "shown as stored";
        }
        if (window && window->isVisible()) {
            // A window that stays open shows what is stored: a second save keeps it.
            EXPECT_EQ(c.driver.shown(window), QString::fromLatin1(c.typed));
            c.driver.type(window, QString::fromLatin1(c.meanwhileShown));
            c.driver.save(window);
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
            EXPECT_EQ(c.driver.shown(window), QString::fromLatin1(c.meanwhileShown));
            EXPECT_EQ(otherField(c), otherStored) << "the second save";
        }
        EXPECT_EQ(ledgerSum(), "0.00");
        endCase();
    }
}

TEST_F(RecordWindowSavesTest, AChangeElsewhereToTheSameFieldRefusesTheSaveAndShowsWhatIsStored)
{
    for (const WindowCase& c : kCases) {
        SCOPED_TRACE(c.record);
        QPointer<QWidget> window = c.driver.open(*this, QString::fromLatin1(c.key));
        ASSERT_TRUE(window);
        const QString otherBefore = otherField(c);
        const QString loaded = stored(c, c.column);
        changeSame(c);
        const QString meanwhile = stored(c, c.column);
        ASSERT_NE(meanwhile, loaded) << "changed elsewhere";
        dialogs().clear();
        c.driver.type(window, QString::fromLatin1(c.typed));
        c.driver.save(window);

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        const QString said = dialogs().messages().first().text;
        // A record without a name of its own is "this" one.
        const QString named =
            *c.name
                ? QStringLiteral("The %1 \"%2").arg(QLatin1String(c.record), QLatin1String(c.name))
                : QStringLiteral("This %1 ").arg(QLatin1String(c.record));
        EXPECT_TRUE(said.contains(named)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("its %1 ").arg(QLatin1String(c.label))))
            << said.toStdString();
        EXPECT_EQ(stored(c, c.column), meanwhile) << "nothing is written";
        EXPECT_EQ(otherField(c), otherBefore);
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(c.driver.shown(window), QString::fromLatin1(c.meanwhileShown));
        if (c.driver.saveButton) {
            // The record is still there: the change can be made again and saved.
            c.driver.type(window, QString::fromLatin1(c.typed));
            EXPECT_TRUE(child<QAbstractButton>(window, c.driver.saveButton)->isEnabled());
        }
        EXPECT_EQ(ledgerSum(), "0.00");
        endCase();
    }
}

TEST_F(RecordWindowSavesTest, ASaveToARecordGoneElsewhereWritesNothingAndNamesIt)
{
    const char* const outright = "delete from %1 where %2 = ?";
    for (const WindowCase& c : kCases) {
        // Gone by the program's own command where a second window has one, else by its SQL; then
        // deleted outright.
        const bool byCommand = c.second && c.second->remove;
        for (const char* gone : {byCommand ? "its own command" : c.gone, outright}) {
            if (!gone)
                continue;
            SCOPED_TRACE(std::string(c.record) + ": " + gone);
            keepRow(c);
            QPointer<QWidget> window = c.driver.open(*this, QString::fromLatin1(c.key));
            ASSERT_TRUE(window);
            const QString loaded = rowOf(c);
            if (byCommand && gone != outright)
                c.second->remove(*this, c);
            else
                elsewhere(c, QString::fromLatin1(gone).arg(QLatin1String(c.table),
                                                           QLatin1String(c.keyColumn)));
            ASSERT_NE(rowOf(c), loaded) << "gone";
            const QString before = rowOf(c);
            dialogs().clear();
            c.driver.type(window, QString::fromLatin1(c.typed));
            c.driver.save(window);
            ASSERT_EQ(dialogs().messages().size(), 1);
            const QString said = dialogs().messages().first().text;
            // A record called off is told as cancelled, one stamped or removed as deleted.
            const QString how =
                gone != outright && QLatin1String(c.gone).contains(QLatin1String("cancelled"))
                    ? QStringLiteral("cancelled")
                    : QStringLiteral("deleted");
            EXPECT_TRUE(said.contains(QLatin1String(c.record))) << said.toStdString();
            EXPECT_TRUE(said.contains(how)) << said.toStdString();
            if (c.driver.goneByName) {
                const QString named = *c.name
                                          ? QStringLiteral("The %1 \"%2")
                                                .arg(QLatin1String(c.record), QLatin1String(c.name))
                                          : QStringLiteral("This %1 ").arg(QLatin1String(c.record));
                EXPECT_TRUE(said.startsWith(named)) << said.toStdString();
                EXPECT_TRUE(said.contains(QStringLiteral(" was %1 elsewhere since it was shown "
                                                         "here")
                                              .arg(how)))
                    << said.toStdString();
                EXPECT_FALSE(said.contains(QLatin1String("Open it again")))
                    << "the window shows what is stored: " << said.toStdString();
            }
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning)
                << "a refusal, not an error: " << dialogs().messages().first().title.toStdString();
            if (c.driver.lists) {
                EXPECT_FALSE(c.driver.lists(window)) << "the list shows what is stored";
            }
            EXPECT_EQ(rowOf(c), before) << "nothing is written";
            if (c.driver.saveButton && window) {
                // Nothing to save to: no Save, and no question on closing.
                EXPECT_FALSE(child<QAbstractButton>(window, c.driver.saveButton)->isEnabled());
                dialogs().clear();
                window->close();
                EXPECT_TRUE(dialogs().messages().isEmpty())
                    << dialogs().messages().value(0).text.toStdString();
                EXPECT_EQ(rowOf(c), before) << "nothing is written on closing";
            }
            EXPECT_EQ(ledgerSum(), "0.00");
            endCase();
            putKeptRowBack(c);
        }
    }
}

// A save refused once (a trigger of another copy of the program stands in for a full disk or a
// write error), then tried again after another desk changed the record: what the user typed is
// written on condition of the value it was typed over, so the other desk's change to another
// field is kept and one to the same field refuses the save by name, unless it is the same change.
TEST_F(RecordWindowSavesTest, ASaveTriedAgainAfterARefusalKeepsOrRefusesAChangeMadeElsewhere)
{
    enum class Meanwhile
    {
        OtherBeforeRefusal,
        OtherAfterRefusal,
        SameField,
        SameChange
    };
    const struct
    {
        const char* what;
        Meanwhile meanwhile;
    } kinds[] = {{"another field, before the refusal", Meanwhile::OtherBeforeRefusal},
                 {"another field, after the refusal", Meanwhile::OtherAfterRefusal},
                 {"the same field", Meanwhile::SameField},
                 {"the same field to the value typed here", Meanwhile::SameChange}};
    const auto refuseWrites = [this](const WindowCase& c, bool refused) {
        Db::Connection second;
        second.open(db().connectionString());
        for (const char* when : {"update", "insert"}) {
            const QString trigger = QStringLiteral("refused_%1").arg(QLatin1String(when));
            second.execNative(refused
                                  ? QStringLiteral("create trigger %1 before %2 on %3 begin select "
                                                   "raise(abort, 'database or disk is full'); end")
                                        .arg(trigger, QLatin1String(when), QLatin1String(c.table))
                                  : QStringLiteral("drop trigger %1").arg(trigger));
        }
    };
    for (const WindowCase& c : kCases) {
        for (const auto& kind : kinds) {
            const bool other = kind.meanwhile == Meanwhile::OtherBeforeRefusal ||
                               kind.meanwhile == Meanwhile::OtherAfterRefusal;
            if (other && !c.other)
                continue;
            SCOPED_TRACE(std::string(c.record) + ": " + kind.what);
            keepRow(c);
            QPointer<QWidget> window = c.driver.open(*this, QString::fromLatin1(c.key));
            ASSERT_TRUE(window);
            const QString loaded = rowOf(c);
            const auto changeElsewhere = [&] {
                if (other)
                    changeOther(c);
                else if (kind.meanwhile == Meanwhile::SameField)
                    changeSame(c);
                else
                    elsewhere(c, QStringLiteral("update %1 set %2 = '%3' where %4 = ?")
                                     .arg(QLatin1String(c.table), QLatin1String(c.column),
                                          QLatin1String(c.typedAs), QLatin1String(c.keyColumn)));
            };
            if (kind.meanwhile == Meanwhile::OtherBeforeRefusal)
                changeElsewhere();
            const QString before = rowOf(c);
            refuseWrites(c, true);
            dialogs().clear();
            c.driver.type(window, QString::fromLatin1(c.typed));
            c.driver.save(window);
            EXPECT_EQ(dialogs().messages().size(), 1) << "the refusal is told";
            refuseWrites(c, false);
            EXPECT_EQ(rowOf(c), before) << "nothing of the refused save is written";
            ASSERT_TRUE(window && window->isVisible());
            if (kind.meanwhile != Meanwhile::OtherBeforeRefusal)
                changeElsewhere();
            const QString otherMeanwhile = otherField(c);
            const QString sameMeanwhile = stored(c, c.column);

            dialogs().clear();
            if (c.driver.storesEachEdit)
                c.driver.type(window, QString::fromLatin1(c.typed));
            c.driver.save(window);
            if (kind.meanwhile == Meanwhile::SameField) {
                ASSERT_EQ(dialogs().messages().size(), 1);
                EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
                const QString said = dialogs().messages().first().text;
                EXPECT_TRUE(said.contains(QStringLiteral("its %1 ").arg(QLatin1String(c.label))))
                    << said.toStdString();
                EXPECT_EQ(stored(c, c.column), sameMeanwhile) << "the change elsewhere stays";
            } else {
                EXPECT_TRUE(dialogs().messages().isEmpty())
                    << dialogs().messages().value(0).text.toStdString();
                EXPECT_EQ(stored(c, c.column), QString::fromLatin1(c.typedAs));
            }
            EXPECT_EQ(otherField(c), otherMeanwhile) << "another field is never written over";
            EXPECT_NE(rowOf(c), loaded);
            EXPECT_EQ(ledgerSum(), "0.00");
            endCase();
            putKeptRowBack(c);
        }
    }
}

// Rows of a record window that the user did not touch are not written: one deleted elsewhere
// meanwhile stays deleted and refuses nothing, and the others are left as stored.
TEST_F(RecordWindowSavesTest, RowsLeftUntouchedAreNotWrittenAndADeletionElsewhereStands)
{
    struct Untouched
    {
        const char* what;
        const WindowDriver& driver;
        const char* key;
        const char* typed;
        const char* elsewhere; // an untouched row deleted meanwhile
        const char* rows;      // the rows as stored after the save
        const char* expected;
    };
    const Untouched cases[] = {
        {"the event renamed", kGradingEvent, "HQ.ge1", "Autumn grading",
         "update [grading requirements] set deleted = 46000 where k = 'HQ.gr2'",
         "select group_concat(k || ':' || ifnull(deleted, '-') || ':' || ifnull(updated, '-'), "
         "' ') from (select * from [grading requirements] order by k)",
         "HQ.gr1:-:- HQ.gr2:46000.0:-"},
        {"the art renamed", kArtEditor, "HQ.karate", "Karate-do",
         "update belts set deleted = 46000 where k = 'HQ.white'",
         "select group_concat(k || ':' || ifnull(deleted, '-') || ':' || description, ' ') from "
         "(select * from belts order by k)",
         "HQ.white:46000.0:White HQ.yellow:-:Yellow"},
    };
    for (const Untouched& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> window = c.driver.open(*this, QString::fromLatin1(c.key));
        ASSERT_TRUE(window);
        db().execNative(QLatin1String(c.elsewhere));
        c.driver.type(window, QString::fromLatin1(c.typed));
        dialogs().clear();
        c.driver.save(window);
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().value(0).text.toStdString();
        EXPECT_EQ(db().scalarNative(QLatin1String(c.rows)).toString(), QLatin1String(c.expected));
        endCase();
    }
    EXPECT_EQ(db().scalarNative("select Description from [grading calendar] where k = 'HQ.ge1'")
                  .toString(),
              "Autumn grading");
    EXPECT_EQ(db().scalarNative("select name from art where k = 'HQ.karate'").toString(),
              "Karate-do");
}

// The class-time editor and the location editor write the same class and room colours: each
// keeps what the other saved meanwhile unless it changed the same colour itself.
TEST_F(RecordWindowSavesTest, TheClassTimeAndLocationEditorsKeepEachOthersColours)
{
    const auto colours = [this] {
        return db()
            .scalarNative("SELECT (SELECT color FROM Classes WHERE k = 'HQ.junior') || '|' || "
                          "(SELECT color FROM Rooms WHERE k = 'HQ.hall1') || '|' || (SELECT "
                          "points FROM ClassTimes WHERE k = 'HQ.ct1')")
            .toString();
    };
    const auto openLocation = [this] {
        return static_cast<frmDojang*>(kLocationEditor.open(*this, QStringLiteral("HQ.north")));
    };
    {
        SCOPED_TRACE("the class recoloured in the location editor, points typed here");
        QPointer<QWidget> classTime = kClassTimeEditor.open(*this, {});
        ASSERT_TRUE(classTime);
        frmDojang* location = openLocation();
        ASSERT_TRUE(location);
        dialogs().answerColour(0x00ff00);
        location->chooseColour(location->classes(),
                               rowOfKey(location->classes(), "k", "HQ.junior"));
        location->cmdOK->click();
        kClassTimeEditor.type(classTime, QStringLiteral("2"));
        dialogs().clear();
        kClassTimeEditor.save(classTime);
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().value(0).text.toStdString();
        EXPECT_EQ(colours(), "65280|16711680|2.0") << "the class colour is not written back";
        endCase();
    }
    {
        SCOPED_TRACE("the room recoloured in both");
        QPointer<QWidget> classTime = kClassTimeEditor.open(*this, {});
        ASSERT_TRUE(classTime);
        frmDojang* location = openLocation();
        ASSERT_TRUE(location);
        dialogs().answerColour(0x0000ff);
        location->chooseColour(location->rooms(), hallRow(location));
        location->cmdOK->click();
        const QString stored = colours();
        kClassTimeEditor.type(classTime, QStringLiteral("3"));
        child<ColourPicker>(classTime, "clrroom")->setColour(0xff00ff);
        dialogs().clear();
        kClassTimeEditor.save(classTime);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            "The room \"Hall 1\" was changed elsewhere since it was shown here: its Colour "))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(colours(), stored) << "nothing is written";
        ASSERT_TRUE(classTime && classTime->isVisible());
        EXPECT_EQ(child<ColourPicker>(classTime, "clrroom")->colour(), 0x0000ff)
            << "the editor shows what is stored";
        EXPECT_EQ(kClassTimeEditor.shown(classTime), "2");
        endCase();
    }
    {
        SCOPED_TRACE("the class recoloured here, the room renamed in the location editor");
        frmDojang* location = openLocation();
        ASSERT_TRUE(location);
        QPointer<QWidget> classTime = kClassTimeEditor.open(*this, {});
        ASSERT_TRUE(classTime);
        child<ColourPicker>(classTime, "clrclass")->setColour(0x123456);
        kClassTimeEditor.save(classTime);
        location->rooms().setValue(hallRow(location), QStringLiteral("name"),
                                   QStringLiteral("Hall One"));
        location->setchanged();
        dialogs().clear();
        location->cmdOK->click();
        EXPECT_TRUE(dialogs().messages().isEmpty())
            << dialogs().messages().value(0).text.toStdString();
        EXPECT_EQ(colours(), QString::number(0x123456) + "|255|2.0")
            << "the location editor writes back neither colour";
        EXPECT_EQ(db().scalarNative("SELECT room FROM Rooms WHERE k = 'HQ.hall1'").toString(),
                  "Hall One");
        endCase();
    }
}

} // namespace
