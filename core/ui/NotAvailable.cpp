#include "core/ui/NotAvailable.h"

#include <QAction>
#include <QWidget>

namespace Routines {
namespace {

const char* const kOwnTip = "talvoraOwnTip";

template <class Control> void offer(Control& control, bool available)
{
    if (!control.property(kOwnTip).isValid())
        control.setProperty(kOwnTip, control.toolTip());
    const QString own = control.property(kOwnTip).toString();
    control.setEnabled(available);
    control.setToolTip(available ? own : notAvailableTip(own));
}

} // namespace

QString notAvailableTip(const QString& tip)
{
    const QString note = QStringLiteral("Not available yet: this part of Talvora has not been "
                                        "built.");
    return tip.isEmpty() ? note : tip + QLatin1Char('\n') + note;
}

void offerCommand(QWidget& control, bool available)
{
    offer(control, available);
}

void offerCommand(QAction& action, bool available)
{
    offer(action, available);
}

} // namespace Routines
