// The Scanners tab of the class-time editor: one row per scan device with the window of minutes
// around the class start in which a scan on it checks a member in to this class.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ComboItems.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/ClassTimeStore.h"
#include "schedule/ScannerWindows.h"
#include "schedule/ui/dlgClassName.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <cmath>

namespace {

// k, name and use are also the names of the database fields read below. The two minutes columns
// differ from theirs, which are minutesbeforestart and minutes.
const QString kScannerKey = QStringLiteral("k");
const QString kScannerName = QStringLiteral("name");
const QString kScannerUse = QStringLiteral("use");
const QString kScannerBefore = QStringLiteral("before");
const QString kScannerDuration = QStringLiteral("duration");
// Counted with the hidden key as column 0, Device as 1 and Use as 2; checkScanners opens the cell
// to mend by these numbers.
constexpr int kBeforeColumn = 3;
constexpr int kDurationColumn = 4;

// The device name can never be edited, since the rows come from the device table; only the tick
// and the two minute values are the user's.
const ListCode::ColumnDef kScannerColumns[] = {
    {"Device", "name", 2000, "", 0, GridEditSettings::Text, GridEditSettings::Never},
    {"Use", "use", 600, "", 5, GridEditSettings::CheckBox, GridEditSettings::SingleClick},
    {"From (Minutes Before)", "before", 1800, "", 8, GridEditSettings::Text,
     GridEditSettings::CurrentCell},
    {"Duration (Minutes)", "duration", 1600, "", 8, GridEditSettings::Text,
     GridEditSettings::CurrentCell},
};

// A null field gives a blank cell, not 0, so a value that was never set stays apart from a real
// zero.
QString minutesCell(const Db::Recordset& rs, const QString& field)
{
    return rs.isNull(field) ? QString() : QString::number(rs.longValue(field));
}

bool ticked(Grid& grid, int row)
{
    return grid.cell(row, kScannerUse).check() == Qt::Checked;
}

// Opens a cell after a message; the message has said what matters if it cannot open.
void openCell(GridView* view, int row, int column)
{
    // A GridError is dropped here so that a cell that will not open cannot turn a refusal already
    // explained into a second error.
    try {
        view->editCell(row, column);
    } catch (const GridError&) {
    }
}

} // namespace

// As on the Reports tab, one extra column of zero width carries the key, here that of the device.
void dlgClassName::setScannerColumns()
{
    Grid& grid = tlstscan->grid();
    GridLevel& level = ListCode::startColumns(grid, int(std::size(kScannerColumns)) + 1);
    level.setColumnWidth(0, 0);
    int column = 0;
    for (const ListCode::ColumnDef& def : kScannerColumns)
        ListCode::defineColumn(level, ListCode::nextCol(column), def);
}

// Works in two passes: a row for every enabled device that is not a cash drawer, unticked and
// without minutes, then the windows stored for this class time laid over the matching rows. A
// device without a stored window therefore still appears, ready to be ticked.
void dlgClassName::initScanners()
{
    Grid& grid = tlstscan->grid();
    const GridRedrawOff quiet(grid);
    setScannerColumns();
    Db::Connection& conn = DBCalls::gConn();
    auto devices = conn.openRecordset(QStringLiteral("SELECT * FROM inputdevices  Where (deleted "
                                                     "Is Null) And not cashdraw and enabled "
                                                     "ORDER BY name"));
    for (; !devices->eof(); devices->moveNext()) {
        const int row = grid.addRow(QString());
        grid.setValue(row, kScannerName, devices->textOr(kScannerName, {}));
        grid.setValue(row, kScannerKey, devices->text(kScannerKey));
        grid.cell(row, kScannerUse).setCheck(Qt::Unchecked);
    }
    auto windows = conn.openRecordset(QStringLiteral("SELECT * FROM inputsforclasses Where "
                                                     "inputsforclasses.classk = ? and deleted is "
                                                     "null "),
                                      {m_k});
    for (; !windows->eof(); windows->moveNext()) {
        const QString device = windows->textOr(QStringLiteral("inputk"), {});
        for (int row = 0; row < grid.rowCount(); ++row) {
            // Device keys are matched whatever their case. A stored window whose device is not
            // listed finds no row and is not shown.
            if (grid.text(row, kScannerKey).compare(device, Qt::CaseInsensitive) != 0)
                continue;
            grid.cell(row, kScannerUse)
                .setCheck(windows->boolValue(kScannerUse) ? Qt::Checked : Qt::Unchecked);
            grid.setValue(row, kScannerBefore,
                          minutesCell(*windows, QStringLiteral("minutesbeforestart")));
            grid.setValue(row, kScannerDuration, minutesCell(*windows, QStringLiteral("minutes")));
            // A window belongs to one device, so the search stops at the first match.
            break;
        }
    }
}

