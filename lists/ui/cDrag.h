// Drag and drop for one list: when a press becomes a drag, the text the selected rows travel
// as, the drag pointer, whether the list takes what is dragged over it, photos dropped from
// other programs onto member rows, and the selection a right click makes. Coordinates are the
// list's mouse coordinates in twips.
#pragma once

#include "lists/DragPress.h"
#include "platform/grid/ui/GridView.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QDrag;
class QMimeData;
struct WindowTraits;

class cDrag : public QObject
{
    Q_OBJECT

public:
    explicit cDrag(QObject* parent = nullptr);

    // Keeps the list. Its drags start only through OLEDrag, and whatever is dragged over it or
    // dropped on it reaches the window.
    void tlist(GridView* grid);
    GridView* tlist() const { return m_grid; }

    // Connects the list's events to the operations below as a list that drags and takes drops
    // needs them; moves that start no drag come out as hoverMove. allowSelf lets the list take
    // its own rows. Windows that need less connect the operations themselves.
    void forwardEvents(bool allowSelf = false);

    // Whether the last drag-start test began over a row (the column-resize handlers ask).
    bool resizing() const { return m_dragRow >= 0; }

    void MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    void MouseUp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    // The press point is inside the list and the left button is down; x and y are not used.
    bool instart(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y) const;
    // Pressed, and moved more than 100 twips from the press point in x or in y.
    bool checkdrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x,
                   float y) const;
    // True when checkdrag holds and the row under the press point is selected; one press
    // starts at most one drag.
    bool startdrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x, float y);
    // The list row under a point, -1 for none.
    int finditem(double x, double y) const;

    // The drag is starting: the drag text, copy and move allowed.
    void OLEStartDrag(QDrag* data, Qt::DropActions* allowedEffects);
    // The drag pointer: the member group icon while the drop would copy or move.
    void OLEGiveFeedback(QDrag* drag);
    // The drag has completed: no drag is in progress any more.
    void OLECompleteDrag(Qt::DropAction effect);
    // Whether the list takes what is dragged over it: sets its highlighting and the effect.
    void OLEDragOver(const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y, GridView::DragPhase state,
                     bool allowSelf = false);
    // The rule for data from another program: one picture file over a member list.
    void checkExternalSource(const QMimeData* data, Qt::DropAction* effect,
                             Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                             double y, GridView::DragPhase state);
    // A drop of data from another program. True when no drag of the program is in progress
    // (the drop is then handled here, whether or not a photo was taken), else False.
    bool processexternaldrop(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers, double x, double y);
    // Makes the list the drag source and runs its drag.
    void OLEDrag();
    // A right click selects the row under the pointer: alone, or added with Shift or Ctrl.
    void handlerightclick(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                          double y);

    // The drag loop that OLEDrag runs; by default the list's own, which blocks until the drop.
    using DragStarter = std::function<void(GridView& grid)>;
    void setDragStarter(DragStarter starter) { m_starter = std::move(starter); }

signals:
    // A move over the list that started no drag: the window's hover work (tips, pop-ups).
    void hoverMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);

private:
    QString dragtext() const;
    const WindowTraits& windowTraits() const;

    QPointer<GridView> m_grid;
    DragPress m_press;
    int m_dragRow = 0;
    DragStarter m_starter;
};
