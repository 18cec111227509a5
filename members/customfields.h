// The school's own member fields: their definitions (shared by every member) and each member's
// values, as the member window's custom-field list shows and edits them. The list holds all
// the state: one row per field with its name in the Field column, the member's value in the
// Value column (a check state for a Yes/No field) and the field's key under "k".
#pragma once

#include "platform/db/ChangedFields.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class Grid;

namespace customfields {

// The type codes, as the definitions store them: the type list's position plus 1.
enum Type
{
    Text = 1,
    Date = 2,
    YesNo = 3,
    Number = 4,
    LearningList = 5
};

// The columns of the list; the Field column's cells carry the marks.
constexpr int kFieldColumn = 1;
constexpr int kValueColumn = 2;
inline const QString kNameKey = QStringLiteral("name");
inline const QString kValueKey = QStringLiteral("value");

// The Field and Value columns, without the house look (the window adds it).
void setupcolumns(Grid& grid);

// One row per live field, listed by name, with the member's value (none for an empty key).
void filllist(Grid& grid, const QString& memberKey);

// Adds the row of a field. A blank key first stores the definition, the name as typed, and
// comes back as the new field's key. A Yes/No value other than "Y" or "N", or none, shows
// undetermined.
void addfield(Grid& grid, const QString& name, int type, QString& key,
              const std::optional<QVariant>& value = std::nullopt);

// Renames the field at once: its definition and its mandatory and requested rows, together,
// on condition that the field still has the name `loaded` it was shown with. Raises as
// Db::updateChanged when it was renamed or deleted elsewhere meanwhile; nothing is written then.
void renamefield(const QString& key, const QString& loaded, const QString& name);

// The field's name as stored; "" when there is no such field.
QString storedname(const QString& key);

// What the row's value is stored as: Null for no value; "Y", "N" or "n/a" for a Yes/No field
// by its check state; a date as yyyy-mm-dd; anything else as its text.
QVariant sqlvalue(const Grid& grid, int row);

// A field listed for the member that was deleted elsewhere since: its key and its name as
// listed.
struct GoneField
{
    QString key;
    QString name;
};

// A value the user changed that was changed elsewhere since it was listed: the member's save
// writes nothing, and the window shows the values as stored.
class ValueChangedError : public Db::RecordChangedError
{
public:
    using Db::RecordChangedError::RecordChangedError;
};

// Writes the values the user changed since the list was filled, each on condition that the
// member's value is still the one listed: an existing row is updated (an empty value too); a
// new row is made only for a value that is not empty. Raises ValueChangedError, naming the
// member and the field, when a value was changed, added or removed elsewhere meanwhile. A
// field deleted elsewhere since it was listed has no value to keep: its row is left as it is
// and it comes back among the gone ones, for the window to say so. Runs inside the caller's
// transaction.
std::vector<GoneField> savevalues(const Grid& grid, const QString& memberKey);

// The refusal of a value changed elsewhere, naming the member as stored and the field.
QString changedMessage(const QString& memberKey, const QString& field);

// What the member window tells of fields gone at its save, which saved the rest.
QString goneMessage(const std::vector<GoneField>& gone);

// How a stored date reads, whatever the locale was when it was stored.
QDate storeddate(const QString& stored);

} // namespace customfields
