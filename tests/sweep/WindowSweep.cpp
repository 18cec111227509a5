#include "tests/sweep/WindowSweep.h"

#include "lists/DragSource.h"
#include "platform/grid/ui/GridView.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "tests/sweep/MarkupWatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace sweeptest {

const QList<SweepKey>& sweepKeys()
{
    static const QList<SweepKey> keys = [] {
        QList<SweepKey> k = {
            {Qt::Key_Control, Qt::ControlModifier, "Ctrl"},
            {Qt::Key_Shift, Qt::ShiftModifier, "Shift"},
            {Qt::Key_Alt, Qt::AltModifier, "Alt"},
        };
        for (const auto& [key, name] : {std::pair{Qt::Key_A, "Ctrl+A"},
                                        {Qt::Key_C, "Ctrl+C"},
                                        {Qt::Key_V, "Ctrl+V"},
                                        {Qt::Key_X, "Ctrl+X"},
                                        {Qt::Key_F, "Ctrl+F"},
                                        {Qt::Key_P, "Ctrl+P"},
                                        {Qt::Key_S, "Ctrl+S"},
                                        {Qt::Key_N, "Ctrl+N"},
                                        {Qt::Key_Z, "Ctrl+Z"}})
            k.append({key, Qt::ControlModifier, name});
        static const char* const fNames[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                             "F7", "F8", "F9", "F10", "F11", "F12"};
        for (int f = 0; f < 12; ++f)
            k.append({Qt::Key(Qt::Key_F1 + f), Qt::NoModifier, fNames[f]});
        k.append({
            {Qt::Key_Delete, Qt::NoModifier, "Delete"},
            {Qt::Key_Insert, Qt::NoModifier, "Insert"},
            {Qt::Key_Space, Qt::NoModifier, "Space"},
            {Qt::Key_Up, Qt::NoModifier, "Up"},
            {Qt::Key_Down, Qt::NoModifier, "Down"},
            {Qt::Key_Left, Qt::NoModifier, "Left"},
            {Qt::Key_Right, Qt::NoModifier, "Right"},
            {Qt::Key_PageUp, Qt::NoModifier, "Page Up"},
            {Qt::Key_PageDown, Qt::NoModifier, "Page Down"},
            {Qt::Key_Home, Qt::NoModifier, "Home"},
            {Qt::Key_End, Qt::NoModifier, "End"},
            // Typed just before the focus leaves, so that what leaving does with a new text
            // runs (a new account's name, a date that is none).
            {Qt::Key_A, Qt::NoModifier, "a"},
            {Qt::Key_Z, Qt::ShiftModifier, "Z"},
            {Qt::Key_7, Qt::NoModifier, "7"},
            {Qt::Key_0, Qt::NoModifier, "0"},
            {Qt::Key_Tab, Qt::NoModifier, "Tab"},
            {Qt::Key_Return, Qt::NoModifier, "Return"},
            {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        });
        return k;
    }();
    return keys;
}

// --- The declining user --------------------------------------------------------------------------

DecliningDialogs::DecliningDialogs() : m_previous(Dialogs::install(this)) {}

DecliningDialogs::~DecliningDialogs()
{
    Dialogs::install(m_previous);
}

void DecliningDialogs::note(const Dialogs::Message& message)
{
    const bool alarms = message.icon == Dialogs::Icon::Critical ||
                        message.icon == Dialogs::Icon::Warning ||
                        message.title == QLatin1String("Error");
    if (alarms && !(expected && expected(message)))
        errors << QStringLiteral("%1: %2: \"%3\"").arg(doing, message.title, message.text);
}

Dialogs::Button DecliningDialogs::message(const Dialogs::Message& message)
{
    note(message);
    if (shown)
        shown(message);
    // A question: Yes offered, or OK beside Cancel or No.
    const bool yes = message.buttons & Dialogs::Yes;
    if (yes ||
        ((message.buttons & Dialogs::Ok) && (message.buttons & (Dialogs::Cancel | Dialogs::No)))) {
        asked << message.title;
        if (saidYes.isEmpty() && !yesTo.isEmpty() && message.title == yesTo) {
            saidYes = QStringLiteral("%1: %2: \"%3\"").arg(doing, message.title, message.text);
            yesDoing = doing;
            return yes ? Dialogs::Yes : Dialogs::Ok;
        }
    }
    // Arrays, not initializer lists: a list chosen by ?: would outlive the array behind it.
    using Declines = std::array<Dialogs::Button, 3>;
    const Declines declines = cancelFirst ? Declines{Dialogs::Cancel, Dialogs::No, Dialogs::Abort}
                                          : Declines{Dialogs::No, Dialogs::Cancel, Dialogs::Abort};
    for (const Dialogs::Button b : declines) {
        if (message.buttons & b)
            return b;
    }
    return Dialogs::defaultAnswer(message);
}

std::optional<QString> DecliningDialogs::input(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

QString DecliningDialogs::openFile(const Dialogs::FileRequest&)
{
    return {};
}

QString DecliningDialogs::chooseSaveFile(const Dialogs::FileRequest&)
{
    return {};
}

QString DecliningDialogs::chooseFolder(const QString&, const QString&)
{
    return {};
}

std::optional<Dialogs::PrinterChoice> DecliningDialogs::choosePrinter(const QString&,
                                                                      const Dialogs::PrinterChoice&)
{
    return std::nullopt;
}

std::optional<Dialogs::PrinterChoice> DecliningDialogs::printerSetup(const Dialogs::PrinterChoice&)
{
    return std::nullopt;
}

std::optional<qint32> DecliningDialogs::colour(qint32)
{
    return std::nullopt;
}

// --- The sweep -----------------------------------------------------------------------------------

namespace {

QString nameOf(const QWidget* control)
{
    QString name = control->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(control->metaObject()->className());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

bool takesFocus(const QWidget* control, const QWidget* window)
{
    return control->focusPolicy() != Qt::NoFocus && control->isEnabled() &&
           control->isVisibleTo(window) && !control->focusProxy();
}

bool alive(const QPointer<QWidget>& window)
{
    return window && window->isVisible();
}

// The program's own widgets that answer a click anywhere on them, not only on a row, and the
// page view of the report preview.
bool clickedAnywhere(const QWidget* control)
{
    static const char* const kinds[] = {"WeekTimetable", "CoverageCalendar", "DateCalendar",
                                        "Spanbar",       "ImageBoxView",     "QGraphicsView"};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [control](const char* kind) { return control->inherits(kind); });
}

// A button only the mouse reaches, as a toolbar's are.
bool clickedButton(const QWidget* control)
{
    return qobject_cast<const QAbstractButton*>(control) && control->focusPolicy() == Qt::NoFocus;
}

// Where a click of the sweep lands, in the coordinates of the widget that takes it.
struct Spot
{
    QWidget* target = nullptr;
    QPoint at;
    QString name;
};

// A list's first row, its empty space under the rows and its first column's header.
std::optional<Spot> listSpot(QAbstractItemView* view, int where)
{
    const QModelIndex first = view->model() ? view->model()->index(0, 0) : QModelIndex();
    if (where == 0) {
        if (!first.isValid())
            return std::nullopt;
        return Spot{view->viewport(), view->visualRect(first).center(), QStringLiteral("a row")};
    }
    if (where == 1) {
        const QPoint at(view->viewport()->width() / 2, view->viewport()->height() - 3);
        if (view->indexAt(at).isValid())
            return std::nullopt;
        return Spot{view->viewport(), at, QStringLiteral("empty space")};
    }
    auto* tree = qobject_cast<QTreeView*>(view);
    QHeaderView* header = tree ? tree->header() : nullptr;
    if (!header || header->isHidden() || header->count() == 0)
        return std::nullopt;
    const int section = header->logicalIndexAt(2);
    return Spot{header->viewport(),
                QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2),
                QStringLiteral("the header")};
}

// A timetable's first item, found as the user finds it: by looking for it.
std::optional<QPoint> timetableItem(const WeekTimetable& timetable)
{
    const QWidget* viewport = timetable.viewport();
    for (int y = 2; y < viewport->height(); y += 6) {
        for (int x = 2; x < viewport->width(); x += 6) {
            if (timetable.hitTest(viewport->mapTo(&timetable, QPoint(x, y))) > 0)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// On a widget clicked anywhere: an item of a timetable, its middle and two corners.
std::optional<Spot> widgetSpot(QWidget* control, int where)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    QWidget* target = area ? area->viewport() : control;
    const QRect inside = target->rect().adjusted(3, 3, -4, -4);
    switch (where) {
    case 0: {
        const auto* timetable = qobject_cast<WeekTimetable*>(control);
        const std::optional<QPoint> item = timetable ? timetableItem(*timetable) : std::nullopt;
        if (!item)
            return std::nullopt;
        return Spot{target, *item, QStringLiteral("an item")};
    }
    case 1:
        return Spot{target, inside.center(), QStringLiteral("the middle")};
    case 2:
        return Spot{target, inside.topLeft(), QStringLiteral("the top left corner")};
    default:
        return Spot{target, inside.bottomRight(), QStringLiteral("the bottom right corner")};
    }
}

// Drops the first row of `from` on `target` at `at` as the program's own drag brings it: the
// source fills the drag, the target sees it enter and move and takes the drop only where it
// accepted the move; the drag ends at the source as it ends after a drop.
void dropRow(GridView* from, QWidget* target, QPoint at)
{
    const QModelIndex first = from->model() ? from->model()->index(0, 0) : QModelIndex();
    if (!first.isValid())
        return;
    QTest::mouseClick(from->viewport(), Qt::LeftButton, Qt::NoModifier,
                      from->visualRect(first).center());
    const QPointer<GridView> source = from;
    const QPointer<QWidget> onto = target;
    QDrag drag(from);
    drag.setMimeData(new QMimeData);
    Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    DragSource::set(from);
    emit from->dragStarting(&drag, &allowed);
    Qt::DropAction result = Qt::IgnoreAction;
    QDragEnterEvent enter(at, allowed, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, allowed, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    if (onto && enter.isAccepted())
        QApplication::sendEvent(onto, &move);
    if (onto && enter.isAccepted() && move.isAccepted()) {
        QDropEvent drop(QPointF(at), allowed, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(move.dropAction());
        QApplication::sendEvent(onto, &drop);
        if (drop.isAccepted())
            result = drop.dropAction();
    } else if (onto) {
        // A drag not dropped leaves the target, else the application keeps it as the target.
        QDragLeaveEvent leave;
        QApplication::sendEvent(onto, &leave);
    }
    if (DragSource::current() == from)
        DragSource::clear();
    if (source)
        emit source->dragCompleted(result);
}

} // namespace

WindowSweeper::WindowSweeper(DecliningDialogs& dialogs, std::function<qint64()> changes,
                             std::function<Tables()> tables)
    : m_dialogs(dialogs), m_changes(std::move(changes)), m_tables(std::move(tables))
{
    restart();
}

void WindowSweeper::restart()
{
    confirmed.clear();
    unasked.clear();
    presses = 0;
    clicks = 0;
    m_written = m_changes();
    m_stored = m_tables();
}

void WindowSweeper::noteUnasked(const QString& what)
{
    m_dialogs.doing = what;
    noteWrites(false);
}

void WindowSweeper::noteWrites(bool confirming)
{
    if (looked)
        looked();
    const qint64 now = m_changes();
    if (now == m_written)
        return;
    m_written = now;
    // Rows written again as they were, and the layout's rows, change no table read here.
    const Tables stored = m_tables();
    QStringList changed;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (m_stored.value(it.key()) != it.value())
            changed << it.key();
    }
    m_stored = stored;
    if (!changed.isEmpty())
        (confirming || halted() ? confirmed : unasked)
            << QStringLiteral("%1: %2").arg(m_dialogs.doing, changed.join(QLatin1String(", ")));
}

QList<WindowSweeper::Control> WindowSweeper::controls(QWidget* window)
{
    // Each page of the window's tabs in turn shows its controls, as the user's click on the tab
    // shows it; each control keeps the pages that showed it.
    QList<Control> found;
    QSet<QWidget*> seen;
    const QList<QPointer<QTabBar>> bars = [&] {
        QList<QPointer<QTabBar>> visible;
        for (QTabBar* bar : window->findChildren<QTabBar*>()) {
            if (bar->isVisibleTo(window))
                visible << bar;
        }
        return visible;
    }();
    const auto collect = [&] {
        QList<std::pair<QPointer<QTabBar>, int>> pages;
        for (const QPointer<QTabBar>& bar : bars) {
            if (bar)
                pages.append({bar, bar->currentIndex()});
        }
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (seen.contains(control))
                continue;
            const bool focus = takesFocus(control, window);
            if (focus || ((clickedAnywhere(control) || clickedButton(control)) &&
                          control->isEnabled() && control->isVisibleTo(window))) {
                seen.insert(control);
                found.append({control, pages, focus});
            }
        }
    };
    collect();
    for (const QPointer<QTabBar>& bar : bars) {
        if (!bar)
            continue;
        const int current = bar->currentIndex();
        for (int tab = 0; bar && tab < bar->count(); ++tab) {
            if (tab == current || !bar->isTabEnabled(tab))
                continue;
            bar->setCurrentIndex(tab);
            collect();
        }
        if (bar)
            bar->setCurrentIndex(current);
    }
    // A window with nothing to focus (a picture and a text) takes the keys itself.
    if (std::none_of(found.cbegin(), found.cend(), [](const Control& c) { return c.takesFocus; }))
        found.append({window, {}, true});
    return found;
}

void WindowSweeper::showPages(const Control& control)
{
    for (const auto& [bar, tab] : control.pages) {
        if (bar && bar->isVisible())
            bar->setCurrentIndex(tab);
    }
}

void WindowSweeper::press(QWidget* widget, const SweepKey& key)
{
    // A button's click, a dialog's default button and the save command are the user's own.
    const bool returnKey = key.key == Qt::Key_Return || key.key == Qt::Key_Enter;
    const bool button = qobject_cast<const QAbstractButton*>(widget) != nullptr;
    const bool dialog = qobject_cast<const QDialog*>(widget->window()) != nullptr;
    const bool confirming = ((key.key == Qt::Key_Space || returnKey) && button) ||
                            (returnKey && dialog) ||
                            (key.key == Qt::Key_S && key.modifiers == Qt::ControlModifier);
    m_dialogs.doing = QStringLiteral("%1, %2").arg(nameOf(widget), QLatin1String(key.name));
    const QPointer<QWidget> control = widget;
    // What a user pastes from elsewhere: a number too large for any field, a quote and rows.
    if (key.key == Qt::Key_V)
        QGuiApplication::clipboard()->setText(
            QStringLiteral("99999999999999999999.99\tO'Brien \"x\"\n-1e308\t\n"));
    if (key.key == Qt::Key_Control || key.key == Qt::Key_Shift || key.key == Qt::Key_Alt) {
        QTest::keyPress(control, key.key, key.modifiers);
        if (control)
            QTest::keyRelease(control, key.key, key.modifiers);
    } else {
        QTest::keyClick(control, key.key, key.modifiers);
    }
    QCoreApplication::processEvents();
    noteWrites(confirming);
    ++presses;
}

void WindowSweeper::sweep(QWidget* widget, SweepPlace& place)
{
    ++m_depth;
    // A dialog swept inside a menu command's loop chooses from menus of its own: the command
    // chosen outside is still the one that ran when it ends.
    const auto out = qScopeGuard([this, outer = chosen] {
        --m_depth;
        chosen = outer;
    });
    const QPointer<QWidget> window = widget;
    const QList<Control> found = controls(window);
    // The lists' rows first, before keys on other controls have changed what they show.
    QList<Control> lists;
    for (const Control& control : found) {
        if (qobject_cast<QAbstractItemView*>(control.widget.data()) ||
            clickedAnywhere(control.widget) || clickedButton(control.widget))
            lists << control;
    }
    clickLists(window, lists, place);
    if (!alive(window) || halted())
        return;
    chooseFromMenuBar(window, place);
    if (!alive(window) || halted())
        return;
    const QList<SweepKey>& keys = sweepKeys();
    for (; place.control < found.size(); ++place.control, place.key = 0) {
        const Control& at = found.at(place.control);
        const QPointer<QWidget> control = at.widget;
        if (!control || !at.takesFocus)
            continue;
        showPages(at);
        if (!control->isVisible() || !control->isEnabled())
            continue;
        while (place.key < keys.size()) {
            const SweepKey& key = keys.at(place.key++);
            if (!control || !control->isVisible())
                break;
            control->setFocus(Qt::TabFocusReason);
            press(control, key);
            if (!alive(window) || halted())
                return;
        }
    }
    pressAgain(window, found, place);
    if (alive(window))
        place.done = true;
}

void WindowSweeper::pressAgain(QWidget* widget, const QList<Control>& found, SweepPlace& place)
{
    const QPointer<QWidget> window = widget;
    // Each button clicked with the mouse, as the keys do not reach a command that only a click
    // starts; those the list clicks already clicked are left out.
    QSet<QWidget*> clicked;
    for (const Control& control : found) {
        if (clickedButton(control.widget))
            clicked.insert(control.widget);
    }
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!clicked.contains(button))
            buttons << button;
    }
    while (place.again < buttons.size()) {
        const QPointer<QAbstractButton> button = buttons.at(place.again++);
        if (!button || !button->isVisible())
            continue;
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            const std::optional<Spot> row = view->isVisible() ? listSpot(view, 0) : std::nullopt;
            if (row && !view->selectionModel()->isRowSelected(0, view->rootIndex()))
                QTest::mouseClick(row->target, Qt::LeftButton, Qt::NoModifier, row->at);
        }
        QCoreApplication::processEvents();
        if (!alive(window) || halted())
            return;
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        m_dialogs.doing = QStringLiteral("%1, click with a row selected").arg(nameOf(button));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCoreApplication::processEvents();
        noteWrites(true);
        ++clicks;
        if (!alive(window) || halted())
            return;
    }
}

