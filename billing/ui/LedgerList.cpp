/*
 * Lays out a ledger grid and lists an account's rows with a running balance. ledgerlist_fill calls
 * ledgerlist_init first, which adds the opening row, and then adds each amount to the caller's
 * balance as it walks the records. Balances are worked out in reading order while the grid sorts
 * by a text key of day and id, so the records must arrive in that same order or the balances shown
 * will not follow from row to row.
 */
#include "billing/ui/LedgerList.h"

#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"

#include <QColor>

namespace Financials {
namespace {

const QColor kLightGreen(180, 255, 180);

const ListCode::ColumnDef kColumns[] = {
    {"Date", "date", -1, "*Short Date*", 0, 0, 0},
    {"Description", "description", 2000, "", 2, 0, 0},
    {"Debit", "debit", 1000, "*Currency*", 8, 0, 0},
    {"Credit", "credit", 1000, "*Currency*", 8, 0, 0},
    {"Balance", "balance", 1000, "*Currency*", 8, 0, 0},
};

// Real rows sort by day, then by the order they were written in.
QString sortValue(const QDate& stamp, qint64 id)
{
    // The id is padded with zeros to ten digits so that text order equals number order: id 42 on 5
    // March 2024 gives 20240305_0000000042. Unpadded, id 10 would sort before id 9.
    return stamp.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') +
           QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'));
}

} // namespace

void ledgerlist_init(Grid& grid, const QDate& start, Db::Currency opening, QString& sortKeys)
{
    if (sortKeys.isEmpty())
        sortKeys = QStringLiteral("stamp,id");
    GridLevel& level = ListCode::startColumns(grid, 1 + int(std::size(kColumns)));
    // Column 0 only holds the row's own text, so it is hidden and the defined columns start at 1.
    level.column(0).setWidth(0);
    level.column(0).setVisible(false);
    int column = 0;
    for (const ListCode::ColumnDef& def : kColumns)
        ListCode::defineColumn(level, ++column, def);
    level.clearSortKeys();
    level.setSortKey(0, sortKeys);
    level.setSortOrder(0, GridLevel::Ascending);
    level.setSorting(GridLevel::SortingOn);

    const int row = grid.addRow(QString());
    grid.setValue(row, QStringLiteral("is"), QStringLiteral("Ledger"));
    grid.setValue(row, QStringLiteral("k"), QString());
    grid.setValue(row, QStringLiteral("id"), QString());
    grid.setValue(row, QStringLiteral("date"), start);
    // An all-zero key sorts before that of any dated row, which keeps the opening balance on top.
    grid.setValue(row, QStringLiteral("stamp,id"), QStringLiteral("00000000_0000000000"));
    grid.setValue(row, QStringLiteral("description"), QStringLiteral("Opening Balance"));
    grid.setValue(row, QStringLiteral("balance"), QVariant::fromValue(opening));
    grid.rowStyle(row).bold = true;
}

void ledgerlist_fill(Grid& grid, Db::Recordset& rows, const QDate& start, Db::Currency& balance)
{
    GridRedrawOff redrawOff(grid);
    QString sortKeys = QStringLiteral("stamp,id");
    // Must run before the walk, while balance still holds the opening amount.
    ledgerlist_init(grid, start, balance, sortKeys);
    // However the walk ends, the rows listed so far are shown in order.
    struct SortAtEnd
    {
        // Declared after redrawOff and so destroyed before it: the sort is done while redrawing is
        // still off, also when an exception ends the walk.
        Grid& grid;
        ~SortAtEnd() { grid.sortNow(); }
    } sortAtEnd{grid};

    bool green = true;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QDate stamp = rows.dateValue(QStringLiteral("stamp")).date();
        const Db::Currency amount =
            Db::Currency::fromVariant(rows.value(QStringLiteral("amt"))).value_or(Db::Currency());
        const int row = grid.addRow(rows.value(0).toString());
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("Ledger"));
        grid.setValue(row, QStringLiteral("k"), rows.value(QStringLiteral("k")));
        grid.setValue(row, QStringLiteral("id"), rows.value(QStringLiteral("id")));
        grid.setValue(row, QStringLiteral("date"), stamp);
        grid.setValue(row, QStringLiteral("stamp,id"),
                      sortValue(stamp, rows.longValue(QStringLiteral("id"))));
        grid.setValue(row, QStringLiteral("description"),
                      rows.textOr(QStringLiteral("description"), QString()));
        // Debits are shown without their sign, and a zero amount counts as a credit. From an
        // opening 100.00, an amount of -30.00 shows debit 30.00 and balance 70.00; a following
        // 50.00 shows credit 50.00 and balance 120.00.
        if (amount < Db::Currency())
            grid.setValue(row, QStringLiteral("debit"), QVariant::fromValue(-amount));
        else
            grid.setValue(row, QStringLiteral("credit"), QVariant::fromValue(amount));
        balance += amount;
        grid.rowStyle(row).backColour = green ? kLightGreen : QColor(Qt::white);
        green = !green;
        grid.setValue(row, QStringLiteral("balance"), QVariant::fromValue(balance));
    }
}

} // namespace Financials
