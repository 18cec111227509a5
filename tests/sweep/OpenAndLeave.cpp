/*
 * Opens and leaves the editors and boxes of a window without changing anything, and records every
 * shown value that differs afterwards. sweep walks the window as it opened and then each tab page,
 * handing lists to sweepList and other boxes to sweepBox. Both take a snapshot with shownIn, do
 * their work, and let compare write the differences to the findings. In the other pass only list
 * cells are worked on, each typed over with its own text. confirm presses the window's saving
 * button or command, and OpenAndLeaveCloser catches windows as they show, so that modal ones are
 * worked on or closed from within their own loops.
 */
#include "tests/sweep/OpenAndLeave.h"

#include "platform/datepicker/ui/DateBox.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/CellEditorLeaving.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace sweeptest {
namespace {

using CellEditorLeaving::Leave;

// Rows of a list compared before and after each leave; rows edited.
constexpr int kShownRows = 10;
constexpr int kEditedRows = 3;

bool insideOf(const QWidget* widget, const QWidget* window, bool (*is)(const QWidget*))
{
    // Starts at the parent and stops below the window, so neither the widget itself nor the window
    // is ever tested. A list is therefore not inside itself.
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (is(up))
            return true;
    }
    return false;
}

bool isList(const QWidget* widget)
{
    return qobject_cast<const GridView*>(widget) != nullptr;
}

// A widget whose own text box is part of it: a list, a date, a number.
bool ownsItsBox(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const DateBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || isList(widget);
}

QString nameOfWidget(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// A box a user types into or chooses from; boxes inside lists, lists' editors among them,
// are the lists'.
bool isBox(const QWidget* widget, const QWidget* window)
{
    // Tested first, so that the line edit within a combo box, date or number box is not taken as a
    // second box beside its owner.
    if (insideOf(widget, window, ownsItsBox))
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const DateBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// Boxes that stand for a new entry: taking one clears its prompt and starts the entry (the to-do
// list's new task), which is what the user asks of it.
bool startsAnEntry(const QWidget* box)
{
    return box->objectName() == QLatin1String("txtNewTask");
}

void closeShown(QWidget* window)
{
    // The callers pass a guarded pointer from a timer or after other work, and it is null if the
    // window has gone by then.
    if (!window)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// The text a button shows, without the mark of its access key.
QString shownText(const QAbstractButton* button)
{
    // Takes out every "&", so "&Save" compares equal to "Save".
    QString text = button->text();
    return text.remove(QLatin1Char('&')).trimmed();
}

void settleEvents()
{
    QCoreApplication::processEvents();
    // processEvents does not by itself carry out deletions put off with deleteLater, so they are
    // sent here. Guarded pointers to such widgets are null afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes the focus as a Tab or a click gives it, and loses it again; where the platform moves
// no focus, the box is told.
void focusAndLeave(QWidget* box, Qt::FocusReason reason)
{
    // A widget with a focus proxy passes the focus on, so the proxy is the one to watch and to
    // send events to.
    QWidget* target = box->focusProxy() ? box->focusProxy() : box;
    target->setFocus(reason);
    QCoreApplication::processEvents();
    // Kept before the focus is taken away, so that both halves go the same way: either the real
    // focus comes and goes, or the widget gets a made FocusIn and then a made FocusOut.
    const bool focused = QApplication::focusWidget() == target;
    if (!focused) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(target, &in);
    }
    if (focused) {
        target->clearFocus();
    } else {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(target, &out);
    }
    QCoreApplication::processEvents();
}

} // namespace

// Takes a snapshot as pairs of name and value, lists first and then the other widgets. compare
// matches two snapshots by position, so the order in which things are added must stay the same
// from call to call.
OpenAndLeave::Shown OpenAndLeave::shownIn(QWidget* window)
{
    Shown shown;
    for (GridView* view : window->findChildren<GridView*>()) {
        if (!view->isVisible())
            continue;
        Grid& grid = view->grid();
        grid.flushView();
        const GridItemModel* model = grid.itemModel();
        const int rows = std::min(grid.rowCount(), kShownRows);
        // The full count is an entry of its own, so a row added or lost beyond the compared ones
        // still shows. A list of 12 rows gives "12 rows" and then the cells of the first 10.
        shown << std::pair{nameOfWidget(view), QStringLiteral("%1 rows").arg(grid.rowCount())};
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->indexOfRow(row, column);
                // Valid only for a cell with a tick box. Its state joins the text, for example "
                // [2]" for a ticked cell, so that a changed tick is seen even where the text stays
                // the same.
                const QVariant check = model->data(index, Qt::CheckStateRole);
                shown << std::pair{
                    QStringLiteral("%1 row %2 column %3")
                        .arg(nameOfWidget(view))
                        .arg(row + 1)
                        .arg(column),
                    model->data(index, Qt::DisplayRole).toString() +
                        (check.isValid() ? QStringLiteral(" [%1]").arg(check.toInt()) : QString())};
            }
        }
    }
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // What lies inside a list is left out, as its cells are already taken from the model and a
        // cell editor comes and goes.
        if (!widget->isVisible() || insideOf(widget, window, isList))
            continue;
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            shown << std::pair{nameOfWidget(widget), line->text()};
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            shown << std::pair{nameOfWidget(widget), combo->currentText()};
        else if (const auto* text = qobject_cast<const QTextEdit*>(widget))
            shown << std::pair{nameOfWidget(widget), text->toPlainText()};
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            shown << std::pair{nameOfWidget(widget), plain->toPlainText()};
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
                 button && button->isCheckable())
            shown << std::pair{nameOfWidget(widget), button->isChecked()
                                                         ? QStringLiteral("ticked")
                                                         : QStringLiteral("not ticked")};
    }
    return shown;
}

