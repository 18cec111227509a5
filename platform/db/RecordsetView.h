// One recordset object's own state over the rows it shares with its clones: its visible rows
// (after its Filter and Sort), its position, and an AddNew or edit in progress. Private to the
// database layer.
#pragma once

#include "platform/db/FilterExpression.h"
#include "platform/db/RecordsetData.h"

#include <QHash>
#include <optional>

namespace Db {

bool alive(const RecordsetRow& row);
[[noreturn]] void raiseNoCurrentRecord();

struct Recordset::View
{
    enum class Edit
    {
        None,
        Editing,
        Adding
    };

    Data* data = nullptr;
    // Rows that left the set keep their place here until enough of them gather, so that a
    // delete shifts nothing and positions and bookmarks stay valid.
    std::vector<RowPtr> visible;
    int leftCount = 0; // entries of visible that left the set
    // Index into visible: -1 is BOF, visible.size() is EOF. Standing on a row that left the set
    // means the current row was deleted (here or through a clone): MoveNext then reaches the
    // row that followed it.
    int pos = 0;
    quint64 seenGeneration = 0;
    quint64 seenVersion = 0;
    qint64 seenMaxId = 0;
    // Bookmark -> index into a sorted visible; built by the first setBookmark there, dropped
    // when rows move.
    std::optional<QHash<qint64, int>> bookmarkIndex;

    QString filterText;
    std::optional<FilterExpression> filter;
    QString sortText;
    QList<SortKey> sortKeys;

    Edit edit = Edit::None;
    QVariantList buffer;
    QSet<int> assigned;

    bool passes(const RecordsetRow& row) const;
    // Applies the Filter and Sort afresh and moves to the first row.
    void rebuild();
    // Follows changes made through another object sharing the rows: rows that left the set
    // are counted, rows added elsewhere are appended when they pass the Filter.
    void sync();
    void append(const RowPtr& row);
    // The current row left the set through this object.
    void currentLeft();

    int rowCount() const { return int(visible.size()) - leftCount; }
    bool onLeftRow() const;
    bool hasCurrent() const;
    int nextAlive(int from) const;     // first live index at or after from; size when none
    int previousAlive(int from) const; // last live index at or before from; -1 when none
    int indexOf(qint64 bookmark);      // -1 when not visible
    int ordinalOfCurrent() const;      // 1-based among the live rows
    const RowPtr& currentRow();
    QVariant currentValue(int ordinal);

private:
    void sortVisible();
    void markSeen();
    void dropLeftRows();
};

} // namespace Db
