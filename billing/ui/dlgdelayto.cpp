/*
 * Builds a two-panel dialog, payments above and calendar below, and turns a chosen day, a
 * remaining amount and an instalment amount into a list of dated payments. The caller constructs
 * it and then calls setowner, which picks the mode, fills the boxes and loads the options. After
 * that a change of day, amount or option runs down one path: refilloptions recalculates the
 * options, optionChosen notes the selected one, refilldates lists its payments and enableok
 * decides about the OK button. The grid is the only place the finished plan is held, and OK reads
 * it back from there.
 */
#include "billing/ui/dlgdelayto.h"

#include "billing/CoverageCommands.h"
#include "billing/CoverageMenuItems.h"
#include "billing/ui/EditorControls.h"
#include "billing/ui/dlgfeemodify.h"
#include "core/DBCalls.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/datepicker/ui/DayCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "recurrence/Scheduling.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <iterator>

using Db::Currency;

using EditorControls::addBox;
using EditorControls::addLabel;
using EditorControls::currencyText;

namespace {

// Background of the calendar days that setowner marks as not to be picked.
const QColor kRefused(255, 200, 200);

// The texts of one command. Each entry sets either captionBefore or fixedCaption and leaves the
// other null; setowner tests fixedCaption first and appends the day only to captionBefore.
struct Mode
{
    const char* key;
    const char* captionBefore; // the day text follows, then " to..."; null: a fixed caption
    const char* fixedCaption;
    const char* dateLabel;
};

// The keys are compared as exact text, and coveronly tests two of them by their literals, so a
// renamed key has to be changed in both places.
const Mode kModes[] = {
    {"delaycoverpay", "Delay coverage and payments from ", nullptr, "Restart on:"},
    {"splitmovecover", "Delay coverage from ", nullptr, "Restart on:"},
    {"delaypayments", "Delay payments from ", nullptr, "Start on or after:"},
    {"newcover", "New cover period from the ", nullptr, "End Date:"},
    {"movecover", nullptr, "Change coverage start date to...", "New start date:"},
    {"stretchcover", nullptr, "Stretch cover period to...", "Stretch cover to reach:"},
};

// Gives null for a key that is not in the table; setowner then leaves the window title and the
// date label as they are.
const Mode* modeOf(const QString& key)
{
    for (const Mode& mode : kModes) {
        if (key == QLatin1String(mode.key))
            return &mode;
    }
    return nullptr;
}

} // namespace

// The payment boxes sit in a panel of their own, pTop, so that setowner can hide them all in one
// step. The signals are connected last, once every widget that their handlers touch exists. The
// dialog is not ready for use until setowner has run.
dlgdelayto::dlgdelayto(QWidget* parent) : QDialog(parent)
{
    WindowKinds::mark(this, DelayToKind);
    setModal(true);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    lblPayer = addLabel(pTop, "lblPayer");
    txtnewremain = addBox(pTop, "txtnewremain");
    lblOldRemaining = addLabel(pTop, "lblOldRemaining");
    cmbpayoptions = new QComboBox(pTop);
    cmbpayoptions->setObjectName(QStringLiteral("cmbpayoptions"));
    txtinstallment = addBox(pTop, "txtinstallment");
    tlstDates = new GridView(pTop);
    tlstDates->setObjectName(QStringLiteral("tlstDates"));

    auto* remaining = new QHBoxLayout;
    remaining->addWidget(txtnewremain);
    remaining->addWidget(new QLabel(QStringLiteral("Current Remaining:"), pTop));
    remaining->addWidget(lblOldRemaining, 1);
    auto* form = new QFormLayout(pTop);
    form->addRow(QStringLiteral("Bill To:"), lblPayer);
    form->addRow(QStringLiteral("New Remaining:"), remaining);
    form->addRow(QStringLiteral("Payment Option:"), cmbpayoptions);
    form->addRow(QStringLiteral("Per Instalment:"), txtinstallment);
    form->addRow(QStringLiteral("Payments:"), tlstDates);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    lblDate = addLabel(pBottom, "lblDate", QStringLiteral("Move to:"));
    vstart = new QCalendarWidget(pBottom);
    DayCalendar::pickOnly(vstart);
    vstart->setObjectName(QStringLiteral("vstart"));
    OKButton = new QPushButton(QStringLiteral("OK"), pBottom);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), pBottom);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* calendarColumn = new QVBoxLayout;
    calendarColumn->addWidget(vstart);
    calendarColumn->addLayout(buttons);
    auto* bottom = new QHBoxLayout(pBottom);
    bottom->addWidget(lblDate, 0, Qt::AlignTop);
    bottom->addLayout(calendarColumn, 1);

    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the payment panel, so the list grows and the calendar
    // keeps its size.
    layout->addWidget(pTop, 1);
    layout->addWidget(pBottom);

    init_datelist();

    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgdelayto::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this, &dlgdelayto::CancelButton_Click);
    connect(txtnewremain, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgdelayto::txtnewremain_Change));
    connect(txtinstallment, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgdelayto::txtinstallment_Change));
    connect(cmbpayoptions, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgdelayto::cmbpayoptions_Click));
    connect(vstart, &QCalendarWidget::selectionChanged, this,
            EventGuard::guarded(this, &dlgdelayto::vstart_SelChange));
}

