// A record window's save: only the fields the user changed are written, each on condition that
// the file still holds what the window loaded. A field changed meanwhile elsewhere refuses the
// whole save, naming the record and the field; a record gone refuses it as the one-record
// update does. Untouched fields are never written back, so a change made elsewhere to them stays.
#pragma once

#include "platform/db/OneRecord.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

namespace Db {

class Connection;

// The record a window edits: its table and key as the Jet SQL names them, and the record in the
// user's words: `what` is its kind ("location", "fee") and `name` its own name ("Main Hall"),
// empty when it has none worth showing.
struct EditedRecord
{
    QString table;
    QString keyColumn;
    QVariant key;
    QString what;
    QString name;
};

// One field of the window: its column as the Jet SQL names it ("phone", "[Street Address]"), its
// name on screen ("Phone"), the value read from the file when the window was filled (as read,
// not as shown) and the value to store now.
struct FieldEdit
{
    QString column;
    QString label;
    QVariant loaded;
    QVariant value;
};

// A field the save was about to write holds a value other than the one the window loaded.
class RecordChangedError : public RecordElsewhereError
{
public:
    RecordChangedError(const QString& message, const QString& field, const QString& sql)
        : RecordElsewhereError(message, 0, sql), m_field(field)
    {}
    // The field's name on screen.
    const QString& field() const { return m_field; }

private:
    QString m_field;
};

// A record found stamped cancelled (an event or an order called off) where it was live when
// shown: gone as any other, and told as cancelled.
class RecordCancelledError : public RecordGoneError
{
public:
    using RecordGoneError::RecordGoneError;
};

// Whether two values are the same once stored: Null and an empty text are alike (an empty box),
// numbers (money and dates as the serial numbers they are stored as) compare by value, whatever
// type carries them, and a tick box is true for any non-zero number.
bool sameStored(const QVariant& a, const QVariant& b);

// The fields among `fields` whose value differs from the one loaded.
std::vector<FieldEdit> changedFields(const std::vector<FieldEdit>& fields);

// For a window that cannot show every stored value as it is stored (a Null shown as 0, a key
// its list lacks shown blank): the fields among `fields` whose value differs from `shown`, what
// the window showed once filled, in their order. Their `loaded` values, as stored then, stay the
// conditions of the save; a field left as it was shown is never written back.
std::vector<FieldEdit> editedFields(const std::vector<FieldEdit>& fields,
                                    const QVariantList& shown);

// Writes the changed fields of the record through Db::updateRecord, in one savepoint of the
// caller's transaction. Raises RecordChangedError when a field to be written was changed
// meanwhile, RecordGoneError naming the record (recordGoneMessage) when the record is gone
// (also when nothing changed, so that the rest of a save is not written to a gone record);
// nothing is written then. Returns the number of fields written.
int updateChanged(Connection& conn, const EditedRecord& record,
                  const std::vector<FieldEdit>& fields);

// The values of `columns` of the record as stored, in that order, for the window to keep as
// its loaded values. Empty when there is no such row.
QVariantList storedFields(Connection& conn, const EditedRecord& record, const QStringList& columns);

// For a write that takes the record as it was shown (a delete): raises RecordGoneError naming the
// record when it is gone, RecordChangedError when one of the fields no longer holds its loaded
// value; writes nothing.
void requireAsLoaded(Connection& conn, const EditedRecord& record,
                     const std::vector<FieldEdit>& fields);

// "The location "Main Hall" was changed elsewhere ..." for a field changed meanwhile.
QString recordChangedMessage(const EditedRecord& record, const QString& field);

// "The room "Mat 1" was deleted elsewhere ..." for a record gone since it was shown.
QString recordGoneMessage(const EditedRecord& record);

// Raises RecordGoneError naming the record as recordGoneMessage does, or RecordCancelledError
// told as "cancelled elsewhere" where the record is there but stamped cancelled.
[[noreturn]] void throwGone(Connection& conn, const EditedRecord& record, const QString& sql = {});

// Runs a write of the record (a delete, a move) through Db::updateRecord; the RecordGoneError
// it raises is raised again naming the record as recordGoneMessage does.
void goneByName(const EditedRecord& record, const std::function<void()>& write);

// Writes the fields the user changed (editedFields) as updateChanged does. With none changed it
// only checks that the record is still there.
int updateEdited(Connection& conn, const EditedRecord& record, const std::vector<FieldEdit>& fields,
                 const QVariantList& shown);

// What a record window edits: its table and key column, the record's kind and the column of its
// name in the user's words, and its fields as {column, name on screen}.
struct RecordFields
{
    QString table;
    QString keyColumn;
    QString what;
    QString nameColumn;
    std::vector<std::pair<QString, QString>> fields;
};

// A record as a window loaded it: the values it was filled from, kept as the conditions of its
// save.
class LoadedRecord
{
public:
    LoadedRecord() = default;
    // Reads the record's fields; isStored() is false when there is no row of the key.
    static LoadedRecord read(Connection& conn, const RecordFields& fields, const QVariant& key);

    bool isStored() const { return !m_values.isEmpty(); }
    const QVariant& key() const { return m_record.key; }
    const EditedRecord& record() const { return m_record; }
    // Names the record otherwise than by its name column ("Spring grading on 11/23/2024").
    void setName(const QString& name) { m_record.name = name; }
    // The field's value as read (Null when not stored).
    QVariant value(const QString& column) const;
    // The field as text, "" for Null.
    QString text(const QString& column) const;

    // Writes the fields of `values` (by column) that differ from the loaded ones, as
    // updateChanged(); fields left out of `values` are left as they are in the file.
    int save(Connection& conn, const QVariantMap& values) const;

private:
    EditedRecord m_record;
    std::vector<std::pair<QString, QString>> m_fields;
    QVariantList m_values;
};

} // namespace Db
