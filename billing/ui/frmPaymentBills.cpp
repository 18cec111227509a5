// The transaction window's bill list filling up: unpaid items read for a member or a family,
// order rows handed over from other lists, and new items ordered from stock through the size
// picker.
#include "billing/Financials.h"
#include "billing/cTax.h"
#include "billing/ui/frmPayment.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"

#include <QCheckBox>

using namespace BillCells;
using Db::Currency;

namespace {

// A supply date as the lists and the database hand it over: a date, or a date serial.
std::optional<QDate> dateOf(const QVariant& value)
{
    // The stored type decides, not whether a conversion would work: a text is no date here even if
    // it looks like one, and neither is an empty value. A date with a time loses its time of day.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? std::optional(value.toDate()) : std::nullopt;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? std::optional(value.toDateTime().date())
                                            : std::nullopt;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Db::dateFromSerial(value.toDouble());
    default:
        return std::nullopt;
    }
}

// The row's own copy of a tax object, so that paying one line never changes another's.
std::shared_ptr<const Billing::cTax> ownCopy(const Billing::cTax* tax)
{
    // The callers own what they pass in and may let go of it afterwards; the clone belongs to the
    // row alone.
    if (!tax)
        return nullptr;
    return std::shared_ptr<const Billing::cTax>(tax->clone());
}

// The tax of an order row of another list: its tax object, or its tax detail text.
std::shared_ptr<const Billing::cTax> taxOfRow(const QVariant& taxes, Currency price, Currency owing)
{
    using Shared = std::shared_ptr<const Billing::cTax>;
    // The type must match exactly. add_order stores its taxes in this very type, so a cell it has
    // filled is recognised here and cloned rather than read as text.
    if (taxes.metaType() == QMetaType::fromType<Shared>())
        return ownCopy(taxes.value<Shared>().get());
    if (!taxes.isValid() || taxes.isNull())
        return nullptr;
    auto tax = std::make_unique<Billing::cTax>();
    // A tax detail text does not stand alone: the object is rebuilt from it together with the
    // row's price and what is still owing.
    tax->oldorder(taxes.toString(), price, owing);
    return Shared(std::move(tax));
}

// The member behind a row of another list, as its cells name them.
BillLine memberOfRow(Grid& list, int row)
{
    BillLine member;
    member.memberKey = menus::rowMemberKey(list, row);
    member.memberNumber = list.text(row, kNumber);
    member.grade = list.text(row, kGrade);
    member.beltKey = list.text(row, QStringLiteral("beltk"));
    member.firstName = list.text(row, kFirst);
    member.lastName = list.text(row, kLast);
    return member;
}

// The size picker left showing by an earlier stock row.
SizePickerWindow* shownPicker()
{
    // Several windows may be loaded; the first visible one that is a size picker counts, and
    // hidden pickers are skipped.
    for (QWidget* window : WindowFactory::loadedInOrder()) {
        auto* picker = qobject_cast<SizePickerWindow*>(window);
        if (picker && window->isVisible())
            return picker;
    }
    return nullptr;
}

// What a stock order left showing in the picker becomes before the next one starts.
void recordShownPicker()
{
    if (SizePickerWindow* picker = shownPicker())
        picker->doOrder();
}

} // namespace

