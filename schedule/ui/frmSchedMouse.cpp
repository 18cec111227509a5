// The schedule window under the mouse: double-clicks and right clicks on the timetable and the
// calendar, the hover texts, a lesson dragged out, the display list's keys and double-click, and
// filling the editor of an item.
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/ui/cToolTip.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/ChangedFields.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ClassTimeStore.h"
#include "schedule/WeekdayName.h"
#include "schedule/ui/ClassTimeForm.h"
#include "schedule/ui/frmSched.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <cmath>

namespace {

// Empty until setDragRunner is called, and ctMD_DragOut then runs the drag itself.
frmSched::DragRunner& dragRunner()
{
    static frmSched::DragRunner runner;
    return runner;
}

// Takes minutes from midnight: 810 becomes "1:30 pm".
QString timeText(int minutes)
{
    return Routines::minutestotime(minutes).toString(QStringLiteral("h:mm ap"));
}

} // namespace

void frmSched::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

// --- Editors ---------------------------------------------------------------------------------

void frmSched::new_time(QWidget* dlg, int index, QWidget* srcform)
{
    openEditor(dlg, index, srcform, true);
}

void frmSched::edit_time(QWidget* dlg, int index, QWidget* srcform)
{
    openEditor(dlg, index, srcform, false);
}

// Fills the editor first and shows it only if that worked. The new-or-existing flag is set before
// the filling, so the editor already knows it when its values arrive.
void frmSched::openEditor(QWidget* dlg, int index, QWidget* srcform, bool itsnew)
{
    if (!dlg)
        return;
    if (auto* editor = qobject_cast<ScheduleItemEditor*>(dlg))
        editor->setItsNew(itsnew);
    try {
        // The more specific error has to be caught first, as the first matching handler wins. It
        // also rebuilds the timetable, so that the stale item does not stay on show.
        fillClassEditor(dlg, index, srcform);
    } catch (const Db::RecordElsewhereError& e) {
        qCInfo(lcSchedule).noquote() << "Timetable item gone:" << e.message();
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(), Dialogs::Icon::Warning);
        // Deletion waits for the event loop because callers such as addItem still hold the window
        // and call keep() after this returns.
        dlg->deleteLater();
        reloadsched(true);
        return;
    } catch (const talvora::Error& e) {
        // Half an editor would save half a class time.
        qCWarning(lcSchedule).noquote() << "Timetable item not opened:" << e.message();
        Dialogs::inform(QStringLiteral("Schedule"), e.message(), Dialogs::Icon::Critical);
        dlg->deleteLater();
        return;
    }
    // setParent would make the editor a child inside the form, so its flags are passed again with
    // Qt::Window added. It also hides the widget, which is why show() comes after.
    if (srcform && dlg->parentWidget() != srcform)
        dlg->setParent(srcform, dlg->windowFlags() | Qt::Window);
    dlg->show();
    dlg->raise();
}

// Chooses the filling by the record's kind, and leaves a window of another type unfilled. Errors
// are left to openEditor, which then discards the window.
void frmSched::fillClassEditor(QWidget* dlg, int index, QWidget* srcform)
{
    if (index == 0)
        return;
    item(index); // raises for an index that is not an item
    SchedItem& record = m_items[index - 1];
    if (record.kind == SchedItem::GradingEvent) {
        if (auto* event = qobject_cast<EventDialog*>(dlg))
            event->set_event(record.k, this,
                             QDateTime(record.started, Routines::minutestotime(record.start)),
                             record.duration);
        return;
    }
    if (record.kind != SchedItem::ClassTime) {
        if (auto* holiday = qobject_cast<HolidayEditor*>(dlg)) {
            holiday->setSrcForm(srcform);
            holiday->setholiday(record.k, record.started);
        }
        return;
    }
    auto* editor = qobject_cast<ClassTimeEditor*>(dlg);
    if (!editor)
        return;
    // An empty key marks a class time that is not stored yet: there is nothing to load, and the
    // editor gets an empty stored state to compare with.
    if (record.k.isEmpty()) {
        ClassTimeForm::fill(*editor, record, srcform);
        editor->filled({});
        return;
    }
    // What is stored, not what the timetable kept: the editor's save is checked against it.
    std::optional<ClassTimeStore::Loaded> loaded = ClassTimeStore::load(record.k);
    if (!loaded)
        throw Db::RecordGoneError(
            Db::recordGoneMessage({QStringLiteral("classtimes"), QStringLiteral("k"), record.k,
                                   QStringLiteral("class time"), ClassTimeStore::nameOf(record)}));
    // The fresh copy replaces the timetable's record too, so the list and the editor start from
    // the same values.
    record = loaded->item;
    ClassTimeForm::fill(*editor, record, srcform);
    editor->filled(loaded->stored);
}

