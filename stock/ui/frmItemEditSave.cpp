// Storing the item: its row, its barcodes and the revaluation of its stock in one transaction.
#include "billing/cLedgerBlock.h"
#include "billing/ui/FixedMoneyFormat.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/TypedCells.h"
#include "core/TypedNumbers.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "devices/ui/scancodectl.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/RowEditor.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "stock/ItemSizes.h"
#include "stock/RefusedByName.h"
#include "stock/StockItemRecord.h"
#include "stock/StockLog.h"
#include "stock/ui/frmItemEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace {

// A reorder box: Null when both are blank, else its whole number (a blank one is 0); its
// validator lets nothing else be typed.
QVariant itemSaveReorder(const QLineEdit* box)
{
    return TypedNumbers::count(box->text(), {.least = 0, .most = 9'999'999}).value_or(0);
}

// A size's reorder figures are Null only when both cells are blank.
bool sizeRowWithoutReorder(const Grid& grid, int row)
{
    return Routines::trimBlanks(grid.text(row, QStringLiteral("reorder"))).isEmpty() &&
           Routines::trimBlanks(grid.text(row, QStringLiteral("minorder"))).isEmpty();
}

} // namespace

Db::Currency frmItemEdit::money(const QLineEdit* box, const QString& caption) const
{
    if (Routines::trimBlanks(box->text()).isEmpty())
        return {};
    if (const auto amount = FixedMoneyFormat::parse(box->text()))
        return *amount;
    throw talvora::Error(FixedMoneyFormat::refusal(caption, box->text()));
}

bool frmItemEdit::priceOrSay(QLineEdit* box, const QString& caption)
{
    if (Routines::trimBlanks(box->text()).isEmpty() || FixedMoneyFormat::parse(box->text()))
        return true;
    Dialogs::inform(caption, FixedMoneyFormat::refusal(caption, box->text()),
                    Dialogs::Icon::Warning);
    box->setFocus();
    return false;
}

void frmItemEdit::settax(Db::RowEditor& row) const
{
    row.setValue(QStringLiteral("incTax"), chkIncTax->isChecked());
    const QString group = ComboItems::currentKey(cmbtaxgroup);
    row.setValue(QStringLiteral("taxgroup"), group.isEmpty() ? QVariant() : QVariant(group));
}

bool frmItemEdit::dosave()
{
    if (!TypedCells::readableOrSay(tlstsizes->grid(), {sizeBuyCells(), sizeSellCells(),
                                                       sizeReorderCells(), sizeNumberCells()}))
        return false;
    if (!chksize->isChecked() && (!priceOrSay(txtbuy, QStringLiteral("Default Buy Price")) ||
                                  !priceOrSay(txtsell, QStringLiteral("Default Sell Price"))))
        return false;
    Billing::cLedgerBlock block;
    const QString keyBefore = m_itemk;
    const Db::RowEditor::Snapshot rowBefore = m_row->snapshot();
    const ScanGroups codesBefore = scancodes->groups();
    const QString familyBefore = m_family;
    // The keys the save writes into the size list, to take back when it fails.
    struct SizeKeys
    {
        int id;
        QVariant k;
        QVariant sizek;
    };
    std::vector<SizeKeys> sizesBefore;
    Grid& grid = tlstsizes->grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        sizesBefore.push_back({grid.rowId(row), grid.value(row, QStringLiteral("k")),
                               grid.value(row, QStringLiteral("sizek"))});
    try {
        Db::Transaction tx(DBCalls::gConn());
        if (chksize->isChecked())
            updateitems(block);
        else
            updateitem(block);
        block.post();
        tx.commit();
    } catch (const Db::RecordChangedError&) {
        // Nothing was stored, and trying again would fail again: the item as stored now.
        m_itemk = keyBefore;
        m_family = familyBefore;
        scancodes->restoreGroups(codesBefore);
        if (chksize->isChecked())
            showStoredFamily();
        else
            showStoredItem();
        throw;
    } catch (...) {
        // Nothing was stored: the window forgets the keys the save handed out, so that the
        // next save inserts again.
        const std::exception_ptr failure = std::current_exception();
        m_itemk = keyBefore;
        m_family = familyBefore;
        // An item without sizes is written apart from the row editor, which then holds nothing
        // to take back (and a gone row could not be read again).
        if (chksize->isChecked() || rowBefore.adding)
            m_row->restore(rowBefore);
        for (const SizeKeys& before : sizesBefore) {
            const int row = grid.rowOfId(before.id);
            for (const auto& [key, value] : {std::pair{QStringLiteral("k"), before.k},
                                             std::pair{QStringLiteral("sizek"), before.sizek}}) {
                if (value.isValid())
                    grid.setValue(row, key, value);
                else
                    grid.clearValue(row, key);
            }
        }
        scancodes->restoreGroups(codesBefore);
        try {
            std::rethrow_exception(failure);
        } catch (const Db::RecordGoneError&) {
            // A size or an item of a family gone is not the family gone.
            if (chksize->isChecked())
                showStoredFamily();
            else
                showGone();
            throw;
        }
    }
    // Saved is saved: a failure to read it again is told as such, never as a failed save.
    if (!chksize->isChecked())
        AfterSave::refresh(lcStock(),
                           {.title = QStringLiteral("Item Saved"),
                            .saved = QStringLiteral("The item was saved"),
                            .unread = QStringLiteral("the item as stored"),
                            .then = QStringLiteral("Open it again to see it.")},
                           [this] { showStoredItem(); });
    else if (!keyBefore.isEmpty())
        AfterSave::refresh(lcStock(),
                           {.title = QStringLiteral("Item Saved"),
                            .saved = QStringLiteral("The item family was saved"),
                            .unread = QStringLiteral("its sizes as stored"),
                            .then = QStringLiteral("Open it again to see them.")},
                           [this] { showStoredFamily(); });
    m_changed = false;
    setbuttons();
    retitle();
    AfterSave::refresh(lcStock(),
                       {.title = QStringLiteral("Item Saved"),
                        .saved = QStringLiteral("The item was saved"),
                        .unread = QStringLiteral("the accounts its new cost changed"),
                        .then = QStringLiteral("Open the accounts again to see it.")},
                       [&] { block.reloadaccounts(); });
    WindowFactory::broadcastPastErrors<ItemTreeListener>(
        lcStock(), "rebuilding the item library",
        [](ItemTreeListener& library) { library.updatehierarchy(); });
    return true;
}

