/*
 * Carries a list's mouse and drag events through one drag and drop. A press is recorded, a later
 * move is tested against it, and a move that passes makes the list the drag source and runs the
 * drag loop. While that source is set, whatever is dragged over a list is judged as a drag of the
 * program; otherwise it is judged as outside data, which may be a photo for a member. The shared
 * DragSource thus decides which road a drop takes, and it must be set before the loop and cleared
 * after it.
 */
#include "lists/ui/cDrag.h"

#include "core/ChunkFile.h"
#include "core/Log.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/DragText.h"
#include "lists/DropRules.h"
#include "lists/IconTheme.h"
#include "platform/base/Twips.h"
#include "platform/grid/ui/GridView.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <cmath>

namespace {

// Twips to pixels, halves to even.
int pixelsOf(double twips)
{
    // At 15 twips per pixel, 37.5 twips are 2.5 pixels and give 2, while 52.5 twips are 3.5 pixels
    // and give 4.
    return int(std::nearbyint(twips / Twips::twipsPerPixel()));
}

} // namespace

cDrag::cDrag(QObject* parent) : QObject(parent) {}

void cDrag::tlist(GridView* grid)
{
    m_grid = grid;
    if (grid)
        grid->setAcceptsDrops(true);
}

// Call it once, after tlist: without a list it connects nothing, and a second call would connect
// the lambdas again, so that one press or move would be handled twice.
void cDrag::forwardEvents(bool allowSelf)
{
    GridView* grid = m_grid;
    if (!grid)
        return;
    connect(grid, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run([&] { MouseDown(buttons, modifiers, float(x), float(y)); });
            });
    connect(grid, &GridView::mouseUp, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                MouseUp(buttons, modifiers, float(x), float(y));
            });
    connect(grid, &GridView::mouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                // Turns true only when startdrag says so. The drag or hoverMove then follows
                // outside the test, so that one move gives one or the other and not both.
                bool dragged = false;
                EventGuard::run(
                    [&] { dragged = startdrag(buttons, modifiers, float(x), float(y)); });
                if (dragged)
                    OLEDrag();
                else
                    emit hoverMove(buttons, modifiers, x, y);
            });
    // The list hands over its QDrag before the drag runs, which is the moment to fill in the text,
    // the allowed effects and the pointer.
    connect(grid, &GridView::dragStarting, this, [this](QDrag* drag, Qt::DropActions* allowed) {
        EventGuard::run([&] {
            OLEStartDrag(drag, allowed);
            OLEGiveFeedback(drag);
        });
    });
    connect(grid, &GridView::dragCompleted, this, &cDrag::OLECompleteDrag);
    connect(grid, &GridView::dragOver, this,
            [this, allowSelf](const QMimeData* data, Qt::DropAction* effect,
                              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                              double y, GridView::DragPhase state) {
                EventGuard::run(
                    [&] { OLEDragOver(data, effect, buttons, modifiers, x, y, state, allowSelf); });
            });
}

const WindowTraits& cDrag::windowTraits() const
{
    return WindowKinds::traitsOf(m_grid);
}

// --- Starting a drag -----------------------------------------------------------------------------

void cDrag::MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y)
{
    // The press point is kept for any button; which button makes a drag is left to the tests on
    // the later moves.
    m_press.press(x, y);
    handlerightclick(buttons, modifiers, x, y);
}

void cDrag::MouseUp(Qt::MouseButtons, Qt::KeyboardModifiers, float, float)
{
    m_press.release();
}

bool cDrag::instart(Qt::MouseButtons buttons, Qt::KeyboardModifiers, float, float) const
{
    return m_press.instart(buttons);
}

bool cDrag::checkdrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers, float x, float y) const
{
    return m_press.passed(buttons, x, y);
}

bool cDrag::startdrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y)
{
    if (!checkdrag(buttons, modifiers, x, y))
        return false;
    // The row comes from the press point, not from where the pointer is now: by the time the move
    // is long enough, the pointer may be over a neighbouring row. The result is kept even when no
    // drag follows, because resizing() reads it.
    m_dragRow = finditem(m_press.x(), m_press.y());
    // finditem gives -1 without a list, so the first test also keeps the second from using a null
    // list.
    if (m_dragRow < 0 || !m_grid->grid().isRowSelected(m_dragRow))
        return false;
    // Used up only when a drag really starts; a refused move leaves the press as it was, and the
    // next move is tested again.
    m_press.consume();
    return true;
}

int cDrag::finditem(double x, double y) const
{
    return m_grid ? m_grid->rowAt(pixelsOf(x), pixelsOf(y)) : -1;
}

void cDrag::OLEDrag()
{
    GridView* grid = m_grid;
    if (!grid)
        return;
    // Set before the loop, because OLEDragOver is called while the loop runs and asks for the
    // source. The local pointer serves afterwards only for a comparison, so it does not matter
    // there whether the list outlived the drag.
    DragSource::set(grid);
    // A drag that cannot start is no drag at all.
    EventGuard::runLogged(lcErrors(), QStringLiteral("starting a drag"), [&] {
        if (m_starter)
            m_starter(*grid);
        else
            grid->startRowDrag();
    });
    // However the drag ended, it is over: outside data must be recognised again.
    if (DragSource::current() == grid)
        DragSource::clear();
}

QString cDrag::dragtext() const
{
    // Report definitions mean nothing to other programs.
    if (!windowTraits().dragsText)
        return {};
    return DragText::dragtext(m_grid->grid());
}

