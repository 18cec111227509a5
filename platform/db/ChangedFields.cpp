#include "platform/db/ChangedFields.h"

#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QLocale>
#include <QStringList>
#include <optional>

namespace Db {
namespace {

std::optional<double> storedNumber(const QVariant& stored)
{
    switch (stored.metaType().id()) {
    case QMetaType::LongLong:
        return double(stored.toLongLong());
    case QMetaType::Double:
        return stored.toDouble();
    default:
        return std::nullopt;
    }
}

// A text that the file's numeric columns would hold as a number ("12" in a key column).
std::optional<double> numericText(const QVariant& stored)
{
    if (stored.metaType().id() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double n = QLocale::c().toDouble(stored.toString(), &ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// Null, or an empty text: a box left empty, however the file holds it.
bool isBlank(const QVariant& stored)
{
    return stored.isNull() ||
           (stored.metaType().id() == QMetaType::QString && stored.toString().isEmpty());
}

// A name that is a whole text (a task's) is cut to its first line and a few words' length.
constexpr qsizetype kLongestName = 40;

QString recordWords(const EditedRecord& record)
{
    const QString what = record.what.isEmpty() ? QStringLiteral("record") : record.what;
    QString name = record.name.section(u'\n', 0, 0).trimmed();
    if (name.isEmpty())
        return QStringLiteral("This ") + what;
    if (name.size() > kLongestName) {
        name.truncate(kLongestName);
        if (const qsizetype space = name.lastIndexOf(u' '); space > 0)
            name.truncate(space);
    }
    if (name.size() < record.name.trimmed().size())
        name = name.trimmed() + QStringLiteral("...");
    return QStringLiteral("The %1 \"%2\"").arg(what, name);
}

// A table or column as the schema names it, without the brackets of the Jet SQL.
QString unbracketed(const QString& name)
{
    return name.startsWith(u'[') && name.endsWith(u']') ? name.mid(1, name.size() - 2) : name;
}

// Whether the record is there, not deleted, but stamped cancelled: an event or an order called
// off, which its refusal tells as such.
bool cancelledElsewhere(Connection& conn, const EditedRecord& record)
{
    const QString table = unbracketed(record.table);
    const QString live = liveCondition(conn, table);
    if (!live.contains(QLatin1String("[cancelled]")))
        return false;
    const QString notDeleted = live.contains(QLatin1String("[deleted]"))
                                   ? QStringLiteral(" and [deleted] is null")
                                   : QString();
    return conn.openRecordset(
                   QStringLiteral("select count(*) from [%1] where [%2]=? and [cancelled] is not "
                                  "null%3")
                       .arg(table, unbracketed(record.keyColumn), notDeleted),
                   {record.key})
               ->value(0)
               .toLongLong() > 0;
}

// Whether the record is still there and live: the one-record update of its key to itself
// raises RecordGoneError, naming the record, when it is not, and changes nothing when it is.
void requireLive(Connection& conn, const EditedRecord& record)
{
    try {
        updateRecord(
            conn,
            QStringLiteral("update %1 set %2=%2 where %2=?").arg(record.table, record.keyColumn),
            {record.key}, record.what);
    } catch (const RecordGoneError& gone) {
        throwGone(conn, record, gone.sql());
    }
}

// The condition that the column holds the value, its parameter added to `params`: an empty
// value is Null or an empty text, and a tick box is ticked for any number but 0 the file holds
// (-1 among them).
QString holds(const QString& column, const QVariant& value, QVariantList& params)
{
    if (isBlank(toStorageValue(value)))
        return QStringLiteral("(%1 is null or %1='')").arg(column);
    if (value.metaType().id() == QMetaType::Bool)
        return column + (value.toBool() ? QStringLiteral("<>0") : QStringLiteral("=0"));
    params << value;
    return column + QStringLiteral("=?");
}

// The first of the fields whose stored value is neither the one loaded nor the one to store.
const FieldEdit* changedMeanwhile(Connection& conn, const EditedRecord& record,
                                  const std::vector<FieldEdit>& fields)
{
    QStringList columns;
    for (const FieldEdit& field : fields)
        columns << field.column;
    const QVariantList stored = storedFields(conn, record, columns);
    if (stored.size() != qsizetype(fields.size()))
        return nullptr;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!sameStored(stored[qsizetype(i)], fields[i].loaded) &&
            !sameStored(stored[qsizetype(i)], fields[i].value))
            return &fields[i];
    }
    return nullptr;
}

} // namespace

bool sameStored(const QVariant& a, const QVariant& b)
{
    const QVariant sa = toStorageValue(a);
    const QVariant sb = toStorageValue(b);
    if (isBlank(sa) || isBlank(sb))
        return isBlank(sa) && isBlank(sb);
    // A tick box is true for any non-zero number the file holds (-1 among them).
    if (a.metaType().id() == QMetaType::Bool || b.metaType().id() == QMetaType::Bool) {
        const auto na = storedNumber(sa);
        const auto nb = storedNumber(sb);
        return na && nb && (*na != 0) == (*nb != 0);
    }
    const auto na = storedNumber(sa);
    const auto nb = storedNumber(sb);
    if (na && nb)
        return *na == *nb;
    if (na || nb) {
        const auto other = na ? numericText(sb) : numericText(sa);
        return other && *other == (na ? *na : *nb);
    }
    if (sa.metaType().id() == QMetaType::QByteArray || sb.metaType().id() == QMetaType::QByteArray)
        return sa.toByteArray() == sb.toByteArray();
    return sa.toString() == sb.toString();
}

std::vector<FieldEdit> changedFields(const std::vector<FieldEdit>& fields)
{
    std::vector<FieldEdit> changed;
    for (const FieldEdit& field : fields) {
        if (!sameStored(field.loaded, field.value))
            changed.push_back(field);
    }
    return changed;
}

std::vector<FieldEdit> editedFields(const std::vector<FieldEdit>& fields, const QVariantList& shown)
{
    std::vector<FieldEdit> edited;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!sameStored(shown.value(qsizetype(i)), fields[i].value))
            edited.push_back(fields[i]);
    }
    return edited;
}

