// What the member windows share: the page a member window opens on when none is asked for, the
// fields mandatory for every member, and the rows of the fields each member still owes.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace MemberFields {
struct Field;
}

namespace fieldhandler {

// The page last shown in any member window of this login; 1 when a login starts.
int gDefaultTab();
void setDefaultTab(int tab);

// One field mandatory for all members; fieldk is empty for a built-in field.
struct MandatoryField
{
    QString field;
    QString fieldk;
};

// This login's copy of the mandatory fields, in the order they were stored; empty until
// loadmandatory.
const QList<MandatoryField>& gMandatory();
// Reads the mandatory fields once after login; a failure reaches the caller.
void loadmandatory();
bool isMandatory(const QString& field);
// Make a built-in field mandatory or not: the table is written at once, and the copy follows
// only once the statement succeeded.
void addMandatory(const QString& field);
void deleteMandatory(const QString& field);

// The same for a custom field, by its key; the name is the field's name, kept with the key.
bool isMandatoryCustom(const QString& fieldKey);
void addMandatoryCustom(const QString& name, const QString& fieldKey);
void deleteMandatoryCustom(const QString& fieldKey);
// The copy follows a custom field's new name (the rename writes the table).
void renameMandatoryCustom(const QString& fieldKey, const QString& name);

// Rebuilds the owed rows of a mandatory built-in field for every member: on adds one for each
// member whose column is empty (Null, or blank text), off deletes every such row of the field.
// An unknown field name raises.
void rebuildmissing(const QString& field, bool on);

// The same for a custom field: on adds a row for each member without a live value row of the
// field (a live row counts even when its value is empty), off deletes the field's owed rows.
void rebuildmissingcustom(const QString& name, const QString& fieldKey, bool on);
// Drops a deleted custom field's mandatory row, its copy and every member's rows of it.
void forgetcustom(const QString& fieldKey);

// Whether the member (by the key its requests are filed under) was asked for a field: a
// built-in field by its name, a custom field by its key.
bool isrequested(const QString& requestKey, const QString& field, const QString& fieldKey);
// Tells the user why a request is not withdrawn: the field is mandatory and empty.
void refusewithdrawal();

// Whether the member's field is filled; nullopt when the window has no control for it.
using FilledTest = std::function<std::optional<bool>(const MemberFields::Field&)>;
// Brings one member's owed rows of the mandatory built-in fields up to date.
void savemissing(const QString& memberKey, const FilledTest& filled);
// Files the rows kept under a new member's temporary key under its key.
void movekey(const QString& from, const QString& to);
// Drops every row filed under a key (a new member never saved).
void forgetkey(const QString& key);

} // namespace fieldhandler
