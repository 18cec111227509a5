// Every message box, input box and file dialog of the program goes through here, so that
// logic libraries can ask the user without linking widgets and tests can answer without a
// modal loop. The windows install the real provider at start-up.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Dialogs {

enum class Icon
{
    None,
    Information,
    Warning,
    Critical,
    Question
};

enum Button
{
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
using Buttons = int; // a set of Button values

struct Message
{
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Ok;
    Button defaultButton = NoButton; // NoButton: the first button
    QString details = {};            // behind the box's details button, where it has any
};

struct FileRequest
{
    QString title;
    QString folder;
    QString filter;   // Qt form: "Pictures (*.png *.jpg);;All files (*)"
    QString fileName; // suggested name
    // Added to a name typed without an extension (a save dialog); the overwrite question is
    // asked of the name with it.
    QString defaultSuffix = {};
};

// A printer with its paper, as the print and printer set-up dialogs start from and give back.
// The codes are Qt's own values: QPageLayout::Orientation, QPageSize::PageSizeId,
// QPrinter::PaperSource and QPrinter::DuplexMode.
struct PrinterChoice
{
    QString printerName; // empty: the system's default printer
    QString outputFile;  // set when printing to a PDF file instead of a printer
    int orientation = 0; // portrait
    int pageSize = 0;    // A4
    int paperSource = 6; // automatic
    int duplex = 0;      // none
    bool operator==(const PrinterChoice&) const = default;
};

class Provider
{
public:
    virtual ~Provider() = default;
    virtual Button message(const Message& message) = 0;
    // std::nullopt when cancelled.
    virtual std::optional<QString> input(const QString& title, const QString& prompt,
                                         const QString& defaultText) = 0;
    // Empty when cancelled.
    virtual QString openFile(const FileRequest& request) = 0;
    // The file chosen to be written; empty when cancelled, or when the choice names the open
    // school's file or one of its journals (refused, with a message that names it).
    QString saveFile(const FileRequest& request);
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    // The print dialog (printer, paper, file) and the printer set-up dialog, starting from
    // `current`; std::nullopt when cancelled. A provider that shows no dialogs cancels. A file to
    // print to that names the open school's file or one of its journals is refused as above.
    std::optional<PrinterChoice> print(const QString& title, const PrinterChoice& current);
    virtual std::optional<PrinterChoice> printerSetup(const PrinterChoice& current);
    // The colour dialog, starting at a stored colour value (0x00BBGGRR: red in the low byte);
    // the chosen one in the same form, std::nullopt when cancelled. A provider that shows no
    // dialogs cancels.
    virtual std::optional<qint32> colour(qint32 current);

protected:
    // The dialogs behind saveFile() and print().
    virtual QString chooseSaveFile(const FileRequest& request) = 0;
    virtual std::optional<PrinterChoice> choosePrinter(const QString& title,
                                                       const PrinterChoice& current);

private:
    bool refusedAsTheSchoolsFile(const QString& chosen);
};

// The provider in use; without one installed, every question is answered with its default
// button, an input box with cancel, a file dialog with nothing, and the question is logged.
Provider& provider();
// Installs a provider (not owned); nullptr returns to the default. Returns the previous one.
Provider* install(Provider* provider);

// The default answer of a message: its default button, else the first of its buttons.
Button defaultAnswer(const Message& message);

// Shorthands.
Button ask(const Message& message);
void inform(const QString& title, const QString& text, Icon icon = Icon::Information);
bool confirm(const QString& title, const QString& text, Button defaultButton = Yes); // Yes/No

} // namespace Dialogs
