#include "platform/db/RowEditor.h"

#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

namespace Db {
namespace {
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A table or column as the Jet SQL of a one-record update names it.
QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}
} // namespace

RowEditor::RowEditor(Connection& conn, const QString& table, const QString& key,
                     const QString& keyColumn)
    : m_conn(conn), m_table(table), m_keyColumn(keyColumn), m_key(key)
{
    open();
}

RowEditor::~RowEditor() = default;

void RowEditor::open()
{
    m_row = m_conn.openNative(
        QStringLiteral("select * from %1 where %2=?").arg(quoted(m_table), quoted(m_keyColumn)),
        {m_key}, CursorMode::Immediate);
    m_new = false;
    m_read.clear();
    if (found()) {
        for (int i = 0; i < m_row->fieldCount(); ++i)
            m_read << m_row->value(i);
    }
    readName();
}

void RowEditor::setRecordName(const QString& what, const QStringList& nameColumns)
{
    m_what = what;
    m_nameColumns = nameColumns;
    readName();
}

void RowEditor::setFieldLabels(const QHash<QString, QString>& labels)
{
    m_labels.clear();
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        m_labels.insert(it.key().toLower(), it.value());
}

void RowEditor::readName()
{
    QStringList parts;
    if (found()) {
        for (const QString& column : std::as_const(m_nameColumns))
            parts << m_row->value(column).toString().trimmed();
    }
    m_name = parts.join(QLatin1Char(' ')).simplified();
}

bool RowEditor::found() const
{
    return !m_new && !m_row->eof() && !m_row->bof();
}

bool RowEditor::isNew() const
{
    return m_new;
}

void RowEditor::addNew()
{
    m_row->cancelUpdate();
    m_row->addNew();
    m_new = true;
    m_goneRefusal.clear();
}

QVariant RowEditor::value(const QString& column) const
{
    return m_row->value(column);
}

bool RowEditor::isNull(const QString& column) const
{
    return m_row->isNull(column);
}

QDateTime RowEditor::dateValue(const QString& column) const
{
    return m_row->dateValue(column);
}

bool RowEditor::boolValue(const QString& column) const
{
    return m_row->boolValue(column);
}

void RowEditor::setValue(const QString& column, const QVariant& value)
{
    const QString name = column.toLower();
    if (m_noting) {
        m_shown.insert(name, value);
        return;
    }
    if (!m_new) {
        m_setSinceSave.insert(name, value);
        const auto shown = m_shown.constFind(name);
        const int index = m_row->fieldIndex(column);
        if (shown != m_shown.cend() && index >= 0 && index < int(m_read.size()) &&
            sameStored(*shown, value)) {
            m_row->setValue(index, m_read.at(index));
            return;
        }
    }
    m_row->setValue(column, value);
}

void RowEditor::noteShown(const std::function<void()>& setsAsShown)
{
    if (m_new || !found())
        return;
    m_noting = true;
    try {
        setsAsShown();
    } catch (...) {
        m_noting = false;
        throw;
    }
    m_noting = false;
}

bool RowEditor::pending() const
{
    return m_row->editing();
}

void RowEditor::cancel()
{
    m_setSinceSave.clear();
    m_row->cancelUpdate();
    if (m_new) {
        // The new row is dropped with its pending values; a later setValue needs addNew again.
        m_new = false;
    }
}

RowEditor::Snapshot RowEditor::snapshot() const
{
    Snapshot now{m_key, m_new, {}, m_read, m_shown};
    for (int i = 0; i < m_row->fieldCount(); ++i)
        now.values << m_row->value(i);
    return now;
}

void RowEditor::restore(const Snapshot& before)
{
    m_key = before.key;
    m_shown = before.shown;
    m_setSinceSave.clear();
    open();
    if (before.adding)
        addNew();
    else if (!found())
        return;
    else if (before.read.size() == m_read.size())
        m_read = before.read;
    // A field nobody edited holds what was read, as its condition does, and so is not written.
    for (int i = 0; i < int(before.values.size()); ++i) {
        if (m_row->value(i) != before.values.at(i))
            m_row->setValue(i, before.values.at(i));
    }
}

// Read inside the save's transaction, so no other save can come between.
void RowEditor::checkStillThere() const
{
    if (!isLive(m_conn, m_table, m_keyColumn, m_key))
        throwGone(m_conn, EditedRecord{m_table, m_keyColumn, m_key, m_what, m_name});
}

// Only the fields set to something other than what was read are written, each on condition that
// the file still holds what was read: a change made elsewhere meanwhile to a field this editor
// leaves alone is kept, and one to a field it writes refuses the save by name.
void RowEditor::updateStored()
{
    std::vector<FieldEdit> fields;
    for (int i = 0; i < m_row->fieldCount() && i < int(m_read.size()); ++i) {
        const QString column = m_row->field(i).name;
        fields.push_back({bracketed(column), m_labels.value(column.toLower(), column), m_read.at(i),
                          m_row->value(i)});
    }
    m_row->cancelUpdate();
    updateChanged(m_conn,
                  EditedRecord{bracketed(m_table), bracketed(m_keyColumn), m_key, m_what, m_name},
                  fields);
}

QString RowEditor::save()
{
    if (!m_goneRefusal.isEmpty())
        throw RecordGoneError(m_goneRefusal);
    const bool adding = m_new;
    const Snapshot before = snapshot();
    try {
        Transaction tx(m_conn);
        if (!adding) {
            try {
                checkStillThere();
            } catch (const RecordGoneError& gone) {
                m_goneRefusal = gone.message();
                throw;
            }
        }
        if (adding)
            m_row->update();
        else
            updateStored();
        if (adding) {
            const qint64 id = m_row->value(QStringLiteral("id")).toLongLong();
            m_key = m_row->value(QStringLiteral("db")).toString() + QLatin1Char('.') +
                    QString::number(id);
            m_conn.execNative(QStringLiteral("update %1 set %2=? where id=?")
                                  .arg(quoted(m_table), quoted(m_keyColumn)),
                              {m_key, id});
        }
        // Read back before the commit: what the editor shows is then what was committed.
        open();
        tx.commit();
        for (auto it = m_setSinceSave.cbegin(); it != m_setSinceSave.cend(); ++it) {
            if (m_shown.contains(it.key()))
                m_shown.insert(it.key(), it.value());
        }
        m_setSinceSave.clear();
        return m_key;
    } catch (...) {
        // Rolled back: the row as stored again, with the edits pending on it as before.
        restore(before);
        throw;
    }
}

} // namespace Db