void frmItemEdit::showGone()
{
    m_gone = true;
    if (m_row->found()) {
        loadItem(m_itemk);
        repopulate();
    }
    m_changed = false;
    setbuttons();
    retitle();
}

void frmItemEdit::updateitem(Billing::cLedgerBlock& block)
{
    const Db::Currency buy = money(txtbuy, QStringLiteral("Default Buy Price"));
    const Db::Currency sell = money(txtsell, QStringLiteral("Default Sell Price"));
    const QString codes = m_itemk.isEmpty() ? QStringLiteral("basic") : m_itemk;
    Db::RowEditor& row = *m_row;
    const bool noReorder = Routines::trimBlanks(txtlevel->text()).isEmpty() &&
                           Routines::trimBlanks(txtreord->text()).isEmpty();
    const QByteArray picture = m_icon.exportBytes(ImageBox::StoredFormat);
    if (!row.isNew()) {
        // Stock is carried at the buy price: a new price revalues what is on hand and on order.
        const Db::Currency difference =
            buy.roundCents() - StockItemRecord::loadedBuy(m_loaded).roundCents();
        if (!difference.isZero())
            block.recost(m_itemk, difference, QDateTime(Clock::today(), QTime(0, 0)));
        // A picture shown as it was loaded is not written back in another encoding.
        const QVariant icon = picture == m_loadedIcon ? m_loaded.value(QStringLiteral("icon"))
                              : picture.isEmpty()     ? QVariant()
                                                      : QVariant(picture);
        StockItemRecord::save(DBCalls::gConn(), m_loaded,
                              {txtname->text(), ComboItems::currentKey(cmbcategory), icon, buy,
                               sell, noReorder ? QVariant() : itemSaveReorder(txtlevel),
                               noReorder ? QVariant() : itemSaveReorder(txtreord),
                               chkIncTax->isChecked(), ComboItems::currentKey(cmbtaxgroup)});
        scancodes->savegroup(codes, m_itemk);
        return;
    }
    settax(row);
    row.setValue(QStringLiteral("parent"), ComboItems::currentKey(cmbcategory).toLongLong());
    row.setValue(QStringLiteral("name"), txtname->text());
    row.setValue(QStringLiteral("icon"), picture.isEmpty() ? QVariant() : QVariant(picture));
    row.setValue(QStringLiteral("default buy"), QVariant::fromValue(buy));
    row.setValue(QStringLiteral("default sell"), QVariant::fromValue(sell));
    row.setValue(QStringLiteral("reorderlevel"),
                 noReorder ? QVariant() : itemSaveReorder(txtlevel));
    row.setValue(QStringLiteral("minimumreorder"),
                 noReorder ? QVariant() : itemSaveReorder(txtreord));
    m_itemk = row.save();
    scancodes->savegroup(codes, m_itemk);
}