void frmPayment::add_order(const BillLine& line)
{
    Grid& grid = bills();
    // An order already listed is passed over, so overlapping sources such as a drop and the
    // family's unpaid items cannot bill it twice. New items have no order key yet and skip the
    // test, which lets the same item be listed several times.
    if (!line.orderKey.isEmpty()) {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.text(row, kKey) == line.orderKey)
                return;
    }
    // Read for two reasons: an unknown type ends the call without a row, and isstock decides below
    // how the row can be edited.
    const auto type = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [item types] where k=?"), {line.itemType});
    if (type->eof())
        return;

    {
        // The inner block ends the guard's life before recalc runs, so the totals are written with
        // this guard already gone.
        GridRedrawOff redrawOff(grid);
        const int before = grid.rowCount();
        // The row key joins the order key and the row count before adding: order 87 put into a
        // list of three rows becomes "87 3". A new item in the same place gets " 3", so its key is
        // not empty either.
        const int row = grid.addRow(line.orderKey + QLatin1Char(' ') + QString::number(before));
        const auto set = [&](const QString& key, const QVariant& value) {
            grid.setValue(row, key, value);
        };
        // A type whose isstock is null counts as not physical.
        const bool physical =
            !type->isNull(QStringLiteral("isstock")) && type->boolValue(QStringLiteral("isstock"));
        set(kIs, kOrder);
        set(kPhysical, physical);
        set(kKey, line.orderKey);
        set(kNumber, line.memberNumber);
        set(kMemberKey, line.memberKey);
        grid.cell(row, kGradeColumn).style().picture = ListCode::beltPicture(line.beltKey);
        set(kGrade, line.grade);
        set(kFirst, line.firstName);
        set(kLast, line.lastName);
        set(kSort,
            line.firstName + QLatin1Char(' ') + line.lastName + QLatin1Char(' ') + line.orderKey);
        set(kExTax, QVariant::fromValue(line.exTax));
        set(kPrice, QVariant::fromValue(line.price));
        if (!line.orderKey.isEmpty())
            set(kShownPrice, QVariant::fromValue(line.price));
        set(kTaxes, line.taxes ? QVariant::fromValue(line.taxes) : QVariant());
        set(kOwing, QVariant::fromValue(line.owing));
        set(kPaid, QVariant::fromValue(line.price - line.owing));
        set(kType, line.itemType);
        set(kDesc, line.description);
        set(kDetail, line.detail);
        // Items that are not physical get a detail cell that can be typed in; for physical ones
        // the cell keeps its settings.
        if (!physical) {
            GridEditSettings& edit = grid.cell(row, kDetailColumn).style().edit;
            edit.kind = GridEditSettings::Text;
            edit.start = GridEditSettings::CurrentCell;
        }

        const std::optional<QDate> supplied = dateOf(line.supplyDate);
        GridCell suppliedCell = grid.cell(row, kSuppliedColumn);
        // A stored order with a supply date shows that date. Every other row gets a tick box:
        // ticked for a new item that brings a date, unticked when there is none. supplyTick later
        // tells the two apart by the edit kind set here.
        if (supplied && !line.orderKey.isEmpty()) {
            set(kSupplied, *supplied);
            suppliedCell.style().format = QStringLiteral("*Short Date*");
        } else {
            suppliedCell.style().edit.kind = GridEditSettings::CheckBox;
            suppliedCell.style().edit.start = GridEditSettings::SingleClick;
            suppliedCell.setCheck(supplied ? Qt::Checked : Qt::Unchecked);
        }
        set(kLocked, false);
        if (line.newItem)
            grid.rowStyle(row).backColour = kNewItemBack;
    }
    // Runs for each added row, so the totals are right after a single add_order as well as after a
    // series of them.
    recalc();
}

std::optional<bool> frmPayment::supplyTick(int row) const
{
    GridCell cell = bills().cell(row, kSuppliedColumn);
    if (cell.style().edit.kind != GridEditSettings::CheckBox)
        return std::nullopt;
    // A partly checked box counts as not ticked.
    return cell.check() == Qt::Checked;
}

void frmPayment::MY_tlstBills_DragDrop(QObject* source)
{
    Grid* list = GridView::gridOf(source);
    if (!list)
        return;
    // The rows are taken as selected when the drop came: adding may move the selection.
    std::vector<int> rows;
    for (int i = 0; i < list->selectedCount(); ++i)
        rows.push_back(list->selectedRow(i));
    for (const int row : rows) {
        // Rows of any other kind are passed over, so a mixed selection adds what it can.
        const QString kind = list->text(row, kIs);
        if (kind == QLatin1String("Student"))
            add_all_from_student(*list, row);
        else if (kind == kOrder || kind == QLatin1String("Payment"))
            add_order_from_node(*list, row);
        else if (kind == QLatin1String("StockItem") || kind == QLatin1String("StockFamily"))
            new_order_from_source(*list, row);
    }
}

void frmPayment::add_all_from_student(Grid& list, int row)
{
    if (list.isExpanded(row)) {
        // Only what the list shows under the member: an open row without orders adds nothing.
        for (int i = 0; i < list.childCount(row); ++i)
            add_order_from_node(list, list.childRow(row, i));
        return;
    }
    // On the grading events window a member row's own key is the grading entry.
    const BillLine member = memberOfRow(list, row);
    addUnpaid(QStringLiteral("select * from ordersowingmoney where [studentk]=?"), member.memberKey,
              &member);
}

void frmPayment::add_all_from_family()
{
    // Without a payer there is no family to look up.
    if (payerk.isEmpty())
        return;
    // Finds the unpaid items of everyone who shares the payer's family, the payer included. The
    // null member makes addUnpaid take the names from each record, since the items may belong to
    // different people.
    addUnpaid(QStringLiteral("select ordersowingmoney.* from ordersowingmoney, members where "
                             "[familyk]=members.[family] and members.k=?"),
              payerk, nullptr);
}