void cDrag::OLEStartDrag(QDrag* data, Qt::DropActions* allowedEffects)
{
    // The text is set even when it is empty, as for windows whose rows are not to travel as text.
    data->mimeData()->setText(dragtext());
    *allowedEffects = Qt::CopyAction | Qt::MoveAction;
}

void cDrag::OLEGiveFeedback(QDrag* drag)
{
    const QPixmap pointer = IconTheme::pixmap(QStringLiteral("students"), 32);
    drag->setDragCursor(pointer, Qt::CopyAction);
    drag->setDragCursor(pointer, Qt::MoveAction);
}

void cDrag::OLECompleteDrag(Qt::DropAction)
{
    DragSource::clear();
}

// --- Dropping ------------------------------------------------------------------------------------

void cDrag::OLEDragOver(const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers modifiers, double x, double y,
                        GridView::DragPhase state, bool allowSelf)
{
    *effect = Qt::IgnoreAction;
    // No source set means that the data comes from another program, and the rule for picture files
    // applies instead.
    if (!DragSource::inProgress()) {
        checkExternalSource(data, effect, buttons, modifiers, x, y, state);
        return;
    }
    DropRules::DragOver drag;
    drag.targetTakesPictures = windowTraits().takesPictures;
    drag.target = m_grid;
    drag.source = DragSource::current();
    const auto* source = qobject_cast<const QWidget*>(drag.source);
    // The cast looks at the top-level window of the source list, so a list nested deep in an
    // account window still counts. A source that is no widget gives false.
    drag.sourceIsAccount = source && qobject_cast<AccountWindow*>(source->window());
    drag.allowSelf = allowSelf;
    const DropRules::Verdict verdict = DropRules::dragOver(drag);
    // Only a highlight of 2 marks the row under the pointer. Any other verdict takes the mark
    // away, so none is left from an earlier move.
    m_grid->grid().setDropHighlight(verdict.highlight == 2 ? Grid::HighlightDropRow
                                                           : Grid::NoDropHighlight);
    *effect = verdict.effect;
}

void cDrag::checkExternalSource(const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons,
                                Qt::KeyboardModifiers, double, double, GridView::DragPhase)
{
    DropRules::DragOver drag;
    drag.targetTakesPictures = windowTraits().takesPictures;
    drag.target = m_grid;
    // No source is filled in here; the verdict rests on the target and on whether the data is one
    // picture file.
    drag.onePictureFile = chunkfile::ispicturedropobj(data, true);
    const DropRules::Verdict verdict = DropRules::dragOver(drag);
    m_grid->grid().setDropHighlight(verdict.highlight == 2 ? Grid::HighlightDropRow
                                                           : Grid::NoDropHighlight);
    *effect = verdict.effect;
}

bool cDrag::processexternaldrop(const QMimeData* data, Qt::DropAction, Qt::MouseButtons,
                                Qt::KeyboardModifiers, double x, double y)
{
    // The program's own rows are left to the caller, which learns from the false answer that the
    // drop is still to be handled.
    if (DragSource::inProgress())
        return false;
    // True even though nothing is taken: the drop came from outside, and the caller has nothing
    // more to do with it. The same holds for a drop beside the rows or on a row without a key.
    if (!m_grid || !windowTraits().takesPictures || !chunkfile::ispicturedropobj(data, true))
        return true;
    Grid& grid = m_grid->grid();
    int row = m_grid->rowAt(pixelsOf(x), pixelsOf(y));
    if (row < 0)
        return true;
    // A child row (an order, a grading) stands for the member of its parent row.
    if (grid.rowDepth(row) >= 1)
        row = grid.parentRow(row);
    const QString key = grid.text(row, windowTraits().memberKeyCell);
    if (key.isEmpty())
        return true;
    // The member's window must be opened first, since the photo is handed to a window that the
    // search below can find.
    Routines::openstudent(key, QString());
    // The member's window is found as the opener found it, by its reuse key.
    auto* member =
        qobject_cast<PictureDropTarget*>(WindowFactory::findByReuseKey(StudentKind, key));
    // The cast is null when no window is found or the one found takes no pictures; the photo is
    // then not passed on. constFirst needs a non-empty list of files, for which this relies on the
    // picture check made above.
    if (member)
        member->DropPicture(data->urls().constFirst().toLocalFile());
    return true;
}

// --- Right click ---------------------------------------------------------------------------------

void cDrag::handlerightclick(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                             double y)
{
    if (!buttons.testFlag(Qt::RightButton) || !m_grid)
        return;
    Grid& grid = m_grid->grid();
    const int row = finditem(x, y);
    // Shift or Ctrl alone adds the row; otherwise a row not yet selected becomes the only one.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Compared as a whole, so Shift with Ctrl, or either with Alt, does not add.
    const bool adds = held == Qt::ShiftModifier || held == Qt::ControlModifier;
    // With rows 2 and 5 selected, a plain right click on 5 keeps both, so that a menu can act on
    // the group. On 7 it leaves only 7, and below the last row it clears the selection. With Ctrl
    // held, 7 joins 2 and 5.
    const bool clearOthers = !adds && !(row >= 0 && grid.isRowSelected(row));
    if (row >= 0)
        grid.setRowSelected(row, true);
    if (clearOthers) {
        // Counts down because each row taken out shortens the selection. With 2, 5 and 7 selected
        // and 7 clicked, 7 is passed over, then 5 and 2 go, and no index is skipped.
        for (int i = grid.selectedCount() - 1; i >= 0; --i) {
            const int selected = grid.selectedRow(i);
            if (selected != row)
                grid.setRowSelected(selected, false);
        }
    }
    // Below the rows this passes -1, so no row of the list is named as the current one.
    grid.setCurrentRow(row);
}