void WindowSweeper::clickLists(QWidget* widget, const QList<Control>& lists, SweepPlace& place)
{
    const QPointer<QWidget> window = widget;
    enum Click
    {
        Left,
        Right,
        Double,
        Drag,
        Drop,
        Clicks
    };
    static const char* const clickNames[] = {"left click", "right click", "double click", "drag",
                                             "drop of another list's row"};
    for (; place.list < lists.size(); ++place.list, place.click = 0) {
        showPages(lists.at(place.list));
        const QPointer<QWidget> clicked = lists.at(place.list).widget;
        auto* view = qobject_cast<QAbstractItemView*>(clicked.data());
        const bool button = clickedButton(clicked);
        // A list: its first row, the empty space under the rows and the first column's header;
        // a button: its middle, clicked; another widget: a timetable's item, the middle and two
        // corners.
        const int spots = view ? 3 : 4;
        for (; place.click < spots * Clicks; ++place.click) {
            if (!clicked || !clicked->isVisible() || !clicked->isEnabled())
                break;
            const int where = place.click / Clicks;
            const Click click = Click(place.click % Clicks);
            if (button && (where != 1 || click != Left))
                continue;
            GridView* dropped = nullptr;
            if (click == Drop) {
                dropped =
                    view && view->viewport()->acceptDrops() && dropFrom ? dropFrom() : nullptr;
                if (!dropped || dropped->window() == clicked->window())
                    continue;
            }
            const std::optional<Spot> spot =
                view ? listSpot(view, where) : widgetSpot(clicked, where);
            if (!spot)
                continue;
            QWidget* target = spot->target;
            const QPoint at = spot->at;
            m_dialogs.doing =
                QStringLiteral("%1, %2 on %3")
                    .arg(nameOf(clicked), QLatin1String(clickNames[click]), spot->name);
            switch (click) {
            case Left:
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
                break;
            case Right: {
                // Again while its menu has an item left to choose.
                for (int again = 0; again < 64; ++again) {
                    chosen.clear();
                    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
                    QCoreApplication::processEvents();
                    if (chosen.isEmpty())
                        break;
                    ++place.chosen;
                    m_dialogs.doing = QStringLiteral("%1, %2 on %3, %4")
                                          .arg(nameOf(clicked), QLatin1String(clickNames[click]),
                                               spot->name, chosen);
                    noteWrites(true);
                    if (!alive(window) || !clicked || !clicked->isVisible())
                        break;
                }
                chosen.clear();
                break;
            }
            case Double:
                QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
                break;
            case Drag: {
                // A drag that starts runs a loop of its own inside the move: the user's Escape
                // ends it there, over nothing.
                const QPoint away = at + QPoint(0, 3 * QApplication::startDragDistance());
                QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
                QTimer escape;
                escape.setSingleShot(true);
                QObject::connect(&escape, &QTimer::timeout, [target] {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : target, Qt::Key_Escape);
                });
                escape.start(0);
                QMouseEvent move(QEvent::MouseMove, QPointF(away),
                                 target->mapToGlobal(QPointF(away)), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(target, &move);
                escape.stop();
                if (clicked && clicked->isVisible())
                    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, away);
                break;
            }
            case Drop:
                dropRow(dropped, target, at);
                break;
            case Clicks:
                break;
            }
            QCoreApplication::processEvents();
            // A command the user chose, as a button's Space is; a drop is the user's own too.
            noteWrites(button || click == Drop);
            ++clicks;
            if (!alive(window) || halted())
                return;
        }
    }
}

