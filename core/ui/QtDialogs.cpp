#include "core/ui/QtDialogs.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/NameOnlyFileIcons.h"
#include "core/ui/PlainTextGuard.h"
#include "core/ui/WindowKind.h"
#include "platform/base/LogCategories.h"
#include "platform/base/ShownText.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStringList>
#include <QStyle>
#include <QTextEdit>
#include <algorithm>
#include <utility>

// The messages a platform without windows answers with their default, for whoever runs the
// program so (the tests of the program itself): off by default.
Q_LOGGING_CATEGORY(lcDialogsUnseen, "talvora.dialogs.unseen", QtWarningMsg)

namespace Dialogs {
namespace {
QMessageBox::StandardButton toQt(Button b)
{
    switch (b) {
    case Ok:
        return QMessageBox::Ok;
    case Cancel:
        return QMessageBox::Cancel;
    case Yes:
        return QMessageBox::Yes;
    case No:
        return QMessageBox::No;
    case Abort:
        return QMessageBox::Abort;
    case Retry:
        return QMessageBox::Retry;
    case Ignore:
        return QMessageBox::Ignore;
    default:
        return QMessageBox::NoButton;
    }
}

Button fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    case QMessageBox::Abort:
        return Abort;
    case QMessageBox::Retry:
        return Retry;
    case QMessageBox::Ignore:
        return Ignore;
    default:
        return Cancel;
    }
}

// What a box shows of a title and a text at most, so that it fits a small screen.
constexpr qsizetype kBoxTitleCharacters = 120;
constexpr qsizetype kBoxTextCharacters = 2000;
constexpr qsizetype kBoxTextLines = 30;
// Details scroll; this many characters still take a moment to lay out.
constexpr qsizetype kBoxDetailsCharacters = 100'000;

QString shownTitle(const QString& title)
{
    return ShownText::cut(title, kBoxTitleCharacters, 1);
}

QString shownText(const QString& text)
{
    return ShownText::cut(text, kBoxTextCharacters, kBoxTextLines);
}

bool hasLongWord(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > 1000)
            return true;
    }
    return false;
}

// The details of a box: the whole of what was cut from its title or text, then its own.
QString wholeDetails(const Message& m)
{
    QStringList parts;
    if (ShownText::isCut(m.title, kBoxTitleCharacters, 1))
        parts << m.title;
    if (ShownText::isCut(m.text, kBoxTextCharacters, kBoxTextLines))
        parts << m.text;
    if (!m.details.isEmpty())
        parts << m.details;
    return ShownText::cut(parts.join(QStringLiteral("\n\n")), kBoxDetailsCharacters,
                          kBoxDetailsCharacters);
}

// The width a title needs in a window manager's bar: its text in a bold title font beside the
// bar's icon and buttons.
int titleBarWidth(const QWidget& window, const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(title) + 5 * bar;
}

