// The real dialog provider: Qt's message box, input dialog and file dialogs.
#pragma once

#include "core/Dialogs.h"

#include <memory>

class QInputDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace Dialogs {

// Puts a choice on a printer: the named printer (the default one when none is named) or the
// PDF file, the paper, its source and duplex.
void setUpPrinter(QPrinter& printer, const PrinterChoice& choice);
// What a printer is set to, as a print dialog starts from it.
PrinterChoice choiceOf(const QPrinter& printer);

class QtDialogs final : public Provider
{
public:
    // The box a message is shown in, not yet shown. Its title, text and details are plain text,
    // whatever they hold; a text too long for a box is cut, the whole of it behind the details
    // button, so that the box fits the screen.
    static std::unique_ptr<QMessageBox> messageBox(const Message& message, QWidget* parent);
    // The input box, not yet shown, by the same rule.
    static std::unique_ptr<QInputDialog> inputBox(const QString& title, const QString& prompt,
                                                  const QString& defaultText, QWidget* parent);

    // Shows the box over `parent` (none: over no window) until it is answered; a box that went
    // with its parent meanwhile gives the answer that changes nothing.
    static Button answer(const Message& message, QWidget* parent);

    // A box's parent: the active window when it is a main window, else none.
    static QWidget* boxParent();

    Button message(const Message& message) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText) override;
    QString openFile(const FileRequest& request) override;
    QString chooseSaveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    std::optional<PrinterChoice> choosePrinter(const QString& title,
                                               const PrinterChoice& current) override;
    std::optional<PrinterChoice> printerSetup(const PrinterChoice& current) override;
    std::optional<qint32> colour(qint32 current) override;

private:
    static bool showsWindows();
    // True, with `what` logged, when nobody is there to answer (the program ends unattended).
    static bool nobodyThere(const QString& what);
};

} // namespace Dialogs
