/*
 * Keeps an editable list of scan codes, fed from two sources: keys typed into the list, which pass
 * through eventFilter to typed, and scans of the chosen device, offered to grabcomm. A code
 * already listed is only made current; an unknown one normally goes on to be enrolled. The codes
 * are held in m_groups and the grid shows the current group, with a uid on the row leading back to
 * its code. Changes are announced through codeschanged, which is held back while fillotherscan
 * loads.
 */
#include "devices/ui/scancodectl.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/EventGuard.h"
#include "devices/commports.h"
#include "devices/ui/ScannerChoice.h"
#include "devices/ui/dlgaddscan.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCodeBills.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {
// The filter value that hides a member's row deleted since the list was loaded.
constexpr int kScanRowDeleted = 1;

// The value that typed and grabcomm compare a code with. For a finger loaded from the database it
// is the record's id, not its data.
QString scanRowData(const Grid& grid, int row)
{
    return grid.text(row, QStringLiteral("data"));
}
} // namespace

scancodectl::scancodectl(QWidget* parent) : ScanCodeList(parent)
{
    lblcodes = new QLabel(QStringLiteral("Scan Codes:"), this);
    lblcodes->setObjectName(QStringLiteral("lblcodes"));
    tlstother = new GridView(this);
    tlstother->setObjectName(QStringLiteral("tlstother"));
    Label32 = new QLabel(QStringLiteral("Source:"), this);
    Label32->setObjectName(QStringLiteral("Label32"));
    m_choice = new ScannerChoice(this);

    const auto px = [](double twips) { return Twips::toPixels(twips); };
    lblcodes->setGeometry(px(60), 0, px(2715), px(240));
    tlstother->setGeometry(0, px(240), px(2895), px(1875));
    Label32->setGeometry(0, px(2265), px(660), px(270));
    m_choice->combo()->setGeometry(px(660), px(2220), px(1875), px(330));
    m_choice->releaseButton()->setGeometry(px(2520), px(2220), px(375), px(315));
    setMinimumSize(px(2925), px(2580));
    resize(px(2925), px(2580));

    ListCode::scanCols(list());
    list().setFilterHidden(kScanRowDeleted, true);
    tlstother->installEventFilter(this);

    connect(&list(), &Grid::cellEdited, this,
            [this](int row, int) { EventGuard::run([&] { tlstother_CellEdited(row); }); });
}

scancodectl::~scancodectl()
{
    // The list is a child widget, deleted by the base class only after this class's members are
    // gone; without this its late events could still be filtered here.
    tlstother->removeEventFilter(this);
}

Grid& scancodectl::list() const
{
    return tlstother->grid();
}

void scancodectl::refillscanners()
{
    m_choice->refill();
}

QString scancodectl::device() const
{
    return m_choice->device();
}

void scancodectl::aquire()
{
    m_choice->aquire();
}

void scancodectl::releaseDevices()
{
    commports::shared().releaseDevices(this);
}

void scancodectl::setup(const QString& mode)
{
    refillscanners();
    m_mode = mode;
    if (memberMode()) {
        lblcodes->setText(QStringLiteral("Other Scannable Items:"));
        setGroup(QStringLiteral("1"));
    }
}

void scancodectl::setStudent(const QString& memberKey)
{
    // A member's list starts again from the rows stored now.
    m_groups = ScanGroups();
    // Must come before the loop, as addotherscan puts the codes it is given into m_groups.
    m_groups.choose(QStringLiteral("1"));
    GridRedrawOff redrawOff(list());
    ListCode::scanCols(list());
    const auto records = DBCalls::gConn().openRecordset(
        "SELECT k, description, data, id FROM [other id] WHERE member = ? AND deleted IS NULL "
        "ORDER BY description",
        {memberKey});
    for (; !records->eof(); records->moveNext()) {
        const QString k = records->text(QStringLiteral("k"));
        const QString name = records->text(QStringLiteral("description"));
        // A record without data is a finger, and its id serves as the code. Rows are added with
        // sel false, so filling the list emits no codeschanged.
        if (records->isNull(QStringLiteral("data")))
            addotherscan(k, name, records->text(QStringLiteral("id")), true, false);
        else
            addotherscan(k, name, records->text(QStringLiteral("data")), false, false);
    }
}