void OpenAndLeave::compare(const Shown& before, QWidget* window, const QString& doing)
{
    // The callers pass a guarded pointer, which is null once the window has been destroyed.
    if (!window) {
        findings << doing + QStringLiteral(": the window closed");
        return;
    }
    const Shown after = shownIn(window);
    // With a different number of entries the positions no longer match, so one finding tells the
    // counts and the single values are not compared.
    if (after.size() != before.size()) {
        findings << QStringLiteral("%1: %2 things shown, then %3")
                        .arg(doing)
                        .arg(before.size())
                        .arg(after.size());
        return;
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Names and whole values are compared; the cut to 80 characters is only for the message.
        if (before.at(i) != after.at(i))
            findings << QStringLiteral("%1: %2 showed \"%3\", then %4 \"%5\"")
                            .arg(doing, before.at(i).first, before.at(i).second.left(80),
                                 after.at(i).first, after.at(i).second.left(80));
    }
}

void OpenAndLeave::sweepList(QWidget* window, GridView& view)
{
    // Leaving an editor can run code that destroys the list or the whole window, so both are
    // followed by guarded pointers and tested before they are used again.
    const QPointer<QWidget> alive = window;
    const QPointer<GridView> list = &view;
    Grid& grid = view.grid();
    grid.flushView();
    const int rows = std::min(grid.rowCount(), kEditedRows);
    // The pass that only leaves tries every way of leaving a cell. The pass that types over uses
    // Return alone.
    const QList<Leave> leaves = m_pass == Pass::Left
                                    ? QList<Leave>(std::begin(CellEditorLeaving::kLeaves),
                                                   std::end(CellEditorLeaving::kLeaves))
                                    : QList<Leave>{Leave::Return};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; list && column < grid.itemModel()->columnCount(); ++column) {
            for (const Leave how : leaves) {
                // Asked again before each way of leaving, because the one before may have removed
                // or hidden the row. The break ends only the ways for this cell, and the next
                // column follows.
                if (!alive || !list || row >= grid.rowCount() || !grid.isRowShown(row) ||
                    view.isColumnHidden(column))
                    break;
                const QModelIndex index = grid.itemModel()->indexOfRow(row, column);
                if (!(grid.itemModel()->flags(index) & Qt::ItemIsEditable))
                    break;
                const QString place = QStringLiteral("%1 row %2 \"%3\"")
                                          .arg(nameOfWidget(&view))
                                          .arg(row + 1)
                                          .arg(grid.columnLevelOfRow(row).column(column).caption());
                // Taken before the editor opens, so that whatever opening it changes is found as
                // well.
                const Shown before = shownIn(window);
                QWidget* editor = CellEditorLeaving::open(view, row, column);
                // No editor is no finding unless the view says it is editing, which means that one
                // opened where it could not be seen.
                if (!editor) {
                    if (list && view.editing())
                        findings << place + QStringLiteral(": an editor opened unseen");
                    break;
                }
                ++cells;
                QString way = QLatin1String(CellEditorLeaving::nameOf(how));
                if (m_pass == Pass::TypedOver) {
                    // An editor that cannot be typed over is left by Escape, and the cell is given
                    // up without a comparison.
                    if (!CellEditorLeaving::retype(editor)) {
                        CellEditorLeaving::leave(view, editor, Leave::Escape);
                        break;
                    }
                    way = QStringLiteral("typed over with its own text, then Return");
                }
                CellEditorLeaving::leave(view, editor, how);
                // The references to the view and its grid are of no use once the list is
                // destroyed, so the sweep of it ends here.
                if (!list) {
                    findings << place + QStringLiteral(", ") + way +
                                    QStringLiteral(": the list went");
                    return;
                }
                compare(before, alive, place + QStringLiteral(", ") + way);
            }
        }
    }
}