// --- Dragged lessons and the chosen item ----------------------------------------------------

bool frmSched::extractClassDetails(QString& classTimeKey, QDate& day) const
{
    // On false both output arguments keep what the caller had in them.
    const int index = chosenRecord();
    if (index == 0)
        return false;
    classTimeKey = m_items.at(index - 1).k;
    day = m_ctMD->item(m_ctMD->currentItem()).date;
    return true;
}

void frmSched::selectclass(const QString& classTimeKey)
{
    // A class time can have several lessons in the week; the first in the timetable's order
    // becomes the current item.
    for (int n = 1; n <= m_ctMD->itemCount(); ++n) {
        const qint64 index = m_ctMD->item(n).data;
        if (index >= 1 && index <= itemCount() && m_items.at(int(index) - 1).k == classTimeKey) {
            m_ctMD->setCurrentItem(n);
            return;
        }
    }
}

void frmSched::ctMD_DragOut(int number)
{
    if (number <= 0)
        return;
    // The drag carries only the text "k", not the lesson's key. The item is therefore made current
    // first, so that extractClassDetails answers for the dragged lesson.
    m_ctMD->setCurrentItem(number);
    auto* drag = new QDrag(list());
    auto* data = new QMimeData;
    data->setText(QStringLiteral("k"));
    drag->setMimeData(data);
    // Drop targets find this window through the source, so it is set before the drag blocks.
    DragSource::set(list());
    try {
        if (dragRunner())
            dragRunner()(*drag);
        else
            drag->exec(Qt::CopyAction);
    } catch (...) {
        // The source is cleared on the way out of a failure as well; otherwise this window would
        // still be registered as the source after its drag had ended.
        DragSource::clear();
        drag->deleteLater();
        throw;
    }
    DragSource::clear();
    drag->deleteLater();
}

// --- Mouse on the timetable and the calendar -------------------------------------------------

void frmSched::ctMD_DblClick()
{
    // With no record chosen, a double-click starts a new class. A grading event opens for the year
    // of its date on the timetable; class times and holidays go to their editors.
    const int number = m_ctMD->currentItem();
    const int index = chosenRecord();
    if (index == 0) {
        addItem(QStringLiteral("add"));
        return;
    }
    const SchedItem& record = item(index);
    if (record.kind == SchedItem::GradingEvent)
        Routines::openevent(record.k, m_ctMD->item(number).date.year(), QString());
    else
        editItem(number);
}

void frmSched::ctMD_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y)
{
    if (!(buttons & Qt::RightButton))
        return;
    // The position arrives in twips, while the widget's measures and hit test are in pixels.
    const QPoint point(Twips::toPixels(x), Twips::toPixels(y));
    const int axis = m_ctMD->timeAxisWidth();
    // What the time axis leaves of the width is split into seven days. With a width of 760 and an
    // axis of 60 a day is 100 wide, so a click at x 285 gives floor(225 / 100) = 2, the third day
    // shown.
    const int dayWidth = int(std::lround((m_ctMD->width() - axis) / 7.0));
    if (dayWidth > 0) {
        const int column = int(std::floor(double(point.x() - axis) / dayWidth));
        m_contextDate = m_ctMD->firstShownDate().addDays(column);
    }
    // The item under the pointer becomes current before enableSchedMenu runs, because the menu's
    // state is read from the current item.
    if (const int number = m_ctMD->hitTest(point); number > 0)
        m_ctMD->setCurrentItem(number);
    enableSchedMenu(m_pop);
    PopupMenuView::show(m_pop, m_ctMD, point);
}

