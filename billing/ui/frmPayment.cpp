/*
 * Builds the transaction window, chooses its payer and keeps its money figures up to date. setup
 * takes the payer and the bills either from a list or from a member key, and setpayer loads that
 * member's credit. From then on recalc is the centre: it reads the bill rows and the two amount
 * boxes, lets m_totals work out the money, writes the result back to the rows and labels, and ends
 * in checkok, which decides whether OK is offered. The payer, the credit and the totals are
 * members shared by these steps, so they must be set before recalc or checkok reads them.
 */
#include "billing/ui/frmPayment.h"

#include "billing/ui/FinancialsControls.h"
#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/ListCodeBills.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/datepicker/ui/DayCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Db::Currency;

namespace {

// Font and palette are changed on copies and set back, so everything but the weight and the text
// colour stays as it was. A default TotalsLabel carries no text of its own.
void showFigure(QLabel* label, const Billing::TotalsLabel& look)
{
    label->setText(look.text);
    QFont font = label->font();
    font.setBold(look.bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(look.rgb));
    label->setPalette(palette);
}

} // namespace

frmPayment::frmPayment(QWidget* parent)
    : QWidget(parent), RecordFrame(this, lcPayment()), m_tlstBills(new GridView(this)),
      m_lblPayer(new QLabel(kNonMember, this)),
      m_chkfor(new QCheckBox(tr("Transaction for:"), this)), m_vwhen(new QCalendarWidget(this)),
      m_txtpay(new QLineEdit(this)), m_txtcredit(new QLineEdit(this)),
      m_lblinitial(new QLabel(this)), m_lblalloc(new QLabel(this)), m_lblowing(new QLabel(this)),
      m_lbltotal(new QLabel(this)), m_cmdOK(new QPushButton(tr("OK"), this))
{
    WindowKinds::mark(this, PaymentKind);
    setWindowTitle(tr("Payment Editor"));
    m_tlstBills->setObjectName(QStringLiteral("tlstBills"));
    m_txtpay->setObjectName(QStringLiteral("txtpay"));
    m_txtcredit->setObjectName(QStringLiteral("txtcredit"));
    DayCalendar::pickOnly(m_vwhen);
    m_vwhen->setSelectedDate(Clock::today());

    const auto named = [](QWidget* control, const char* name) {
        control->setObjectName(QLatin1String(name));
        return control;
    };
    // These labels and buttons have no member pointer unless the result is stored below, so the
    // object name is what findChild can look them up by.
    const auto caption = [&](const char* name, const QString& text) {
        return static_cast<QLabel*>(named(new QLabel(text, this), name));
    };
    const auto button = [&](const char* name, const QString& text) {
        return static_cast<QPushButton*>(named(new QPushButton(text, this), name));
    };
    named(m_lblPayer, "lblPayer");
    named(m_chkfor, "chkfor");
    named(m_vwhen, "vwhen");
    named(m_lblinitial, "lblinitial");
    named(m_lblalloc, "lblalloc");
    named(m_lblowing, "lblowing");
    named(m_lbltotal, "lbltotal");
    named(m_cmdOK, "cmdOK");
    caption("Label1", tr("Amount Received:"));
    caption("Label2", tr("Amount in Credit:"));
    caption("Label3", tr("Retained Credit:"))
        ->setToolTip(tr("Click here to autoassign remaining funds to credit"));
    caption("Label6", tr("Owing:"));
    caption("Label7", tr("Allocated:"));
    caption("lblchange", tr("Change:"))
        ->setToolTip(tr("Click here to autoassign remaining funds to change"));
    m_cmdCredit = button("cmdCredit", tr("Retained Credit:"));
    m_cmdCredit->setToolTip(
        tr("Push this button to assign all remaining funds to retained credit."));
    button("cmdCHANGE", tr("Change:"))
        ->setToolTip(tr("Push this button to give all unallocated funds back as change."));
    button("cmddrawer", tr("$ CashDrawer"));
    m_cmdshowitems = button("cmdshowitems", tr("Show Items Window"));
    button("cmdimport", tr("Import an order"));
    m_cmdCancel = button("cmdCancel", tr("Cancel"));
    // Offered once the totals allow the transaction.
    m_cmdOK->setEnabled(false);

    QString sortKeys;
    ListCode::billCols(bills(), sortKeys);

    // textChanged is also emitted when code sets the text, not just when the user types. A recalc
    // started from inside another one is turned away by the running() test.
    connect(m_txtpay, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &frmPayment::recalc));
    connect(m_txtcredit, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &frmPayment::recalc));
    wireBillEditing();
    wireCommands();
}

QString frmPayment::reuseKey() const
{
    return Routines::paymentReuseKey(payerk, fixedpayerk);
}

