/*
 * Keeps the bold and red look of the Field cells in step with the mandatory list, the datareq
 * table and the row's own value. markcustomfields sets the marks after a load, the two toggles
 * change them on command, and customchanged corrects them after an edit. The commands decide from
 * isBold and isRed, so a mark is drawn only after its database write has gone through.
 */
#include "members/customfieldmarks.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "members/customfields.h"
#include "members/fieldhandler.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"

#include <QCoreApplication>

namespace fieldhandler {
namespace {

// isRed compares with exactly this colour, so a row drawn in another shade of red does not count
// as owed.
const QColor kOwed(255, 0, 0);
const QColor kClear(0, 0, 0);

QString keyOf(const Grid& grid, int row)
{
    return grid.text(row, QStringLiteral("k"));
}

QString nameOf(const Grid& grid, int row)
{
    return grid.text(row, customfields::kNameKey);
}

bool isYesNo(const Grid::CellView& cell)
{
    // The row keeps no type code; the check box editor, which the list gives to Yes/No fields
    // alone, tells the type.
    return cell.look.editKind == GridEditSettings::CheckBox;
}

// The row of a field key; -1 when the list has none.
int rowOfKey(const Grid& grid, const QString& key)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (keyOf(grid, row).compare(key, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

} // namespace

bool isBold(const Grid& grid, int row)
{
    return grid.cellView(row, customfields::kFieldColumn).look.bold;
}

bool isRed(const Grid& grid, int row)
{
    return grid.cellView(row, customfields::kFieldColumn).look.textColour == kOwed;
}

void setBold(Grid& grid, int row, bool bold)
{
    grid.cell(row, customfields::kFieldColumn).style().bold = bold;
}

void setRed(Grid& grid, int row, bool red)
{
    GridStyle& style = grid.cell(row, customfields::kFieldColumn).style();
    style.textColour = red ? kOwed : kClear;
    // The selected colour follows, so the mark stays visible while the row is selected.
    style.selectedTextColour = style.textColour;
}

bool emptyatload(const Grid& grid, int row)
{
    const Grid::CellView cell = grid.cellView(row, customfields::kValueColumn);
    if (isYesNo(cell))
        return cell.check == Qt::PartiallyChecked;
    // Not trimmed, unlike blank(): a value of two spaces counts as filled here and as empty there.
    return grid.text(row, customfields::kValueKey).isEmpty();
}

bool blank(const Grid& grid, int row)
{
    const Grid::CellView cell = grid.cellView(row, customfields::kValueColumn);
    if (isYesNo(cell))
        return cell.check == Qt::PartiallyChecked;
    return grid.text(row, customfields::kValueKey).trimmed().isEmpty();
}

void markcustomfields(Grid& grid, const QString& requestKey)
{
    for (const MandatoryField& mandatory : gMandatory()) {
        // An empty key would match the first row that has no key and mark the wrong field.
        if (mandatory.fieldk.isEmpty())
            continue;
        const int row = rowOfKey(grid, mandatory.fieldk);
        if (row < 0)
            continue;
        setBold(grid, row, true);
        if (emptyatload(grid, row))
            setRed(grid, row, true);
    }
    // This second pass only adds red, so a requested field is red even when it holds a value, and
    // a mandatory one keeps its bold.
    const auto requested = DBCalls::gConn().openNative(
        QStringLiteral("select fieldk from datareq where student = ? and src = 1 "
                       "and fieldk is not null"),
        {requestKey});
    for (; !requested->eof(); requested->moveNext()) {
        const int row = rowOfKey(grid, requested->value(0).toString());
        if (row >= 0)
            setRed(grid, row, true);
    }
}

std::optional<bool> togglemandatory(Grid& grid, int row, bool refresh, bool setting,
                                    const QString& requestKey)
{
    const QString key = keyOf(grid, row);
    if (key.isEmpty())
        return std::nullopt;
    // A plain toggle reverses what the row shows and ignores `setting`; a refresh takes `setting`
    // as it is.
    const bool make = refresh ? setting : !isBold(grid, row);
    if (!refresh) {
        try {
            // Declared inside the try block, so the transaction has ended before the handler
            // reloads the mandatory list.
            Db::Transaction tx(DBCalls::gConn());
            rebuildmissingcustom(nameOf(grid, row), key, make);
            if (make)
                addMandatoryCustom(nameOf(grid, row), key);
            else
                deleteMandatoryCustom(key);
            tx.commit();
        } catch (...) {
            // Rolled back: the copy follows the table again, and the row has not changed.
            loadmandatory();
            throw;
        }
    }
    setBold(grid, row, make);
    if (make) {
        if (blank(grid, row))
            setRed(grid, row, true);
    } else {
        // A field that is no longer mandatory stays red while the member still has a request for
        // it.
        setRed(grid, row, isrequested(requestKey, {}, key));
    }
    return make;
}

void togglerequested(Grid& grid, int row, bool setting, const QString& requestKey)
{
    const QString key = keyOf(grid, row);
    if (key.isEmpty()) {
        Dialogs::inform(QCoreApplication::applicationName(), QStringLiteral("can't happen?"),
                        Dialogs::Icon::None);
        return;
    }
    // Withdrawing would turn the row black although the mandatory field is still owed.
    if (!setting && isBold(grid, row) && blank(grid, row)) {
        refusewithdrawal();
        return;
    }
    Db::Connection& conn = DBCalls::gConn();
    const bool red = isRed(grid, row);
    // The database is touched only where the look and `setting` disagree; repeating a command does
    // nothing.
    if (red && !setting) {
        conn.execNative(
            QStringLiteral("delete from datareq where student = ? and fieldk = ? and src = 1"),
            {requestKey, key});
        setRed(grid, row, false);
    } else if (!red && setting) {
        conn.execNative(QStringLiteral("insert or ignore into datareq (student, field, fieldk, "
                                       "src) values (?, ?, ?, 1)"),
                        {requestKey, nameOf(grid, row), key});
        setRed(grid, row, true);
    }
}

void customchanged(Grid& grid, int row, const QString& requestKey)
{
    const QString key = keyOf(grid, row);
    // A requested field leaves here with its red intact, whether or not the edit filled it.
    if (key.isEmpty() || isrequested(requestKey, {}, key) || !isMandatoryCustom(key))
        return;
    const bool empty = blank(grid, row);
    setRed(grid, row, empty);
    if (empty)
        setBold(grid, row, true);
}

} // namespace fieldhandler
