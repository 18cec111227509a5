/*
 * Shows help pages in windows that are reused, and short texts in popups. The caller first sets
 * the file, window type, topic or keyword, then makes a display call; each window call goes
 * through displayWindow, which checks the file and finds or creates the window, and then picks the
 * view in it. Windows are tracked by QPointer, so one deleted elsewhere turns to null here instead
 * of dangling. Popups are not tracked: they delete themselves on closing.
 */
#include "core/ui/HTMLHelp.h"

#include "core/Dialogs.h"
#include "core/ui/HelpWindow.h"

#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QWhatsThis>
#include <QWidget>

namespace {

const QString kCaption = QStringLiteral("HTML Help Class");

void warn(const QString& text)
{
    Dialogs::ask({kCaption, text, Dialogs::Icon::Warning, Dialogs::Ok, Dialogs::Ok});
}

QString defaultWindowType()
{
    return QStringLiteral("Main");
}

// A text popup: closes on the next click anywhere, as help popups do.
class HelpPopup : public QLabel
{
public:
    HelpPopup(const QString& text, QWidget* owner) : QLabel(text, owner, Qt::Popup)
    {
        setObjectName(QStringLiteral("HelpPopup"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWordWrap(true);
        setMargin(6);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        setMaximumWidth(360);
    }
};

} // namespace

HTMLHelp::~HTMLHelp()
{
    HHClose();
}

QString HTMLHelp::programHelpFolder()
{
    return QStringLiteral(":/help");
}

// Looks only at the last four characters, in lower case: "Index.HTML" gives "html" and "index.htm"
// gives ".htm", and both pass. Whether the file exists is left to EnsureFileExists.
bool HTMLHelp::helpFileCheck(const QString& file) const
{
    const QString suffix = file.right(4).toLower();
    if (suffix == QLatin1String("html") || suffix.endsWith(QLatin1String("htm")))
        return true;
    warn(file + QStringLiteral(" is not a valid HTML Help file."));
    return false;
}

bool HTMLHelp::EnsureFileExists(QString& fileToFind)
{
    // Any slash counts as a folder, so "index.html" becomes ":/help/index.html" while
    // "book/index.html" is kept as it is.
    if (!fileToFind.contains(QLatin1Char('/')))
        fileToFind = programHelpFolder() + QLatin1Char('/') + fileToFind;
    if (QFileInfo::exists(fileToFind))
        return true;
    warn(QStringLiteral("The file ") + fileToFind + QStringLiteral(" does not exist.") +
         QLatin1Char('\n') +
         QStringLiteral("Please make sure the correct path and file name have been specified."));
    return false;
}

// Returns null once a warning has been shown, and callers then do nothing. The checks run in this
// order so that a wrong suffix gives one warning, not two. m_chmFile is completed in place before
// the search, so a bare name set again still matches the window opened for its full path.
HelpWindow* HTMLHelp::displayWindow(QWidget* owner)
{
    if (!helpFileCheck(m_chmFile) || !EnsureFileExists(m_chmFile))
        return nullptr;
    const QString type = m_window.trimmed().isEmpty() ? defaultWindowType() : m_window.trimmed();
    QWidget* parent = m_showOnTop ? owner : nullptr;
    // Entries of deleted windows must go first, because the loop below dereferences each one
    // unchecked.
    m_windows.removeAll(nullptr);
    for (const QPointer<HelpWindow>& open : std::as_const(m_windows)) {
        // The parent is part of the match: with HHShowOnTop set, calls from two different owners
        // get a window each, since a window stays in front of its own owner only.
        if (open->windowType() == type && open->helpFile() == m_chmFile &&
            open->parentWidget() == parent) {
            m_last = open;
            return open;
        }
    }
    auto* window = new HelpWindow(m_chmFile, type, parent);
    m_windows.append(window);
    m_last = window;
    return window;
}

void HTMLHelp::HHDisplayContents(QWidget* owner)
{
    if (HelpWindow* window = displayWindow(owner))
        window->showContents();
}

void HTMLHelp::HHDisplayIndex(QWidget* owner)
{
    if (HelpWindow* window = displayWindow(owner))
        window->showIndex();
}

void HTMLHelp::HHDisplaySearch(QWidget* owner)
{
    if (HelpWindow* window = displayWindow(owner))
        window->showSearch();
}

void HTMLHelp::HHDisplayTopicURL(QWidget* owner)
{
    if (HelpWindow* window = displayWindow(owner))
        window->showTopic(m_topicUrl);
}

void HTMLHelp::HHDisplayKeyword(QWidget* owner)
{
    if (HelpWindow* window = displayWindow(owner))
        window->showKeyword(m_keyword);
}

// Needs the literal text type and a non-empty text, else it returns null and keeps the style
// settings. The returned popup deletes itself when closed, so a caller that keeps the pointer must
// allow for that.
QWidget* HTMLHelp::HHDisplayPopup(QWidget* owner)
{
    if (m_popupType != LiteralTextPopup || m_popupText.isEmpty())
        return nullptr;

    auto* popup = new HelpPopup(m_popupText, owner);
    QPalette palette = popup->palette();
    // The custom flag picks the pair of colours as a whole; an unset custom colour falls to the
    // default below, not to the ordinary setting.
    const QColor text = m_popupCustomColours ? m_popupCustomTextColour : m_popupTextColour;
    const QColor back = m_popupCustomColours ? m_popupCustomBackColour : m_popupBackColour;
    // Unset colours give black text on the pale yellow of help popups.
    palette.setColor(QPalette::WindowText, text.isValid() ? text : QColor(Qt::black));
    palette.setColor(QPalette::Window, back.isValid() ? back : QColor(255, 255, 225));
    popup->setPalette(palette);
    QFont font(m_popupFont.isEmpty() ? QStringLiteral("Arial") : m_popupFont);
    bool ok = false;
    const int points = m_popupSize.toInt(&ok);
    // The size is kept as text: "12" gives 12 points, while "", "abc" and "0" all give 10.
    font.setPointSize(ok && points > 0 ? points : 10);
    font.setBold(m_popupBold);
    font.setItalic(m_popupItalic);
    font.setUnderline(m_popupUnderline);
    popup->setFont(font);
    popup->adjustSize();
    popup->move(QCursor::pos());
    popup->show();

    // Only the style is reset. The type, the text and the custom colours flag stay, so a second
    // call shows the same text in the default style.
    m_popupTextColour = m_popupBackColour = QColor();
    m_popupCustomTextColour = m_popupCustomBackColour = QColor();
    m_popupFont = QStringLiteral("Arial");
    m_popupSize = QStringLiteral("10");
    m_popupBold = m_popupItalic = m_popupUnderline = false;
    return popup;
}

void HTMLHelp::HHInvokeWhatsThisHelp(QWidget* window)
{
    if (window)
        window->activateWindow();
    QWhatsThis::enterWhatsThisMode();
}

void HTMLHelp::HHClose()
{
    for (const QPointer<HelpWindow>& window : std::as_const(m_windows)) {
        if (window) {
            window->close();
            // The pointer is read again after close(), so a window already deleted by closing
            // gives null, and deleting null does nothing. m_last turns null by itself once its
            // window is gone.
            delete window.data();
        }
    }
    m_windows.clear();
}

// The last window may also be one that a display call found open and used again.
HelpWindow* HTMLHelp::HHWndHandle()
{
    if (!m_last) {
        warn(QStringLiteral("No HTML Help window handle to retrieve."));
        return nullptr;
    }
    return m_last;
}
