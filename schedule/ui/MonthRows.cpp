#include "schedule/ui/MonthRows.h"

#include "lists/ListCodePhoto.h"
#include "lists/ui/ExpandedList.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "schedule/ui/frmMonth.h"

#include <QHash>
#include <optional>

namespace ListCode {
namespace {

const QString kKey = QStringLiteral("k");
const QString kCount = QStringLiteral("count");
const QString kPaid = QStringLiteral("paid");
const QString kOrders = QStringLiteral("orders");
const QString kMemberNumber = QStringLiteral("membernumber");
const QString kMemberField = QStringLiteral("Membership Number");
constexpr int kWithoutTicks = 1;

struct Money
{
    Db::Currency sum;
    int items = 0;
};

// Per member key, and the rows of no member apart; a failing read ends the walk with what it
// has, so a bad row of no member costs only its own amount.
struct MonthMoney
{
    QHash<QString, Money> members;
    Money nobody;
};

MonthMoney paymentsOf(Db::Recordset& rs)
{
    MonthMoney money;
    try {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const Db::Currency sum = rs.currencyValue(QStringLiteral("SumOfamount"));
            const int items = int(rs.longValue(QStringLiteral("OldOrdersPaid")));
            Money& to =
                rs.isNull(kMemberField) ? money.nobody : money.members[rs.text(kMemberField)];
            to.sum += sum;
            to.items += items;
        }
    } catch (const talvora::Error&) {
    }
    return money;
}

MonthMoney ordersOf(Db::Recordset& rs)
{
    MonthMoney orders;
    try {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const int items = int(rs.longValue(QStringLiteral("CountOforder")));
            Money& to =
                rs.isNull(kMemberField) ? orders.nobody : orders.members[rs.text(kMemberField)];
            to.items += items;
        }
    } catch (const talvora::Error&) {
    }
    return orders;
}

// The lesson columns by their header tag (day, two blanks, class-time key).
QHash<QString, int> lessonColumns(const Grid& grid, const frmMonth& window)
{
    QHash<QString, int> columns;
    const int last = std::min<int>(grid.allLevels().columnCount(), int(window.datalist.size()));
    for (int c = std::max(window.fixedcols, 1); c < last; ++c) {
        const QString& tag = window.datalist.at(c);
        if (!tag.isEmpty() && !columns.contains(tag))
            columns.insert(tag, c);
    }
    return columns;
}

bool isLessonColumn(const Grid& grid, int c)
{
    return !grid.headerView(c).look.tag.isEmpty();
}

// An update starts the row afresh: no tick, money or alert left from the last fill.
void clearRow(Grid& grid, int row, const frmMonth& window)
{
    for (int c = window.fixedcols; c < grid.allLevels().columnCount(); ++c) {
        if (isLessonColumn(grid, c))
            grid.cell(row, c).setCheck(Qt::Unchecked);
    }
    grid.clearValue(row, kPaid);
    grid.clearValue(row, kOrders);
    grid.setChildState(row, Grid::NoChildrenToLoad);
    setrowalert(grid.cell(row, 1).style(), false);
}

void nonMemberRow(Grid& grid, frmMonth& window, const Money& paid, const Money& orders,
                  Db::Currency& total)
{
    const int row = grid.addRow(QString());
    grid.setValue(row, kMemberNumber, QString());
    grid.setValue(row, kKey, QString());
    grid.cell(row, 3).style().bold = true;
    grid.setValue(row, QStringLiteral("lastname"), QString());
    grid.setValue(row, QStringLiteral("firstname,lastname"), QStringLiteral("zzzzzz"));
    grid.setValue(row, QStringLiteral("endoflisttag"), QStringLiteral("1"));
    grid.setFilterValue(row, 0);
    grid.setValue(row, QStringLiteral("is"), QStringLiteral("NULLPERSON"));
    grid.setValue(row, QStringLiteral("firstname"), QStringLiteral("Non-Member"));
    if (paid.items > 0) {
        grid.setValue(row, kPaid, QVariant::fromValue(paid.sum));
        total += paid.sum;
    }
    if (orders.items > 0)
        grid.setValue(row, kOrders, orders.items);
    grid.setChildState(row, Grid::ChildrenToLoad);
    // Nobody can be ticked on this row: its lesson cells show the empty picture.
    for (int c = window.fixedcols; c < grid.allLevels().columnCount(); ++c) {
        if (!window.cancellations.k(c).isEmpty())
            continue;
        GridCell cell = grid.cell(row, c);
        cell.style().edit.kind = GridEditSettings::CheckBox;
        cell.style().edit.checkPicture = QIcon();
        cell.setCheck(Qt::PartiallyChecked);
    }
}

} // namespace

