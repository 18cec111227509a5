// The month window's attendance marking: typed and scanned codes, ticks and unticks of a
// member's lesson cell, and the rows taken off the grid.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/Sha256.h"
#include "members/ui/StudentUpdater.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/RecordAttendance.h"
#include "schedule/RemoveAttendance.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/MonthWindows.h"
#include "schedule/ui/RatingRuns.h"
#include "schedule/ui/frmMonth.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>

namespace {

const QString kKey = QStringLiteral("k");
const QString kCount = QStringLiteral("count");

// The key code the wedge buffer reads: Enter 13, Backspace 8, else the character typed; 0 for a
// key that types nothing, or a command with Ctrl or Alt.
int wedgeCode(const QKeyEvent& key)
{
    // Shift is not in the mask, so capitals and shifted signs still count as typed.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // These keys are sorted out before the text is looked at: Enter, Tab and Escape type control
    // characters, which the isPrint test at the end would turn into 0.
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
        return 0; // reaches the grid, which takes rows off on its release
    default:
        break;
    }
    // Only the first character counts: "a" gives 97, a bare Shift or an arrow key has no text and
    // gives 0.
    const QString text = key.text();
    return text.isEmpty() || !text.at(0).isPrint() ? 0 : text.at(0).unicode();
}

QString memberName(const Grid& g, int row)
{
    return g.text(row, QStringLiteral("firstname")) + QLatin1Char(' ') +
           g.text(row, QStringLiteral("lastname"));
}

} // namespace

// Feeds one key to the buffer and, once a code comes out, records its member at the selected
// lesson. True means the key was used up here, even if the code led to no attendance; false leaves
// it to others.
bool frmMonth::Form_KeyPress(const QKeyEvent& key)
{
    const int code = wedgeCode(key);
    if (code == 0)
        return false;
    // An empty result means there is no code to look up yet.
    const QString typed = Routines::wedgekey(code, m_keybuffer);
    if (!typed.isEmpty()) {
        const int column = selectedLessonColumn();
        if (column < 0) {
            Dialogs::inform(QStringLiteral("Class not found"),
                            QStringLiteral("You have not selected a valid day and time for this "
                                           "class"),
                            Dialogs::Icon::Critical);
        } else {
            // add_attendance replaces its argument with the stored key, so it gets a copy that may
            // change.
            QString member = typed;
            if (add_attendance(member, column, true)) {
                Attendance::refreshMonthWindows(nullptr);
                updatelessoncount();
            }
        }
    }
    panel(4)->setText(m_keybuffer);
    return true;
}

// Gives the chosen column if it is a lesson's, else -1. Callers can pass a result of 0 or more to
// headerView without another check.
int frmMonth::selectedLessonColumn() const
{
    const int column = ListCode::chosenMonthCol(grid());
    // The lower bound of 1 keeps the first column out even when fixedcols is 0.
    if (column < std::max(fixedcols, 1) || column >= grid().allLevels().columnCount())
        return -1;
    return grid().headerView(column).look.tag.isEmpty() ? -1 : column;
}

// Splits a column's tag at its first space: "14 abc" gives day 14 and class time "abc". False only
// means that the column does not exist; an untagged one gives true with day 0 and an empty class
// time, which callers must test.
bool frmMonth::lessonColumnInfo(int column, int& day, QString& classTimeKey) const
{
    if (column < 0 || column >= grid().allLevels().columnCount())
        return false;
    const QString tag = grid().headerView(column).look.tag;
    day = tag.section(QLatin1Char(' '), 0, 0).toInt();
    // Takes everything after the first space, so a class time key that holds spaces itself stays
    // whole.
    classTimeKey = tag.section(QLatin1Char(' '), 1).trimmed();
    return true;
}

// Records one member at the lesson of a column. With verify, text is what was typed or scanned and
// becomes the stored key; without it, text must already be a key, as from a grid row. Returns
// false when nothing is found or recorded, and turns program errors into a log line and false, so
// callers must act on the result.
bool frmMonth::add_attendance(QString& text, int column, bool verify)
{
    QString inactiveName;
    try {
        Db::Connection& conn = DBCalls::gConn();
        if (verify) {
            // The stored key, whatever case it was typed in.
            auto byKey =
                conn.openRecordset(QStringLiteral("select k from members where k=?"), {text});
            QStringList found;
            // A key match wins outright: membership numbers and other ids are searched only if no
            // member has this key.
            if (!byKey->eof()) {
                found << byKey->text(kKey);
            } else {
                // An id may be stored as typed or as its digest, so both forms are compared.
                // Distinct keeps a member who matches by number and by id down to one row, so more
                // than one row means different members.
                auto rs = conn.openRecordset(
                    QStringLiteral("select distinct m.k from Members m where "
                                   "m.[Membership Number]=? or m.k in (select o.member from "
                                   "[other id] o where o.deleted is null and (o.data=? or "
                                   "o.data=?))"),
                    {text, text, Sha256::digest(text)});
                for (; !rs->eof(); rs->moveNext())
                    found << rs->text(kKey);
            }
            // Several members share the code: refused, since choosing one could record the wrong
            // person.
            if (found.size() > 1) {
                Dialogs::ask({.text = QStringLiteral("Too Many Matches")});
                return false;
            }
            if (found.isEmpty()) {
                Dialogs::inform(QStringLiteral("No Matches"),
                                QStringLiteral("Person not known, try again"),
                                Dialogs::Icon::Critical);
                return false;
            }
            // From here on text is a key, both for the recording below and for the caller.
            text = found.front();
            // Found by what was typed or scanned: a member who is not active is checked in,
            // but never without a word.
            auto who = conn.openRecordset(
                QStringLiteral("select active, [Given Names] & ' ' & Surname as name from "
                               "members where k=?"),
                {text});
            if (!who->eof() && !who->boolValue(QStringLiteral("active")))
                inactiveName = who->textOr(QStringLiteral("name"), text).trimmed();
        }
        int day = 0;
        QString classTime;
        // Leaves before anything is written if the column belongs to no lesson.
        if (!lessonColumnInfo(column, day, classTime) || classTime.isEmpty())
            return false;
        const QDate shown = month();
        if (!Attendance::recordAttendance(text, classTime, day, shown.month(), shown.year(), true))
            return false;
        // Follows the recording, so the ratings are worked out with the new attendance in place.
        Schedule::updateMemberRatings(selectedart(), text, true);
        // Comes after the recording because the message says it was done. The name is filled only
        // on the verify path, so a tick in the grid never brings it up.
        if (!inactiveName.isEmpty())
            Dialogs::inform(QStringLiteral("Inactive Member"),
                            QStringLiteral("%1 is not an active member. The attendance was "
                                           "recorded; make the member active on the member "
                                           "window if they are training again.")
                                .arg(inactiveName),
                            Dialogs::Icon::Warning);
        return true;
    } catch (const talvora::Error& e) {
        // The reason goes only to the log; tick points the user there.
        qCWarning(lcUi).noquote() << "month window: attendance not recorded:" << e.message();
        return false;
    }
}

