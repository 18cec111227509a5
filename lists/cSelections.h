// Remembers the selected rows of a grid by row kind and key ("Student|HQ.15") and selects
// them again after a refill, so that a member row and an order row with the same key stay
// apart.
#pragma once

#include <QSet>
#include <QString>
#include <vector>

class Grid;

class cSelections
{
public:
    void clear();
    bool lookup(const QString& key) const;
    int count() const { return int(m_entries.size()); }

    // Adds the entry of every selected row; nothing is forgotten first.
    void record(const Grid& grid, const QString& keyColumn);
    // Every row at every depth is selected exactly when its entry was recorded.
    void reselect(Grid& grid, const QString& keyColumn) const;
    // The same after a refill whose rows are all new, unselected and without rows under them
    // unless given: only the rows given by id and the rows under them are read.
    void reselectUnder(Grid& grid, const QString& keyColumn, const std::vector<int>& rowIds) const;
    // The keys of the rows recorded.
    const QSet<QString>& keys() const { return m_keys; }

    static QString entryOf(const Grid& grid, int row, const QString& keyColumn);

private:
    // Whether the row's entry was recorded; a row whose key is none recorded is passed over
    // without its entry being made.
    bool wasSelected(const Grid& grid, int row, const QString& keyColumn) const;
    void reselectFrom(Grid& grid, int row, const QString& keyColumn) const;

    QSet<QString> m_entries;
    // The keys of the entries: a row whose key is none of them is passed over without its
    // entry being made.
    QSet<QString> m_keys;
};