void OpenAndLeave::sweepBox(QWidget* window, QWidget* box)
{
    const QPointer<QWidget> alive = window;
    const QPointer<QWidget> control = box;
    const Shown before = shownIn(window);
    ++boxes;
    QString way = QStringLiteral("taken into and left");
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        way = QStringLiteral("its list dropped and closed, then left");
        combo->showPopup();
        QCoreApplication::processEvents();
        // Handling the events of the opened list may destroy the box, so it is closed only if it
        // is still there.
        if (control)
            combo->hidePopup();
    } else if (auto* date = qobject_cast<DateBox*>(box)) {
        if (auto* calendar = date->findChild<QToolButton*>(QStringLiteral("calendar"));
            calendar && calendar->isEnabled()) {
            way = QStringLiteral("its calendar dropped and closed, then left");
            calendar->click();
            QCoreApplication::processEvents();
            // The popup is found through the application, and nothing needs closing if the click
            // opened none.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }
    // The count was raised above, so the first box is entered as by Tab, the second as by a click,
    // and so on in turn.
    if (control)
        focusAndLeave(control, boxes % 2 ? Qt::TabFocusReason : Qt::MouseFocusReason);
    // Deletions put off until later are carried out before the comparison, so a window that is
    // going is seen as closed.
    settleEvents();
    compare(before, alive, nameOfWidget(box) + QStringLiteral(", ") + way);
}

void OpenAndLeave::sweep(QWidget* window)
{
    const QPointer<QWidget> alive = window;
    QList<std::pair<QPointer<QTabBar>, int>> pages;
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            pages << std::pair{QPointer<QTabBar>(tabs), tab};
    }
    // Page -1 is the window as it opened, before any tab is chosen. A bar of two tabs thus gives
    // three rounds: as opened, the first tab and the second.
    for (qsizetype page = -1; page < pages.size() && alive; ++page) {
        if (page >= 0) {
            const auto& [tabs, tab] = pages.at(page);
            // A bar that lies on another page is not visible until that page is chosen, so it is
            // asked when its turn comes and not when the pages are gathered.
            if (!tabs || !tabs->isVisible() || !tabs->isTabEnabled(tab))
                continue;
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
        }
        // Gathered before any is worked on, as the work may delete or add widgets while the
        // children are being walked. The guarded pointers turn null for those that go.
        QList<QPointer<QWidget>> found;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if ((isList(widget) || (m_pass == Pass::Left && isBox(widget, window))) &&
                !m_done.contains(widget))
                found << widget;
        }
        for (const QPointer<QWidget>& widget : found) {
            if (!alive)
                return;
            // A widget on a page not yet shown is passed over without being marked as done, so it
            // gets its turn when its page is chosen.
            if (!widget || !widget->isVisible() || !widget->isEnabled() ||
                m_done.contains(widget) || startsAnEntry(widget))
                continue;
            m_done << widget;
            if (auto* view = qobject_cast<GridView*>(widget.data()))
                sweepList(window, *view);
            else
                sweepBox(window, widget);
        }
    }
}

void OpenAndLeave::confirm(QWidget* window)
{
    // The button a user reads as the ending, whatever the code names it.
    for (const QLatin1String ending :
         {QLatin1String("Apply"), QLatin1String("Save"), QLatin1String("OK")}) {
        // The whole window is searched for one ending before the next is tried, so OK is pressed
        // only where no visible, enabled Apply or Save is found. A button matches by name, as
        // cmdSave does, or by its text, as "&Save" does.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if ((button->objectName() == QLatin1String("cmd") + ending ||
                 shownText(button) == ending) &&
                button->isVisible() && button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                settleEvents();
                return;
            }
        }
    }
    // A window of no such button saves by its save command, Ctrl+S. A menu bar's item knows
    // whether it may be chosen only once the key is on its way, as when the user presses it.
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    QKeyEvent pressing(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    // Sent before the actions are asked whether they are enabled, so that a state worked out as
    // the key arrives is up to date.
    QApplication::sendEvent(window, &pressing);
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->shortcut() == save && action->isEnabled()) {
            action->trigger();
            settleEvents();
            return;
        }
    }
}

OpenAndLeaveCloser::OpenAndLeaveCloser(QString target, std::function<void(QWidget*)> work)
    : m_target(std::move(target)), m_work(std::move(work))
{
    // Installed on the application, so that windows are caught which do not exist yet and are
    // opened from code the caller does not control.
    qApp->installEventFilter(this);
}

OpenAndLeaveCloser::~OpenAndLeaveCloser()
{
    qApp->removeEventFilter(this);
}

bool OpenAndLeaveCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow())
        return false;
    const QPointer<QWidget> window = widget;
    const bool popup = window->windowType() == Qt::Popup || qobject_cast<QMenu*>(widget);
    // While the work runs, another window of the target's name is not taken as a new target. It
    // falls through and is closed if it is modal.
    if (!popup && window->objectName() == m_target && !m_working) {
        // A target that is not modal is only recorded here and stays open; neither the work nor
        // the closing is started for it.
        shown = window;
        if (window->isModal()) {
            modal = true;
            // A modal window runs its own loop: it is worked on in it, then closed.
            QTimer::singleShot(0, window, [this, window] {
                m_working = true;
                m_work(window);
                m_working = false;
                // Ends the modal loop, so that the code which opened the window can go on.
                closeShown(window);
            });
        }
        return false;
    }
    // The sweep drops lists and calendars itself and closes them again.
    if (popup)
        return false;
    if (window->isModal()) {
        // Any other modal window, such as one opened by the work, would hold up the sweep until
        // someone answered it, so it is closed as soon as its loop turns.
        QTimer::singleShot(0, window, [window] { closeShown(window); });
    }
    return false;
}

} // namespace sweeptest
