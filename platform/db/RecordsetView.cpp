/*
 * Keeps one recordset object's list of visible rows in step with the rows it shares with others.
 * rebuild() makes the list afresh, while sync() compares the three seen marks with the shared data
 * and rebuilds, recounts or appends as they require. currentRow() syncs first; the walks,
 * hasCurrent() and ordinalOfCurrent() take the list as it stands. Entries may be rows that already
 * left, so positions are tested with alive() until dropLeftRows() compacts the list.
 */
#include "platform/db/RecordsetView.h"

#include "platform/db/DbError.h"

#include <algorithm>

namespace Db {

bool alive(const RecordsetRow& row)
{
    return !row.gone && row.status != RowStatus::Deleted;
}

[[noreturn]] void raiseNoCurrentRecord()
{
    throw DbError(QStringLiteral("There is no current row: the list is at its start or end, or "
                                 "the row was deleted."));
}

bool Recordset::View::passes(const RecordsetRow& row) const
{
    return alive(row) && (!filter || filter->matches(row.values()));
}

void Recordset::View::sortVisible()
{
    if (sortKeys.isEmpty())
        return;
    std::stable_sort(visible.begin(), visible.end(), [&](const RowPtr& a, const RowPtr& b) {
        // The first key that differs decides; later keys are not looked at.
        for (const SortKey& key : sortKeys) {
            const int c = compareSortValues(a->value(key.ordinal), b->value(key.ordinal));
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        // Equal on each key: the stable sort then leaves the two rows in the order they were read.
        return false;
    });
}

void Recordset::View::markSeen()
{
    seenGeneration = data->generation;
    seenVersion = data->version;
    seenMaxId = data->nextId - 1;
}

void Recordset::View::rebuild()
{
    visible.clear();
    visible.reserve(data->rows.size());
    for (const RowPtr& row : data->rows) {
        if (passes(*row))
            visible.push_back(row);
    }
    sortVisible();
    // passes() admits live rows only, so a fresh list holds none that left.
    leftCount = 0;
    bookmarkIndex.reset();
    pos = 0;
    markSeen();
}

void Recordset::View::sync()
{
    if (seenGeneration != data->generation) {
        rebuild();
        return;
    }
    if (seenVersion != data->version) {
        leftCount = int(std::count_if(visible.cbegin(), visible.cend(),
                                      [](const RowPtr& row) { return !alive(*row); }));
        seenVersion = data->version;
        dropLeftRows();
    }
    if (seenMaxId != data->nextId - 1) {
        // The size before appending tells EOF apart: with 5 entries and pos 5, two appended rows
        // move pos to 7 instead of making the first new row current.
        const int size = int(visible.size());
        for (auto it = data->rowsAfter(seenMaxId); it != data->rows.cend(); ++it) {
            if (passes(**it))
                append(*it);
        }
        if (pos >= size) // at EOF: stay there
            pos = int(visible.size());
        seenMaxId = data->nextId - 1;
    }
}

void Recordset::View::append(const RowPtr& row)
{
    visible.push_back(row);
    if (bookmarkIndex)
        bookmarkIndex->insert(row->id, int(visible.size()) - 1);
}

void Recordset::View::currentLeft()
{
    ++leftCount;
    data->rowLeft();
    // Taken after rowLeft(), so that the next sync() does not recount for a row already counted
    // here.
    seenVersion = data->version;
    dropLeftRows();
}

// Once most entries are rows that left, they go (all but the current one), so that the walks
// over them stay in proportion to the live rows.
void Recordset::View::dropLeftRows()
{
    // With 65 entries, 33 left rows trigger the compaction (66 > 65); with 66 entries they do not,
    // nor do 32 in a list of any size.
    if (leftCount <= 32 || leftCount * 2 <= int(visible.size()))
        return;
    const int size = int(visible.size());
    std::vector<RowPtr> kept;
    kept.reserve(std::size_t(size - leftCount + 1));
    int newPos = -1;
    for (int i = 0; i < size; ++i) {
        if (i == pos)
            newPos = int(kept.size());
        if (i == pos || alive(*visible[i]))
            kept.push_back(visible[i]);
    }
    // EOF is no entry, so the loop cannot meet it; BOF keeps the initial -1.
    if (pos >= size)
        newPos = int(kept.size());
    visible = std::move(kept);
    pos = newPos;
    leftCount = onLeftRow() ? 1 : 0;
    bookmarkIndex.reset();
}

bool Recordset::View::onLeftRow() const
{
    return pos >= 0 && pos < int(visible.size()) && !alive(*visible[pos]);
}

bool Recordset::View::hasCurrent() const
{
    // A row being added counts as current wherever pos stands, even in an empty list.
    return edit == Edit::Adding || (pos >= 0 && pos < int(visible.size()) && !onLeftRow());
}

int Recordset::View::nextAlive(int from) const
{
    const int size = int(visible.size());
    for (int i = std::max(0, from); i < size; ++i) {
        if (alive(*visible[i]))
            return i;
    }
    return size;
}

int Recordset::View::previousAlive(int from) const
{
    for (int i = std::min(from, int(visible.size()) - 1); i >= 0; --i) {
        if (alive(*visible[i]))
            return i;
    }
    return -1;
}

int Recordset::View::indexOf(qint64 bookmark)
{
    if (sortKeys.isEmpty()) {
        // Unsorted, the rows stand in the order they were read or added, so ids ascend.
        const auto it = std::lower_bound(visible.cbegin(), visible.cend(), bookmark,
                                         [](const RowPtr& row, qint64 id) { return row->id < id; });
        return it != visible.cend() && (*it)->id == bookmark ? int(it - visible.cbegin()) : -1;
    }
    // append() keeps an existing index up to date; rebuild() and dropLeftRows() discard it because
    // they renumber the entries.
    if (!bookmarkIndex) {
        bookmarkIndex.emplace();
        bookmarkIndex->reserve(qsizetype(visible.size()));
        for (int i = 0; i < int(visible.size()); ++i)
            bookmarkIndex->insert(visible[i]->id, i);
    }
    return bookmarkIndex->value(bookmark, -1);
}

int Recordset::View::ordinalOfCurrent() const
{
    if (leftCount == 0)
        return pos + 1;
    // With a left row at 0 and live rows at 1 and 2, pos 2 gives 1 + 1 = 2.
    return 1 + int(std::count_if(visible.cbegin(), visible.cbegin() + pos,
                                 [](const RowPtr& row) { return alive(*row); }));
}

const RowPtr& Recordset::View::currentRow()
{
    sync();
    if (pos < 0 || pos >= int(visible.size()) || onLeftRow())
        raiseNoCurrentRecord();
    // The reference points into visible and lasts only until that list changes.
    return visible[pos];
}

QVariant Recordset::View::currentValue(int ordinal)
{
    // During an AddNew or edit the buffer answers, without a sync or a check for a current row.
    if (edit != Edit::None)
        return buffer.value(ordinal);
    return currentRow()->value(ordinal);
}

} // namespace Db
