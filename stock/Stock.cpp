/*
 * Turns stock records into the cells of a grid row and answers the small look-ups those rows need.
 * A record becomes an ItemFields, through groupedItem for a group row or inside fillsizerow for a
 * size, and setitemrow then writes it out under named cells. RowLookups and SizeCache hold what
 * many rows share, so that a rebuild or a run of child requests does not query again for each row.
 * Other functions read those cells back by name, so cell names and value types must stay in step.
 */
#include "stock/Stock.h"

#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/ListNotice.h"
#include "stock/StockLog.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace Stock {

// Fills only what the group columns hold: isstock stays false, taxgroup Null and the supplier
// texts empty. A caller that wants tax, quantity or supplier cells must set those fields before
// setitemrow.
ItemFields groupedItem(const Db::Recordset& group)
{
    ItemFields item;
    item.k = group.textOr(QStringLiteral("fk"), {});
    item.name = group.value(QStringLiteral("item"));
    item.sizek = group.value(QStringLiteral("fsizek"));
    item.size = group.value(QStringLiteral("fsize"));
    item.listorder = group.value(QStringLiteral("fsizeorder"));
    item.defaultBuy = group.currencyValue(QStringLiteral("fbuy"));
    item.defaultSell = group.currencyValue(QStringLiteral("fsell"));
    item.avail = group.value(QStringLiteral("sumofavail"));
    item.backorder = group.value(QStringLiteral("sumofbackorder"));
    return item;
}

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
constexpr int kOrdersColumn = 5;
constexpr int kNameColumn = 1;

std::shared_ptr<const Billing::cTax> taxOfGroup(const QString& taxgroup)
{
    auto tax = std::make_shared<Billing::cTax>();
    tax->setTaxgroupk(taxgroup);
    return tax;
}

// Keeps the Currency type inside the variant, which is what the first test in cellmoney looks for
// when the cell is read back.
QVariant money(Db::Currency amount)
{
    return QVariant::fromValue(amount);
}

// The number that ends the "name_sizeorder" text: "Belt" with order 3 gives "Belt 3", and a Null
// order leaves "Belt ". A value that is no whole number is used as its own text.
QString listorderText(const QVariant& listorder)
{
    if (!listorder.isValid() || listorder.isNull())
        return {};
    bool whole = false;
    const qlonglong number = listorder.toLongLong(&whole);
    return whole ? QString::number(number) : listorder.toString();
}

// A variant that was never set and one that holds a database Null both count as Null.
bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

// --- Look-ups shared by a rebuild ------------------------------------------------------------

RowLookups RowLookups::load()
{
    RowLookups lookups;
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select item, supplier from [external supplier items] where deleted is "
                       "null order by id"));
    for (; !rows->eof(); rows->moveNext()) {
        // The first supplier of an item creates its empty entry. Suppliers A and B make "A|B|";
        // the leading bar is left to suppliers(), so that an item without an entry still gives
        // "|".
        QString& list = lookups.m_suppliers[rows->textOr(QStringLiteral("item"), {})];
        list += rows->textOr(QStringLiteral("supplier"), {}) + QLatin1Char('|');
    }
    return lookups;
}

std::shared_ptr<const Billing::cTax> RowLookups::tax(const QString& taxgroup)
{
    // A group is loaded on its first request and then shared, so a hundred rows of one tax group
    // load it once.
    auto found = m_taxes.constFind(taxgroup);
    if (found == m_taxes.constEnd())
        found = m_taxes.insert(taxgroup, taxOfGroup(taxgroup));
    return *found;
}

QString RowLookups::suppliers(const QString& itemKey) const
{
    return QLatin1Char('|') + m_suppliers.value(itemKey);
}

// --- Rows --------------------------------------------------------------------------------------

