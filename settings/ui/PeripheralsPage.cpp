/*
 * Edits input devices in a grid whose rows are serial or USB, the type deciding which cells are
 * open and how the record is filled. Cell edits stay in the grid until save(), which copies each
 * row into the m_rows batch and sends it; a deletion marks the batch at once. loadperipherals()
 * and writeRow() mirror each other and must change together, as both types share the same record
 * fields. Afterwards saved() reads the list anew, while rolledBack() restores the batch and keeps
 * the grid, unless a conflict calls for a reload.
 */
#include "settings/ui/PeripheralsPage.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/ListCode.h"
#include "menus/ui/menusContext.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "settings/ui/SelectedRows.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace {

const QString kKey = QStringLiteral("k");
const QString kName = QStringLiteral("name");
const QString kEnabled = QStringLiteral("enabled");
const QString kServer = QStringLiteral("tcpserver");
const QString kPort = QStringLiteral("tcpport");
const QString kType = QStringLiteral("type");
// The serial port's number; a null in the record is what marks a USB device.
const QString kComm = QStringLiteral("port");
// In the record this field holds a serial row's speed or a USB row's device; in the grid the two
// have separate columns.
const QString kSpeed = QStringLiteral("speed");
const QString kParity = QStringLiteral("parity");
const QString kData = QStringLiteral("data");
const QString kStop = QStringLiteral("stop");
// A key of the grid only: the device is stored in the record's speed field.
const QString kDevice = QStringLiteral("usbdev");
const QString kCashDrawer = QStringLiteral("cashdraw");

// These must match the values in the Type choices below, as the code compares the cell's value
// with them.
const QString kSerial = QStringLiteral("serialbar");
const QString kUsb = QStringLiteral("usbfinger");

// The cells a row's type decides: the serial settings, then the USB device.
const QString kSerialCells[] = {kComm, kSpeed, kParity, kData, kStop};

struct Column
{
    const char* caption;
    const QString* key;
    int width; // twips
    GridEditSettings::Kind kind;
    QStringList choices; // "value" or "value=caption"
};

// The columns in page order, built at the first call. Column 0 of the grid is not among them, so
// Name is column 1 and Cash Drawer column 12.
const QList<Column>& columns()
{
    static const QList<Column> all{
        {"Name", &kName, 1200, GridEditSettings::Text, {}},
        {"Enable", &kEnabled, 600, GridEditSettings::CheckBox, {}},
        {"Server", &kServer, 900, GridEditSettings::Text, {}},
        {"Port", &kPort, 900, GridEditSettings::WholeNumber, {}},
        {"Type",
         &kType,
         1200,
         GridEditSettings::DropDown,
         {QStringLiteral("serialbar=Serial Bar/Mag"), QStringLiteral("usbfinger=USB Biometric")}},
        {"Comm",
         &kComm,
         500,
         GridEditSettings::DropDown,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"Speed",
         &kSpeed,
         900,
         GridEditSettings::DropDown,
         {"1200", "2400", "9600", "14400", "19200", "28800", "38400", "56000", "128000"}},
        {"Parity",
         &kParity,
         900,
         GridEditSettings::DropDown,
         {"n=None", "e=Even", "m=Mark", "o=Odd", "s=Space"}},
        {"Data", &kData, 500, GridEditSettings::DropDown, {"4", "5", "6", "7", "8"}},
        {"Stop", &kStop, 500, GridEditSettings::DropDown, {"1", "1.5", "2"}},
        {"Device", &kDevice, 1000, GridEditSettings::Text, {}},
        {"Cash Drawer", &kCashDrawer, 1000, GridEditSettings::CheckBox, {}},
    };
    return all;
}

