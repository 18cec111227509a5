// The one member window used for entering new members: while it is open every new-member
// command brings it forward with a warning instead of opening a second one.
#pragma once

#include <QString>

class Grid;
class QWidget;

namespace menus {

// The new-member window; null until the first new-member command (or after it was deleted).
QWidget* gNewStudent();

// A blank new member at the venue with the art preselected, in the new-member window (made
// when there is none yet).
void loadBlankStudent(const QString& venue, const QString& art);
// Opens the new-member window blank, or warns when it is open.
void newStudent(const QString& venue, const QString& art);
// As newStudent, then copies the family details of the member behind the grid's first
// selected row.
void newStudentInFamily(Grid* grid, const QString& venue, const QString& art);
// Brings the new-member window forward and tells the user to finish it first.
void warnNewStudentOpen();

} // namespace menus
