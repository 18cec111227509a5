#include "lists/ui/mLocaleControls.h"

#include "core/ui/WindowKind.h"
#include "lists/mLocale.h"

#include <QDateTimeEdit>
#include <QWidget>

namespace mLocale {

void applyDateLocale(QDateTimeEdit* control)
{
    if (control)
        control->setDisplayFormat(entryPattern());
}

int applyDateLocaleTo(QWidget* window)
{
    if (!window)
        return 0;
    int applied = 0;
    for (const QString& name : WindowKinds::traitsOf(window).dateControls) {
        if (auto* control = window->findChild<QDateTimeEdit*>(name)) {
            applyDateLocale(control);
            ++applied;
        }
    }
    return applied;
}

} // namespace mLocale