void dlgdelayto::init_datelist()
{
    // Columns 1 to 3 of the four started are defined here. The names date, description and amount
    // are the ones refilldates writes its values under, so they must stay the same in both.
    Grid& grid = tlstDates->grid();
    GridLevel& level = ListCode::startColumns(grid, 4);
    const ListCode::ColumnDef columns[] = {
        {"Date", "date", 1200, "*Short Date*", 0, 0, 0},
        {"Description", "description", 1400, "", 0, 0, 0},
        {"Amount", "amount", 800, "*Currency*", 0, 0, 0},
    };
    for (int i = 0; i < int(std::size(columns)); ++i)
        ListCode::defineColumn(level, i + 1, columns[i]);
}

// Tests for the two payment modes and negates, so any other key, including the empty one m_mode
// starts with, counts as asking for a day alone.
bool dlgdelayto::coveronly(const QString& mode)
{
    return mode != QLatin1String("delaycoverpay") && mode != QLatin1String("delaypayments");
}

// The owner must not be null here and must outlive the dialog's use, since its schedule is read
// now and written on closing. Meant for one call per dialog: the payment panel is hidden for a
// cover mode, and nothing here shows it again.
void dlgdelayto::setowner(dlgfeemodify* owner, const QString& mode, bool limit)
{
    m_owner = owner;
    m_mode = mode;
    const CoverageSchedule& schedule = owner->schedule();
    if (coveronly(mode)) {
        pTop->hide();
        adjustSize();
    }
    // The editor's pickdate is both input and output: here it gives the first day offered and the
    // lower limit, and on closing it carries the answer.
    m_earliest = limit ? schedule.pickdate : QDate();
    m_numberBase = CoverageCommands::numberBase(schedule);

    if (m_earliest.isValid()) {
        vstart->setMinimumDate(m_earliest);
        // The refused days of the first month that can be picked are tinted.
        QTextCharFormat refused;
        refused.setBackground(kRefused);
        // Runs from the 1st of the month to the day before the limit: for a limit of 12 March it
        // tints 1 to 11 March, and for a limit on the 1st it tints nothing.
        for (QDate day(m_earliest.year(), m_earliest.month(), 1); day < m_earliest;
             day = day.addDays(1))
            vstart->setDateTextFormat(day, refused);
    }
    {
        // Signals are held back so that setting the first day does not start a re-plan before the
        // amounts and options below are in place.
        const QSignalBlocker quiet(vstart);
        vstart->setSelectedDate(schedule.pickdate);
    }
    limitcalendar();

    // Taken after limitcalendar, so the title names the day really selected. It is set once and
    // does not follow later picks.
    const QString dayText = CoverageMenuItems::dayText(vstart->selectedDate());
    if (const Mode* known = modeOf(mode)) {
        setWindowTitle(known->fixedCaption ? QString::fromLatin1(known->fixedCaption)
                                           : QString::fromLatin1(known->captionBefore) + dayText +
                                                 QStringLiteral(" to..."));
        lblDate->setText(QString::fromLatin1(known->dateLabel));
    }
    lblPayer->setText(schedule.payername);
    // Emptied before the boxes are filled: setText runs the change handlers, and with no options
    // they can only clear the combo and the list.
    m_options.clear();
    m_chosen = -1;

    if (!coveronly(mode)) {
        const QString remaining = currencyText(schedule.remaining);
        lblOldRemaining->setText(remaining);
        txtnewremain->setText(remaining);
        // Assigned after setText, because the change handler has just set the field from the
        // displayed text; the schedule's own value replaces that reading.
        m_newRemaining = schedule.remaining;
        // The proposed instalment keeps its cents.
        m_instalment = schedule.firstpayamount;
        txtinstallment->setText(currencyText(m_instalment));
        // The options must be loaded before refilloptions, which only recalculates and lists what
        // m_options already holds.
        setconfig(schedule.contractconfigk);
        refilloptions();
    }
    enableok();
}

