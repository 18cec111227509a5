#include "billing/ui/frmPayment.h"

#include "billing/ui/FinancialsControls.h"
#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "lists/ui/ListCodeBills.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Db::Currency;

namespace {

const QString kNonMember = QStringLiteral("NON-REGISTERED PERSON");

// The window a list sits on, by kind ("frmStudent").
QString ownerKind(const Grid& list)
{
    const GridView* view = GridView::viewOf(list);
    return view ? WindowFactory::kindOf(view->window()) : QString();
}

Currency moneyOf(const Grid& grid, int row, const QString& key)
{
    return Currency::fromVariant(grid.value(row, key)).value_or(Currency());
}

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
    : QWidget(parent), m_tlstBills(new GridView(this)), m_lblPayer(new QLabel(kNonMember, this)),
      m_chkfor(new QCheckBox(tr("Transaction for:"), this)), m_vwhen(new QCalendarWidget(this)),
      m_txtpay(new QLineEdit(this)), m_txtcredit(new QLineEdit(this)),
      m_lblinitial(new QLabel(this)), m_lblalloc(new QLabel(this)), m_lblowing(new QLabel(this)),
      m_lbltotal(new QLabel(this)), m_cmdOK(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("frmPayment"));
    setWindowTitle(tr("Payment Editor"));
    m_tlstBills->setObjectName(QStringLiteral("tlstBills"));
    m_txtpay->setObjectName(QStringLiteral("txtpay"));
    m_txtcredit->setObjectName(QStringLiteral("txtcredit"));
    m_vwhen->setSelectedDate(Clock::today());

    auto* label3 = new QLabel(tr("Retained Credit:"), this);
    label3->setToolTip(tr("Click here to autoassign remaining funds to credit"));
    auto* lblchange = new QLabel(tr("Change:"), this);
    lblchange->setToolTip(tr("Click here to autoassign remaining funds to change"));
    auto* cmdCredit = new QPushButton(tr("Retained Credit:"), this);
    cmdCredit->setToolTip(tr("Push this button to assign all remaining funds to retained credit."));
    auto* cmdCHANGE = new QPushButton(tr("Change:"), this);
    cmdCHANGE->setToolTip(tr("Push this button to give all unallocated funds back as change."));
    auto* cmdCancel = new QPushButton(tr("Cancel"), this);
    // Offered once the totals allow the transaction.
    m_cmdOK->setEnabled(false);

    auto* money = new QGridLayout;
    int line = 0;
    const auto addLine = [&](QWidget* caption, QWidget* value) {
        money->addWidget(caption, line, 0);
        money->addWidget(value, line++, 1);
    };
    addLine(new QLabel(tr("Amount Received:"), this), m_txtpay);
    addLine(new QLabel(tr("Amount in Credit:"), this), m_lblinitial);
    addLine(new QLabel(tr("Allocated:"), this), m_lblalloc);
    addLine(new QLabel(tr("Owing:"), this), m_lblowing);
    addLine(label3, m_txtcredit);
    addLine(lblchange, m_lbltotal);
    addLine(cmdCredit, cmdCHANGE);

    auto* buttons = new QHBoxLayout;
    for (const QString& caption :
         {tr("$ CashDrawer"), tr("Show Items Window"), tr("Import an order")})
        buttons->addWidget(new QPushButton(caption, this));
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(cmdCancel);

    auto* payer = new QHBoxLayout;
    payer->addWidget(m_chkfor);
    payer->addWidget(m_lblPayer, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_vwhen);
    side->addLayout(money);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_tlstBills, 1);
    middle->addLayout(side);
    auto* all = new QVBoxLayout(this);
    all->addLayout(payer);
    all->addLayout(middle, 1);
    all->addLayout(buttons);

    QString sortKeys;
    ListCode::billCols(bills(), sortKeys);

    connect(m_txtpay, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &frmPayment::recalc));
    connect(m_txtcredit, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &frmPayment::recalc));
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    wireBillEditing();
    wireCommands();
}

