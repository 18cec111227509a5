#include "platform/grid/GridSorter.h"

#include "platform/grid/GridFormat.h"
#include "platform/grid/GridNode.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

constexpr qsizetype kPrefixUnits = 8; // four to each of SortValue::prefix

struct SortValue
{
    enum Kind : quint8
    {
        Missing,
        Number,
        Text
    };
    Kind kind = Missing;
    // Case-folded text is compared code unit by code unit, as a case-insensitive compare
    // would fold it at every comparison of a long sort; a text with surrogates stays as it is.
    bool folded = false;
    // An ASCII text is kept as it is, not copied, and lowered unit by unit where it is read.
    bool lowerAscii = false;
    // A folded text's first eight code units, the first in the high bits: most comparisons
    // are decided here, without reaching the text.
    std::array<quint64, 2> prefix{};
    double number = 0;
    QString text;
    const QVariant* raw = nullptr;
};

char16_t lowered(char16_t u)
{
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

// The folded text's code unit at `i`.
char16_t foldedAt(const SortValue& v, qsizetype i)
{
    const char16_t u = v.text.at(i).unicode();
    return v.lowerAscii ? lowered(u) : u;
}

void setPrefix(SortValue& v)
{
    if (!v.folded)
        return;
    for (qsizetype i = 0; i < kPrefixUnits; ++i) {
        quint64& part = v.prefix[size_t(i / 4)];
        part = part << 16 | (i < v.text.size() ? foldedAt(v, i) : 0);
    }
}

// Folding ASCII is lowering it, done as the text is read without the case tables; other texts
// are folded by Qt, and one with surrogates is not folded at all.
void setText(SortValue& v, const QString& text)
{
    v.kind = SortValue::Text;
    v.folded = true;
    v.prefix = {};
    v.lowerAscii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (v.lowerAscii)
        v.text = text;
    else {
        v.folded =
            std::none_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSurrogate(); });
        v.text = v.folded ? text.toCaseFolded() : text;
    }
    setPrefix(v);
}

// Folded texts compared code unit by code unit, then the shorter first.
int compareFolded(const SortValue& a, const SortValue& b)
{
    const qsizetype common = std::min(a.text.size(), b.text.size());
    for (qsizetype i = kPrefixUnits; i < common; ++i) {
        const char16_t left = foldedAt(a, i);
        const char16_t right = foldedAt(b, i);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return int(a.text.size() > b.text.size()) - int(a.text.size() < b.text.size());
}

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
            if (any)
                setText(v, parts.join(QLatin1Char(' ')));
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
        setText(v, GridFormat::plainText(value));
    }
    return v;
}

int compareValues(const SortValue& a, const SortValue& b)
{
    if (a.kind == SortValue::Missing || b.kind == SortValue::Missing)
        return int(b.kind == SortValue::Missing) - int(a.kind == SortValue::Missing);
    if (a.kind == SortValue::Number && b.kind == SortValue::Number)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.folded && b.folded) {
        // A text that ends within the prefix is padded with zeros and so sorts first, as a
        // compare of the whole texts has it.
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        // Texts that fit in their prefixes are equal but for the zeros ending one of them.
        if (a.text.size() <= kPrefixUnits && b.text.size() <= kPrefixUnits)
            return int(a.text.size() > b.text.size()) - int(a.text.size() < b.text.size());
        return compareFolded(a, b);
    }
    // Texts are compared where they lie, not copied for every comparison of a long sort.
    QString leftShown;
    QString rightShown;
    const QString& left =
        a.kind == SortValue::Text ? a.text : (leftShown = GridFormat::plainText(*a.raw));
    const QString& right =
        b.kind == SortValue::Text ? b.text : (rightShown = GridFormat::plainText(*b.raw));
    return left.compare(right, Qt::CaseInsensitive);
}

// The nodes put in the order of their old positions; whether that moved any.
bool reorder(std::vector<std::unique_ptr<GridNode>>& nodes, const std::vector<size_t>& order)
{
    bool changed = false;
    for (size_t i = 0; i < order.size() && !changed; ++i)
        changed = order[i] != i;
    if (!changed)
        return false;
    std::vector<std::unique_ptr<GridNode>> ordered;
    ordered.reserve(order.size());
    for (size_t i : order)
        ordered.push_back(std::move(nodes[i]));
    nodes = std::move(ordered);
    return true;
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
    return reorder(nodes, order);
}

std::vector<int> placeGridNodes(const std::vector<const GridNode*>& moved,
                                const std::vector<int>& movedAt, int stayingCount,
                                const std::function<const GridNode*(int)>& staying,
                                const std::vector<GridSortKey>& keys)
{
    const size_t width = keys.size();
    const auto valuesOf = [&](const GridNode& node) {
        std::vector<SortValue> values;
        values.reserve(width);
        for (const GridSortKey& key : keys)
            values.push_back(valueOf(node, key));
        return values;
    };
    // Ties go by the position a node had, as a stable sort of the whole list keeps them.
    const auto before = [&](const std::vector<SortValue>& a, int aAt,
                            const std::vector<SortValue>& b, int bAt) {
        for (size_t k = 0; k < width; ++k) {
            const int c = compareValues(a[k], b[k]);
            if (c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        }
        return aAt < bAt;
    };
    // The position a staying node had: its place now, plus the moved nodes that were before it.
    const auto hadAt = [&](int index) {
        size_t earlier = 0;
        while (earlier < movedAt.size() && movedAt[earlier] <= index + int(earlier))
            ++earlier;
        return index + int(earlier);
    };
    std::vector<std::vector<SortValue>> movedValues;
    movedValues.reserve(moved.size());
    for (const GridNode* node : moved)
        movedValues.push_back(valuesOf(*node));
    std::vector<size_t> order(moved.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return before(movedValues[a], movedAt[a], movedValues[b], movedAt[b]);
    });
    std::vector<int> placed(moved.size());
    int from = 0;
    for (size_t rank = 0; rank < order.size(); ++rank) {
        const size_t m = order[rank];
        // The staying nodes before the moved one: the first that is not, found by halving.
        int low = from;
        int high = stayingCount;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (before(valuesOf(*staying(mid)), hadAt(mid), movedValues[m], movedAt[m]))
                low = mid + 1;
            else
                high = mid;
        }
        from = low;
        placed[m] = low + int(rank);
    }
    return placed;
}
