// Saving the transaction window: its rows and boxes read into the save, the rows brought up to
// date after the commit or shown as stored after a refusal, and the lists of the members told.
#include "billing/TransactionSave.h"
#include "billing/cTax.h"
#include "billing/ui/BillCells.h"
#include "billing/ui/frmPayment.h"
#include "core/TypedNumbers.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowFactory.h"
#include "members/ui/StudentUpdater.h"
#include "platform/base/LogCategories.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <set>

using namespace BillCells;
using SaveLine = Billing::BillLine;
using Db::Currency;

namespace {

using SharedTax = std::shared_ptr<const Billing::cTax>;

QVariant moneyValue(Currency amount)
{
    return QVariant::fromValue(amount);
}

} // namespace

std::vector<SaveLine> frmPayment::saveLines() const
{
    const Grid& grid = bills();
    std::vector<SaveLine> lines;
    for (int row = 0; row < grid.rowCount(); ++row) {
        SaveLine line;
        line.row = row;
        line.k = grid.text(row, kKey);
        line.type = grid.text(row, kType);
        line.name = grid.text(row, kDesc);
        line.memberk = grid.text(row, kMemberKey);
        line.price = BillCells::money(grid, row, kPrice);
        line.pay = BillCells::money(grid, row, kPay);
        line.paid = BillCells::money(grid, row, kPaid);
        line.owing = BillCells::money(grid, row, kOwing);
        line.reprice = grid.value(row, kReprice).toBool();
        if (grid.hasValue(row, kShownPrice))
            line.shownPrice = BillCells::money(grid, row, kShownPrice);
        line.physical = grid.value(row, kPhysical).toBool();
        // Each line saves with a copy of its taxes: the row keeps its own until the commit.
        const QVariant taxes = grid.value(row, kTaxes);
        if (taxes.metaType() == QMetaType::fromType<SharedTax>()) {
            if (const SharedTax tax = taxes.value<SharedTax>())
                line.taxes = tax->clone();
        }
        const QString supplied = grid.text(row, kSupplied);
        if (supplied == QLatin1String("Return"))
            line.mark = SaveLine::Mark::Return;
        else if (supplied == QLatin1String("Cancel"))
            line.mark = SaveLine::Mark::Cancel;
        else if (!(line.supplyTick = supplyTick(row)))
            line.supplied = grid.value(row, kSupplied).toDate();
        lines.push_back(std::move(line));
    }
    return lines;
}

Billing::TransactionMoney frmPayment::saveMoney() const
{
    Billing::TransactionMoney money;
    money.payerk = payerk;
    money.forMember = m_chkfor->isChecked();
    money.date = m_vwhen->selectedDate();
    // Read as the totals read them; savetransaction saves nothing while a box holds no amount.
    money.received = TypedNumbers::amount(m_txtpay->text()).value_or(Currency());
    money.retained = TypedNumbers::amount(m_txtcredit->text()).value_or(Currency());
    money.creditavailable = creditavailable;
    money.allocated = allocated;
    money.change = change;
    money.fixedpayerk = fixedpayerk;
    return money;
}

bool frmPayment::checksupplied() const
{
    return Billing::checksupplied(saveLines());
}

bool frmPayment::amountsReadable()
{
    return TypedBoxes::readableOrSay({{m_txtpay, QStringLiteral("Amount Received")},
                                      {m_txtcredit, QStringLiteral("Retained Credit")}});
}

bool frmPayment::savetransaction()
{
    if (!amountsReadable())
        return false;
    std::vector<SaveLine> lines = saveLines();
    const Billing::TransactionMoney money = saveMoney();
    const Billing::SaveCheck check = Billing::checktransaction(money, lines);
    if (check == Billing::SaveCheck::InvalidRetainedCredit) {
        m_txtcredit->setFocus();
        m_txtcredit->selectAll();
    }
    // Refused before the change was asked for: the rows show what is stored.
    if (check == Billing::SaveCheck::ChangedMeanwhile)
        reverify();
    if (check != Billing::SaveCheck::Passed)
        return false;

    Billing::SaveResult result;
    {
        BusyPointer busy;
        result = Billing::writetransaction(money, lines, [&busy] { busy.release(); });
    }
    if (!result.saved) {
        // The rows are as they were; when another save changed their money, they show it now.
        if (result.changedMeanwhile)
            reverify();
        return false;
    }
    // Saved is saved: a refresh that fails after the commit is logged, never taken for a failed
    // save, or the window would stay open with its marks for a second booking.
    closeok = true;
    const auto refresh = [](const char* what, const std::function<void()>& work) {
        EventGuard::runLogged(lcPayment(), QString::fromLatin1(what), work);
    };
    refresh("showing the saved lines", [&] { putSavedLines(lines); });
    WindowFactory::broadcastPastErrors<ItemTreeListener>(
        lcPayment(), "rebuilding the item library after a save",
        [](ItemTreeListener& library) { library.updatehierarchy(); });
    refresh("telling the member lists of a save", [&] { broadcastmembers(result.members); });
    return true;
}

void frmPayment::putSavedLines(const std::vector<SaveLine>& lines)
{
    Grid& grid = bills();
    for (const SaveLine& line : lines) {
        const int row = line.row;
        grid.setValue(row, kKey, line.k);
        grid.setValue(row, kTaxes,
                      line.taxes ? QVariant::fromValue(SharedTax(line.taxes->clone()))
                                 : QVariant());
        grid.setValue(row, kPaid, moneyValue(line.paid));
        grid.setValue(row, kOwing, moneyValue(line.owing));
        grid.setValue(row, kReprice, false);
        grid.setValue(row, kShownPrice, moneyValue(line.price));
        showSupplied(line);
    }
}

void frmPayment::showSupplied(const SaveLine& line)
{
    Grid& grid = bills();
    GridCell supplied = grid.cell(line.row, kSuppliedColumn);
    if (line.supplied.isValid() && supplied.style().edit.kind == GridEditSettings::CheckBox) {
        supplied.style().edit.kind.reset();
        supplied.style().format = QStringLiteral("*Short Date*");
        grid.setValue(line.row, kSupplied, line.supplied);
    }
}

void frmPayment::broadcastmembers(const QStringList& members)
{
    cStudentUpdater& updater = Members::studentUpdater();
    for (const QString& member : members)
        updater.add(member, true, true, QString());
    updater.doUpdates();
}

void frmPayment::reverify()
{
    std::vector<SaveLine> lines = saveLines();
    creditavailable = Billing::reverify(lines, m_chkfor->isChecked(), payerk);
    Grid& grid = bills();
    std::set<int> kept;
    for (const SaveLine& line : lines) {
        kept.insert(line.row);
        grid.setValue(line.row, kPaid, moneyValue(line.paid));
        grid.setValue(line.row, kOwing, moneyValue(line.owing));
        grid.setValue(line.row, kPay, moneyValue(line.pay));
        grid.setValue(line.row, kPrice, moneyValue(line.price));
        if (line.shownPrice)
            grid.setValue(line.row, kShownPrice, moneyValue(*line.shownPrice));
        if (line.taxes)
            grid.setValue(line.row, kTaxes, QVariant::fromValue(SharedTax(line.taxes->clone())));
        showSupplied(line);
    }
    // Rows whose item is gone, from the bottom so the others keep their places meanwhile.
    for (int row = grid.rowCount() - 1; row >= 0; --row)
        if (!kept.count(row))
            grid.removeRow(row);
    m_lblinitial->setText(
        Db::jetFormat(QVariant::fromValue(creditavailable), QStringLiteral("Currency")).toString());
    recalc();
}