void setitemrow(Grid& list, int row, const ItemFields& item, RowLookups* lookups)
{
    const auto set = [&](const char* key, const QVariant& value) {
        list.setValue(row, QString::fromLatin1(key), value);
    };
    const QString name = item.name.toString();
    set("id", item.k);
    set("is", QStringLiteral("StockItem"));
    set("isstock", item.isstock);
    list.setRowText(row, name);
    set("name", name);
    set("size", item.size);
    set("sizek", item.sizek);
    set("sizesort", item.listorder);
    set("name_sizeorder", name + QLatin1Char(' ') + listorderText(item.listorder));
    set("defaultbuy", money(item.defaultBuy));

    // Without a tax group both prices are the plain sell price: 12.50 gives 12.50 in "price" and
    // in "extax". The "taxes" cell is cleared because the row may still hold the tax object of an
    // earlier fill.
    if (isNull(item.taxgroup)) {
        list.clearValue(row, QStringLiteral("taxes"));
        set("extax", money(item.defaultSell));
        set("price", money(item.defaultSell));
    } else {
        const QString group = item.taxgroup.toString();
        // Each row holds its own copy: whoever takes the row's tax object may work on it.
        std::shared_ptr<const Billing::cTax> tax =
            lookups ? std::make_shared<const Billing::cTax>(*lookups->tax(group))
                    : taxOfGroup(group);
        const Billing::cTax::Totals totals = tax->applytaxes(item.inctax, item.defaultSell);
        set("taxes", QVariant::fromValue(tax));
        set("price", money(totals.inclusive));
        set("extax", money(totals.exclusive));
    }

    // A Null stock level shows as 0, while a Null backorder is passed on as Null. Rows that are
    // not stock items get neither cell written.
    if (item.isstock) {
        set("qty", isNull(item.avail) ? QVariant(0) : item.avail);
        set("orders", item.backorder);
    }

    set("extk", item.extk);
    set("catcode", item.supplierCode);
    set("supplierList", lookups ? lookups->suppliers(item.k) : getitemsuppliers(item.k));

    // Column 5 exists only from six columns up, hence the count test on the row's own level. The
    // test is for Null, so a backorder of 0 is marked too. Red is set for the selected state as
    // well, so a selected size keeps its colour.
    if (!isNull(item.backorder) && list.columnLevelOfRow(row).columnCount() > kOrdersColumn) {
        GridStyle& orders = list.cell(row, kOrdersColumn).style();
        orders.bold = true;
        if (!isNull(item.sizek)) {
            orders.textColour = kRed;
            orders.selectedTextColour = kRed;
        }
    }
}

// Defined here because the header only declares Db::Recordset, and the unique_ptr needs the full
// type to delete it.
SizeCache::SizeCache() = default;
SizeCache::~SizeCache() = default;

void SizeCache::clear()
{
    key.clear();
    sizes.reset();
}

void fillsizerow(Grid& list, SizeCache& cache, int row, int childIndex, const SizeSource& source)
{
    const int family = list.parentRow(row);
    const QString folderId = list.text(family, QStringLiteral("id"));
    const QString familyName = list.text(family, QStringLiteral("name"));
    const QString familyKey = folderId + QLatin1Char('.') + familyName;
    // The key is made of folder and family only, as in "12.Belt". It does not name the catalogue,
    // so a caller that changes the source or supplier has to clear the cache first.
    if (familyKey != cache.key || !cache.sizes) {
        cache.sizes.reset();
        // Emptied before the query and set again only after it succeeds: if opening raises, the
        // next request finds no key and tries again.
        cache.key.clear();
        cache.sizes =
            source.library
                ? DBCalls::gConn().openRecordset(
                      QStringLiteral("select * from [item types and sizes] where [parent]=? and "
                                     "[name] =? order by listorder,name, [size]"),
                      {folderId.toLongLong(), familyName})
                : DBCalls::gConn().openRecordset(
                      QStringLiteral("select * from [supplier - item types and sizes] where "
                                     "[parent]=? and [name] =? and supplier=? order by "
                                     "listorder,name, [size]"),
                      {folderId.toLongLong(), familyName, source.supplierKey});
        cache.key = familyKey;
    }

    Db::Recordset& sizes = *cache.sizes;
    try {
        // An index outside the records leaves the row untouched. Otherwise the walk restarts at
        // the first record each time, because children may be asked for in any order: index 2
        // takes two steps and lands on the third size.
        if (childIndex < 0 || childIndex >= sizes.recordCount())
            return;
        sizes.moveFirst();
        for (int i = 0; i < childIndex; ++i)
            sizes.moveNext();
        ItemFields item;
        item.k = sizes.textOr(QStringLiteral("k"), {});
        item.name = sizes.value(QStringLiteral("name"));
        item.sizek = sizes.value(QStringLiteral("sizek"));
        item.size = sizes.value(QStringLiteral("size"));
        item.listorder = sizes.value(QStringLiteral("listorder"));
        item.defaultBuy = sizes.currencyValue(QStringLiteral("default buy"));
        item.defaultSell = sizes.currencyValue(QStringLiteral("default sell"));
        item.taxgroup = sizes.value(QStringLiteral("taxgroup"));
        item.inctax = sizes.boolValue(QStringLiteral("inctax"));
        item.avail = sizes.value(QStringLiteral("avail"));
        item.backorder = sizes.value(QStringLiteral("backorder"));
        item.isstock = sizes.boolValue(QStringLiteral("isstock"));
        // Only the supplier query is read for these two fields; library sizes keep them empty.
        if (!source.library) {
            item.extk = sizes.textOr(QStringLiteral("extk"), {});
            item.supplierCode = sizes.textOr(QStringLiteral("supplier code"), {});
        }
        // No RowLookups is passed, so each size loads its own tax object and supplier list.
        setitemrow(list, row, item);
        // The library's sizes are named by their family: their name cells are not edited.
        if (source.library)
            list.cell(row, kNameColumn).style().edit.start = GridEditSettings::Never;
    } catch (const talvora::Error& e) {
        // The row stays as the grid had it.
        ListNotice::incomplete(
            list, lcStock(),
            QStringLiteral("Not all the sizes of %1 could be read; the list is incomplete.")
                .arg(familyName),
            e.message());
    }
}