// The stored row of the key, made current; false when the batch has none.
bool moveToKey(Db::Recordset& rows, const QString& key)
{
    // On true the cursor stays on the record found, ready for setValue(); on false it is at the
    // end. Case is ignored in the keys.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        if (rows.textOr(kKey, {}).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ticked(Grid& grid, int row, const QString& key)
{
    return grid.cell(row, key).check() == Qt::Checked;
}

void tick(Grid& grid, int row, const QString& key, bool on)
{
    grid.cell(row, key).setCheck(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// The query may be empty; the Device cell is then edited as plain text.
PeripheralsPage::PeripheralsPage(UsbQuery query, QWidget* parent)
    : OptionsPage(parent), m_query(std::move(query))
{
    setObjectName(QStringLiteral("pperipherals"));
    tlstper = new GridView(this);
    tlstper->setObjectName(QStringLiteral("tlstper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tlstper);
    init_peripherallist();

    menus::setupPeripheralMenu(m_pop, this);
    connect(&m_pop, &PopupMenu::click, this,
            [this](int index) { EventGuard::run([&] { pop_Click(index); }); });
    connect(&m_pop, &PopupMenu::initPopupMenu, this,
            [this](int) { EventGuard::run([&] { pop_InitPopupMenu(); }); });
    connect(tlstper, &GridView::editStarting, this, &PeripheralsPage::tlstper_EditStarting);
    connect(tlstper, &GridView::checkToggling, this, &PeripheralsPage::tlstper_CheckToggling);
    connect(&tlstper->grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run([&] { tlstper_CellEdited(row, column); });
    });
    connect(tlstper, &GridView::mouseDown, this, &PeripheralsPage::tlstper_MouseDown);
}

PeripheralsPage::~PeripheralsPage() = default;

void PeripheralsPage::init_peripherallist()
{
    Grid& grid = tlstper->grid();
    grid.clear();
    ListCode::listStyle(grid, true, false);
    GridLevel& level = grid.topLevel();
    // One more than the list, for column 0, which is given no width.
    level.setColumnCount(int(columns().size()) + 1);
    level.setColumnWidth(0, 0);
    int index = 0;
    for (const Column& c : columns()) {
        // nextCol() moves index on, so the lines after this call set up the column just added.
        ListCode::addHeadCol(level, ListCode::nextCol(index), QLatin1String(c.caption), *c.key);
        level.setColumnWidth(index, c.width);
        GridEditSettings& edit = level.column(index).style().edit;
        edit.kind = c.kind;
        edit.start = c.kind == GridEditSettings::CheckBox ? GridEditSettings::SingleClick
                                                          : GridEditSettings::CurrentCell;
        if (c.kind == GridEditSettings::WholeNumber) {
            // The range of usable TCP ports: 65535 is the highest a 16-bit port number can hold.
            edit.minimum = 1;
            edit.maximum = 65535;
        }
        if (c.kind == GridEditSettings::DropDown) {
            GridDropDownList& list = edit.list();
            list.clear();
            for (const QString& choice : c.choices) {
                // The part before "=" is stored and the part after it shown: "n=None" stores n and
                // shows None. Without "=", as in "9600", the one text serves as both.
                const QString value = choice.section(QLatin1Char('='), 0, 0);
                const QString caption =
                    choice.contains(QLatin1Char('=')) ? choice.section(QLatin1Char('='), 1) : value;
                list.addItem(value, QIcon(), caption);
            }
        }
    }
    level.setSortKey(0, kName);
    level.setSorting(GridLevel::SortingOn);
}

// Opens a new batch and fills the grid from it, dropping edits not yet saved.
void PeripheralsPage::loadperipherals()
{
    Db::Connection& conn = DBCalls::gConn();
    m_rows = conn.openRecordset(
        QStringLiteral("select * from inputdevices where deleted is null order by name"), {},
        Db::CursorMode::Batch);
    m_rows->setRecordName(QStringLiteral("peripheral"), kName);
    Grid& grid = tlstper->grid();
    grid.setRedraw(false);
    init_peripherallist();
    for (m_rows->moveFirst(); !m_rows->eof(); m_rows->moveNext()) {
        const QString name = m_rows->textOr(kName, {});
        const int row = grid.addRow(name);
        grid.setValue(row, kKey, m_rows->textOr(kKey, {}));
        grid.setValue(row, kName, name);
        grid.setValue(row, kServer, m_rows->textOr(kServer, {}));
        grid.setValue(row, kPort, m_rows->value(kPort));
        tick(grid, row, kEnabled, m_rows->boolValue(kEnabled));
        // The record has no field for the type, as read here: a null port means USB, and the speed
        // field then holds the device. The serial cells of such a row stay empty.
        const bool usb = m_rows->isNull(kComm);
        if (usb) {
            grid.setValue(row, kType, kUsb);
            grid.setValue(row, kDevice, m_rows->textOr(kSpeed, {}));
            tick(grid, row, kCashDrawer, false);
        } else {
            grid.setValue(row, kType, kSerial);
            grid.setValue(row, kComm, m_rows->text(kComm));
            grid.setValue(row, kSpeed, m_rows->textOr(kSpeed, {}));
            // The parts are parity, data bits and stop bits: "N, 8, 1" gives n, 8 and 1. Spaces
            // and capitals go so that each part matches a dropdown value; a missing part gives an
            // empty cell, as value() returns an empty string past the end.
            const QStringList params = m_rows->textOr(QStringLiteral("params"), {}).split(u',');
            grid.setValue(row, kParity, params.value(0).trimmed().toLower());
            grid.setValue(row, kData, params.value(1).trimmed());
            grid.setValue(row, kStop, params.value(2).trimmed());
            tick(grid, row, kCashDrawer, m_rows->boolValue(kCashDrawer));
        }
        setperipheraltype(row, usb);
    }
    grid.setRedraw(true);
    // Every caption and setting whole on the page as it opens.
    ListCode::fitshowncolumns(*tlstper);
}

// A read-only cell keeps its value, greyed, and opens no editor.
void PeripheralsPage::setcelleditable(int row, const QString& key, bool editable)
{
    // Opening a cell resets its own settings instead of setting new ones, so the column's way of
    // starting an edit applies again.
    GridStyle& style = tlstper->grid().cell(row, key).style();
    if (editable) {
        style.edit.start.reset();
        style.textColour.reset();
    } else {
        style.edit.start = GridEditSettings::Never;
        style.textColour = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
}

// The serial and device cells keep their values when they close, so changing Type to USB and back
// before a save brings the old port and speed back. The cash drawer tick does not survive this.
void PeripheralsPage::setperipheraltype(int row, bool usb)
{
    for (const QString& key : kSerialCells)
        setcelleditable(row, key, !usb);
    setcelleditable(row, kDevice, usb);
    // Only a serial row can drive the cash drawer.
    setcelleditable(row, kCashDrawer, !usb);
    if (usb)
        tick(tlstper->grid(), row, kCashDrawer, false);
    tlstper->grid().touchStyles();
}

// Replaces the Device cell's editor with the query, given the row's server, port and present
// device. The edit is cancelled before the query runs, so the cell's editor stays shut whatever
// the answer; no choice leaves the device as it was.
void PeripheralsPage::tlstper_EditStarting(int row, int column, bool* cancel)
{
    const GridLevel& level = tlstper->grid().topLevel();
    if (level.column(column).key() != kDevice || !m_query)
        return;
    *cancel = true;
    EventGuard::run([&] {
        Grid& grid = tlstper->grid();
        const auto chosen = m_query(window(), grid.text(row, kServer),
                                    grid.value(row, kPort).toInt(), grid.text(row, kDevice));
        if (chosen)
            grid.setValue(row, kDevice, *chosen);
    });
}

// At most one serial row is the cash drawer.
void PeripheralsPage::tlstper_CheckToggling(int row, int column, Qt::CheckState next, bool* cancel)
{
    Grid& grid = tlstper->grid();
    // Taking a tick away affects no other row, so it passes straight through.
    if (grid.topLevel().column(column).key() != kCashDrawer || next != Qt::Checked)
        return;
    if (grid.text(row, kType) != kSerial) {
        *cancel = true;
        return;
    }
    // Only the other rows are cleared here; the tick on this one is still to be set. If row 0 is
    // the drawer and row 2 is ticked, row 0 loses its tick, and save() stores both, as it writes
    // every row.
    for (int other = 0; other < grid.rowCount(); ++other) {
        if (other != row)
            tick(grid, other, kCashDrawer, false);
    }
}

// The record is not touched here, as save() reads the grid. A new Type also changes which cells
// are open.
void PeripheralsPage::tlstper_CellEdited(int row, int column)
{
    Grid& grid = tlstper->grid();
    if (grid.topLevel().column(column).key() == kType)
        setperipheraltype(row, grid.text(row, kType) == kUsb);
    emit changed();
}

void PeripheralsPage::tlstper_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x,
                                        double y)
{
    if (buttons != Qt::RightButton)
        return;
    EventGuard::run([&] {
        m_pop.setEnabled(DeletePeripheral, tlstper->grid().selectedCount() == 1);
        PopupMenuView::show(m_pop, tlstper->viewport(),
                            QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    });
}

void PeripheralsPage::pop_InitPopupMenu()
{
    m_pop.setEnabled(DeletePeripheral, tlstper->grid().selectedCount() >= 1);
}

void PeripheralsPage::pop_Click(int index)
{
    Grid& grid = tlstper->grid();
    if (index == NewPeripheral) {
        // The row starts as a complete serial reader without a key, so writeRow() will add a
        // record for it. It takes port 1; if another serial row has that port, checkports()
        // refuses the save until one of them is changed.
        const QString name = QStringLiteral("New Device");
        const int row = grid.addRow(name);
        grid.setValue(row, kName, name);
        grid.setValue(row, kServer, QStringLiteral("localhost"));
        grid.setValue(row, kPort, 9069);
        grid.setValue(row, kType, kSerial);
        grid.setValue(row, kComm, QStringLiteral("1"));
        grid.setValue(row, kSpeed, QStringLiteral("9600"));
        grid.setValue(row, kParity, QStringLiteral("n"));
        grid.setValue(row, kData, QStringLiteral("8"));
        grid.setValue(row, kStop, QStringLiteral("1"));
        tick(grid, row, kEnabled, true);
        tick(grid, row, kCashDrawer, false);
        setperipheraltype(row, false);
        tlstper->setFocus();
        emit changed();
    } else if (index == DeletePeripheral) {
        // Last first, so that removing a row does not change the numbers of those still to be
        // removed.
        for (const int row : OptionsLists::selectedLastFirst(grid)) {
            const QString key = grid.text(row, kKey);
            // A row not yet stored has no key and just leaves the grid. A stored one is stamped in
            // the batch; as save() writes only the rows still in the grid, the stamp stays as set
            // here.
            if (!key.isEmpty() && moveToKey(*m_rows, key)) {
                m_rows->setValue(QStringLiteral("deleted"), Clock::now());
                m_rows->update();
            }
            grid.removeRow(row);
        }
        emit changed();
    }
}

// The page has no questions to ask, so that step passes.
bool PeripheralsPage::check(CheckStep step)
{
    if (step == CheckStep::Entries)
        return checkperipherals();
    if (step == CheckStep::Conflicts)
        return checkports();
    return true;
}

// A row of a type other than serial needs a device, and spaces alone do not count as one. The
// first such row ends the check, so the user gets one message however many there are.
bool PeripheralsPage::checkperipherals()
{
    Grid& grid = tlstper->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, kType) != kSerial && grid.text(row, kDevice).trimmed().isEmpty()) {
            Dialogs::inform(QStringLiteral("Incorrect Settings"),
                            QStringLiteral("Some peripherals have not been correctly configured, "
                                           "please complete their settings or delete them before "
                                           "saving changes."),
                            Dialogs::Icon::Critical);
            return false;
        }
    }
    return true;
}

// Disabled readers and the cash drawer hold their port too; USB readers hold none.
bool PeripheralsPage::checkports()
{
    Grid& grid = tlstper->grid();
    // Compares each pair once: with three rows, 2 with 1, 2 with 0, then 1 with 0. With no row or
    // a single one the loop does not start.
    for (int i = grid.rowCount() - 1; i >= 1; --i) {
        for (int j = i - 1; j >= 0; --j) {
            if (grid.text(i, kType) == kSerial && grid.text(j, kType) == kSerial &&
                grid.text(i, kComm) == grid.text(j, kComm)) {
                Dialogs::inform(QStringLiteral("Port Conflict"),
                                QStringLiteral("Two peripherals cannot share the same port."),
                                Dialogs::Icon::Critical);
                return false;
            }
        }
    }
    return true;
}

// Changes the batch only. A row without a key gets a new record at each call, so after a failed
// save the batch has to be restored before the rows are written again.
void PeripheralsPage::writeRow(int row)
{
    Grid& grid = tlstper->grid();
    const QString key = grid.text(row, kKey);
    if (key.isEmpty() || !moveToKey(*m_rows, key)) {
        m_rows->addNew();
        m_rows->setValue(QStringLiteral("db"), DBCalls::gDB());
    }
    m_rows->setValue(kName, grid.text(row, kName));
    m_rows->setValue(kServer, grid.text(row, kServer));
    m_rows->setValue(kPort, grid.value(row, kPort).toInt());
    m_rows->setValue(kEnabled, ticked(grid, row, kEnabled));
    if (grid.text(row, kType) == kSerial) {
        // An empty Comm becomes 0, not null, so the row still loads as serial.
        m_rows->setValue(kComm, grid.text(row, kComm).toInt());
        m_rows->setValue(kSpeed, grid.text(row, kSpeed));
        // Parity n, data 8 and stop 1 are stored as "n,8,1", the order in which loadperipherals()
        // splits them.
        m_rows->setValue(QStringLiteral("params"), grid.text(row, kParity) + u',' +
                                                       grid.text(row, kData) + u',' +
                                                       grid.text(row, kStop));
        m_rows->setValue(kCashDrawer, ticked(grid, row, kCashDrawer));
    } else {
        // The null port makes the row load as USB. Clearing params as well leaves no serial
        // settings behind on a row that was serial before.
        m_rows->setValue(kComm, QVariant());
        m_rows->setValue(QStringLiteral("params"), QVariant());
        m_rows->setValue(kSpeed, grid.text(row, kDevice));
        m_rows->setValue(kCashDrawer, false);
    }
    m_rows->update();
}

// New rows take their key from the key-fill trigger as they are inserted.
void PeripheralsPage::save()
{
    // Taken before writeRow() runs, so it holds the deletions made so far but none of the records
    // this save adds or fills.
    m_beforeSave = m_rows->batchState();
    Grid& grid = tlstper->grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        writeRow(row);
    try {
        m_rows->updateBatch();
    } catch (const Db::RecordElsewhereError&) {
        // Saving again would meet the same device: the list shows the devices as stored.
        m_showStored = true;
        throw;
    }
}

// The reload brings the new rows their stored keys; without them the next save would add the same
// devices again.
void PeripheralsPage::saved()
{
    m_beforeSave.reset();
    loadperipherals();
}

// After a conflict the list is read again and the grid's edits are dropped. After another failure
// the grid stays as edited and the batch loses what writeRow() put in, so a second save does not
// add new rows twice. If save() was not reached, m_beforeSave is empty and nothing is undone.
void PeripheralsPage::rolledBack()
{
    if (m_showStored)
        loadperipherals();
    else if (m_beforeSave)
        m_rows->restoreBatch(*m_beforeSave);
    m_beforeSave.reset();
    m_showStored = false;
}
