// Remembers which rows of a grid were expanded, by a key column, and expands them again after
// a refill: the top rows only, or every level. The member lists that fill a member's rows only
// when it is expanded get them filled again through their window's expandchild(row).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class ExpandingList;
class Grid;

class ExpandedList
{
public:
    void clear();
    void add(const QString& key);
    bool lookup(const QString& key) const; // exact, letter case included
    int count() const { return int(m_keys.size()); }
    QString key(int index) const { return m_keys.at(index); } // in recording order, from 0

    // Records the key of every expanded top row; currentRow := the grid's current row, or -1
    // when no row is expanded.
    void recordListState(const Grid& grid, int& currentRow, const QString& keyColumn);
    // The same through every level below an expanded row.
    void recordListStateDeep(const Grid& grid, int& currentRow, const QString& keyColumn);

    // Expands the recorded top rows that have rows to show and collapses the others; then
    // makes currentRow current again when it is above 0.
    void resetListState(Grid& grid, int currentRow, const QString& keyColumn);
    // The same for the rows of every level.
    void resetListStateDeep(Grid& grid, int currentRow, const QString& keyColumn);
    // The same after a refill whose rows are all new and collapsed: only the rows given by id
    // (those with recorded keys) are read.
    void resetListStateOf(Grid& grid, int currentRow, const QString& keyColumn,
                          const std::vector<int>& rowIds);
    const QSet<QString>& keySet() const { return m_lookup; }

    // The same for some top rows only, given by row id (a refresh of a few members of a long
    // list): the other rows are neither read nor changed, and the current row is the caller's.
    void recordRows(const Grid& grid, const std::vector<int>& rowIds, const QString& keyColumn);
    void resetRows(Grid& grid, const std::vector<int>& rowIds, const QString& keyColumn);

    // Whether the grid belongs to a member list whose child rows are filled on expanding.
    static bool isLazilyFilled(const Grid& grid);

private:
    void recordExpanded(const Grid& grid, int row, const QString& keyColumn, bool deep);
    void resetDeep(Grid& grid, int row, const QString& keyColumn);
    // A lazily filled list's rows are expanded through their window, which fills them.
    void resetRow(Grid& grid, int row, const QString& keyColumn, bool lazy, ExpandingList* window);
    static void restoreCurrentRow(Grid& grid, int currentRow);

    QStringList m_keys;
    QSet<QString> m_lookup;
};