// Const, yet it hands out a grid that can be changed: the window only holds a pointer to the view,
// so const methods such as checkok can use it too.
Grid& frmPayment::bills() const
{
    return m_tlstBills->grid();
}

// A row handed over without its list (a stock drop onto a member row) cannot be read here: the
// key that comes with it names the member.
void frmPayment::setup(const QString& payerKey, QObject* sourceList, int /*sourceRow*/,
                       const QString& fixedPayerKey)
{
    m_vwhen->setSelectedDate(Clock::today());
    Grid* list = GridView::gridOf(sourceList);
    // A member window with nothing selected would hand over no rows, and its current row need not
    // be the member meant. The key passed in decides then.
    const bool memberWindowWithoutSelection =
        list && list->selectedCount() == 0 &&
        WindowKinds::isOn(GridView::viewOf(*list), StudentKind);
    // The payer must be set first, because add_all_from_family starts from payerk. It may meet
    // orders that the drop has just added; add_order passes over those by their order key.
    if (list && !memberWindowWithoutSelection) {
        payerfromlist(*list);
        MY_tlstBills_DragDrop(list);
        add_all_from_family();
    } else {
        setup_by_studentk(payerKey);
    }
    fixedpayerk = fixedPayerKey;
    // A fixed payer locks both the tick box and the payer label, so neither can be used to change
    // whom the transaction is for.
    if (!fixedpayerk.isEmpty()) {
        m_chkfor->setEnabled(false);
        m_lblPayer->setEnabled(false);
    }
    recalc();
    fitToContents();
}

void frmPayment::fitToContents()
{
    using namespace BillCells;
    ListCode::fitcolumns(*m_tlstBills, nullptr,
                         {kFirstColumn, kDescColumn, kDetailColumn, kPriceColumn, kOwingColumn,
                          kPayColumn, kSuppliedColumn});
    ListCode::fitwindow(*this, *m_tlstBills);
}

void frmPayment::setup_by_studentk(const QString& key)
{
    const auto member = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT members.*, maxofresult, [Level] FROM Members LEFT JOIN "
                       "[Member - Current Grade] ON Members.k = [Member - Current Grade].k "
                       "WHERE members.k = ?"),
        {key});
    // When the member is not found, only the key is filled in. The unpaid items are still read,
    // and their rows then carry the key without a name or number.
    BillCells::BillLine values;
    values.memberKey = key;
    if (!member->eof()) {
        values.memberNumber = member->textOr(QStringLiteral("membership number"), {});
        values.firstName = member->textOr(QStringLiteral("given names"), {});
        values.lastName = member->textOr(QStringLiteral("surname"), {});
        values.beltKey = member->textOr(QStringLiteral("maxofresult"), {});
        values.grade = member->textOr(QStringLiteral("Level"), {});
        setpayer(key, values.memberNumber, values.firstName, values.lastName, {}, values.beltKey);
    }
    addUnpaid(QStringLiteral("select * from ordersowingmoney where [studentk]=?"), key, &values);
}

void frmPayment::setpayer(const QString& key, const QString& number, const QString& first,
                          const QString& last, const QString& grade, const QString& belt)
{
    // An empty key unticks the box, shows the non-member caption and sets the credit to zero, but
    // payerk and the remembered names keep their values. Code that needs the member therefore has
    // to ask m_chkfor first, as openPicker and add_items do.
    if (key.isEmpty()) {
        m_chkfor->setChecked(false);
        m_lblPayer->setText(kNonMember);
        creditavailable = {};
    } else {
        payerk = key;
        m_number = number;
        m_first = first;
        m_last = last;
        m_grade = grade;
        m_belt = belt;
        // First name Ann, last name Lee and number 1042 give "Ann Lee (1042)".
        m_payerCaption =
            first + QLatin1Char(' ') + last + QStringLiteral(" (") + number + QLatin1Char(')');
        m_lblPayer->setText(m_payerCaption);
        m_chkfor->setChecked(true);
        creditavailable = Billing::creditof(payerk);
    }
    m_lblinitial->setText(
        Db::jetFormat(QVariant::fromValue(creditavailable), QStringLiteral("Currency")).toString());
    // Comes after creditavailable is set, since the totals count on it, and before retitle, which
    // copies the label's text.
    recalc();
    retitle();
}

void frmPayment::payerfromlist(Grid& list)
{
    const GridView* view = GridView::viewOf(list);
    if (WindowKinds::isOn(view, StockLibraryKind)) {
        // The stock library's items belong to no one.
        setpayer({}, {}, {}, {}, {}, {});
        return;
    }
    // The payer comes from the current row, not from the selection, so with several rows selected
    // just one of them names the payer. Without a current row, or on a row of another kind, the
    // payer stays as it was.
    const int row = list.currentRow();
    if (row > -1) {
        const QString kind = list.text(row, BillCells::kIs);
        if (kind == QLatin1String("Student") || kind == BillCells::kOrder ||
            kind == QLatin1String("Payment"))
            setpayer(menus::rowMemberKey(list, row), list.text(row, BillCells::kNumber),
                     list.text(row, BillCells::kFirst), list.text(row, BillCells::kLast),
                     list.text(row, BillCells::kGrade), {});
    }
    retitle();
}