void frmMonth::removeselected()
{
    if (ListCode::chosenMonthCol(grid()) < 1)
        return;
    Grid& g = grid();
    // Goes from the last selected row to the first: a removed row drops out of the selection, and
    // the indexes still to come stay valid.
    for (int i = g.selectedCount() - 1; i >= 0; --i)
        g.removeRow(g.selectedRow(i));
    Members::studentUpdater().add(QString(), false, true, QString());
}

// The cell already holds its new check state here, so that state says which way the edit went. The
// tick and untick methods carry it out in the database and put the cell back if that fails.
void frmMonth::listCellEdited(int row, int column)
{
    if (row < 0 || column < fixedcols || grid().headerView(column).look.tag.isEmpty() ||
        grid().text(row, QStringLiteral("is")) != QLatin1String("Student"))
        return;
    if (grid().cell(row, column).check() == Qt::Checked)
        tick(row, column);
    else
        untick(row, column);
}

void frmMonth::tick(int row, int column)
{
    Grid& g = grid();
    // Not const because add_attendance takes a reference; without verify it leaves the key
    // unchanged.
    QString member = g.text(row, kKey);
    if (!add_attendance(member, column, false)) {
        // Nothing was recorded: the cell and the counts stay as they were.
        g.cell(row, column).setCheck(Qt::Unchecked);
        throw talvora::Error(QStringLiteral("The attendance of %1 at the lesson %2 could not be "
                                            "recorded. The log (talvora.log) says why.")
                                 .arg(memberName(g, row), g.headerView(column).text));
    }
    // Counts move only after the attendance is recorded, so a failure needs no undoing beyond the
    // check mark.
    const int count = g.value(row, kCount).toInt() + 1;
    g.setValue(row, kCount, count);
    // studentcount is the number of members with at least one attendance, so only the step from 0
    // to 1 adds to it.
    if (count == 1)
        ++studentcount;
    showMonthCounts();
    updatelessoncount(column);
    Members::studentUpdater().add(member, false, false, selectedart());
}

// Takes the attendance away first and corrects the grid afterwards, the same order as tick. A
// failure is passed on as it came, with the counts untouched.
void frmMonth::untick(int row, int column)
{
    Grid& g = grid();
    const QString member = g.text(row, kKey);
    int day = 0;
    QString classTime;
    // The result can be ignored: listCellEdited lets only existing, tagged columns through.
    lessonColumnInfo(column, day, classTime);
    const QDate shown = month();
    const QDate lesson(shown.year(), shown.month(), day);
    QStringList kept;
    try {
        // Returns the lines of the paid charges that stay on the bill; they are shown at the end.
        kept = Attendance::removeAttendance(member, classTime, lesson);
    } catch (const talvora::Error&) {
        // The attendance is still there: so is the tick.
        g.cell(row, column).setCheck(Qt::Checked);
        throw;
    }
    const int before = g.value(row, kCount).toInt();
    g.setValue(row, kCount, std::max(0, before - 1));
    // The member's last attendance is gone, so the member no longer counts: from 1 to 0 lowers
    // studentcount, from 3 to 2 does not.
    if (before == 1)
        studentcount = std::max(0, studentcount - 1);
    showMonthCounts();
    updatelessoncount(column);
    Members::studentUpdater().add(member, false, false, selectedart());
    // Waits until the counts and the updater are done, so the grid is already right while the
    // message is open.
    if (!kept.isEmpty())
        Dialogs::inform(
            QStringLiteral("Paid Charges Kept"),
            QStringLiteral("The attendance of %1 is taken off, but these charges for it are paid "
                           "and stay on the bill:\n\n%2\n\nTo give the money back, open the "
                           "member's transaction (double-click the order under the member) and "
                           "use \"Cancel/Return Order\".")
                .arg(memberName(g, row), kept.join(QLatin1Char('\n'))),
            Dialogs::Icon::Information);
}