// An item without sizes as stored now: a later save writes only what is changed from it.
void frmItemEdit::showStoredItem()
{
    m_row =
        std::make_unique<Db::RowEditor>(DBCalls::gConn(), QStringLiteral("item types"), m_itemk);
    m_loaded = StockItemRecord::load(m_itemk);
    if (m_row->found())
        loadItem(m_itemk);
    m_changed = false;
}

Db::Currency frmItemEdit::sizeMoney(int row, const QString& key) const
{
    // Read as typed when the cell was left; a refused text never gets past the check.
    return Db::Currency::tryFromVariant(tlstsizes->grid().value(row, key)).value_or(Db::Currency());
}

void frmItemEdit::showStoredFamily()
{
    // The codes are read again with the sizes.
    scancodes->restoreGroups({});
    if (!m_itemk.isEmpty()) {
        m_row = std::make_unique<Db::RowEditor>(DBCalls::gConn(), QStringLiteral("item types"),
                                                m_itemk);
        m_row->setRecordName(QStringLiteral("item"));
        m_gone = !m_row->found() || Stock::liveFamilyItem(m_family).isEmpty();
        if (m_row->found())
            loadItem(m_itemk);
    }
    repopulate();
    // A new family keeps what was typed for it; only its sizes are stored.
    if (!m_itemk.isEmpty())
        m_changed = false;
    setbuttons();
    retitle();
}

QVariantMap frmItemEdit::sharedChanges(const QVariant& icon) const
{
    QVariantMap changed;
    if (txtname->text() != m_shown.name)
        changed.insert(QStringLiteral("name"), txtname->text());
    const QString category = ComboItems::currentKey(cmbcategory);
    if (category != m_shown.category)
        changed.insert(QStringLiteral("parent"), category.toLongLong());
    if (m_icon.exportBytes(ImageBox::StoredFormat) != m_loadedIcon)
        changed.insert(QStringLiteral("icon"), icon);
    if (chkIncTax->isChecked() != m_shown.incTax)
        changed.insert(QStringLiteral("incTax"), chkIncTax->isChecked());
    const QString taxGroup = ComboItems::currentKey(cmbtaxgroup);
    if (taxGroup != m_shown.taxGroup)
        changed.insert(QStringLiteral("taxgroup"),
                       taxGroup.isEmpty() ? QVariant() : QVariant(taxGroup));
    return changed;
}

void frmItemEdit::managesize(int row)
{
    Grid& grid = tlstsizes->grid();
    const Stock::SizeEdit size = storedSize(row);
    if (size.key.isEmpty()) {
        const QString group = ComboItems::currentKey(cmbsizegroups);
        if (group.isEmpty())
            throw talvora::Error(QStringLiteral("The size %1 was not saved: choose the size "
                                                "group it belongs to first.")
                                     .arg(size.name));
        grid.setValue(row, QStringLiteral("sizek"),
                      Stock::addSize(group, size.name, size.listOrder));
    } else if (sizeRemoved(row)) {
        Stock::refusedByName(sizeWords(row), [&] { Stock::removeSize(size.key); });
    } else if (Stock::sizeChanged(size) || sizeTicked(row) ||
               !grid.text(row, QStringLiteral("k")).isEmpty()) {
        // A size written, or made in, must still be there; one neither is none of this save's.
        Stock::refusedByName(sizeWords(row), [&] { Stock::renameSize(size); });
    }
}