void frmPayment::addUnpaid(const QString& sql, const QString& key, const BillLine* member)
{
    const auto rows = DBCalls::gConn().openRecordset(sql, {key});
    for (; !rows->eof(); rows->moveNext()) {
        const auto text = [&](const char* name) {
            return rows->textOr(QString::fromLatin1(name), {});
        };
        // Each record starts from a fresh copy, so nothing of one item carries over to the next.
        BillLine line = member ? *member : BillLine();
        if (!member) {
            line.memberKey = text("studentk");
            line.memberNumber = text("Membership Number");
            line.grade = text("grade");
            line.beltKey = text("beltk");
            line.firstName = text("Given Names");
            line.lastName = text("Surname");
        }
        line.orderKey = text("ordersowingmoney.Order Items.k");
        line.itemType = text("type");
        line.description = text("desc");
        line.detail = text("Description");
        line.price = rows->currencyValue(QStringLiteral("buy"));
        // add_order works out what has been paid from these two: a price of 80.00 with 30.00 owing
        // gives 50.00 paid.
        line.owing = rows->currencyValue(QStringLiteral("owing"));
        std::unique_ptr<Billing::cTax> tax = Financials::ordertax(*rows);
        // Must stay ahead of the move below, which empties tax. An item without tax has the same
        // price with and without it.
        line.exTax = tax ? tax->totalexc() : line.price;
        line.taxes = std::move(tax);
        // A null date leaves supplyDate empty, and add_order then shows an unticked box.
        if (!rows->isNull(QStringLiteral("Supply Date")))
            line.supplyDate = rows->dateValue(QStringLiteral("Supply Date"));
        add_order(line);
    }
}

void frmPayment::add_order_from_node(Grid& list, int row)
{
    // Payment rows are sent here by the drop as well, and a member's child rows may be of other
    // kinds. They end here without adding a bill.
    if (list.text(row, kIs) != kOrder)
        return;
    BillLine line = memberOfRow(list, row);
    line.orderKey = list.text(row, kKey);
    line.itemType = list.text(row, kType);
    line.description = list.text(row, kDesc);
    line.detail = list.text(row, kDetail);
    line.exTax = money(list.value(row, kExTax));
    line.price = money(list.value(row, kPrice));
    line.owing = money(list.value(row, kOwing));
    line.taxes = taxOfRow(list.value(row, kTaxes), line.price, line.owing);
    // Passed on as the cell holds it; dateOf sorts out in add_order whether it is a date at all.
    line.supplyDate = list.value(row, kSupplied);
    add_order(line);
}

void frmPayment::new_order_from_source(Grid& list, int row)
{
    // When several stock rows are dropped together, each one first has the picker left by the row
    // before it place its order. The last picker stays open for the user.
    recordShownPicker();
    const bool stockItem = list.text(row, kIs) == QLatin1String("StockItem");
    // A single stock item is named by its id. A stock family passes an empty item key, so the
    // family value alone tells the picker what to offer.
    openPicker(stockItem ? list.text(row, QStringLiteral("id")) : QString(),
               list.value(row, QStringLiteral("family")), list.text(row, QStringLiteral("name")));
}

void frmPayment::new_scanitem(const QString& itemKey)
{
    // Comes before the lookup, so the order still showing is recorded even when the scanned key
    // turns out to be unknown.
    recordShownPicker();
    const auto type = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [item types] where k=?"), {itemKey});
    if (type->eof()) {
        Dialogs::inform(QStringLiteral("Item Scanning Error"), QStringLiteral("Item not found."),
                        Dialogs::Icon::Critical);
        return;
    }
    openPicker(itemKey, type->value(QStringLiteral("family")),
               type->textOr(QStringLiteral("name"), {}));
}

void frmPayment::openPicker(const QString& itemKey, const QVariant& family, const QString& caption)
{
    // Without a registered size picker nothing opens, and the call ends quietly.
    if (!WindowFactory::has(SizePickerKind))
        return;
    // The tick box decides, not payerk, which may still hold a member while the transaction is for
    // nobody registered.
    const bool forMember = m_chkfor->isChecked();
    WindowFactory::NewWindow picker(SizePickerKind);
    picker->setup(this, itemKey, family, forMember ? payerk : QString(),
                  forMember ? m_first + QLatin1Char(' ') + m_last : QString(), caption);
    // The picker is a window of its own: it must not outlive the window it orders for.
    connect(this, &QObject::destroyed, picker.get(), &QWidget::close);
    picker.show();
}

void frmPayment::add_items(int quantity, const QString& itemKey, const QString& description,
                           Currency exTax, Currency price, const cTax* tax, const QString& detail)
{
    // The cast gives null when there is no tax or when it is of another type; ownCopy passes the
    // null on and the line goes without taxes.
    const auto* full = dynamic_cast<const Billing::cTax*>(tax);
    const bool forMember = m_chkfor->isChecked();
    // Every unit becomes a bill of its own: a quantity of 3 at 20.00 gives three rows of 20.00,
    // not one of 60.00. Zero or less adds nothing.
    for (int unit = 0; unit < quantity; ++unit) {
        BillLine line;
        if (forMember) {
            line.memberKey = payerk;
            line.memberNumber = m_number;
            line.grade = m_grade;
            line.beltKey = m_belt;
            line.firstName = m_first;
            line.lastName = m_last;
        }
        line.itemType = itemKey;
        line.description = description;
        line.detail = detail;
        line.exTax = exTax;
        line.price = price;
        // With the full price owing, add_order works out zero as already paid.
        line.owing = price;
        line.taxes = ownCopy(full);
        // Together with the empty order key, today's date makes add_order show a ticked box
        // instead of a date, so the user can still untick it.
        line.supplyDate = Clock::today();
        line.newItem = true;
        add_order(line);
    }
}
