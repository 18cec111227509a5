#include "lists/ui/ListCodeEvents.h"

#include "lists/cformdefault.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <array>

namespace ListCode {
namespace {

enum class DropDown
{
    None,
    Belts,
    Locations
};

struct EventColumn
{
    const char* caption;
    const char* key;
    qint16 defaultWidth; // 0: only a stored width applies
    int alignment;       // 0: left as it is
    DropDown dropDown;
};

constexpr qint16 kLeadingWidth = 300;

// Wide enough for ordinary values: a belt's name where it has no picture ("Orange Stripe
// Belt"), "Christopher Montgomery-Smith", a belt beside its picture, "Eastside Community Hall".
constexpr std::array<EventColumn, 6> kColumns{{
    {"Member", "membernumber", 0, 5, DropDown::None},
    {"Grd", "Grd", 1800, 2, DropDown::None},
    {"Firstname", "firstname", 1400, 0, DropDown::None},
    {"Lastname", "lastname", 2000, 0, DropDown::None},
    {"Promoted", "result", 2000, 0, DropDown::Belts},
    {"Venue", "venue", 2400, 0, DropDown::Locations},
}};

} // namespace

void eventCols(Grid& grid, const QString& artKey, cformdefault& defaults)
{
    listStyle(grid, false, false);
    grid.clear();
    if (defaults.numsort == 0) {
        defaults.addsort(QStringLiteral("firstname"), 0);
        defaults.addsort(QStringLiteral("lastname"), 0);
    }

    GridLevel& level = grid.allLevels();
    level.setColumnCount(int(kColumns.size()) + 1);
    // The leading column only holds the button that opens an entrant's fees: the entrant's name,
    // the row's own text, is shown whole in the name columns, not a second time cut short.
    defaults.setgridcolwidth(level, 0, kLeadingWidth);
    int counter = 0;
    for (const EventColumn& spec : kColumns) {
        const int col = nextCol(counter);
        GridColumn& column = level.column(col);
        column.setCaption(QString::fromLatin1(spec.caption));
        column.setKey(QString::fromLatin1(spec.key));
        GridStyle& style = column.style();
        if (spec.alignment != 0)
            style.textAlignment = ListCode::alignmentOf(spec.alignment);
        if (spec.dropDown != DropDown::None) {
            style.edit.start = GridEditSettings::SingleClick;
            style.edit.kind = GridEditSettings::DropDown;
            style.pictureAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            style.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        defaults.setgridcolwidth(level, col, spec.defaultWidth);
        if (spec.dropDown == DropDown::Belts)
            fillBeltList(grid, style.edit.list(), artKey);
        else if (spec.dropDown == DropDown::Locations)
            fillDojangList(grid, style.edit.list());
    }

    defaults.setsorting(grid, level);
    grid.setFilterHidden(1, true);
}

QList<int> eventFixedColumns()
{
    QList<int> columns;
    int counter = 0;
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        columns << nextCol(counter);
    return columns;
}

} // namespace ListCode
