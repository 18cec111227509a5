/*
 * Holds a window's layout in memory and converts it to and from the "|"-joined texts of a database
 * row. reload splits the fields into m_sorts and m_widths, and sqlvalues joins them again; sort
 * names and orders belong together by position alone. setsorting and setgridcolwidth then apply
 * the record to a grid. numsort, not the length of m_sorts, says how many keys count, and getsort,
 * addsort and setsort go by it.
 */
#include "lists/cformdefault.h"

#include "lists/ListCodeSorting.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/SkipLogged.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QLoggingCategory>
#include <cmath>
#include <exception>

namespace {

// A stored number; the program writes only whole numbers, so anything else reads as 0.
qint32 numberOf(const QString& text)
{
    // Fractions are rounded, not refused: "12.6" gives 13, while "abc" and "3000000000" give 0.
    // The range test must come before the cast, which is undefined for a double that does not fit.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return 0;
    return qint32(std::nearbyint(value));
}

// The sorting steps go on past a step that fails, as a list with a missing column must
// still sort by the keys it has.
template <typename Step> void skipFailure(Step&& step)
{
    skipLogged(lcLayout, "sorting step", step);
}

// Nothing escapes the bar, so a part must not contain one if readlist is to split the text the
// same way.
QString joined(const QStringList& parts)
{
    return parts.join(QLatin1Char('|'));
}

// One part of each sort key in use, "|"-joined; Null when there are none.
template <typename Part> QVariant joinedSorts(const cformdefault& d, Part part)
{
    if (d.numsort < 1)
        return QVariant();
    QStringList parts;
    // With the keys town (0) and surname (1) the names give "town|surname" and the orders "0|1".
    // Reading through getsort means that an order of 2 or more is written as 0.
    for (int i = 0; i < d.numsort; ++i) {
        QString name;
        int order = 0;
        d.getsort(i, name, order);
        parts << part(name, order);
    }
    return joined(parts);
}

} // namespace

cformdefault::cformdefault() : m_widths(kDefaultSlots, 0) {}

void cformdefault::Setcolwidth(int col, qint32 width)
{
    if (col < 0)
        return;
    // numwidths() is the last valid slot, not the count. With 21 slots, column 25 makes 26, and
    // slots 21 to 24 hold 0.
    if (col > numwidths())
        m_widths.resize(col + 1, 0);
    m_widths[col] = width;
}

// Not const, because asking for a column past the end adds slots, which colwidthstring then writes
// out as zeros.
qint32 cformdefault::colwidth(int col)
{
    if (col < 0)
        return 0;
    if (col > numwidths())
        m_widths.resize(col + 1, 0);
    return m_widths[col];
}

void cformdefault::getsort(int i, QString& colname, int& colorder) const
{
    // numsort is public and can be set above the number of stored keys, so the length of m_sorts
    // is tested as well.
    if (i < 0 || i >= numsort || i >= int(m_sorts.size())) {
        colname.clear();
        colorder = 0;
        return;
    }
    colname = m_sorts[size_t(i)].name;
    colorder = m_sorts[size_t(i)].order >= 2 ? 0 : m_sorts[size_t(i)].order;
}

int cformdefault::addsort(const QString& colname, int colorder)
{
    // Storage past numsort is reused, so a cleared record keeps no stale keys in use.
    if (numsort < 0)
        numsort = 0;
    if (size_t(numsort) < m_sorts.size())
        m_sorts[size_t(numsort)] = {colname, colorder};
    else {
        // Normally the length already equals numsort and this changes nothing. If numsort was
        // raised from outside, the gap fills with empty keys so that the new key lands at index
        // numsort.
        m_sorts.resize(size_t(numsort));
        m_sorts.push_back({colname, colorder});
    }
    ++numsort;
    return numsort - 1;
}

void cformdefault::setsort(int i, const QString& colname, int colorder)
{
    if (i < 0 || i >= numsort || i >= int(m_sorts.size()))
        return;
    m_sorts[size_t(i)] = {colname, colorder};
}

void cformdefault::copy(const cformdefault* other)
{
    if (!other)
        return;
    window = other->window;
    // Only keys in use are taken over, one by one; the widths below are replaced as a whole, slot
    // count included.
    clearsort();
    for (int i = 0; i < other->numsort; ++i) {
        QString name;
        int order = 0;
        other->getsort(i, name, order);
        addsort(name, order);
    }
    m_widths = other->m_widths;
    height = other->height;
    width = other->width;
    maximised = other->maximised;
}

void cformdefault::readdefaults(const Db::Recordset& row)
{
    height = qint32(row.longValue(QStringLiteral("height")));
    width = qint32(row.longValue(QStringLiteral("width")));
    reload(row);
}

void cformdefault::reload(const Db::Recordset& row)
{
    loadsorts(row);
    readnumbers(row, QStringLiteral("widths"), m_widths);
    // The match is exact: "true", "1" or an empty field all read as not maximised.
    maximised = row.textOr(QStringLiteral("maximised"), QString()) == QLatin1String("True");
}

