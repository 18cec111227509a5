/*
 * Fills a grid with the enabled scan devices and lays the class time's stored windows over the
 * matching rows. load() sets up the columns, adds the devices, merges the windows and then keeps a
 * snapshot; rows() reads the grid afresh, so comparing the two shows what the user changed.
 * check() goes down the ticked rows and stops at the first problem, opening the cell at fault.
 * Cells are read by column key but opened by column number, so both sets of constants must agree
 * with the column table.
 */
#include "schedule/ui/ClassScannerList.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedCells.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"

#include <cmath>
#include <utility>

namespace {

// Names the database field as well as the grid value. The column table has no entry for it, so the
// key travels with the row without a caption.
const QString kScannerKey = QStringLiteral("k");
const QString kScannerName = QStringLiteral("name");
const QString kScannerUse = QStringLiteral("use");
const QString kScannerBefore = QStringLiteral("before");
const QString kScannerDuration = QStringLiteral("duration");
// Whether the class time had a window on the device when the list was loaded.
const QString kScannerStored = QStringLiteral("stored");
// Numbers as openCell() takes them: the column's place in kScannerColumns counted from 1, because
// column 0 is the zero-width one. Reordering the table means changing these too.
constexpr int kBeforeColumn = 3;
constexpr int kDurationColumn = 4;
// Pairs the cell with the rule check() tests it by.
const TypedCells::Column kBeforeCells{kScannerBefore, QStringLiteral("From (Minutes Before)"),
                                      ScannerWindows::kMinutesRule, kScannerName};
const TypedCells::Column kDurationCells{kScannerDuration, QStringLiteral("Duration (Minutes)"),
                                        ScannerWindows::kMinutesRule, kScannerName};

// The second string of an entry is the key the cells are read by, so it must equal the matching
// kScanner constant. The device name can never be edited, and the tick box reacts to a single
// click.
const ListCode::ColumnDef kScannerColumns[] = {
    {"Device", "name", 2000, "", 0, GridEditSettings::Text, GridEditSettings::Never},
    {"Use", "use", 600, "", 5, GridEditSettings::CheckBox, GridEditSettings::SingleClick},
    {"From (Minutes Before)", "before", 1800, "", 8, GridEditSettings::Text,
     GridEditSettings::CurrentCell},
    {"Duration (Minutes)", "duration", 1600, "", 8, GridEditSettings::Text,
     GridEditSettings::CurrentCell},
};

// A Null stays a blank cell instead of turning into 0, so a missing number can be told from a
// typed zero.
QString minutesCell(const Db::Recordset& rs, const QString& field)
{
    return rs.isNull(field) ? QString() : QString::number(rs.longValue(field));
}

// "Northside 6:00 PM Junior class on Monday in 'Hall 1' (scanning from 5:45 PM to 6:30 PM)".
void showScannerClash(const QString& deviceName, const ScannerWindows::Clash& clash)
{
    const QString description = ScannerWindows::clashDescription(
        DBCalls::gConn(), clash.classTimeKey, clash.from, clash.to);
    if (description.isEmpty())
        return;
    Dialogs::inform(QStringLiteral("Scanner Window Clash"),
                    QStringLiteral("This ") + deviceName +
                        QStringLiteral(" scanner setting will clash with the ") + description,
                    Dialogs::Icon::Warning);
}

} // namespace

ClassScannerList::ClassScannerList(QWidget* parent) : GridView(parent)
{
    setObjectName(QStringLiteral("tlstscan"));
}

void ClassScannerList::setColumns()
{
    // One more than the table holds, to make room for column 0, which gets no width.
    GridLevel& level = ListCode::startColumns(grid(), int(std::size(kScannerColumns)) + 1);
    level.setColumnWidth(0, 0);
    int column = 0;
    for (const ListCode::ColumnDef& def : kScannerColumns)
        ListCode::defineColumn(level, ListCode::nextCol(column), def);
    // Each column at least as wide as its caption.
    ListCode::fitcolumns(*this, nullptr, {1, 2, 3, 4});
}

bool ClassScannerList::ticked(int row)
{
    return grid().cell(row, kScannerUse).check() == Qt::Checked;
}

void ClassScannerList::openCell(int row, int column)
{
    // The message has said what matters when the cell cannot open.
    try {
        editCell(row, column);
    } catch (const GridError& e) {
        qCInfo(lcSchedule).noquote() << "A scanner cell was not opened again:" << e.message();
    }
}

