// One window's layout record: its size, maximised state, the sort keys of its list and the
// widths of its list columns, read from and written to the per-user layout tables.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace Db {
class Recordset;
}
class Grid;
class GridLevel;

class cformdefault
{
public:
    // Slots 0..20: top-level column c in slot c, child-level column c in slot c + 10.
    static constexpr int kDefaultSlots = 21;

    cformdefault();

    // The window's form name; with the user key it names the record.
    QString window;
    int numsort = 0;   // sort keys in use
    qint32 height = 0; // twips; below 1 means no size stored
    qint32 width = 0;
    bool maximised = false;

    // --- Column widths (twips; 0 = none stored) --------------------------------------------
    int numwidths() const { return int(m_widths.size()) - 1; } // upper bound; -1 when empty
    // A negative column is ignored; a column past the end grows the slots.
    void Setcolwidth(int col, qint32 width);
    qint32 colwidth(int col); // 0 for a negative column; grows the slots like Setcolwidth
    QList<qint32> colwidtharray() const { return m_widths; }

    // --- Sort keys: order 0 ascending, 1 descending --------------------------------------------
    void clearsort() { numsort = 0; }
    // For 0 <= i < numsort the key and its order (an order of 2 or more reads as 0); otherwise
    // an empty name and 0.
    void getsort(int i, QString& colname, int& colorder) const;
    int addsort(const QString& colname, int colorder);         // returns the new key's index
    void setsort(int i, const QString& colname, int colorder); // only for 0 <= i < numsort

    // Takes everything from the other record; nothing when there is none.
    void copy(const cformdefault* other);

    // From a windowdefaults row: the size, then what reload reads.
    void readdefaults(const Db::Recordset& row);
    // From a windowdefaults or windows row: sort keys, widths (an empty field keeps the
    // current ones) and the maximised flag; the size is left alone.
    void reload(const Db::Recordset& row);

    // Gives the grid the record's sort keys, their header pictures and the first name / last
    // name tie-breaks. A step that fails (a key naming no column) is skipped.
    void setsorting(Grid& grid, GridLevel& level) const;
    // Column col of the level takes its stored width, else the default when that is 1 or
    // more. A column outside the slots is left alone, default and all.
    void setgridcolwidth(GridLevel& coldefs, int col, qint16 defaultwidth) const;

    // The stored column values: Null when there is nothing to store, else the "|"-joined text.
    QVariant sortnamestring() const;
    QVariant sortorderstring() const;
    QVariant colwidthstring() const;
    QString maximisedtext() const
    {
        return maximised ? QStringLiteral("True") : QStringLiteral("False");
    }
    // The values of sortcols, sortorders, maximised and widths, in that order, for binding.
    QVariantList sqlvalues() const;

private:
    struct SortKey
    {
        QString name;
        int order = 0;
    };

    static QStringList readlist(const Db::Recordset& row, const QString& field);
    static int readnumbers(const Db::Recordset& row, const QString& field, QList<qint32>& numbers);
    void loadsorts(const Db::Recordset& row);

    std::vector<SortKey> m_sorts; // the first numsort are in use
    QList<qint32> m_widths;
};

Q_DECLARE_METATYPE(cformdefault*)