// Checks the ticked rows from the top and stops at the first bad one, opening the cell to mend. It
// works from what the editor shows now, not from what is stored, so unsaved changes to the
// weekday, dates or start time count.
bool dlgClassName::checkScanners()
{
    int kind = 0, freq = 0;
    // Clashes depend on the repeat rule, so without a usable one there is nothing to compare.
    if (!getschedule(kind, freq))
        return false;
    ScannerWindows::ClassTime mine;
    // Carries this class time's own key, which is how the search can tell its stored windows from
    // those of other class times.
    mine.k = m_k;
    // A null end date stands for a class time that goes on without end, whatever day the end
    // calendar happens to show.
    mine.repeat = {kind, freq, vstart->date(), chkEnd->isChecked() ? vend->date() : QDate()};
    mine.weekday = ComboItems::currentKey(cmbday).toInt();
    const int start = int(Routines::timetominutes(starttime->time()));
    Grid& grid = tlstscan->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (!ticked(grid, row))
            continue;
        // The window's start in minutes of the day. A class at 18:30 is minute 1110; 15 minutes
        // before gives 1095, and a duration of 45 ends the window at 1140, which is 19:00.
        // Fractions are rounded to a whole minute.
        const int from = int(
            std::nearbyint(start - ClassTimeStore::leadingNumber(grid.text(row, kScannerBefore))));
        const int length = ScannerWindows::minutesOf(grid.text(row, kScannerDuration));
        // Tested before the clash search, which needs a window at least one minute long.
        if (length < 1) {
            Dialogs::inform(QStringLiteral("Scanner misconfigured"),
                            QStringLiteral("You cannot have a scanner set to run for less than 1 "
                                           "minute."),
                            Dialogs::Icon::Critical);
            tabs->setCurrentWidget(tlstscan);
            openCell(tlstscan, row, kDurationColumn);
            return false;
        }
        // Asked for one device at a time, so windows of the same class time on different devices
        // are not compared with each other.
        const auto clash = ScannerWindows::findClash(DBCalls::gConn(), grid.text(row, kScannerKey),
                                                     mine, from, from + length);
        if (clash) {
            showScannerClash(grid.text(row, kScannerName), clash->classTimeKey, clash->from,
                             clash->to);
            // The tab comes to the front first, so that the cell opened next is in view.
            tabs->setCurrentWidget(tlstscan);
            openCell(tlstscan, row, kBeforeColumn);
            return false;
        }
    }
    return true;
}

// from and to are the minutes findClash returned for the clash; together with the other class
// time's key they give the wording of the message.
void dlgClassName::showScannerClash(const QString& deviceName, const QString& otherKey, int from,
                                    int to)
{
    const QString description =
        ScannerWindows::clashDescription(DBCalls::gConn(), otherKey, from, to);
    if (description.isEmpty())
        return;
    Dialogs::inform(QStringLiteral("Scanner Window Clash"),
                    QStringLiteral("This ") + deviceName +
                        QStringLiteral(" scanner setting will clash with the ") + description,
                    Dialogs::Icon::Critical);
}

// Passes every device, unticked ones too, so that the save also learns which are no longer used.
// The minutes go over as the text typed. As with the reports, m_k must already hold the class
// time's key.
void dlgClassName::writeScannerRows()
{
    Grid& grid = tlstscan->grid();
    QList<ScannerWindows::Row> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.append({grid.text(row, kScannerKey), ticked(grid, row), grid.text(row, kScannerBefore),
                     grid.text(row, kScannerDuration)});
    ScannerWindows::saveRows(DBCalls::gConn(), m_k, rows);
}