QVariantList storedFields(Connection& conn, const EditedRecord& record, const QStringList& columns)
{
    const auto row = conn.openRecordset(
        QStringLiteral("select %1 from %2 where %3=?")
            .arg(columns.join(QStringLiteral(", ")), record.table, record.keyColumn),
        {record.key});
    QVariantList values;
    if (row->eof())
        return values;
    for (int i = 0; i < columns.size(); ++i)
        values << row->value(i);
    return values;
}

void requireAsLoaded(Connection& conn, const EditedRecord& record,
                     const std::vector<FieldEdit>& fields)
{
    requireLive(conn, record);
    QStringList columns;
    for (const FieldEdit& field : fields)
        columns << field.column;
    const QVariantList stored = storedFields(conn, record, columns);
    for (size_t i = 0; i < fields.size() && i < size_t(stored.size()); ++i) {
        if (!sameStored(stored[qsizetype(i)], fields[i].loaded))
            throw RecordChangedError(recordChangedMessage(record, fields[i].label), fields[i].label,
                                     {});
    }
}

QString recordChangedMessage(const EditedRecord& record, const QString& field)
{
    return QStringLiteral("%1 was changed elsewhere since it was shown here: its %2 is no longer "
                          "what was shown, so nothing was saved. It is shown now as it is "
                          "stored; make your change again if it is still wanted.")
        .arg(recordWords(record), field);
}

QString recordGoneMessage(const EditedRecord& record)
{
    return QStringLiteral("%1 was deleted elsewhere since it was shown here, so nothing was "
                          "saved.")
        .arg(recordWords(record));
}

void throwGone(Connection& conn, const EditedRecord& record, const QString& sql)
{
    if (!cancelledElsewhere(conn, record))
        throw RecordGoneError(recordGoneMessage(record), 0, sql);
    throw RecordCancelledError(QStringLiteral("%1 was cancelled elsewhere since it was shown "
                                              "here, so nothing was saved.")
                                   .arg(recordWords(record)),
                               0, sql);
}

void goneByName(const EditedRecord& record, const std::function<void()>& write)
{
    try {
        write();
    } catch (const RecordGoneError& gone) {
        throw RecordGoneError(recordGoneMessage(record), 0, gone.sql());
    }
}

int updateEdited(Connection& conn, const EditedRecord& record, const std::vector<FieldEdit>& fields,
                 const QVariantList& shown)
{
    return updateChanged(conn, record, editedFields(fields, shown));
}

int updateChanged(Connection& conn, const EditedRecord& record,
                  const std::vector<FieldEdit>& fields)
{
    const std::vector<FieldEdit> changed = changedFields(fields);
    Transaction transaction(conn);
    if (changed.empty()) {
        requireLive(conn, record);
        transaction.commit();
        return 0;
    }
    QStringList sets;
    QStringList conditions;
    QVariantList params;
    QVariantList conditionParams;
    for (const FieldEdit& field : changed) {
        sets << field.column + QStringLiteral("=?");
        params << field.value;
        // The loaded value is the condition; a field another desk already set to the same value
        // meets it too, as the change is then the same.
        conditions << QStringLiteral("(%1 or %2)")
                          .arg(holds(field.column, field.loaded, conditionParams),
                               holds(field.column, field.value, conditionParams));
    }
    params << record.key << conditionParams;
    try {
        updateRecord(conn,
                     QStringLiteral("update %1 set %2 where %3=? and %4")
                         .arg(record.table, sets.join(QStringLiteral(", ")), record.keyColumn,
                              conditions.join(QStringLiteral(" and "))),
                     params, record.what);
    } catch (const RecordGoneError& gone) {
        // Gone, or one of the fields changed meanwhile: a live record tells which.
        requireLive(conn, record);
        const FieldEdit* field = changedMeanwhile(conn, record, changed);
        if (!field)
            throw;
        throw RecordChangedError(recordChangedMessage(record, field->label), field->label,
                                 gone.sql());
    }
    transaction.commit();
    return int(changed.size());
}

LoadedRecord LoadedRecord::read(Connection& conn, const RecordFields& fields, const QVariant& key)
{
    LoadedRecord loaded;
    loaded.m_record = {fields.table, fields.keyColumn, key, fields.what, {}};
    loaded.m_fields = fields.fields;
    QStringList columns;
    for (const auto& field : fields.fields)
        columns << field.first;
    if (!fields.nameColumn.isEmpty())
        columns << fields.nameColumn;
    loaded.m_values = storedFields(conn, loaded.m_record, columns);
    if (!fields.nameColumn.isEmpty() && !loaded.m_values.isEmpty())
        loaded.m_record.name = loaded.m_values.takeLast().toString();
    return loaded;
}

QVariant LoadedRecord::value(const QString& column) const
{
    for (size_t i = 0; i < m_fields.size() && i < size_t(m_values.size()); ++i) {
        if (m_fields[i].first == column)
            return m_values[qsizetype(i)];
    }
    return {};
}

QString LoadedRecord::text(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

int LoadedRecord::save(Connection& conn, const QVariantMap& values) const
{
    std::vector<FieldEdit> edits;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const auto& [column, label] = m_fields[i];
        const QVariant loaded = m_values.value(qsizetype(i));
        edits.push_back({column, label, loaded, values.contains(column) ? values[column] : loaded});
    }
    return updateChanged(conn, m_record, edits);
}

} // namespace Db
