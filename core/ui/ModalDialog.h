// Dialogs of higher subsystems shown modally over a window: made through the window
// factories, loaded, run, and gone again when they close.
#pragma once

#include "core/ui/WindowFactory.h"

#include <QDialog>
#include <functional>

namespace ModalDialog {

// Shows the dialog modally over the owner (none: over the whole program), after `load` has
// prepared it, and returns its result once it has closed. Errors of `load` pass on, and the
// dialog goes.
int exec(QDialog* dialog, QWidget* owner, const std::function<void()>& load);

// A new dialog of the kind, run as exec runs it, `load` given its interface. Does nothing and
// returns 0 when the kind has no factory.
template <class Interface, class Load = std::nullptr_t>
int run(const WindowKind<Interface, QDialog>& kind, QWidget* owner, Load load = nullptr)
{
    QDialog* dialog = WindowFactory::create(kind);
    if (!dialog)
        return 0;
    Interface* offered = WindowFactory::offerOf(kind, dialog);
    return exec(dialog, owner, [&] {
        if constexpr (!std::is_same_v<Load, std::nullptr_t>)
            load(*offered);
    });
}

} // namespace ModalDialog
