// The month window's attendance marking: typed and scanned codes into the wedge buffer, the
// lookup of what they name, and ticks and unticks of a member's lesson cell.
#pragma once

#include <QString>

class QKeyEvent;
class frmMonth;

class MonthMarks
{
public:
    explicit MonthMarks(frmMonth& window) : m_window(window) {}

    // The characters typed or scanned since the last Enter.
    const QString& keybuffer() const { return m_keybuffer; }
    // A character key typed anywhere on the window; true when it was taken. Enter records the
    // code at the chosen lesson.
    bool keyPress(const QKeyEvent& key);
    // Records the member at the column's lesson (see frmMonth::add_attendance).
    bool add(QString& text, int column, bool verify);
    // A member's lesson cell was ticked or unticked: the attendance is recorded or taken back
    // at once; a failure puts the cell back and reaches the caller.
    void tick(int row, int column);
    void untick(int row, int column);

private:
    frmMonth& m_window;
    QString m_keybuffer;
};