// Finds the contract type through the contract config and takes its undeleted options, cheapest
// first. The changed terms live only in m_options. The combo is not touched, so the caller has to
// follow with refilloptions.
void dlgdelayto::setconfig(const QString& contractconfigk)
{
    m_options.clear();
    m_chosen = -1;
    const auto keys = DBCalls::gConn().openRecordset(
        QStringLiteral("select billoptionk from [contract type bill options], [contract config] "
                       "where contractconfigk=? and [contract type bill options].contracttypek="
                       "[contract config].contracttypek and [contract type bill options].deleted "
                       "is null order by price, downpayment"),
        {contractconfigk});
    for (; !keys->eof(); keys->moveNext()) {
        cBillOption option;
        option.setBilloptionk(keys->textOr(QStringLiteral("billoptionk"), QString()));
        // What remains is paid in instalments of the amount given, from the chosen day.
        option.downpayment = Currency();
        option.bynuminstallments = false;
        option.startyears = 0;
        option.startmonths = 0;
        option.startdays = 0;
        m_options.push_back(std::move(option));
    }
}

// When called from vstart_SelChange, moving the selection raises that signal again; the second
// pass finds the day no longer below the limit, so it ends there.
void dlgdelayto::limitcalendar()
{
    // The calendar itself refuses days before its minimum; an earlier pick lands on it.
    if (m_earliest.isValid() && vstart->selectedDate() < m_earliest)
        vstart->setSelectedDate(m_earliest);
}

// Gives every option the current amounts, since their descriptions in the combo depend on them,
// and keeps the user's selection by position. Positions stay valid because m_options keeps its
// order between refills.
void dlgdelayto::refilloptions()
{
    const int remembered = cmbpayoptions->currentIndex();
    {
        // Clearing and filling the combo raise currentIndexChanged; the flag makes
        // cmbpayoptions_Click ignore these. It is reset at the end of the block, and optionChosen
        // is then called once directly.
        const QScopedValueRollback filling(m_filling, true);
        cmbpayoptions->clear();
        for (cBillOption& option : m_options) {
            option.price = m_newRemaining;
            option.perinstallment = m_instalment;
            option.recalc();
            ComboItems::addItem(cmbpayoptions, option.shortDescription(), option.billoptionk());
        }
        // Without options the date list must still be refilled, or it would go on showing the
        // previous plan.
        if (m_options.empty()) {
            m_chosen = -1;
            refilldates();
            return;
        }
        // With three options a remembered index of 2 is restored, while -1, the index of an empty
        // combo, becomes 0, so the first option is preselected.
        cmbpayoptions->setCurrentIndex(
            remembered >= 0 && remembered < int(m_options.size()) ? remembered : 0);
    }
    optionChosen();
}

void dlgdelayto::optionChosen()
{
    const int index = cmbpayoptions->currentIndex();
    cmbpayoptions->setToolTip(cmbpayoptions->currentText());
    // The combo's index serves as the index into m_options because refilloptions adds one item for
    // each option in the same order. An item without a key counts as no choice.
    m_chosen = ComboItems::currentKey(cmbpayoptions).isEmpty() ? -1 : index;
    refilldates();
}

void dlgdelayto::refilldates()
{
    Grid& grid = tlstDates->grid();
    GridRedrawOff redrawOff(grid);
    grid.clear();
    // Leaves the list empty when there is nothing to plan with. The amounts are tested as rounded
    // to cents, so an instalment of 0.004 counts as zero here.
    if (m_chosen < 0 || m_newRemaining.roundCents().isZero() || m_instalment.roundCents().isZero())
        return;
    cBillOption& option = m_options[size_t(m_chosen)];
    // Planned from the chosen day, whatever day the option usually counts from.
    const QDate day = vstart->selectedDate();
    QDate reference = day;
    option.CalculatePaymentSchedule(day, reference);
    // Instalments are numbered from 1, and the last one takes lastpayment: of four, numbers 1 to 3
    // carry perinstallment and number 4 carries the remainder.
    for (int i = 1; i <= option.installments; ++i) {
        const Currency amount =
            i < option.installments ? option.perinstallment : option.lastpayment;
        const int row = grid.addRow(QString());
        grid.setValue(row, QStringLiteral("date"), option.paymentDate(i));
        // dbdate and dbamount have no column in init_datelist; they hold the values that plan
        // reads back, apart from the displayed ones.
        grid.setValue(row, QStringLiteral("dbdate"), option.paymentDate(i));
        // The numbering continues from the base that setowner took from the schedule: with a base
        // of 3 the first row is number 4.
        grid.setValue(row, QStringLiteral("description"),
                      Scheduling::ordinalText(m_numberBase + i) + QStringLiteral(" Instalment"));
        grid.setValue(row, QStringLiteral("amount"), QVariant::fromValue(amount));
        grid.setValue(row, QStringLiteral("dbamount"), QVariant::fromValue(amount));
    }
}