// A box is at least as wide as its title needs, so that the bar shows it whole; a strut below
// its rows holds it open, as the box sizes itself to its layout each time it is shown. Never
// past half the screen.
void widenForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QScreen* screen = box.screen();
    const int most = std::min(screen ? screen->availableGeometry().width() / 2 : 640, 800);
    const QMargins margins = grid->contentsMargins();
    const int width =
        std::min(titleBarWidth(box, box.windowTitle()), most) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(std::max(width, 0), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString startOf(const FileRequest& r)
{
    if (r.fileName.isEmpty())
        return r.folder;
    return r.folder.isEmpty() ? r.fileName : r.folder + QLatin1Char('/') + r.fileName;
}

// A box is owned one way: by its parent window where it has one, which takes it along if it goes
// while the box is up, else by this; deleted here once answered, when still there.
template <typename Box> class HeldBox
{
public:
    template <typename... Args>
    explicit HeldBox(Args&&... args) : m_box(new Box(std::forward<Args>(args)...))
    {}
    explicit HeldBox(std::unique_ptr<Box> box) : m_box(box.release()) {}
    ~HeldBox() { delete m_box.data(); }
    HeldBox(const HeldBox&) = delete;
    HeldBox& operator=(const HeldBox&) = delete;

    Box* operator->() const { return m_box.data(); }
    Box& operator*() const { return *m_box; }
    // Runs the box; false when it was not accepted or went with its parent meanwhile.
    bool accepted() const { return m_box->exec() == QDialog::Accepted && m_box; }
    bool gone() const { return m_box.isNull(); }

private:
    QPointer<Box> m_box;
};

QString chosenIn(HeldBox<QFileDialog>& dialog)
{
    listByNameOnly(*dialog);
    if (!dialog.accepted())
        return {};
    return dialog->selectedFiles().value(0);
}

// The answer that changes nothing: the one given when nobody is there, or when the box went
// before it was answered.
Button quietAnswer(const Message& m)
{
    for (const Button b : {Cancel, No, Ok}) {
        if (m.buttons & b)
            return b;
    }
    return defaultAnswer(m);
}

} // namespace

PrinterChoice choiceOf(const QPrinter& printer)
{
    PrinterChoice c;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        c.outputFile = printer.outputFileName();
    else
        c.printerName = printer.printerName();
    c.orientation = int(printer.pageLayout().orientation());
    c.pageSize = int(printer.pageLayout().pageSize().id());
    c.paperSource = int(printer.paperSource());
    c.duplex = int(printer.duplex());
    return c;
}

void setUpPrinter(QPrinter& printer, const PrinterChoice& c)
{
    if (!c.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.outputFile);
    } else {
        printer.setPrinterName(c.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName()
                                                       : c.printerName);
    }
    printer.setPageOrientation(QPageLayout::Orientation(c.orientation));
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(c.pageSize)));
    printer.setPaperSource(QPrinter::PaperSource(c.paperSource));
    printer.setDuplex(QPrinter::DuplexMode(c.duplex));
}

std::unique_ptr<QMessageBox> QtDialogs::messageBox(const Message& m, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(shownTitle(m.title));
    box->setText(shownText(m.text));
    const QString details = wholeDetails(m);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
        // Wrapped at words, a word of many thousand characters takes minutes to lay out.
        auto* shown = box->findChild<QTextEdit*>();
        if (shown && hasLongWord(details))
            shown->setWordWrapMode(QTextOption::WrapAnywhere);
    }
    switch (m.icon) {
    case Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (Button b : {Ok, Yes, No, Abort, Retry, Ignore, Cancel}) {
        if (m.buttons & b)
            buttons |= toQt(b);
    }
    box->setStandardButtons(buttons ? buttons : QMessageBox::Ok);
    box->setDefaultButton(toQt(defaultAnswer(m)));
    widenForTitle(*box);
    PlainTextGuard::makePlain(box.get());
    return box;
}

std::unique_ptr<QInputDialog> QtDialogs::inputBox(const QString& title, const QString& prompt,
                                                  const QString& defaultText, QWidget* parent)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(shownTitle(title));
    dialog->setLabelText(shownText(prompt));
    dialog->setTextValue(defaultText);
    PlainTextGuard::makePlain(dialog.get());
    return dialog;
}

bool QtDialogs::showsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QWidget* QtDialogs::boxParent()
{
    // A main window stays while a box is up over it; another (a run's progress, a record window)
    // may go by itself meanwhile, and a box over it then has none.
    QWidget* active = QApplication::activeWindow();
    return active && WindowKinds::traitsOf(active).asksExit ? active : nullptr;
}

bool QtDialogs::nobodyThere(const QString& what)
{
    if (!Routines::unattended())
        return false;
    qCWarning(lcDialogs).noquote() << "not shown, nobody is there to answer:" << what;
    return true;
}