void ClassScannerList::load(const QString& classTimeKey)
{
    Grid& rows = grid();
    const GridRedrawOff quiet(rows);
    setColumns();
    Db::Connection& conn = DBCalls::gConn();
    // A device that is deleted, disabled or a cash drawer gets no row. A window stored for it then
    // finds no match below, and appears neither in the list nor in rows().
    auto devices = conn.openRecordset(QStringLiteral("SELECT * FROM inputdevices  Where (deleted "
                                                     "Is Null) And not cashdraw and enabled "
                                                     "ORDER BY name"));
    for (; !devices->eof(); devices->moveNext()) {
        const int row = rows.addRow(QString());
        rows.setValue(row, kScannerName, devices->textOr(kScannerName, {}));
        rows.setValue(row, kScannerKey, devices->text(kScannerKey));
        // A device without a stored window keeps this state: unticked, with both minute cells
        // blank.
        rows.cell(row, kScannerUse).setCheck(Qt::Unchecked);
    }
    auto windows = conn.openRecordset(QStringLiteral("SELECT * FROM inputsforclasses Where "
                                                     "inputsforclasses.classk = ? and deleted is "
                                                     "null "),
                                      {classTimeKey});
    for (; !windows->eof(); windows->moveNext()) {
        const QString device = windows->textOr(QStringLiteral("inputk"), {});
        for (int row = 0; row < rows.rowCount(); ++row) {
            // Keys are matched without regard to case. The search ends at the first match, and if
            // the device had several stored windows, the last one read would stand.
            if (rows.text(row, kScannerKey).compare(device, Qt::CaseInsensitive) != 0)
                continue;
            rows.cell(row, kScannerUse)
                .setCheck(windows->boolValue(kScannerUse) ? Qt::Checked : Qt::Unchecked);
            rows.setValue(row, kScannerBefore,
                          minutesCell(*windows, QStringLiteral("minutesbeforestart")));
            rows.setValue(row, kScannerDuration, minutesCell(*windows, QStringLiteral("minutes")));
            // Set even when the stored window is switched off, so that an unticked row with a
            // record behind it differs from one that never had any.
            rows.setValue(row, kScannerStored, true);
            break;
        }
    }
    // Taken through rows(), so the snapshot and a later reading are built the same way and compare
    // field by field. The "this" is needed because the local grid reference hides the method.
    m_loaded = this->rows();
}

bool ClassScannerList::check(const ScannerWindows::ClassTime& classTime, int startMinute,
                             const std::function<void()>& showList)
{
    Grid& rows = grid();
    for (int row = 0; row < rows.rowCount(); ++row) {
        // An unticked row is passed over whatever its minute cells hold, so unreadable text there
        // does not stop the save.
        if (!ticked(row))
            continue;
        // Both cells must pass their rule before the arithmetic below turns their text into
        // numbers.
        for (const auto& [column, cells] :
             {std::pair{kBeforeColumn, kBeforeCells}, std::pair{kDurationColumn, kDurationCells}}) {
            if (TypedCells::refused(rows, row, cells)) {
                showList();
                TypedCells::sayRefused(rows, row, cells);
                openCell(row, column);
                return false;
            }
        }
        // With startMinute 1080, 15 minutes before and a duration of 45, the window runs from 1065
        // to 1110.
        const int from = startMinute - ScannerWindows::minutesOf(rows.text(row, kScannerBefore));
        const int length = ScannerWindows::minutesOf(rows.text(row, kScannerDuration));
        // The rule above judges the typed text; this also refuses a readable length of 0.
        if (length < 1) {
            Dialogs::inform(QStringLiteral("Scanner misconfigured"),
                            QStringLiteral("You cannot have a scanner set to run for less than 1 "
                                           "minute."),
                            Dialogs::Icon::Warning);
            showList();
            openCell(row, kDurationColumn);
            return false;
        }
        // Runs after the length test, so the window searched for is at least a minute long.
        const auto clash = ScannerWindows::findClash(DBCalls::gConn(), rows.text(row, kScannerKey),
                                                     classTime, from, from + length);
        if (clash) {
            showScannerClash(rows.text(row, kScannerName), *clash);
            showList();
            openCell(row, kBeforeColumn);
            return false;
        }
    }
    return true;
}

// Unticked rows are included, and the minutes are handed over as the text in the cells, not as
// numbers.
QList<ScannerWindows::Row> ClassScannerList::rows()
{
    Grid& shown = grid();
    QList<ScannerWindows::Row> rows;
    for (int row = 0; row < shown.rowCount(); ++row)
        rows.append({shown.text(row, kScannerKey), ticked(row), shown.text(row, kScannerBefore),
                     shown.text(row, kScannerDuration), shown.text(row, kScannerName),
                     shown.value(row, kScannerStored).toBool()});
    return rows;
}