void frmPayment::retitle()
{
    setWindowTitle(QStringLiteral("Transaction-") + m_lblPayer->text());
}

// Gives one entry for each grid row, in grid order. putBillRows relies on that: entry 2 goes back
// into row 2, so rows must not be added, removed or sorted between the two calls. Owing is not
// read because the totals deliver it.
std::vector<Billing::BillMoney> frmPayment::billRows() const
{
    const Grid& grid = bills();
    std::vector<Billing::BillMoney> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        Billing::BillMoney money;
        money.price = BillCells::money(grid, row, BillCells::kPrice);
        money.paid = BillCells::money(grid, row, BillCells::kPaid);
        money.pay = BillCells::money(grid, row, BillCells::kPay);
        money.locked = grid.value(row, BillCells::kLocked).toBool();
        money.supplied = grid.text(row, BillCells::kSupplied);
        rows.push_back(money);
    }
    return rows;
}

void frmPayment::putBillRows(const std::vector<Billing::BillMoney>& rows)
{
    Grid& grid = bills();
    // The earlier redraw state is restored instead of being switched on, so a caller that has
    // already turned redrawing off keeps it off.
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    for (int row = 0; row < int(rows.size()); ++row) {
        grid.setValue(row, BillCells::kOwing, QVariant::fromValue(rows[row].owing));
        grid.setValue(row, BillCells::kPay, QVariant::fromValue(rows[row].pay));
    }
    grid.setRedraw(redraw);
}

void frmPayment::recalc()
{
    // Does nothing while the window is hidden, so bills added before it is shown leave the totals
    // untouched. The second test stops a recalc that is set off by the changes of one still
    // running.
    if (!isVisible() || m_totals.running())
        return;
    std::vector<Billing::BillMoney> rows = billRows();
    // Passed along so that the box being typed in can be told from the other one and is not
    // rewritten under the cursor.
    const auto* focused = qobject_cast<const QLineEdit*>(focusWidget());
    // The boxes keep their cents once the focus leaves them.
    bool readable = true;
    // Handed to m_totals.recalc rather than called here; it also sets readable, which the change
    // label needs further down.
    const auto read = [&] {
        const std::optional<Currency> received =
            Financials::getandfixval(m_txtpay, focused, QStringLiteral("0.00"));
        const std::optional<Currency> retained =
            Financials::getandfixval(m_txtcredit, focused, QStringLiteral("0.00"));
        // If the received box holds 50.00 and the credit box holds no amount, the totals work with
        // 50.00 and 0 while readable turns false.
        readable = received && retained;
        // A box that holds no amount counts as 0 here; nothing is taken while it does.
        return Billing::TypedAmounts{received.value_or(Currency()), retained.value_or(Currency())};
    };
    // On false the rows, the labels and the OK button all stay as the last completed run left
    // them.
    if (!m_totals.recalc(rows, creditavailable, read))
        return;
    putBillRows(rows);
    // Stored before checkok is called, because it reads these members and not m_totals.
    allocated = m_totals.allocated();
    owingnet = m_totals.owingnet();
    change = m_totals.change();
    showFigure(m_lblalloc, m_totals.allocatedLabel());
    showFigure(m_lblowing, m_totals.owingLabel());
    // No change is shown of an amount that was not taken: the box in the bad-amount look says
    // what is wrong.
    showFigure(m_lbltotal, readable ? m_totals.changeLabel() : Billing::TotalsLabel{});
    checkok();
    retitle();
}

void frmPayment::checkok()
{
    // The boxes are read again from their text, so the check does not see the 0 that recalc puts
    // in place of an unreadable amount.
    Billing::OkInputs in{m_chkfor->isChecked(),
                         TypedNumbers::amount(m_txtpay->text()),
                         TypedNumbers::amount(m_txtcredit->text()),
                         creditavailable,
                         allocated,
                         change,
                         owingnet,
                         {}};
    // Every row adds an entry, including rows without a tick box, whose entry is empty. The
    // position in supplyTicks is thus the row number.
    for (int row = 0; row < bills().rowCount(); ++row)
        in.supplyTicks.push_back(supplyTick(row));
    // The reason doubles as the answer: an empty text means the transaction can be taken, and
    // anything else keeps m_okAllowed false and goes to the button.
    const QString whyNot = Billing::whyNotOk(in);
    m_okAllowed = whyNot.isEmpty();
    Routines::allowCommand(*m_cmdOK, whyNot);
}
