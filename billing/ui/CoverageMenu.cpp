/*
 * Runs the right-click menu of the coverage calendar and the deletion of periods from the list
 * beside it. A right click passes from calendarMouseDown() to prepare(), which builds the items
 * for that day, and the chosen key goes to run(), which picks the handler. Handlers that need a
 * date get it from askDate(), change the editor's schedule through CoverageCommands and report to
 * changed(). The schedule's pickdate carries the date both ways: a handler sets the starting
 * value, and reads the answer from the same field.
 */
#include "billing/ui/CoverageMenu.h"

#include "billing/CoverageCommands.h"
#include "billing/CoverageMenuItems.h"
#include "billing/ui/dlgdelayto.h"
#include "billing/ui/dlgfeemodify.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "core/ui/QtDialogs.h"
#include "lists/mLocale.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Twips.h"
#include "platform/calendar/ui/CoverageCalendar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QKeyEvent>
#include <QPrinter>
#include <optional>

using CoverageCommands::periodOf;

// The editor is the QObject parent, so this object is deleted with it, and the menu, a child of
// this object, goes too.
CoverageMenu::CoverageMenu(dlgfeemodify& editor, CoverageCalendar* calendar, GridView* periods)
    : QObject(&editor), m_editor(editor), ctc(calendar), tlstPeriods(periods),
      m_menu(new PopupMenu(this))
{
    setObjectName(QStringLiteral("CoverageMenu"));
    // Returns false when the dialog gives no choice, and the printer is then left as it was;
    // print() stops on that.
    m_choosePrinter = [](QPrinter& printer) {
        const std::optional<Dialogs::PrinterChoice> choice =
            Dialogs::provider().print(QStringLiteral("Print"), Dialogs::choiceOf(printer));
        if (choice)
            Dialogs::setUpPrinter(printer, *choice);
        return choice.has_value();
    };
    connect(ctc, &CoverageCalendar::mouseDown, this,
            EventGuard::guarded(this, &CoverageMenu::calendarMouseDown));
    connect(ctc, &CoverageCalendar::currentDayChanged, this,
            EventGuard::guarded(this, &CoverageMenu::dayChanged));
    tlstPeriods->installEventFilter(this);
}

void CoverageMenu::dayChanged(const QDate& day)
{
    CoverageCommands::findFirstPayment(m_editor.schedule(), day);
}

// Makes the clicked day current before building the menu. findFirstPayment() is called directly,
// so it does not depend on setCurrentDay() emitting currentDayChanged.
void CoverageMenu::prepare(const QDate& day)
{
    ctc->setCurrentDay(day);
    CoverageCommands::findFirstPayment(m_editor.schedule(), day);
    menus::startMenu(*m_menu, &m_editor);
    for (const CoverageMenuItem& item : CoverageMenuItems::forDay(m_editor.schedule(), day))
        menus::addItem(*m_menu, item.caption, 0, item.iconKey, item.key, item.enabled);
}

void CoverageMenu::calendarMouseDown(Qt::MouseButtons button, Qt::KeyboardModifiers, double x,
                                     double y)
{
    if (button != Qt::RightButton)
        return;
    // The point is the viewport's, where the days are drawn.
    const QPoint point(Twips::toPixels(x), Twips::toPixels(y));
    // The mouse position arrives in twips and is turned into pixels above. dayAt() is given the
    // point in the calendar's own coordinates, while the menu below is placed in the viewport's,
    // so the two calls need different points.
    const QDate day = ctc->dayAt(ctc->viewport()->mapTo(ctc, point));
    if (!day.isValid())
        return;
    prepare(day);
    const QString key =
        menus::chosenKey(*m_menu, PopupMenuView::show(*m_menu, ctc->viewport(), point));
    // An empty key means that nothing was chosen. Otherwise the day is the one prepare() made
    // current.
    if (!key.isEmpty())
        run(key, ctc->currentDay());
}

void CoverageMenu::run(const QString& key, const QDate& day)
{
    // Must be set before any handler runs: askDate() passes it to the dialog, and delay() uses it
    // to tell its three commands apart.
    m_mode = key;
    ctc->setCurrentDay(day);
    CoverageCommands::findFirstPayment(m_editor.schedule(), day);
    // The keys must be those that CoverageMenuItems puts on the menu; a key that matches no branch
    // does nothing beyond selecting the day.
    if (key == QLatin1String("newcover"))
        newcover(day);
    else if (key == QLatin1String("splitmovecover") || key == QLatin1String("delaycoverpay") ||
             key == QLatin1String("delaypayments"))
        delay(day);
    else if (key == QLatin1String("movecover"))
        movecover(day);
    else if (key == QLatin1String("stretchcover"))
        stretchcover(day);
    else if (key == QLatin1String("truncstart") || key == QLatin1String("truncend"))
        cut(day, key == QLatin1String("truncstart"));
    else if (key == QLatin1String("deletecover"))
        deletecover(day);
    else if (key == QLatin1String("print"))
        print();
}

// Shows the dialog for the current m_mode and returns whether pickdate holds a valid date
// afterwards. The result of exec() is not looked at, so pickdate alone decides, and callers must
// set it before the call.
bool CoverageMenu::askDate(bool limit)
{
    dlgdelayto dialog(&m_editor);
    dialog.setowner(&m_editor, m_mode, limit);
    dialog.exec();
    return m_editor.schedule().pickdate.isValid();
}

// Repaints even when the command changed nothing, but marks the editor as changed only when it
// did.
void CoverageMenu::changed(bool anything)
{
    if (anything)
        m_editor.markChanged();
    m_editor.repaintSchedule();
}