void WindowSweeper::chooseFromMenuBar(QWidget* widget, SweepPlace& place)
{
    const QPointer<QWidget> window = widget;
    // Settings stays, as the windows it opens are owned by the window it is chosen from.
    const QStringList& shared = sharedMenus;
    QList<std::pair<QPointer<QMenuBar>, QPointer<QAction>>> menus;
    for (QMenuBar* bar : widget->findChildren<QMenuBar*>()) {
        if (!bar->isVisibleTo(widget))
            continue;
        for (QAction* action : bar->actions()) {
            if (action->menu() && action->isEnabled() && action->isVisible() &&
                !shared.contains(action->text()))
                menus.append({bar, action});
        }
    }
    for (; place.menu < menus.size(); ++place.menu) {
        const QPointer<QMenuBar> bar = menus.at(place.menu).first;
        const QString title =
            menus.at(place.menu).second ? menus.at(place.menu).second->text() : QString();
        // Found by its title each time: a command may build the menu bar anew (saved views).
        const auto action = [&bar, &title]() -> QAction* {
            for (QAction* a : bar ? bar->actions() : QList<QAction*>()) {
                if (a->menu() && a->text() == title && a->isEnabled() && a->isVisible())
                    return a;
            }
            return nullptr;
        };
        for (int again = 0; again < 64 && bar && action() && bar->isVisible(); ++again) {
            chosen.clear();
            openingMenuBar = true;
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(action()).center());
            QCoreApplication::processEvents();
            openingMenuBar = false;
            if (chosen.isEmpty())
                break;
            ++place.chosen;
            m_dialogs.doing =
                QStringLiteral("menu %1, %2").arg(QString(title).remove(QLatin1Char('&')), chosen);
            noteWrites(true);
            ++clicks;
            if (!alive(window) || halted())
                return;
        }
        chosen.clear();
    }
}

