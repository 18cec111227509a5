#include "platform/grid/GridSorter.h"

#include "platform/grid/GridFormat.h"
#include "platform/grid/GridNode.h"

#include <algorithm>
#include <numeric>

namespace {

struct SortValue
{
    enum Kind : quint8
    {
        Missing,
        Number,
        Text
    };
    Kind kind = Missing;
    double number = 0;
    QString text;
    const QVariant* raw = nullptr;
};

bool isNumberLike(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return false;
    default:
        return true;
    }
}

SortValue valueOf(const GridNode& node, const GridSortKey& key)
{
    SortValue v;
    const GridCellData* cell = node.cellAt(key.slot);
    const bool present = cell && cell->value.isValid() && !cell->value.isNull();
    if (!present) {
        if (cell && cell->checkSet) {
            v.kind = SortValue::Number;
            // Ticked rows sort after unticked ones and blank ones after both.
            v.number = cell->check == Qt::Checked ? 1 : cell->check == Qt::PartiallyChecked ? 2 : 0;
            return v;
        }
        if (!key.partSlots.empty()) {
            // A composite key such as "firstname,lastname" on a row that keeps the parts only.
            QStringList parts;
            bool any = false;
            for (int slot : key.partSlots) {
                const GridCellData* part = node.cellAt(slot);
                const bool has = part && part->value.isValid() && !part->value.isNull();
                any = any || has;
                parts << (has ? GridFormat::plainText(part->value) : QString());
            }
            if (any) {
                v.kind = SortValue::Text;
                v.text = parts.join(QLatin1Char(' '));
            }
        }
        return v;
    }
    const QVariant& value = cell->value;
    v.raw = &value;
    double number = 0;
    if ((key.numeric || isNumberLike(value)) && GridFormat::toNumber(value, &number)) {
        v.kind = SortValue::Number;
        v.number = number;
    } else if (!key.numeric) {
        v.kind = SortValue::Text;
        v.text = GridFormat::plainText(value);
    }
    return v;
}

int compareValues(const SortValue& a, const SortValue& b)
{
    if (a.kind == SortValue::Missing || b.kind == SortValue::Missing)
        return int(b.kind == SortValue::Missing) - int(a.kind == SortValue::Missing);
    if (a.kind == SortValue::Number && b.kind == SortValue::Number)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    // Texts are compared where they lie, not copied for every comparison of a long sort.
    QString leftShown;
    QString rightShown;
    const QString& left =
        a.kind == SortValue::Text ? a.text : (leftShown = GridFormat::plainText(*a.raw));
    const QString& right =
        b.kind == SortValue::Text ? b.text : (rightShown = GridFormat::plainText(*b.raw));
    return left.compare(right, Qt::CaseInsensitive);
}

} // namespace

bool sortGridNodes(std::vector<std::unique_ptr<GridNode>>& nodes,
                   const std::vector<GridSortKey>& keys)
{
    const size_t count = nodes.size();
    const size_t width = keys.size();
    if (count < 2 || width == 0)
        return false;
    std::vector<SortValue> values(count * width);
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < width; ++k)
            values[i * width + k] = valueOf(*nodes[i], keys[k]);
    }
    const auto before = [&](size_t a, size_t b) {
        for (size_t k = 0; k < width; ++k) {
            int c = compareValues(values[a * width + k], values[b * width + k]);
            if (c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        }
        return false;
    };
    // A list sorted again after a few rows changed is mostly still in order: one pass tells.
    size_t firstOut = 1;
    while (firstOut < count && !before(firstOut, firstOut - 1))
        ++firstOut;
    if (firstOut == count)
        return false;
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), before);
    bool changed = false;
    for (size_t i = 0; i < count && !changed; ++i)
        changed = order[i] != i;
    if (!changed)
        return false;
    std::vector<std::unique_ptr<GridNode>> sorted;
    sorted.reserve(count);
    for (size_t i : order)
        sorted.push_back(std::move(nodes[i]));
    nodes = std::move(sorted);
    return true;
}