void loadstockicon(Grid& list, int row, const Db::Recordset& records, const QString& field)
{
    // A Null or empty field and bytes that are no picture return before the cell is touched. A
    // read error is only logged, as a row is still usable without its picture.
    try {
        const QByteArray bytes = records.value(field).toByteArray();
        QImage picture;
        if (bytes.isEmpty() || !picture.loadFromData(bytes))
            return;
        list.cell(row, kNameColumn).style().picture = QIcon(QPixmap::fromImage(picture));
    } catch (const talvora::Error& e) {
        // A picture that cannot be read leaves the cell without one.
        qCWarning(lcStock).noquote() << "A stock picture was not shown:" << e.message();
    }
}

// --- Look-ups ----------------------------------------------------------------------------------

Db::Currency cellmoney(const QVariant& value)
{
    // The order matters: a Currency is taken as it is, and text goes to the parser for typed
    // amounts before the general conversion can see it. Whatever fails to convert ends as 0.
    if (value.metaType() == QMetaType::fromType<Db::Currency>())
        return value.value<Db::Currency>();
    if (value.typeId() == QMetaType::QString)
        return TypedNumbers::amount(value.toString()).value_or(Db::Currency());
    return Db::Currency::tryFromVariant(value).value_or(Db::Currency());
}

Db::Currency getdefaultbuy(const QString& itemKey)
{
    return DBCalls::getdefaultbuy(itemKey);
}

QString getitemsuppliers(const QString& itemKey)
{
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select supplier from [external supplier items] where deleted is null and "
                       "item=? order by id"),
        {itemKey});
    // Bars enclose every supplier, as in "|A|B|", so a search for "|A|" cannot hit a supplier
    // called AB. RowLookups::suppliers must build the same text.
    QString list = QStringLiteral("|");
    for (; !rows->eof(); rows->moveNext())
        list += rows->textOr(QStringLiteral("supplier"), {}) + QLatin1Char('|');
    return list;
}

bool setsuppliercost(const QString& supplierKey, Grid& list, int row, bool setCost)
{
    const QString itemKey = list.text(row, QStringLiteral("id"));
    const auto listed = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [external supplier items] where supplier=? and item=? and "
                       "deleted is null"),
        {supplierKey, itemKey});
    // Only "code" is cleared for an unlisted item; cost, total, catalogue key and the row's look
    // stay as they were.
    if (listed->eof()) {
        list.setValue(row, QStringLiteral("code"), QString());
        return false;
    }
    // The look is reset even when setCost is false, so a mere check also removes an earlier colour
    // or picture.
    GridStyle& look = list.rowStyle(row);
    look.textColour = kBlack;
    look.picture = QIcon();
    if (setCost) {
        const Db::Currency cost = listed->currencyValue(QStringLiteral("buy"));
        list.setValue(row, QStringLiteral("Cost"), QVariant::fromValue(cost));
        list.setValue(row, QStringLiteral("code"), listed->value(QStringLiteral("supplier code")));
        list.setValue(row, QStringLiteral("supplieritemk"), listed->value(QStringLiteral("k")));
        // "qty" must be in the row before this call. A cost of 4.20 with a quantity of 3 gives a
        // total of 12.60; a quantity that is no number counts as 0 and so makes the total 0.
        const qint64 qty = list.value(row, QStringLiteral("qty")).toLongLong();
        list.setValue(row, QStringLiteral("total"), QVariant::fromValue(cost * qty));
    }
    return true;
}

} // namespace Stock
