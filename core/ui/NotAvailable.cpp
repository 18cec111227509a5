/*
 * Enables or disables widgets and actions, rebuilding the tip on each call from the one saved on
 * the control itself, so repeated calls do not pile up notes.
 */
#include "core/ui/NotAvailable.h"

#include <QAction>
#include <QWidget>

namespace Routines {
namespace {

const char* const kOwnTip = "talvoraOwnTip";

// An empty note enables the control with its own tip; a note disables it and follows that tip.
template <class Control> void allow(Control& control, const QString& note)
{
    // Saved on the first call only, before a note is added. An empty tip is saved too and still
    // counts as valid; a tip set elsewhere later is overwritten by the next call.
    if (!control.property(kOwnTip).isValid())
        control.setProperty(kOwnTip, control.toolTip());
    const QString own = control.property(kOwnTip).toString();
    control.setEnabled(note.isEmpty());
    if (note.isEmpty())
        control.setToolTip(own);
    else
        control.setToolTip(own.isEmpty() ? note : own + QLatin1Char('\n') + note);
}

// QWidget and QAction share these setters by name only, not through QObject, hence a template.
template <class Control> void offer(Control& control, bool available)
{
    allow(control, available ? QString() : notAvailableTip());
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

void allowCommand(QWidget& control, const QString& whyNot)
{
    allow(control, whyNot);
}

} // namespace Routines