Db::Currency frmItemEdit::savesizeitem(int row, const QString& key, const QVariantMap& shared)
{
    Grid& grid = tlstsizes->grid();
    const auto found = m_loadedSizes.find(key);
    const Db::LoadedRecord loaded =
        found != m_loadedSizes.end() ? found->second : StockItemRecord::load(key);
    QVariantMap values = shared;
    values.insert(QStringLiteral("[default buy]"),
                  QVariant::fromValue(sizeMoney(row, sizeBuyCells().key)));
    values.insert(QStringLiteral("[default sell]"),
                  QVariant::fromValue(sizeMoney(row, sizeSellCells().key)));
    // Figures shown as they were read stay as stored; once either is typed, both are Null only
    // when both are blank, and a blank one beside a figure is 0.
    const std::pair<TypedCells::Column, QString> figures[] = {
        {sizeReorderCells(), QStringLiteral("reorderlevel")},
        {sizeNumberCells(), QStringLiteral("minimumreorder")}};
    const bool asRead = std::all_of(std::begin(figures), std::end(figures), [&](const auto& f) {
        return grid.text(row, f.first.key) == loaded.text(f.second);
    });
    if (!asRead) {
        const bool noReorder = sizeRowWithoutReorder(grid, row);
        for (const auto& [cell, column] : figures)
            values.insert(
                column,
                noReorder
                    ? QVariant()
                    : QVariant(
                          TypedNumbers::read(grid.text(row, cell.key), cell.rule).value.toInt()));
    }
    Stock::refusedByName(sizeItemWords(row), [&] { loaded.save(DBCalls::gConn(), values); });
    return StockItemRecord::loadedBuy(loaded);
}

void frmItemEdit::updateitems(Billing::cLedgerBlock& block)
{
    Grid& grid = tlstsizes->grid();
    Db::Connection& conn = DBCalls::gConn();
    const QDateTime today(Clock::today(), QTime(0, 0));
    const QString group = ComboItems::currentKey(cmbsizegroups);
    const QByteArray picture = m_icon.exportBytes(ImageBox::StoredFormat);
    const QVariant icon = picture.isEmpty() ? QVariant() : QVariant(picture);
    const QVariantMap shared = sharedChanges(icon);
    for (int row = 0; row < grid.rowCount(); ++row) {
        managesize(row);
        QString key = grid.text(row, QStringLiteral("k"));
        if (!sizeTicked(row) || sizeRemoved(row)) {
            // A size given up: its item and barcodes go; one never stored leaves nothing.
            if (!key.isEmpty())
                Stock::refusedByName(sizeItemWords(row), [&] { Stock::giveUpItem(key); });
            continue;
        }
        const Db::Currency buy = sizeMoney(row, sizeBuyCells().key);
        if (!key.isEmpty()) {
            // Stock is carried at the buy price: a new price revalues what is on hand and on
            // order, from the price the row was read with, once it is written.
            const Db::Currency difference =
                buy.roundCents() - savesizeitem(row, key, shared).roundCents();
            if (!difference.isZero())
                block.recost(key, difference, today);
            scancodes->savegroup(grid.text(row, QStringLiteral("UID")), key);
            continue;
        }
        Db::RowEditor item(conn, QStringLiteral("item types"), key);
        item.setRecordName(QStringLiteral("item"));
        item.addNew();
        item.setValue(QStringLiteral("db"), DBCalls::gDB());
        settax(item);
        item.setValue(QStringLiteral("parent"), ComboItems::currentKey(cmbcategory).toLongLong());
        item.setValue(QStringLiteral("name"), txtname->text());
        item.setValue(QStringLiteral("icon"), icon);
        item.setValue(QStringLiteral("family"),
                      m_family.isEmpty() ? QVariant() : QVariant(m_family));
        item.setValue(QStringLiteral("sizegroup"), group);
        item.setValue(QStringLiteral("size"), grid.text(row, QStringLiteral("sizek")));
        item.setValue(QStringLiteral("default buy"), QVariant::fromValue(buy));
        item.setValue(QStringLiteral("default sell"),
                      QVariant::fromValue(sizeMoney(row, sizeSellCells().key)));
        const bool noReorder = sizeRowWithoutReorder(grid, row);
        // Read once every cell was found readable; a blank one is 0.
        const auto reorder = [&](const TypedCells::Column& cell) -> QVariant {
            return noReorder
                       ? QVariant()
                       : QVariant(
                             TypedNumbers::read(grid.text(row, cell.key), cell.rule).value.toInt());
        };
        item.setValue(QStringLiteral("reorderlevel"), reorder(sizeReorderCells()));
        item.setValue(QStringLiteral("minimumreorder"), reorder(sizeNumberCells()));
        key = item.save();
        if (m_family.isEmpty()) {
            // The first row stored founds the family and names it.
            m_family = key;
            Stock::foundFamily(key);
        }
        grid.setValue(row, QStringLiteral("k"), key);
        scancodes->savegroup(grid.text(row, QStringLiteral("UID")), key);
    }
}
