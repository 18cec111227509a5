/*
 * Inspects windows, menus, labels and message boxes while a sweep works through the program, and
 * gathers a line of text for each thing shown wrongly. Show events come in through eventFilter,
 * questions come through the callback set on the dialog layer, and lookAtShown goes over what is
 * visible when called. Most findings pass through find, which drops repeats and puts what the
 * sweep was doing in front. takeFindings hands the lines over and empties the list. Whether a
 * picture is watched also decides whether windows and menus are measured; labels and boxes are
 * looked at either way.
 */
#include "tests/sweep/MarkupWatch.h"

#include "core/ui/QtDialogs.h"
#include "platform/base/ShownText.h"
#include "tests/sweep/WindowSweep.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <utility>

namespace sweeptest {
namespace {

// Names the top-level window that holds the widget, by class where it has no object name: an
// unnamed QDialog titled "Members" gives QDialog "Members".
QString whereShown(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QString name = window->objectName().isEmpty()
                             ? QLatin1String(window->metaObject()->className())
                             : window->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, ShownText::cut(window->windowTitle(), 60, 1));
}

// What a menu shows of an action's text as Qt reads it: "&&" an ampersand, a single "&" marks
// the access key, a tab starts the shortcut column.
QString shownByMenu(const QString& text)
{
    QString shown;
    const QString label = text.section(QLatin1Char('\t'), 0, 0);
    for (qsizetype i = 0; i < label.size(); ++i) {
        // The increment inside the condition steps over the "&" and the next character is then
        // added as it is: "Tom && Jerry" gives "Tom & Jerry" and "&File" gives "File". A lone "&"
        // at the end has nothing after it and ends the loop.
        if (label.at(i) == QLatin1Char('&') && ++i >= label.size())
            break;
        shown += label.at(i);
    }
    return shown;
}

// A single "&", which Qt reads as the mark of an access key.
bool holdsAccessKeyMark(const QString& text)
{
    // A doubled "&" is stepped over as a pair, so "Tom && Jerry" gives false and "Tom & Jerry"
    // true. A lone "&" at the very end counts as a mark too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            ++i;
        else
            return true;
    }
    return false;
}

// Popups, menus and tips have other window types, so they are spared the checks of the screen's
// edge and the title bar.
bool isFramedWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

const QList<OddName>& oddNames()
{
    // The lone dash has an empty marker, and lookAtMenu looks for it by other means. The long
    // names are repeated past their length and then cut: 22 characters 46 times make 1,012, cut to
    // 1,006, and 35 characters 115 times make 4,025, cut to 4,000.
    static const QList<OddName> names = {
        {"a dash", QStringLiteral("-"), {}},
        {"a leading dash", QStringLiteral("-Xanthe heading"), QStringLiteral("Xanthe")},
        {"an ampersand", QStringLiteral("Tom & Jerry Yarrow"), QStringLiteral("Yarrow")},
        {"a tab", QStringLiteral("Tab\tZephyr"), QStringLiteral("Zephyr")},
        {"the modified mark", QStringLiteral("Kim [*] Quince"), QStringLiteral("Quince")},
        {"66 characters",
         QStringLiteral("Montgomery-Fitzwilliam-Worthington and the Pemberton-Smythe family"),
         QStringLiteral("Pemberton")},
        {"1,006 characters", QStringLiteral("Riverbend Quillfeather").repeated(46).left(1006),
         QStringLiteral("Quillfeather")},
        {"4,000 characters",
         QStringLiteral("Wolfeschlegelsteinhausenbergerdorff").repeated(115).left(4000),
         QStringLiteral("Wolfeschlegel")},
        {"a right-to-left mark", QStringLiteral("Oakhaven\u200F Hall"), QStringLiteral("Oakhaven")},
    };
    return names;
}