Dialogs::Button QtDialogs::answer(const Message& m, QWidget* parent)
{
    HeldBox<QMessageBox> box(messageBox(m, parent));
    const int clicked = box->exec();
    return box.gone() ? quietAnswer(m) : fromQt(clicked);
}

Button QtDialogs::message(const Message& m)
{
    // An ending with nobody at the desk (SIGTERM, the session's end) waits for no one: what the
    // box would have said goes to the log.
    if (nobodyThere(m.title + QStringLiteral(": ") + m.text + QLatin1Char(' ') + m.details))
        return quietAnswer(m);
    // On a platform that shows nothing a box would wait forever for an answer nobody can give,
    // keeping the program alive unseen: the default answer is taken at once.
    if (!showsWindows()) {
        qCInfo(lcDialogsUnseen) << "unanswered message:" << m.title << m.text;
        return defaultAnswer(m);
    }
    return answer(m, boxParent());
}

std::optional<QString> QtDialogs::input(const QString& title, const QString& prompt,
                                        const QString& defaultText)
{
    if (nobodyThere(title + QStringLiteral(": ") + prompt))
        return std::nullopt;
    HeldBox<QInputDialog> dialog(inputBox(title, prompt, defaultText, boxParent()));
    if (!dialog.accepted())
        return std::nullopt;
    return dialog->textValue();
}

QString QtDialogs::openFile(const FileRequest& r)
{
    if (nobodyThere(r.title))
        return {};
    HeldBox<QFileDialog> dialog(boxParent(), r.title, startOf(r), r.filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return chosenIn(dialog);
}

QString QtDialogs::chooseSaveFile(const FileRequest& r)
{
    if (nobodyThere(r.title))
        return {};
    HeldBox<QFileDialog> dialog(boxParent(), r.title, startOf(r), r.filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!r.defaultSuffix.isEmpty()) {
        dialog->setDefaultSuffix(r.defaultSuffix);
        // The list starts on the files of the default extension.
        const QRegularExpression pattern(
            QStringLiteral("\\*\\.%1\\b").arg(QRegularExpression::escape(r.defaultSuffix)),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& filter : dialog->nameFilters()) {
            if (filter.contains(pattern)) {
                dialog->selectNameFilter(filter);
                break;
            }
        }
    }
    return chosenIn(dialog);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& folder)
{
    if (nobodyThere(title))
        return {};
    HeldBox<QFileDialog> dialog(boxParent(), title, folder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return chosenIn(dialog);
}

std::optional<PrinterChoice> QtDialogs::choosePrinter(const QString& title,
                                                      const PrinterChoice& current)
{
    if (!showsWindows() || nobodyThere(title))
        return std::nullopt;
    QPrinter printer;
    setUpPrinter(printer, current);
    HeldBox<QPrintDialog> dialog(&printer, boxParent());
    dialog->setWindowTitle(title);
    if (!dialog.accepted())
        return std::nullopt;
    return choiceOf(printer);
}

std::optional<PrinterChoice> QtDialogs::printerSetup(const PrinterChoice& current)
{
    if (!showsWindows() || nobodyThere(QStringLiteral("the printer set-up")))
        return std::nullopt;
    QPrinter printer;
    setUpPrinter(printer, current);
    HeldBox<QPageSetupDialog> dialog(&printer, boxParent());
    if (!dialog.accepted())
        return std::nullopt;
    return choiceOf(printer);
}

std::optional<qint32> QtDialogs::colour(qint32 current)
{
    if (!showsWindows() || nobodyThere(QStringLiteral("the colour dialog")))
        return std::nullopt;
    const QColor start(current & 0xff, (current >> 8) & 0xff, (current >> 16) & 0xff);
    HeldBox<QColorDialog> dialog(start, boxParent());
    if (!dialog.accepted())
        return std::nullopt;
    const QColor picked = dialog->selectedColor();
    if (!picked.isValid())
        return std::nullopt;
    return picked.red() | (picked.green() << 8) | (picked.blue() << 16);
}

} // namespace Dialogs
