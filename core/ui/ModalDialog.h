// Dialogs of higher subsystems shown modally over a window: made through the window
// factories, loaded, run, and gone again when they close.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace ModalDialog {

// Makes a dialog of the kind, lets `load` prepare it, shows it modally over the owner (none:
// over the whole program) and returns its result once it has closed. Does nothing and
// returns 0 when the kind has no factory; raises RunTimeError 13 when the kind is not a
// dialog. Errors of `load` pass on, and the dialog goes.
int run(const QString& kind, QWidget* owner, const std::function<void(QDialog*)>& load);

} // namespace ModalDialog
