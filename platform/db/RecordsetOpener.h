// Opens a recordset's query: decides which sources an updatable set may write (and adds their
// hidden rowids), names the fields by the Jet SQL rules, and reads every row into memory.
#pragma once

#include "platform/db/RecordsetData.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

namespace Db {

class Statement;
struct SelectShape;

class RecordsetOpener
{
public:
    explicit RecordsetOpener(Recordset::Data& data) : m_data(data) {}

    // Fills the fields, the sources and the rows from data.request.
    void open();
    // Runs data.sql again and replaces the rows; the fields stay as they are.
    void reload();

private:
    // Qualifiers of the sources an updatable set may write.
    // `schemas` names the database of each source where the text names one.
    QStringList writableSources(const SelectShape& shape, const QStringList& schemas,
                                bool plainSelect);
    void nameFields(const Statement& stmt, const SelectShape* shape, bool jetNames);
    std::optional<QStringList> sourceColumns(const SelectShape& shape, const QString& qualifier);
    int sourceOfQualifier(const QString& qualifier) const;
    // Reads every row; beforeRows runs once the statement has taken its first step.
    void readRows(Statement& stmt, const std::function<void()>& beforeRows);

    Recordset::Data& m_data;
    QHash<QString, std::optional<QStringList>> m_probes; // by lower-cased qualifier
    QHash<int, QString> m_tables; // source index -> base table, as the schema spells it
};

} // namespace Db
