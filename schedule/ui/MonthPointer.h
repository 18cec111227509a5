// The month window's pointer on its grid: the lesson and member menus, the hover notes and the
// member photo, double clicks, header clicks, column widths and the order rows of an expanded
// member.
#pragma once

#include "platform/grid/ui/GridHeaderClick.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QObject>
#include <Qt>

class GridLevel;
class QEvent;
class QPoint;
class cToolTip;
class frmMonth;

class MonthPointer : public QObject
{
public:
    // Reads the presses and moves of the window's grid header as the grid's.
    explicit MonthPointer(frmMonth& window);

    // The member menu, which the window's menu bar shares.
    PopupMenu& memberMenu() { return m_pop; }
    // The note over cancelled lessons' headers and members' rows.
    cToolTip& hoverNote() const { return *m_tips; }

    // A press, move or double click on the grid's header; true when it was taken.
    bool headerEvent(QEvent* event);
    void mouseDown(Qt::MouseButtons buttons, double x, double y);
    void doubleClicked(int row);
    // A lesson's header chooses it; a member column's sorts; the click ending a resize does
    // neither.
    void headerClicked(GridLevel& level, int column, GridHeaderClick kind);
    // Lesson columns share one width; week separators keep theirs.
    void columnResized(GridLevel& level, int column, int widthPixels);
    // A member row's orders and payments of the month under it.
    void expanded(int row);

private:
    // The lesson column whose header is under the point (twips), or -1.
    int lessonHeaderAt(double x, double y) const;
    void showClassMenu(int column, const QPoint& at);
    void hover(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    void memberHover(Qt::KeyboardModifiers modifiers, double x, double y);
    void headerDoubleClicked(int column);

    frmMonth& m_window;
    PopupMenu m_pop;
    PopupMenu m_popclass;
    cToolTip* m_tips = nullptr;
    bool m_justResized = false; // the next header click ends a resize
};