// --- Nested loops --------------------------------------------------------------------------------

ModalCloser::ModalCloser(WindowSweeper& sweeper) : m_sweeper(sweeper)
{
    qApp->installEventFilter(this);
}

ModalCloser::~ModalCloser()
{
    qApp->removeEventFilter(this);
}

void ModalCloser::target(const QString& name, SweepPlace* place)
{
    m_target = name;
    m_place = place;
    shown = nullptr;
    sweptModal = false;
    m_menuChoices.clear();
    m_doneSubmenus.clear();
}

namespace {

void closeWindow(const QPointer<QWidget>& window)
{
    if (!window || !window->isVisible())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        dialog->reject();
        // A dialog that asks to save first, answered Cancel, is given up all the same: its
        // loop must end.
        if (window && window->isVisible())
            dialog->done(QDialog::Rejected);
    } else {
        window->close();
    }
}

} // namespace

bool ModalCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType() ||
        watched->property(kLookedAtBox).toBool())
        return false;
    auto* shownWindow = static_cast<QWidget*>(watched);
    if (!shownWindow->isWindow())
        return false;
    const QPointer<QWidget> window = shownWindow;
    const bool popup = window->windowType() == Qt::Popup || qobject_cast<QMenu*>(window);
    const bool modal = window->isModal();
    const QString name = window->objectName();
    if (!popup && name == m_target && m_sweeper.depth() == 0) {
        shown = window;
        if (!modal)
            return false;
        // A modal window of the row's kind runs its own loop: it is swept in it, then closed.
        QTimer::singleShot(0, window, [this, window] {
            sweptModal = true;
            m_sweeper.sweep(window, *m_place);
            closeWindow(window);
        });
        return false;
    }
    if (auto* box = qobject_cast<QMessageBox*>(window.data())) {
        const QMessageBox::Icon icon = box->icon();
        m_sweeper.dialogs().note({box->windowTitle(), box->text(),
                                  icon == QMessageBox::Critical  ? Dialogs::Icon::Critical
                                  : icon == QMessageBox::Warning ? Dialogs::Icon::Warning
                                                                 : Dialogs::Icon::Information});
    }
    // A dialog without a name of its own is known by its class and title.
    const QString dialog =
        !name.isEmpty()
            ? name
            : QStringLiteral("%1 \"%2\"")
                  .arg(QLatin1String(window->metaObject()->className()), window->windowTitle());
    if (!popup && modal && m_sweeper.depth() <= 2 && name != m_target &&
        !m_sweptDialogs.contains(dialog)) {
        // A dialog the row's window opens (or its opening, as the user goes on to it), and one
        // that dialog opens, is swept once, the first time it opens.
        m_sweptDialogs.insert(dialog);
        swept << dialog;
        QTimer::singleShot(0, window, [this, window] {
            SweepPlace place;
            m_sweeper.sweep(window, place);
            closeWindow(window);
        });
        return false;
    }
    if (auto* menu = qobject_cast<QMenu*>(window.data());
        menu && (m_sweeper.depth() == 1 || m_sweeper.depth() == 2) &&
        (m_sweeper.openingMenuBar || !qobject_cast<QMenuBar*>(menu->parentWidget()))) {
        if (chooseNext(menu))
            return false;
        if (qobject_cast<QMenu*>(menu->parentWidget())) {
            // A submenu whose every item was chosen: the menu closes, and the next showing
            // goes on to the next submenu.
            m_doneSubmenus.insert(m_openedSubmenu);
            QWidget* top = menu;
            while (qobject_cast<QMenu*>(top->parentWidget()))
                top = top->parentWidget();
            QTimer::singleShot(0, top, [top = QPointer<QWidget>(top)] { closeWindow(top); });
            return false;
        }
    }
    if (popup || modal)
        QTimer::singleShot(0, window, [window] { closeWindow(window); });
    return false;
}

