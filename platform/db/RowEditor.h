// One row of a keyed table, held for editing: loaded by its key, or started as a new row;
// changes stay pending until save(), which inserts a new row and gives it its key (site code &
// "." & id), or writes the fields of a stored row that differ from what was read, each on
// condition that the file still holds what was read. cancel() drops what is pending.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace Db {

class Connection;
class Recordset;

class RowEditor
{
public:
    // Reads the row of `table` whose key column holds `key` (bound, so any text is safe);
    // found() tells whether there was one. The names are the program's own, never typed in.
    RowEditor(Connection& conn, const QString& table, const QString& key,
              const QString& keyColumn = QStringLiteral("k"));
    ~RowEditor();
    RowEditor(const RowEditor&) = delete;
    RowEditor& operator=(const RowEditor&) = delete;

    bool found() const; // the key named a stored row
    bool isNew() const; // a row started by addNew and not yet saved
    // Starts a new row; what was pending is dropped.
    void addNew();

    // The value as it stands with the pending changes; a null QVariant for Null. Raises at no
    // row (neither found nor new) or for a column the table does not have.
    QVariant value(const QString& column) const;
    bool isNull(const QString& column) const;
    // As the recordset reads them: a date column as a date (invalid on Null), a Boolean as
    // non-zero (Null is false).
    QDateTime dateValue(const QString& column) const;
    bool boolValue(const QString& column) const;
    // Sets the column's value as pending; a stored row's column set to what the window showed of
    // it (see noteShown) is no edit and keeps the value read.
    void setValue(const QString& column, const QVariant& value);
    // Runs `setsAsShown`, whose setValue calls note what the window shows of a stored row's
    // columns, as its save would set them when nothing was edited, and set nothing. A column the
    // window cannot show as stored (a Null shown as a default, a text longer than its box) is
    // then never written unless the user changed what it shows.
    void noteShown(const std::function<void()>& setsAsShown);
    bool pending() const;
    // Drops every pending change; a new row is never written.
    void cancel();

    // Writes the pending changes in one transaction; a new row gets its key from its "db"
    // column and its id. Returns the row's key. On failure nothing is written, the changes stay
    // pending and the error is raised: RecordGoneError, naming the record as setRecordName
    // gave it, when the stored row was deleted, stamped deleted or cancelled since it was read;
    // RecordChangedError, naming the record and the field, when a field to be written holds
    // another value than the one read. Fields set to what was read are not written.
    QString save();
    // The record in the user's words, for the message of a save to a gone row: its kind
    // ("member") and the columns of its own name ({"Given Names", "Surname"}), read as stored
    // when the row is read, so that the message names it as it was shown.
    void setRecordName(const QString& what, const QStringList& nameColumns = {});
    // The fields' names on screen, by column, for a refusal to name the field changed
    // meanwhile; a column without one is named as the table names it.
    void setFieldLabels(const QHash<QString, QString>& labels);
    // The refusal of the save that found the stored row deleted elsewhere, empty while the row is
    // there. Every later save() raises it again without touching the row, which a caller should
    // not read or set then: a deleted row is no longer there to read.
    const QString& goneRefusal() const { return m_goneRefusal; }
    QString key() const { return m_key; }

    // The editor as it stands: its key, whether it holds a new row, every value with the
    // pending changes, and the values read, which are the conditions of those changes. A caller
    // whose own transaction rolls back after save() wrote its part restores it, so that the
    // editor forgets a row the database no longer has and the changes are pending again.
    struct Snapshot
    {
        QString key;
        bool adding = false;
        QVariantList values;
        QVariantList read;
        QHash<QString, QVariant> shown;
    };
    Snapshot snapshot() const;
    // Reads the row of the snapshot's key again (or starts a new row) and holds the snapshot's
    // values and conditions again: a later save writes only what was edited, each field on
    // condition of the value it was edited from, so that a change made elsewhere meanwhile is
    // kept, or refuses the save by name, and is never written over. A row gone from the file is
    // left not found.
    void restore(const Snapshot& before);

private:
    void open();
    void readName();
    void checkStillThere() const;
    void updateStored();

    Connection& m_conn;
    QString m_table;
    QString m_keyColumn;
    QString m_key;
    QString m_what;
    QStringList m_nameColumns;
    QString m_name;
    QString m_goneRefusal;
    QHash<QString, QString> m_labels;
    // The stored row's values as read: the conditions of its update.
    QVariantList m_read;
    // What the window shows of columns, by column in lower case, and what it set since the
    // last save, which it shows once that save is done.
    QHash<QString, QVariant> m_shown;
    QHash<QString, QVariant> m_setSinceSave;
    bool m_noting = false;
    std::unique_ptr<Recordset> m_row;
    bool m_new = false;
};

} // namespace Db