QString frmPayment::reuseKey() const
{
    return Routines::paymentReuseKey(payerk, fixedpayerk);
}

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
    const bool memberWindowWithoutSelection =
        list && list->selectedCount() == 0 && ownerKind(*list) == QLatin1String("frmStudent");
    if (list && !memberWindowWithoutSelection) {
        payerfromlist(*list);
        MY_tlstBills_DragDrop(list);
        add_all_from_family();
    } else {
        setup_by_studentk(payerKey);
    }
    fixedpayerk = fixedPayerKey;
    if (!fixedpayerk.isEmpty()) {
        m_chkfor->setEnabled(false);
        m_lblPayer->setEnabled(false);
    }
    recalc();
}

void frmPayment::setup_by_studentk(const QString& key)
{
    const auto member = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT members.*, maxofresult, [Level] FROM Members LEFT JOIN "
                       "[Member - Current Grade] ON Members.k = [Member - Current Grade].k "
                       "WHERE members.k = ?"),
        {key});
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
        m_payerCaption =
            first + QLatin1Char(' ') + last + QStringLiteral(" (") + number + QLatin1Char(')');
        m_lblPayer->setText(m_payerCaption);
        m_chkfor->setChecked(true);
        creditavailable = Billing::creditof(payerk);
    }
    m_lblinitial->setText(
        Db::jetFormat(QVariant::fromValue(creditavailable), QStringLiteral("Currency")).toString());
    recalc();
    retitle();
}

void frmPayment::payerfromlist(Grid& list)
{
    const GridView* view = GridView::viewOf(list);
    if (view && view->objectName() == QLatin1String("tlstIcons")) {
        // The stock library's items belong to no one.
        setpayer({}, {}, {}, {}, {}, {});
        return;
    }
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

std::vector<Billing::BillMoney> frmPayment::billRows() const
{
    const Grid& grid = bills();
    std::vector<Billing::BillMoney> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        Billing::BillMoney money;
        money.price = moneyOf(grid, row, BillCells::kPrice);
        money.paid = moneyOf(grid, row, BillCells::kPaid);
        money.pay = moneyOf(grid, row, BillCells::kPay);
        money.locked = grid.value(row, BillCells::kLocked).toBool();
        money.supplied = grid.text(row, BillCells::kSupplied);
        rows.push_back(money);
    }
    return rows;
}

void frmPayment::putBillRows(const std::vector<Billing::BillMoney>& rows)
{
    Grid& grid = bills();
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
    if (!isVisible() || m_totals.running())
        return;
    std::vector<Billing::BillMoney> rows = billRows();
    const auto* focused = qobject_cast<const QLineEdit*>(focusWidget());
    // The boxes keep their cents once the focus leaves them.
    const auto read = [&] {
        return Billing::TypedAmounts{
            Financials::getandfixval(m_txtpay, focused, QStringLiteral("0.00")),
            Financials::getandfixval(m_txtcredit, focused, QStringLiteral("0.00"))};
    };
    if (!m_totals.recalc(rows, creditavailable, read))
        return;
    putBillRows(rows);
    allocated = m_totals.allocated();
    owingnet = m_totals.owingnet();
    change = m_totals.change();
    showFigure(m_lblalloc, m_totals.allocatedLabel());
    showFigure(m_lblowing, m_totals.owingLabel());
    showFigure(m_lbltotal, m_totals.changeLabel());
    checkok();
    retitle();
}

void frmPayment::checkok()
{
    Billing::OkInputs in{m_chkfor->isChecked(),
                         m_txtpay->text(),
                         m_txtcredit->text(),
                         creditavailable,
                         allocated,
                         change,
                         owingnet,
                         {}};
    for (int row = 0; row < bills().rowCount(); ++row)
        in.supplyTicks.push_back(supplyTick(row));
    m_okAllowed = Billing::checkok(in);
    m_cmdOK->setEnabled(m_okAllowed);
}