bool ModalCloser::chooseNext(QMenu* menu)
{
    QStringList texts;
    QList<QAction*> items;
    QList<QAction*> submenus;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        // Exit ends the program, as the closing road's own tests show.
        const bool exit = action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Exit"));
        if (!action->isSeparator() && action->isEnabled() && action->isVisible() && !exit)
            (action->menu() ? submenus : items) << action;
    }
    const QString key = texts.join(QLatin1Char('|'));
    const QPointer<QMenu> shown = menu;
    const auto press = [shown](const QPointer<QAction>& action, Qt::Key key) {
        QTimer::singleShot(0, shown, [shown, action, key] {
            if (!shown || !action)
                return;
            shown->setActiveAction(action);
            QTest::keyClick(shown, key);
        });
    };
    const auto name = [](const QAction* action) {
        return QStringLiteral("\"%1\"").arg(action->text().remove(QLatin1Char('&')));
    };
    int& chosen = m_menuChoices[key];
    if (chosen < items.size()) {
        QAction* item = items.at(chosen++);
        m_sweeper.chosen = name(item);
        press(item, Qt::Key_Return);
        return true;
    }
    // Then each submenu, opened with the keys, until every item in it was chosen.
    for (QAction* submenu : submenus) {
        const QString path = key + QLatin1Char('/') + submenu->text();
        if (m_doneSubmenus.contains(path))
            continue;
        m_openedSubmenu = path;
        m_sweeper.chosen = name(submenu);
        press(submenu, Qt::Key_Right);
        return true;
    }
    return false;
}

} // namespace sweeptest
