// One row of a recordset. A row as read keeps its values in the store of the block it was read
// into, so that a read costs no allocation per row; a row gets lists of its own only once it is
// edited, added or written. Private to the database layer.
#pragma once

#include <QList>
#include <QSet>
#include <QVariant>
#include <memory>
#include <span>

namespace Db {

enum class RowStatus
{
    Unchanged,
    Modified,
    New,
    Deleted
};

using RowValues = std::span<const QVariant>;

// QVariant() past the end, as for a column the row does not have.
inline QVariant valueAt(RowValues values, int column)
{
    return column >= 0 && std::size_t(column) < values.size() ? values[std::size_t(column)]
                                                              : QVariant();
}

inline RowValues rowValues(const QVariantList& list)
{
    return {list.constData(), std::size_t(list.size())};
}

class RecordsetRow
{
public:
    RecordsetRow() = default;
    RecordsetRow(const RecordsetRow& other) { *this = other; }
    RecordsetRow& operator=(const RecordsetRow& other)
    {
        if (this != &other) {
            id = other.id;
            status = other.status;
            gone = other.gone;
            m_read = other.m_read;
            m_edits = other.m_edits ? std::make_unique<Edits>(*other.m_edits) : nullptr;
        }
        return *this;
    }

    qint64 id = 0; // the bookmark: stable whatever the Filter or Sort
    RowStatus status = RowStatus::Unchanged;
    bool gone = false; // deleted in the database, or replaced by a requery

    // The fields, then the hidden rowid columns.
    RowValues values() const
    {
        return m_edits && m_edits->hasValues ? rowValues(m_edits->values) : m_read;
    }
    QVariant value(int column) const { return valueAt(values(), column); }
    QVariantList valueList() const
    {
        const RowValues v = values();
        return QVariantList(v.begin(), v.end());
    }
    // As last read from or written to the database; no values for a row not yet written.
    RowValues original() const
    {
        return m_edits && m_edits->hasOriginal ? rowValues(m_edits->original) : m_read;
    }

    // Read rows point into their block's store, which outlives them.
    void setRead(RowValues read) { m_read = read; }
    // New values; the original stays as it was.
    void setValues(QVariantList values)
    {
        Edits& e = edits();
        e.values = std::move(values);
        e.hasValues = true;
    }
    // Values just written: they are the original now.
    void setWritten(QVariantList values)
    {
        Edits& e = edits();
        e.original = values;
        e.values = std::move(values);
        e.hasValues = e.hasOriginal = true;
        e.dirty.clear();
    }
    // A new row has no original values until it is written.
    void clearOriginal()
    {
        Edits& e = edits();
        e.original.clear();
        e.hasOriginal = true;
    }

    // Columns assigned since the last write.
    const QSet<int>& dirty() const { return m_edits ? m_edits->dirty : noColumns(); }
    QSet<int>& dirty() { return edits().dirty; }

private:
    struct Edits
    {
        QVariantList values;
        QVariantList original;
        QSet<int> dirty;
        bool hasValues = false;
        bool hasOriginal = false;
    };
    Edits& edits()
    {
        if (!m_edits)
            m_edits = std::make_unique<Edits>();
        return *m_edits;
    }
    static const QSet<int>& noColumns()
    {
        static const QSet<int> none;
        return none;
    }

    RowValues m_read;
    std::unique_ptr<Edits> m_edits;
};
using RowPtr = std::shared_ptr<RecordsetRow>;

} // namespace Db
