// The mandatory and requested marks of the custom fields, drawn on the Field cells of the
// member window's custom-field list: bold for a field mandatory for every member, red for a
// field the member owes. The look is the state the commands read back.
#pragma once

#include <QString>
#include <optional>

class Grid;

namespace fieldhandler {

bool isBold(const Grid& grid, int row);
bool isRed(const Grid& grid, int row);
void setBold(Grid& grid, int row, bool bold);
void setRed(Grid& grid, int row, bool red);

// When a field counts as empty differs by the moment. A Yes/No field is empty while it is
// undetermined. Otherwise: after a load, while the cell holds no text at all; when a field is
// made mandatory or a request withdrawn, while its text is blank; after an edit, the same.
bool emptyatload(const Grid& grid, int row);
bool blank(const Grid& grid, int row);

// Marks the rows of a loaded member: mandatory fields bold, and red where empty; requested
// fields red.
void markcustomfields(Grid& grid, const QString& requestKey);

// Makes the row's field mandatory for every member or not: its owed rows of every member and
// its mandatory row are written in one transaction, then the row shows it. A bold row is made
// not mandatory, any other mandatory. With refresh the database is left alone and the row only
// shows the setting. Returns the state shown; nothing for a row without a field key.
std::optional<bool> togglemandatory(Grid& grid, int row, bool refresh, bool setting,
                                    const QString& requestKey);

// Requests the row's field from the member (setting true) or withdraws the request. A row
// without a field key is reported and files nothing; the request of a mandatory field that is
// blank cannot be withdrawn.
void togglerequested(Grid& grid, int row, bool setting, const QString& requestKey);

// Re-marks a row after its value was edited: a requested field stays red; a mandatory field is
// red and bold while empty, black and bold once filled.
void customchanged(Grid& grid, int row, const QString& requestKey);

} // namespace fieldhandler
