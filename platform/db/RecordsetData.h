// What a recordset and its clones share: the fields, the sources the fields come from, and the
// rows with their change status. Private to the database layer.
#pragma once

#include "platform/db/FieldList.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetRow.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Db {

class Statement;

struct RecordsetSource
{
    QString qualifier;    // alias, or the table or view name as written
    QString name;         // table or view name as written; empty for a subquery
    QString table;        // the base table as the schema names it; empty when not a table
    int rowidColumn = -1; // the hidden rowid column; -1 when the source cannot be written
    bool writable() const { return rowidColumn >= 0; }
};

struct Recordset::Data
{
    Connection* conn = nullptr;
    OpenRequest request;
    QString sql; // the SQLite text that runs, hidden rowid columns included
    FieldList fields;
    QList<int> fieldSource; // per field, an index into sources; -1 when unknown
    QList<RecordsetSource> sources;
    int columnCount = 0; // fields and hidden columns
    QString recordWhat;  // the rows' kind in the user's words, for a refused write
    QString recordNameField;

    // In set order: query order, then added rows, so ids ascend. Rows that left the set are
    // dropped once enough of them gather, so that a delete costs no walk of the rows.
    std::vector<RowPtr> rows;
    qint64 nextId = 1;
    quint64 generation = 0; // bumped by a requery
    quint64 version = 0;    // bumped when rows leave the set
    std::size_t leftSinceDrop = 0;
    struct ReadBlock;
    std::shared_ptr<ReadBlock> readBlock; // the block rows being read go into
    std::size_t readBlockUsed = 0;

    RowPtr newRow(QVariantList values)
    {
        auto row = std::make_shared<RecordsetRow>();
        row->id = nextId++;
        row->setValues(std::move(values));
        return row;
    }
    // A row read from the statement's current step. Reads are long: their rows and values come
    // in blocks, one allocation of each for many rows, and each row keeps its block alive for as
    // long as anything holds it.
    RowPtr newReadRow(const Statement& stmt);
    void endRead()
    {
        readBlock.reset();
        readBlockUsed = 0;
    }
    void dropGoneRows();
    // A row left the set (deleted, or marked for deletion by updateBatch).
    void rowLeft()
    {
        ++version;
        if (++leftSinceDrop * 2 > rows.size() + 64)
            dropGoneRows();
    }
    // The first row added after the row with this id.
    std::vector<RowPtr>::const_iterator rowsAfter(qint64 id) const
    {
        return std::upper_bound(rows.cbegin(), rows.cend(), id,
                                [](qint64 key, const RowPtr& row) { return key < row->id; });
    }
};

// Each row of a set with a copy of it, as batchState() found them.
struct Recordset::BatchState
{
    std::vector<std::pair<RowPtr, RecordsetRow>> rows;
};

} // namespace Db