void dlgdelayto::txtnewremain_Change()
{
    amountTyped(txtnewremain, m_newRemaining);
}

void dlgdelayto::txtinstallment_Change()
{
    amountTyped(txtinstallment, m_instalment);
}

// Shared by both amount boxes, with field being the member that belongs to the box. The field is
// set before refilloptions, which reads both amounts.
void dlgdelayto::amountTyped(QLineEdit* box, Currency& field)
{
    // A text that is no amount counts as 0 and is shown so; OK stays off while it stands.
    const std::optional<Currency> typed = TypedNumbers::amount(box->text());
    TypedBoxes::showReadable(box, typed.has_value());
    field = typed.value_or(Currency());
    refilloptions();
    enableok();
}

void dlgdelayto::cmbpayoptions_Click()
{
    if (m_filling)
        return;
    optionChosen();
    enableok();
}

void dlgdelayto::vstart_SelChange()
{
    // The plan starts from the chosen day, so a new day re-plans.
    limitcalendar();
    refilloptions();
    enableok();
}

// The day-only modes have no reason to hold OK back, since the calendar supplies their whole
// answer.
void dlgdelayto::enableok()
{
    Routines::allowCommand(*OKButton, coveronly(m_mode) ? QString() : whyNotOk());
}

// Gives the first reason found, so the order matters. Unreadable text is tested first, because it
// is stored as 0 and would otherwise pass as nothing left to pay.
QString dlgdelayto::whyNotOk() const
{
    if (!amountsReadable(false))
        return TypedBoxes::refusal({{txtnewremain, QStringLiteral("New Remaining")},
                                    {txtinstallment, QStringLiteral("Per Instalment")}});
    const Currency remaining = m_newRemaining.roundCents();
    const Currency instalment = m_instalment.roundCents();
    // Without a plan only an explicit nothing-left-to-pay may drop the pending payments.
    if (remaining.isZero())
        return {};
    if (remaining < Currency())
        return QStringLiteral("The New Remaining cannot be below zero.");
    if (m_chosen < 0)
        return QStringLiteral("Choose the Payment Option.");
    if (instalment <= Currency())
        return QStringLiteral("Enter the Per Instalment amount.");
    // An instalment equal to the remaining amount is allowed and pays everything at once: 100.00
    // of 100.00 passes, 120.00 of 100.00 does not.
    if (instalment > remaining)
        return QStringLiteral("The Per Instalment amount is more than the New Remaining.");
    if (tlstDates->grid().rowCount() == 0)
        return QStringLiteral("No payment is planned: see Payments.");
    return {};
}

bool dlgdelayto::amountsReadable(bool say) const
{
    return TypedBoxes::readableOrSay({{txtnewremain, QStringLiteral("New Remaining")},
                                      {txtinstallment, QStringLiteral("Per Instalment")}},
                                     say);
}

// Reads the rows back from the grid, so what is handed over is what was listed. Each payment
// carries the itemk of the chosen option; with none chosen the list is empty, and so is the
// result.
QList<PendingPayment> dlgdelayto::plan() const
{
    QList<PendingPayment> rows;
    const Grid& grid = tlstDates->grid();
    const QString recordAs = m_chosen >= 0 ? m_options[size_t(m_chosen)].itemk : QString();
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.append({grid.value(row, QStringLiteral("dbdate")).toDate(),
                     grid.value(row, QStringLiteral("dbamount")).value<Currency>(),
                     grid.value(row, QStringLiteral("description")).toString(), recordAs});
    return rows;
}

void dlgdelayto::OKButton_Click()
{
    // Runs before the test of the button so that an unreadable amount is named to the user even
    // while OK is disabled.
    if (!coveronly(m_mode) && !amountsReadable(true))
        return;
    if (!OKButton->isEnabled() || !m_owner)
        return;
    m_owner->schedule().pickdate = vstart->selectedDate();
    // The day-only modes leave the editor's payments alone. In the payment modes an empty plan is
    // handed over too, which is how a remaining amount of zero drops the pending payments.
    if (!coveronly(m_mode))
        m_owner->refillPayments(plan());
    accept();
}

void dlgdelayto::CancelButton_Click()
{
    reject();
}

// Cancel, Escape and the close box all end here. The invalid date replaces the pickdate that
// setowner read, so the caller can tell that no day was chosen.
void dlgdelayto::reject()
{
    if (m_owner)
        m_owner->schedule().pickdate = QDate();
    QDialog::reject();
}