bool holdsSchoolMarkup(const QString& text)
{
    // "<img", "<a href" and "<table" are left unclosed so that tags with attributes match. An
    // escaped text such as "&lt;b&gt;" does not match.
    for (const char* tag : {"<img", "<b>", "<a href", "<table", "<i>", "<u>"}) {
        if (text.contains(QLatin1String(tag), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

MarkupWatch::MarkupWatch(DecliningDialogs& dialogs, const QString& picture) : m_dialogs(dialogs)
{
    // Stays null for a school without a picture, and the other methods test that before they
    // measure windows or menus.
    if (!picture.isEmpty())
        m_picture = std::make_unique<FileOpenWatch>(picture);
    qApp->installEventFilter(this);
    m_dialogs.shown = [this](const Dialogs::Message& message) { lookAtBox(message); };
}

MarkupWatch::~MarkupWatch()
{
    // The callback holds a pointer to this object, so it is cleared before the watch goes. The
    // dialogs are held by reference and must therefore outlive the watch.
    m_dialogs.shown = nullptr;
    qApp->removeEventFilter(this);
}

void MarkupWatch::lookAtBox(const Dialogs::Message& message)
{
    const std::unique_ptr<QMessageBox> box = Dialogs::QtDialogs::messageBox(message, nullptr);
    // Set before show, so that the mark is already there when the show event goes out to the event
    // filters.
    box->setProperty(kLookedAtBox, true);
    box->setWindowModality(Qt::NonModal);
    // The window the sweep is in keeps the focus, as it does while the question is answered.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show(); // its size is looked at as it shows
    for (const QLabel* label : box->findChildren<QLabel*>())
        lookAtLabel(*label);
}

void MarkupWatch::lookAtLabel(const QLabel& label)
{
    // Both conditions are needed: a label that shows the tags as plain text is right, and a rich
    // label without any of these tags is no finding.
    if (!ShownAsText::readsAsMarkup(label) || !holdsSchoolMarkup(label.text()))
        return;
    find(QStringLiteral("%1 shows \"%2\" as markup")
             .arg(whereShown(&label), ShownText::cut(label.text(), 80, 1)));
}

void MarkupWatch::find(const QString& what)
{
    // The key leaves out what the sweep was doing, and takeFindings does not clear it. The same
    // fault met again in a later step is thus told only once in the life of the watch.
    if (!m_seen.contains(what)) {
        m_seen.insert(what);
        m_findings << m_dialogs.doing + QStringLiteral(": ") + what;
    }
}

void MarkupWatch::lookAtWindow(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // Size is tested first, because a frame larger than the screen could not lie inside it either
    // and would be told twice.
    if (frame.width() > area.width() || frame.height() > area.height())
        find(QStringLiteral("%1 is larger than the screen (%2x%3)")
                 .arg(whereShown(&window))
                 .arg(frame.width())
                 .arg(frame.height()));
    else if (isFramedWindow(window) && !area.contains(frame))
        find(QStringLiteral("%1 is past the screen's edge").arg(whereShown(&window)));
    // A widget has no window handle until its native window is made, and then there is no title
    // bar to compare.
    const QWindow* handle = window.windowHandle();
    if (!isFramedWindow(window) || !handle)
        return;
    const QString typed = window.windowTitle();
    const QString bar = handle->title();
    const bool broken = bar.contains(QLatin1Char('\n')) || bar.contains(QLatin1Char('\t'));
    // The widget keeps the title as it was set, while the handle has the one passed to the
    // platform. Qt takes a single "[*]" as the place of the modified mark and removes it, so "Kim
    // [*] Quince" would lose those characters in the bar.
    const bool markLost =
        typed.contains(QLatin1String("[*]")) && !bar.contains(QLatin1String("[*]"));
    if (broken || markLost || bar.size() > ShownText::kTitleCharacters + 1)
        find(QStringLiteral("%1 shows its title as \"%2\"")
                 .arg(whereShown(&window), ShownText::cut(bar, 80, 1)));
}

void MarkupWatch::lookAtMenu(const QMenu& menu)
{
    const QString where =
        QStringLiteral("the menu \"%1\" of %2").arg(shownByMenu(menu.title()), whereShown(&menu));
    bool listsReports = false;
    bool dashFolder = false;
    bool dashReport = false;
    for (const QAction* action : menu.actions()) {
        const QString text = action->text();
        const QString shown = shownByMenu(text);
        // Marks the menu as one that lists reports. Only such a menu is blamed below for lacking
        // the folder or the report named "-".
        listsReports = listsReports || shown.contains(QLatin1String("Members by Art"));
        // An entry shown as "-" is the folder if it opens a submenu and the report if it does not.
        // A separator counts as neither, since it cannot be chosen.
        dashFolder =
            dashFolder || (!action->isSeparator() && shown == QLatin1String("-") && action->menu());
        dashReport = dashReport ||
                     (!action->isSeparator() && shown == QLatin1String("-") && !action->menu());
        for (const OddName& name : oddNames()) {
            // Every text contains the empty string, so without this test the lone dash would match
            // each action.
            if (name.marker.isEmpty() || !text.contains(name.marker))
                continue;
            const QString said = ShownText::cut(text, 60, 1);
            // The first case that fits is the one told. "Tab\tZephyr" left as typed is told as a
            // shortcut, and "Tom & Jerry Yarrow" with its "&" not doubled as an access key.
            if (action->isSeparator())
                find(QStringLiteral("%1 shows \"%2\" as a heading").arg(where, said));
            else if (text.contains(QLatin1Char('\t')))
                find(QStringLiteral("%1 shows part of \"%2\" as a shortcut").arg(where, said));
            else if (holdsAccessKeyMark(text))
                find(QStringLiteral("%1 reads an access key from \"%2\"").arg(where, said));
        }
    }
    if (listsReports && !dashFolder)
        find(QStringLiteral("%1 does not list the report folder named \"-\"").arg(where));
    if (listsReports && !dashReport)
        find(QStringLiteral("%1 does not list the report named \"-\"").arg(where));
}

void MarkupWatch::lookAtShown()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (m_picture)
            lookAtWindow(*window);
        // findChildren does not return the window itself, and a tip is a label that is its own
        // window, so it is looked at here.
        if (const auto* label = qobject_cast<const QLabel*>(window))
            lookAtLabel(*label);
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisible())
                lookAtLabel(*label);
        }
    }
}

QStringList MarkupWatch::takeFindings()
{
    // Compares with the count already told: three opens since the last call give one finding, and
    // the next call gives none unless the file is opened again.
    if (m_picture && m_picture->opens() > m_pictureOpens) {
        m_pictureOpens = m_picture->opens();
        m_findings << QStringLiteral("the picture a text names was opened");
    }
    return std::exchange(m_findings, {});
}

bool MarkupWatch::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only looks: it returns false on every path, so each event still reaches its
    // widget.
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::Show) {
        const auto* menu = qobject_cast<const QMenu*>(watched);
        if (menu && m_picture)
            lookAtMenu(*menu);
        const auto* box = qobject_cast<const QMessageBox*>(watched);
        const QScreen* screen = box ? box->screen() : nullptr;
        if (screen) {
            const QSize size = box->frameGeometry().size();
            const QSize room = screen->availableGeometry().size();
            if (size.width() > room.width() || size.height() > room.height())
                m_findings << QStringLiteral("%1: %2 is larger than the screen (%3x%4)")
                                  .arg(m_dialogs.doing, whereShown(box))
                                  .arg(size.width())
                                  .arg(size.height());
        }
    }
    return false;
}

} // namespace sweeptest