bool scancodectl::enabled() const
{
    return tlstother->isEnabled();
}

void scancodectl::enabled(bool on)
{
    m_choice->setEnabled(on);
    tlstother->setEnabled(on);
}

QString scancodectl::group() const
{
    return m_groups.currentKey();
}

// An empty key disables the controls and shows no codes, but leaves the choice in m_groups, so
// group() still gives the earlier key. Any other key leaves the enabled state as it was.
void scancodectl::setGroup(const QString& key)
{
    if (key.isEmpty()) {
        enabled(false);
        ListCode::scanCols(list());
        return;
    }
    m_groups.choose(key);
    showGroup();
}

// The uids in the shown rows belong to the groups being replaced, so the list has to be rebuilt
// straight after.
void scancodectl::restoreGroups(const ScanGroups& before)
{
    m_groups = before;
    showGroup();
}

void scancodectl::showGroup()
{
    GridRedrawOff redrawOff(list());
    ListCode::scanCols(list());
    const ScanGroup* group = m_groups.current();
    if (!group)
        return;
    // The uid is the code's position in the group counted from 1, deleted codes included: with the
    // second of three deleted, the rows get uids 1 and 3. Deleted codes are therefore skipped
    // here, not taken out of the vector.
    for (size_t i = 0; i < group->codes.size(); ++i) {
        const ScanCode& code = group->codes[i];
        if (!code.deleted)
            addotherscanlist(code.k, code.name, code.data, int(i + 1), false);
    }
}

void scancodectl::changed()
{
    if (!m_loading)
        emit codeschanged();
}

// Adds the code to m_groups first, because the row needs the uid that gives. showGroup calls
// addotherscanlist directly instead, its codes being in the group already.
void scancodectl::addotherscan(const QString& k, const QString& name, const QString& data,
                               bool finger, bool sel, bool newfinger)
{
    const int uid = m_groups.add(k, name, data);
    addotherscanlist(k, name, data, uid, finger, sel, newfinger);
}

void scancodectl::addotherscanlist(const QString& k, const QString& name, const QString& data,
                                   int uid, bool finger, bool sel, bool newfinger)
{
    Grid& grid = list();
    // The row is kept by its id and looked up again for each write, so the values stay together
    // even if its index changes.
    const int id = grid.rowId(grid.addRow(QString()));
    const auto set = [&](const char* key, const QVariant& value) {
        grid.setValue(grid.rowOfId(id), QString::fromLatin1(key), value);
    };
    set("k", k);
    set("name", name);
    set("data", data);
    set("uid", uid);
    set("finger", finger);
    if (newfinger)
        set("newfinger", true);
    // Only a selected row counts as a change by the user; the fills that pass sel as false stop
    // here and signal nothing.
    if (!sel)
        return;
    // The list cannot take the focus while its window is hidden; the row is made current all
    // the same.
    if (tlstother->isVisible())
        tlstother->setFocus();
    grid.setCurrentRow(grid.rowOfId(id));
    changed();
}

// Adds the records to the current group without emptying m_groups first. Each row is added
// selected, so the last one read ends up current, and m_loading keeps those selections from
// emitting codeschanged.
void scancodectl::fillotherscan(Db::Recordset& records)
{
    GridRedrawOff redrawOff(list());
    ListCode::scanCols(list());
    // The earlier value is put back at the end rather than false, so a load begun inside another
    // does not end the outer one's silence.
    const bool wasLoading = m_loading;
    m_loading = true;
    ListNotice::complete(list());
    try {
        for (records.moveFirst(); !records.eof(); records.moveNext()) {
            const QString k = records.text(QStringLiteral("k"));
            const QString name = records.text(QStringLiteral("description"));
            if (records.isNull(QStringLiteral("data")))
                addotherscan(k, name, records.text(QStringLiteral("id")), true, true);
            else
                addotherscan(k, name, records.text(QStringLiteral("data")), false, true);
        }
    } catch (const std::exception& e) {
        // A record that cannot be read ends the load; the rows read so far stay.
        ListNotice::incomplete(list(), lcDevices(),
                               QStringLiteral("Not all the scan codes could be read; the list is "
                                              "incomplete."),
                               QString::fromUtf8(e.what()));
    }
    m_loading = wasLoading;
}

