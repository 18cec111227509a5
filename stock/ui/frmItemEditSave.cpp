// Storing the item: its row, its barcodes and the revaluation of its stock in one transaction.
#include "billing/TypedNumbers.h"
#include "billing/cLedgerBlock.h"
#include "billing/ui/FixedMoneyFormat.h"
#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "devices/ui/scancodectl.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/RowEditor.h"
#include "platform/db/Transaction.h"
#include "stock/StockLog.h"
#include "stock/ui/frmItemEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A reorder box: Null when both are blank, else its whole number (a blank one is 0).
QVariant itemSaveReorder(const QLineEdit* box)
{
    return TypedNumbers::leadingWhole(box->text()).value_or(0);
}

} // namespace

Db::Currency frmItemEdit::money(const QLineEdit* box, const QString& caption) const
{
    if (Routines::trimBlanks(box->text()).isEmpty())
        return {};
    if (const auto amount = FixedMoneyFormat::parse(box->text()))
        return *amount;
    throw talvora::Error(QStringLiteral("The %1 \"%2\" is not an amount. Type a price such as "
                                        "$12.50 and save again.")
                             .arg(caption, box->text()));
}

void frmItemEdit::settax(Db::RowEditor& row) const
{
    row.setValue(QStringLiteral("incTax"), chkIncTax->isChecked());
    const QString group = ComboItems::currentKey(cmbtaxgroup);
    row.setValue(QStringLiteral("taxgroup"), group.isEmpty() ? QVariant() : QVariant(group));
}

bool frmItemEdit::dosave()
{
    Billing::cLedgerBlock block;
    const QString keyBefore = m_itemk;
    const Db::RowEditor::Snapshot rowBefore = m_row->snapshot();
    const ScanGroups codesBefore = scancodes->groups();
    try {
        Db::Transaction tx(DBCalls::gConn());
        updateitem(block);
        block.post();
        tx.commit();
    } catch (...) {
        // Nothing was stored: the window forgets the keys the save handed out, so that the
        // next save inserts again.
        m_itemk = keyBefore;
        m_row->restore(rowBefore);
        scancodes->restoreGroups(codesBefore);
        throw;
    }
    m_changed = false;
    setbuttons();
    retitle();
    block.reloadaccounts();
    WindowFactory::broadcastPastErrors<ItemTreeListener>(
        lcStock(), "rebuilding the item library",
        [](ItemTreeListener& library) { library.updatehierarchy(); });
    return true;
}

void frmItemEdit::updateitem(Billing::cLedgerBlock& block)
{
    const Db::Currency buy = money(txtbuy, QStringLiteral("Default Buy Price"));
    const Db::Currency sell = money(txtsell, QStringLiteral("Default Sell Price"));
    const QString codes = m_itemk.isEmpty() ? QStringLiteral("basic") : m_itemk;
    Db::RowEditor& row = *m_row;
    if (!row.isNew()) {
        // Stock is carried at the buy price: a new price revalues what is on hand and on order.
        const Db::Currency stored =
            Db::Currency::tryFromVariant(row.value(QStringLiteral("default buy")))
                .value_or(Db::Currency());
        const Db::Currency difference = buy.roundCents() - stored.roundCents();
        if (!difference.isZero())
            block.recost(m_itemk, difference, QDateTime(Clock::today(), QTime(0, 0)));
    }
    settax(row);
    row.setValue(QStringLiteral("parent"), ComboItems::currentKey(cmbcategory).toLongLong());
    row.setValue(QStringLiteral("name"), txtname->text());
    const QByteArray picture = m_icon.exportBytes(ImageBox::StoredFormat);
    row.setValue(QStringLiteral("icon"), picture.isEmpty() ? QVariant() : QVariant(picture));
    row.setValue(QStringLiteral("default buy"), QVariant::fromValue(buy));
    row.setValue(QStringLiteral("default sell"), QVariant::fromValue(sell));
    const bool noReorder = Routines::trimBlanks(txtlevel->text()).isEmpty() &&
                           Routines::trimBlanks(txtreord->text()).isEmpty();
    row.setValue(QStringLiteral("reorderlevel"),
                 noReorder ? QVariant() : itemSaveReorder(txtlevel));
    row.setValue(QStringLiteral("minimumreorder"),
                 noReorder ? QVariant() : itemSaveReorder(txtreord));
    m_itemk = row.save();
    scancodes->savegroup(codes, m_itemk);
}
