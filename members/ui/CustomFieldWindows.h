// The custom-field marks across member windows: applied when a window loads a member, the move
// to the first owed custom field, and the mandatory and requested commands of the field menu,
// a mandatory change shown in every other open member window.
#pragma once

#include <QString>

class Grid;
class QWidget;
class frmStudent;

namespace fieldhandler {

void markcustomfields(frmStudent& window);
// Shows the Custom Fields page with the first red field selected; false when none is red.
bool gotomissingcustom(frmStudent& window);

// The field menu's commands, for the member window holding the list.
void togglemandatory(QWidget* window, Grid& grid, int row, bool refresh, bool setting);
void togglerequested(QWidget* window, Grid& grid, int row, bool setting);
// Shows a field's new mandatory state in every open member window but the one given.
void syncmandatory(QWidget* window, const QString& fieldKey, bool setting);

} // namespace fieldhandler