// Takes the keys that delete or type before the grid sees them; returning true consumes them.
// Return is passed on as character 13, while keys without printable text, such as the arrows, go
// on to the grid.
bool scancodectl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tlstother || event->type() != QEvent::KeyPress)
        return ScanCodeList::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
        EventGuard::run([this] { deleteSelected(); });
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        EventGuard::run([this] { typed(13); });
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // moving about the list
    for (QChar c : text)
        EventGuard::run([&] { typed(c.unicode()); });
    return true;
}

// Characters gather in m_wedge from call to call, and an empty answer from wedgekey means there is
// no code to act on yet.
void scancodectl::typed(int keyCode)
{
    const QString code = Routines::wedgekey(keyCode, m_wedge);
    if (code.isEmpty())
        return;
    Grid& grid = list();
    for (int row = 0; row < grid.rowCount(); ++row) {
        // A row deleted since the load is no longer the code's: it is enrolled again.
        if (!grid.hasValue(row, QStringLiteral("delete")) && scanRowData(grid, row) == code) {
            grid.setCurrentRow(row);
            return;
        }
    }
    enrolTyped();
}

// exec() runs its own event loop, so scans can still reach grabcomm while the dialog is open.
void scancodectl::enrolTyped()
{
    dlgaddscan dialog(this, window());
    dialog.exec();
}

// Deletes only the first selected row. In member mode the row stays in the grid, stamped with the
// time and hidden by the filter; otherwise its code is flagged in m_groups and the row removed.
void scancodectl::deleteSelected()
{
    Grid& grid = list();
    if (grid.selectedCount() > 0) {
        const int row = grid.selectedRow(0);
        if (memberMode()) {
            grid.setValue(row, QStringLiteral("delete"), Clock::now());
            grid.setFilterValue(row, kScanRowDeleted);
        } else {
            const int uid = grid.value(row, QStringLiteral("uid")).toInt();
            // A uid of 0 stands for no code, and a row whose code is not found is left in place.
            if (ScanCode* code = uid != 0 ? m_groups.code(uid) : nullptr) {
                code->deleted = true;
                grid.removeRow(row);
            }
        }
        changed();
    }
    // Done even with nothing selected: Delete or Backspace also drops a half-typed code.
    m_wedge.clear();
}

// Copies the name back to the code, so that it survives the next rebuild of the list by showGroup.
void scancodectl::tlstother_CellEdited(int row)
{
    Grid& grid = list();
    const int uid = grid.value(row, QStringLiteral("uid")).toInt();
    if (ScanCode* code = m_groups.code(uid))
        code->name = grid.text(row, QStringLiteral("name"));
    changed();
}

// Returns false only for a scan of another device, or when the device is empty; every other scan
// counts as taken, even one that is ignored with a message.
bool scancodectl::grabcomm(const QString& device, const QString& type, const QString&,
                           const QString& code)
{
    if (device.isEmpty() || device != this->device())
        return false;
    Grid& grid = list();
    bool matched = false;
    // Goes through all the rows without stopping at a match, so that rows selected earlier are
    // deselected. If several rows hold the code, the last is made current.
    for (int row = 0; row < grid.rowCount(); ++row) {
        const bool match =
            !grid.hasValue(row, QStringLiteral("delete")) && scanRowData(grid, row) == code;
        grid.setRowSelected(row, match);
        if (match) {
            grid.setCurrentRow(row);
            matched = true;
        }
    }
    if (matched)
        return true;
    // Tested before the open dialog, so a new finger is added even while one is showing. It needs
    // no dialog of its own, and being added selected it emits codeschanged.
    if (type == QLatin1String("4")) {
        // The server has just enrolled this finger; its id is the code.
        addotherscan(QString(), QStringLiteral("Finger ID"), code, true, true, true);
    } else if (dlgaddscan::isOpen()) {
        Dialogs::ask({QStringLiteral("Scan Ignored"),
                      QStringLiteral("Scanned code ignored, you are already scanning for a "
                                     "different object, please complete this first then try "
                                     "again"),
                      Dialogs::Icon::Warning, Dialogs::Ok});
    } else {
        commports::shared().enrolScan(this, code, device);
    }
    return true;
}
