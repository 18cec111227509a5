// Rows dropped on the month grid: members from another list attend a lesson, stock from the
// stock library opens a member's transaction.
#pragma once

#include <QStringList>

class GridView;
class frmMonth;

namespace MonthDrop {

// Members are recorded at the chosen lesson, or at the one the user is asked for; stock onto a
// member (or an order under one) opens the member's transaction with every selected row.
void dropRows(frmMonth& window, GridView* source, double x, double y);

// The members dropped on the lesson column, recorded together or not at all; once recorded,
// their ratings and the lists showing them follow, and a failure there is told as such. False
// when there was nothing to record.
bool recordDropped(frmMonth& window, const QStringList& members, int column);

} // namespace MonthDrop
