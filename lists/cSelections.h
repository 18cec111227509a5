// Remembers the selected rows of a grid by row kind and key ("Student|HQ.15") and selects
// them again after a refill, so that a member row and an order row with the same key stay
// apart.
#pragma once

#include <QSet>
#include <QString>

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

    static QString entryOf(const Grid& grid, int row, const QString& keyColumn);

private:
    QSet<QString> m_entries;
    // The keys of the entries: a row whose key is none of them is passed over without its
    // entry being made.
    QSet<QString> m_keys;
};