void monthlist_fill(Grid& grid, const MonthRowSources& sources, frmMonth& window,
                    Db::Currency& total, ExpandedList& expanded, bool hideWithoutTicks,
                    int& studentcount, const QString& artKey, bool updateMode)
{
    int currentRow = -1;
    expanded.recordListState(grid, currentRow, kKey);
    Db::Recordset& members = sources.members;
    const bool any = !(members.bof() && members.eof()) && members.recordCount() > 0;
    std::optional<GridRedrawOff> redraw;
    cStudentUpdater& updater = Members::studentUpdater();
    if (updateMode) {
        updater.refillRemoved();
    } else {
        total = Db::Currency();
        studentcount = 0;
        window.reinitstudents(any ? 1 : 0);
        if (any)
            redraw.emplace(grid);
    }

    const MonthMoney payments = paymentsOf(sources.payments);
    const MonthMoney orders = ordersOf(sources.orders);
    const QHash<QString, int> columns = lessonColumns(grid, window);
    QHash<QString, int> rowOfKey;
    if (updateMode) {
        for (int i = 0; i < grid.topRowCount(); ++i) {
            const int row = grid.topRow(i);
            const QString key = grid.text(row, kKey);
            if (!key.isEmpty() && !rowOfKey.contains(key))
                rowOfKey.insert(key, row);
        }
    }

    if (any)
        members.moveFirst();
    while (any && !members.eof()) {
        const QString key = members.text(kKey);
        int row = -1;
        if (updateMode && rowOfKey.contains(key)) {
            row = rowOfKey.value(key);
            updater.dropRemoved(key);
            grid.setFilterValue(row, 0);
            if (grid.value(row, kCount).toInt() > 0)
                --studentcount;
            clearRow(grid, row, window);
        } else {
            // A member the fill writes stays, found or new.
            if (updateMode)
                updater.dropRemoved(key);
            row = grid.addRow(members.textOr(QStringLiteral("membership number"), QString()));
            grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
            grid.setValue(row, kKey, key);
        }
        grid.setValue(row, kMemberNumber, members.value(QStringLiteral("membership number")));
        grid.setValue(row, QStringLiteral("req"), members.value(QStringLiteral("req")));
        const QVariant lastPhoto = members.value(QStringLiteral("last photo"));
        grid.setValue(row, QStringLiteral("lastphoto"), lastPhoto);
        const bool alert = members.longValue(QStringLiteral("req")) != 0 || photoexpired(lastPhoto);
        if (alert)
            setrowalert(grid.cell(row, 1).style(), true);
        if (alert && grid.text(row, kMemberNumber).trimmed().isEmpty())
            grid.setValue(row, kMemberNumber, QStringLiteral("?"));
        const QString first = members.textOr(QStringLiteral("Given Names"), QString());
        const QString last = members.textOr(QStringLiteral("Surname"), QString());
        grid.setValue(row, QStringLiteral("firstname"), first);
        grid.setValue(row, QStringLiteral("lastname"), last);
        grid.setValue(row, QStringLiteral("firstname,lastname"),
                      first + QLatin1Char(' ') + last + QLatin1Char(' ') + key);

        int items = 0;
        if (const auto paid = payments.members.constFind(key); paid != payments.members.cend()) {
            items = paid->items;
            grid.setValue(row, kPaid, QVariant::fromValue(paid->sum));
            total += paid->sum;
        }
        if (const auto ordered = orders.members.constFind(key); ordered != orders.members.cend()) {
            items += ordered->items;
            grid.setValue(row, kOrders, ordered->items);
        }
        if (items > 0) {
            grid.setChildState(row, Grid::ChildrenToLoad);
            grid.setExpanded(row, false);
        }

        // The member's rows: the grade of the window's art, and a tick per lesson attended.
        int attended = 0;
        for (; !members.eof() && members.text(kKey) == key; members.moveNext()) {
            try {
                if (!members.isNull(QStringLiteral("Grade")) &&
                    members.text(QStringLiteral("artk")).compare(artKey, Qt::CaseInsensitive) ==
                        0) {
                    const QString belt = members.text(QStringLiteral("beltk"));
                    grid.cell(row, 2).style().picture = beltPicture(belt);
                    grid.setValue(row, QStringLiteral("grade"),
                                  members.value(QStringLiteral("Grade")));
                    grid.setValue(row, QStringLiteral("beltk"), belt);
                    grid.setValue(row, QStringLiteral("level"),
                                  members.value(QStringLiteral("Level")));
                } else if (!grid.hasValue(row, QStringLiteral("grade"))) {
                    grid.setValue(row, QStringLiteral("grade"), -1);
                    grid.setValue(row, QStringLiteral("level"), -1);
                }
            } catch (const talvora::Error&) {
                // A grade that cannot be read leaves the cells as they were.
            }
            if (members.isNull(QStringLiteral("when")))
                continue;
            const QDate day = members.dateValue(QStringLiteral("when")).date();
            const QString tag = QString::number(day.day()) + QStringLiteral("  ") +
                                members.text(QStringLiteral("classtimek"));
            const int c = columns.value(tag, -1);
            if (c < 0)
                continue; // a lesson this month's columns do not show
            if (window.cancellations.k(c).isEmpty()) {
                grid.cell(row, c).setCheck(Qt::Checked);
                ++attended;
            } else {
                grid.cell(row, c).setCheck(Qt::PartiallyChecked);
            }
        }
        grid.setValue(row, kCount, attended);
        if (attended > 0)
            ++studentcount;
        grid.setFilterValue(row, attended == 0 ? kWithoutTicks : 0);
    }

    if (payments.nobody.sum > Db::Currency() || orders.nobody.items > 0)
        nonMemberRow(grid, window, payments.nobody, orders.nobody, total);
    grid.setFilterHidden(kWithoutTicks, hideWithoutTicks);
    expanded.resetListState(grid, currentRow, kKey);
}

} // namespace ListCode