void frmSched::ctd_ContextMenu(const QPoint& point)
{
    // newItem takes its date from here, so an item added from this menu starts on the calendar's
    // day unless addItem finds an item or range selected.
    m_contextDate = m_ctd->date();
    enableSchedMenu(m_pop);
    PopupMenuView::show(m_pop, m_ctd, point);
}

void frmSched::ctMD_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y)
{
    const int number = m_ctMD->hitTest(QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    // Off the items the balloon is taken down; it does not exist until the first item has been
    // hovered over.
    if (number <= 0) {
        if (m_balloon)
            m_balloon->destroy();
        return;
    }
    showHover(number);
}

// Shows the item under the pointer in the window's panels and in a balloon. The item's data is
// checked as in chosenRecord, and an item without a record changes neither.
void frmSched::showHover(int number)
{
    const TimetableItem& shown = m_ctMD->item(number);
    const qint64 index = shown.data;
    if (index < 1 || index > itemCount())
        return;
    const SchedItem& record = m_items.at(int(index) - 1);
    const QString time = timeText(record.start);
    const QStringList texts = {shown.secondText,
                               record.artname,
                               record.description,
                               record.roomname,
                               Attendance::weekdayName(record.day) + QLatin1Char('s'),
                               time,
                               QString::number(record.duration) + QStringLiteral(" Minutes")};
    // Panels count from 1 and the list from 0, so the order of the texts above is the order of the
    // panels.
    for (int i = 0; i < texts.size(); ++i)
        panel(i + 1)->setText(texts.at(i));
    if (!m_balloon)
        m_balloon = new cToolTip(this);
    const QString crlf = QStringLiteral("\r\n");
    // A class time shows its span, so 1080 with 90 minutes reads "6:00 pm - 7:30 pm". Other kinds
    // show their long date and start time instead.
    if (record.kind == SchedItem::ClassTime) {
        m_balloon->setTitle(shown.secondText);
        m_balloon->setTipText(record.artname + crlf + shown.text + crlf + time +
                              QStringLiteral(" - ") + timeText(record.start + record.duration));
    } else {
        m_balloon->setTitle(shown.text);
        m_balloon->setTipText(shown.secondText + crlf +
                              QLocale().toString(record.started, QLocale::LongFormat) + crlf +
                              time);
    }
    m_balloon->Create(m_ctMD);
    m_balloon->setLastrow(number);
}

// --- The display list ------------------------------------------------------------------------

void frmSched::removeSelectedDisplay()
{
    Grid& display = grid();
    // Goes from the last selected row to the first, since removing a row moves up those after it.
    // With rows 1 and 3 selected, taking row 1 first would turn row 3 into row 2. The timetable is
    // rebuilt once, after the loop.
    for (int i = display.selectedCount() - 1; i >= 0; --i)
        display.removeRow(display.selectedRow(i));
    reloadsched(true);
}

void frmSched::listDoubleClicked(int)
{
    // Works on the first selected row, not on the row passed in, and does nothing when no row is
    // selected.
    const Grid& display = grid();
    if (display.selectedCount() == 0)
        return;
    const int row = display.selectedRow(0);
    // An instructor's row holds a member, not a location.
    if (display.text(row, QStringLiteral("type")) != QLatin1String("dojang"))
        return;
    Routines::opendojang(display.text(row, QStringLiteral("k")), this, nullptr,
                         QStringLiteral("Location"));
}
