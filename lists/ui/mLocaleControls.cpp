#include "lists/ui/mLocaleControls.h"

#include "lists/mLocale.h"

#include <QDateTimeEdit>
#include <QWidget>

namespace mLocale {

void applyDateLocale(QDateTimeEdit* control)
{
    if (control)
        control->setDisplayFormat(entryPattern());
}

int applyDateLocaleTo(QWidget* window, const QString& formName)
{
    if (!window)
        return 0;
    int applied = 0;
    for (const DateControl& entry : dateControls()) {
        if (entry.formName != formName)
            continue;
        if (auto* control = window->findChild<QDateTimeEdit*>(entry.controlName)) {
            applyDateLocale(control);
            ++applied;
        }
    }
    return applied;
}

} // namespace mLocale