QStringList cformdefault::readlist(const Db::Recordset& row, const QString& field)
{
    const QString text = row.textOr(field, QString());
    // Splitting an empty text would give one empty part, which would count as a sort key or a
    // width. Empty parts inside a text are kept, so later positions do not shift.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('|'));
}

int cformdefault::readnumbers(const Db::Recordset& row, const QString& field,
                              QList<qint32>& numbers)
{
    const QStringList parts = readlist(row, field);
    // Returning before the clear is what keeps the present numbers. Otherwise the whole list is
    // replaced: "120||80" leaves three slots, 120, 0 and 80.
    if (parts.isEmpty())
        return 0;
    numbers.clear();
    numbers.reserve(parts.size());
    for (const QString& part : parts)
        numbers.append(numberOf(part));
    return int(parts.size());
}

void cformdefault::loadsorts(const Db::Recordset& row)
{
    // Unlike the widths, an empty sortcols field leaves the record with no sort keys.
    clearsort();
    const QStringList names = readlist(row, QStringLiteral("sortcols"));
    if (names.isEmpty())
        return;
    // Orders missing from a shorter list read as ascending.
    const QStringList orders = readlist(row, QStringLiteral("sortorders"));
    for (qsizetype i = 0; i < names.size(); ++i)
        addsort(names[i], i < orders.size() ? numberOf(orders[i]) : 0);
}

void cformdefault::setsorting(Grid& grid, GridLevel& level) const
{
    skipFailure([&] { grid.setRedraw(false); });
    // Keys of an earlier sort past the new ones would otherwise still take part.
    skipFailure([&] {
        // Sorting stays off until all keys are in place, so the grid does not sort by a half-built
        // set. Each step is guarded by itself, so a failed key does not keep sorting and redraw
        // from being turned on again.
        level.setSorting(GridLevel::SortingOff);
        level.clearSortKeys();
    });
    // Stays 0 when the count cannot be read, and the loop that removes the old sort pictures then
    // does nothing.
    int columns = 0;
    skipFailure([&] { columns = level.columnCount(); });
    for (int i = 0; i < columns; ++i)
        skipFailure([&] { level.headerCell(i).style().picture = QIcon(); });
    for (int i = 0; i < numsort; ++i) {
        QString name;
        int order = 0;
        getsort(i, name, order);
        skipFailure([&] {
            level.setSortOrder(i, order == 1 ? GridLevel::Descending : GridLevel::Ascending);
        });
        skipFailure([&] { level.setSortKey(i, name); });
        // This name still takes its place among the sort keys but gets no header picture and no
        // compare setting.
        if (name == QLatin1String("endoflisttag"))
            continue;
        skipFailure([&] {
            ListCode::setsorticon(level, name,
                                  order == 0 ? QStringLiteral("a2z") : QStringLiteral("z2a"));
        });
        skipFailure([&] {
            // A column without an edit kind of its own keeps the compare setting it has; check
            // boxes are compared as numbers.
            const std::optional<int> kind = level.column(name).style().edit.kind;
            if (kind && *kind == GridEditSettings::CheckBox)
                level.setSortCompare(i, GridLevel::CompareNumeric);
        });
    }
    skipFailure([&] {
        // The tie-breaks follow the record's own keys: with two keys they take positions 2 and 3.
        level.setSortOrder(numsort, GridLevel::Ascending);
        level.setSortKey(numsort, QStringLiteral("firstname"));
        level.setSortOrder(numsort + 1, GridLevel::Ascending);
        level.setSortKey(numsort + 1, QStringLiteral("lastname"));
    });
    skipFailure([&] { level.setSorting(GridLevel::SortingOn); });
    skipFailure([&] { grid.setRedraw(true); });
}

void cformdefault::setgridcolwidth(GridLevel& coldefs, int col, qint16 defaultwidth) const
{
    if (col < 0 || col > numwidths())
        return;
    try {
        // A stored 0 with a default of 900 gives 900; when both are below 1 the column keeps its
        // width.
        const qint32 stored = m_widths[col];
        if (stored >= 1)
            coldefs.column(col).setWidth(stored);
        else if (defaultwidth >= 1)
            coldefs.column(col).setWidth(defaultwidth);
    } catch (const talvora::Error& e) {
        qCDebug(lcLayout).noquote() << "column width not set:" << e.message();
    }
}

QVariant cformdefault::sortnamestring() const
{
    return joinedSorts(*this, [](const QString& name, int) { return name; });
}

QVariant cformdefault::sortorderstring() const
{
    return joinedSorts(*this, [](const QString&, int order) { return QString::number(order); });
}

QVariant cformdefault::colwidthstring() const
{
    // A new record is not Null here: its 21 slots are written as 21 zeros.
    if (m_widths.isEmpty())
        return QVariant();
    QStringList parts;
    parts.reserve(m_widths.size());
    for (qint32 w : m_widths)
        parts << QString::number(w);
    return joined(parts);
}

QVariantList cformdefault::sqlvalues() const
{
    return {sortnamestring(), sortorderstring(), maximisedtext(), colwidthstring()};
}
