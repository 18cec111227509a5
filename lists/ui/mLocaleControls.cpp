/*
 * Puts the user's date order and separator on date controls, one at a time or for a whole window.
 * Entry controls take the pattern from entryPattern(), while a calendar takes the order and
 * separator apart. applyDateLocaleTo finds a window's controls by the names its kind lists and
 * passes each to the overload for its type.
 */
#include "lists/ui/mLocaleControls.h"

#include "core/ui/WindowKind.h"
#include "lists/mLocale.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"

#include <QDateTimeEdit>
#include <QWidget>

namespace mLocale {

void applyDateLocale(QDateTimeEdit* control)
{
    if (control)
        control->setDisplayFormat(entryPattern());
}

void applyDateLocale(DatePicker* control)
{
    if (control)
        control->setDisplayFormat(entryPattern());
}

void applyDateLocale(DateBox* control)
{
    if (control)
        control->setDisplayFormat(entryPattern());
}

void applyDateLocale(DateCalendar* control)
{
    if (!control)
        return;
    // Order 1 is day first and 2 is year first; any other value falls back to month first.
    const int order = gDateOrder();
    control->setDateOrder(order == 1   ? DateOrder::DayMonthYear
                          : order == 2 ? DateOrder::YearMonthDay
                                       : DateOrder::MonthDayYear,
                          gDateSep());
}

int applyDateLocaleTo(QWidget* window)
{
    if (!window)
        return 0;
    int applied = 0;
    // Each name counts once, under the first type that matches. A name with no such control is
    // skipped, so three names with one absent answer 2.
    for (const QString& name : WindowKinds::traitsOf(window).dateControls) {
        if (auto* picker = window->findChild<DatePicker*>(name)) {
            applyDateLocale(picker);
            ++applied;
        } else if (auto* box = window->findChild<DateBox*>(name)) {
            applyDateLocale(box);
            ++applied;
        } else if (auto* control = window->findChild<QDateTimeEdit*>(name)) {
            applyDateLocale(control);
            ++applied;
        } else if (auto* calendar = window->findChild<DateCalendar*>(name)) {
            applyDateLocale(calendar);
            ++applied;
        }
    }
    return applied;
}

} // namespace mLocale