void CoverageMenu::showDay(const QDate& day)
{
    ctc->setCurrentDay(day);
    ctc->bringIntoView(day, CalendarLayout::Placement::AtTop);
}

void CoverageMenu::newcover(const QDate& day)
{
    CoverageSchedule& schedule = m_editor.schedule();
    schedule.pickdate = day;
    if (!askDate(true))
        return;
    changed(CoverageCommands::addCover(schedule, day, schedule.pickdate));
    ctc->setCurrentDay(day);
}

void CoverageMenu::delay(const QDate& day)
{
    CoverageSchedule& schedule = m_editor.schedule();
    schedule.pickdate = day;
    // In the payment modes the dialog's OK has already put the new plan in place.
    if (!askDate(true))
        return;
    const QDate to = schedule.pickdate;
    // A date on or before the clicked day is no delay: a click on the 10th answered with the 8th
    // runs no command and just brings the 8th to the top.
    if (to <= day) {
        m_editor.repaintSchedule();
        showDay(to);
        return;
    }
    // "delaypayments" calls merge() on the schedule; the other two modes delay the cover itself
    // from the clicked day to the new one.
    changed(m_mode == QLatin1String("delaypayments")
                ? CoverageCommands::merge(schedule)
                : CoverageCommands::delayCover(schedule, day, to));
    showDay(to);
}

void CoverageMenu::movecover(const QDate& day)
{
    CoverageSchedule& schedule = m_editor.schedule();
    const int period = periodOf(schedule, day);
    // A negative index means that no period covers the day, so there is nothing to move.
    if (period < 0)
        return;
    // The dialog starts from the period's first day, not the clicked one, because the period is
    // moved as a whole.
    schedule.pickdate = schedule.periods.at(period).startdate;
    if (!askDate(false))
        return;
    changed(CoverageCommands::moveCover(schedule, period, schedule.pickdate));
    showDay(schedule.pickdate);
}

void CoverageMenu::stretchcover(const QDate& day)
{
    CoverageSchedule& schedule = m_editor.schedule();
    const int period = periodOf(schedule, day);
    if (period < 0)
        return;
    // Here the clicked day is the starting value, unlike in movecover().
    schedule.pickdate = day;
    if (!askDate(false))
        return;
    // A day the period already holds changes nothing, not even the view.
    if (!CoverageCommands::stretchCover(schedule, period, schedule.pickdate))
        return;
    changed(true);
    showDay(schedule.pickdate);
}

void CoverageMenu::cut(const QDate& day, bool atStart)
{
    CoverageSchedule& schedule = m_editor.schedule();
    if (periodOf(schedule, day) < 0)
        return;
    // The view stays where it was, unless the cut took its first week off the calendar.
    const QDate visible = ctc->firstVisibleDay();
    changed(atStart ? CoverageCommands::cutStart(schedule, day)
                    : CoverageCommands::cutEnd(schedule, day));
    ctc->bringIntoView(visible, CalendarLayout::Placement::AtTop);
    // Only a cut at the start can take days off the top. If the view began on the 1st and the
    // calendar now begins on the 15th, the view goes to the 15th.
    if (atStart && visible <= ctc->firstDisplayedDay())
        ctc->bringIntoView(ctc->firstDisplayedDay(), CalendarLayout::Placement::AtTop);
}

void CoverageMenu::deletecover(const QDate& day)
{
    CoverageSchedule& schedule = m_editor.schedule();
    const int period = periodOf(schedule, day);
    if (period < 0)
        return;
    changed(CoverageCommands::deletePeriod(schedule, period));
}

void CoverageMenu::deleteselectedperiod()
{
    const Grid& list = tlstPeriods->grid();
    // The last remaining period cannot be deleted from the list; the user is told why before any
    // selection is looked at.
    if (list.rowCount() < 2) {
        Dialogs::ask({QStringLiteral("Cannot delete"),
                      QStringLiteral("There must be at least one period covered by this fee"),
                      Dialogs::Icon::Warning, Dialogs::Ok});
        return;
    }
    const int row = list.currentRow();
    if (row < 0)
        return;
    // The row carries its period's index in the schedule under "i", so the row number is not used
    // as the index. A row without one is left alone.
    const QVariant index = list.value(row, QStringLiteral("i"));
    if (!index.isValid())
        return;
    changed(CoverageCommands::deletePeriod(m_editor.schedule(), index.toInt()));
}

void CoverageMenu::print()
{
    const QDate first = ctc->firstDisplayedDay();
    const QDate last = ctc->lastDisplayedDay();
    // Range and titles are set before the printer is chosen and stay on the calendar if the user
    // cancels; each print sets them again.
    ctc->setPrintRange(first, last);
    ctc->setPrintTitle(m_editor.windowTitle());
    ctc->setPrintSubtitle(mLocale::formatDate(first) + QStringLiteral(" - ") +
                          mLocale::formatDate(last));
    QPrinter printer(QPrinter::HighResolution);
    if (!m_choosePrinter(printer))
        return;
    if (!ctc->print(printer))
        Dialogs::inform(QStringLiteral("Print Failed"),
                        QStringLiteral("The calendar could not be printed because the printer "
                                       "could not be started. Check the printer and try again."),
                        Dialogs::Icon::Warning);
}

bool CoverageMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlstPeriods && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
            key->text() == QLatin1String("-")) {
            // Returning true afterwards keeps the list from handling the key as well. Comparing
            // the text with "-" catches the minus of the number pad as well as the main one.
            EventGuard::run([this] { deleteselectedperiod(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
