/*
 * Edits one payment option of a contract type: its total cost, its down payment, how the rest is
 * split into instalments and on which days they fall. Controls and m_option are kept in step both
 * ways: an edit writes its field, an amount also has m_option.recalc work out the others and write
 * them back through setText, and change() then updates the title and the OK button. m_typing and
 * m_settingLock keep those write-backs from disturbing the box in use or passing for edits by the
 * user. After construction newitem or setbilloption must be called to supply the option and its
 * contract type. save stores the option, and on a record changed or gone elsewhere loads it again
 * and passes the error on.
 */
#include "billing/ui/dlgschedpay.h"

#include "billing/cContract.h"
#include "billing/ui/EditorControls.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/DateBoxes.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormats.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DayCalendar.h"
#include "platform/datepicker/ui/PastedDateEdit.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "recurrence/Scheduling.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <limits>

using Db::Currency;
using EditorControls::addBox;
using EditorControls::addLabel;
using EditorControls::currencyText;

namespace {

// The offsets of the first payment and the weeks or months between payments: whole numbers read
// from the start of the text ("2 weeks" is 2), none below 0; a blank one is 0.
const TypedNumbers::NumberRule kOffsetRule =
    TypedNumbers::NumberRule::leadingCount(0, std::numeric_limits<qint32>::max(), false);
// The weeks or months between payments, in the box of the pattern in use: 1 at least.
const TypedNumbers::NumberRule kIntervalRule =
    TypedNumbers::NumberRule::leadingCount(1, std::numeric_limits<qint32>::max(), true);
// The number of instalments: none, or a blank, where the down payment pays it all.
const TypedNumbers::NumberRule kInstalmentsRule = TypedNumbers::NumberRule::counted();

// Shared by whyNotOk and setOkAllowed, so the button gives the same reason whichever of them set
// it.
const QString kDownPaymentOver =
    QStringLiteral("The Down Payment is more than the Total Contract Cost.");

// The position is the button's id and the weekday stored in payweekday, with Sunday 0, as
// weekdayOf counts.
const char* const kWeekdayButtons[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

QString weekdayCaption(int weekday)
{
    static const char* const captions[] = {"Sun of every", "Mon of every", "Tue of every",
                                           "Wed of every", "Thu of every", "Fri of every",
                                           "Sat of every"};
    // The clamp keeps a weekday outside 0 to 6 within the array: 9 would read as Saturday.
    return QString::fromLatin1(captions[std::clamp(weekday, 0, 6)]);
}

int weekdayOf(const QDate& date)
{
    // Qt counts Monday 1 to Sunday 7. The remainder turns Sunday's 7 into 0 and leaves the others
    // as they are.
    return date.dayOfWeek() % 7; // 0 Sunday .. 6 Saturday
}

// The week code a lock date on `date` gives: -1 .. -4 by its week, -5 among the month's last
// seven days; a day that is both in the fourth week and among the last seven keeps the
// current choice when that is one of the two.
int weekCodeOf(const QDate& date, int current)
{
    const int d = date.day();
    const int last = date.daysInMonth();
    // Days 1 to 21 cannot be among the last seven of a month, so the week alone decides: the 15th
    // gives 14 / 7 + 1 = 3, so -3.
    if (d <= 21)
        return -((d - 1) / 7 + 1);
    // In a month of 30 days the 22nd and 23rd stop here with -4 and the 29th and 30th give -5
    // below. The 24th to 28th fit both codes and go on to the last line. In a February of 28 days
    // that holds for the 22nd to the 28th.
    if (d <= last - 7)
        return -4;
    if (d >= 29)
        return -5;
    // Keeps a choice of -4 or -5 the user already made. Coming from another code, such as -2, the
    // day counts as the last of its weekday.
    return current == -4 || current == -5 ? current : -5;
}

QString testDayText(const QDate& date)
{
    return Db::jetFormat(date, QStringLiteral("dddd")).toString() + QLatin1Char(' ') +
           Db::jetFormat(date, QStringLiteral("Short Date")).toString();
}

// The id is what the group reports when the option is chosen, and the handlers store it as the
// option's value.
QRadioButton* addOption(QButtonGroup* group, QWidget* parent, const QString& name,
                        const QString& caption, int id, const QString& tip = {})
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    option->setToolTip(tip);
    group->addButton(option, id);
    return option;
}

QButtonGroup* addGroup(QObject* parent, const char* name)
{
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

} // namespace

// build connects the signals first, so filling the combos below already runs the handlers on a
// default option. newitem or setbilloption replaces that option afterwards.
dlgschedpay::dlgschedpay(QWidget* parent) : SavingDialog(parent)
{
    WindowKinds::mark(this, SchedulePaymentKind);
    build();
    // Loading: combos, the weekday captions and the lock date.
    fillcombos();
    weekdayChosen(1);
    // Follows weekdayChosen, which may have moved the box's date within its week; this sets both
    // lock boxes and the option to today.
    setLockDate(Clock::today());
    // The month box shows month and year but still holds a full date, and setLockDate reads that
    // date back.
    dlock->setDisplayFormat(QStringLiteral("MMM yyyy"));
    showLockBox();
    ComboItems::selectKey(cmbdom, QStringLiteral("1"));
}

// Makes the controls with their starting choices, lays them out and connects them last, so the
// starting choices run no handler.
void dlgschedpay::build()
{
    txtfee = addBox(this, "txtfee", QString(),
                    QStringLiteral("Sets the total amount paid by the end of the contract"));
    txtdownpayment =
        addBox(this, "txtdownpayment", QString(),
               QStringLiteral("This fee is charged on the day the contract is signed"));
    cmbRecordAs = new QComboBox(this);
    cmbRecordAs->setObjectName(QStringLiteral("cmbRecordAs"));
    cmbRecordAs->setToolTip(
        QStringLiteral("Nominate the fee type to use for recording contract payments"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Total Contract Cost:"), this));
    top->addWidget(txtfee);
    top->addWidget(new QLabel(QStringLiteral("Down Payment:"), this));
    top->addWidget(txtdownpayment);
    top->addWidget(new QLabel(QStringLiteral("Record As:"), this));
    top->addWidget(cmbRecordAs, 1);

    auto* frame = new QGroupBox(QStringLiteral("Scheduled Payments"), this);
    auto* frameLayout = new QGridLayout(frame);

    // Begin : the offset of the first instalment period and what it counts from.
    txtbeginyr = addBox(frame, "txtbeginyr", QStringLiteral("0"));
    txtbeginmon = addBox(frame, "txtbeginmon", QString());
    txtbeginday = addBox(frame, "txtbeginday", QString());
    // Owned by the dialog while its buttons belong to the frame; the group just makes the buttons
    // exclusive and reports their ids.
    OptSchedBegin = addGroup(this, "OptSchedBegin");
    QHBoxLayout* begin = EditorControls::unitRow(
        frame, QStringLiteral("Begin :"),
        {{txtbeginyr, "Years"}, {txtbeginmon, "Months"}, {txtbeginday, "Days after"}});
    begin->addWidget(addOption(OptSchedBegin, frame, QStringLiteral("OptSchedBegin0"),
                               QStringLiteral("Day Signed"), 0,
                               QStringLiteral("This schedules the first payment to fall due the "
                                              "nominated time after the Contract is Signed")));
    begin->addWidget(addOption(OptSchedBegin, frame, QStringLiteral("OptSchedBegin1"),
                               QStringLiteral("Start of Contract"), 1,
                               QStringLiteral("Delay or predate payments to align with the "
                                              "contracted period")));
    OptSchedBegin->button(0)->setChecked(true);
    frameLayout->addLayout(begin, 0, 0, 1, 2);

    // Payments : the instalments on the left, the pay-day rule on the right.
    OptInstallments = addGroup(this, "OptInstallments");
    txtinstallmentvalue = addBox(frame, "txtinstallmentvalue", QString());
    txtnuminstallments = addBox(frame, "txtnuminstallments", QString());
    lblinstallmentamount = addLabel(frame, "lblinstallmentamount", QStringLiteral("$ 0.00"));
    lblnuminstallments = addLabel(frame, "lblnuminstallments", QStringLiteral("$ 0.00"));
    lbllastpayamount = addLabel(frame, "lbllastpayamount", QStringLiteral("$ 0.00"));
    auto* amounts = new QGridLayout;
    amounts->addWidget(new QLabel(QStringLiteral("Payments :"), frame), 0, 0);
    amounts->addWidget(addOption(OptInstallments, frame, QStringLiteral("OptInstallments0"),
                                 QStringLiteral("Installment Value"), 0),
                       1, 0);
    amounts->addWidget(txtinstallmentvalue, 1, 1);
    // Shares a grid cell with the box before it. installmentKindChosen shows one of the two, so
    // the row keeps its place when the kind changes. The count below is built the same way.
    amounts->addWidget(lblinstallmentamount, 1, 1);
    amounts->addWidget(addOption(OptInstallments, frame, QStringLiteral("OptInstallments1"),
                                 QStringLiteral("# of Installments"), 1),
                       2, 0);
    amounts->addWidget(txtnuminstallments, 2, 1);
    amounts->addWidget(lblnuminstallments, 2, 1);
    amounts->addWidget(new QLabel(QStringLiteral("Last Payment Amount:"), frame), 3, 0);
    amounts->addWidget(lbllastpayamount, 3, 1);
    // The starting choice is by count, so the value box and the count label are hidden to match.
    OptInstallments->button(1)->setChecked(true);
    txtinstallmentvalue->hide();
    lblnuminstallments->hide();
    frameLayout->addLayout(amounts, 1, 0);

    optdow = addGroup(this, "optdow");
    auto* weekdays = new QHBoxLayout;
    for (int i = 0; i < 7; ++i)
        weekdays->addWidget(addOption(optdow, frame, QStringLiteral("optdow%1").arg(i),
                                      QString::fromLatin1(kWeekdayButtons[i]), i));
    optdow->button(0)->setChecked(true);

    optpattern = addGroup(this, "optpattern");
    txtweekcount = addBox(frame, "txtweekcount", QStringLiteral("1"));
    cmbfreq = new QComboBox(frame);
    cmbfreq->setObjectName(QStringLiteral("cmbfreq"));
    lblofmonth = addLabel(frame, "lblofmonth", weekdayCaption(3));
    cmbdom = new QComboBox(frame);
    cmbdom->setObjectName(QStringLiteral("cmbdom"));
    txtmonthcount = addBox(frame, "txtmonthcount", QStringLiteral("1"));
    auto* pattern = new QGridLayout;
    pattern->addLayout(weekdays, 0, 0, 1, 5);
    // The ids of the three patterns are the option's own pay modes, so patternChosen can store the
    // id as it comes.
    pattern->addWidget(addOption(optpattern, frame, QStringLiteral("optweek"), weekdayCaption(0),
                                 cBillOption::kEveryWeeks),
                       1, 0);
    pattern->addWidget(txtweekcount, 1, 1);
    pattern->addWidget(new QLabel(QStringLiteral("week(s)"), frame), 1, 2);
    pattern->addWidget(addOption(optpattern, frame, QStringLiteral("optweekofmonth"), QString(),
                                 cBillOption::kWeekdayOfMonth),
                       2, 0);
    pattern->addWidget(cmbfreq, 2, 1);
    pattern->addWidget(lblofmonth, 2, 2);
    pattern->addWidget(addOption(optpattern, frame, QStringLiteral("optmonth"), QString(),
                                 cBillOption::kDayOfMonth),
                       3, 0);
    pattern->addWidget(cmbdom, 3, 1);
    pattern->addWidget(new QLabel(QStringLiteral("of every"), frame), 3, 2);
    // Spans the rows of both monthly patterns, because one month count serves the two of them.
    pattern->addWidget(txtmonthcount, 2, 3, 2, 1);
    pattern->addWidget(new QLabel(QStringLiteral("month(s)"), frame), 2, 4, 2, 1);
    optpattern->button(cBillOption::kEveryWeeks)->setChecked(true);

    chklock = new QCheckBox(QStringLiteral("Date Locked to:"), frame);
    chklock->setObjectName(QStringLiteral("chklock"));
    chklock->setToolTip(QStringLiteral("Use this to lock payments to a cycle that passes through "
                                       "a certain date. Hit <F1> for more information. "));
    auto* lockMonth = new PastedDateEdit(frame);
    dlock = lockMonth;
    dlock->setObjectName(QStringLiteral("dlock"));
    dlock->setAccessibleName(QStringLiteral("Date Locked to"));
    DateBoxes::sayRefusedPastes(*lockMonth);
    dlock->setCalendarPopup(true);
    dlock->setEnabled(false);
    dlockday = new DateBox(frame);
    dlockday->setObjectName(QStringLiteral("dlockday"));
    dlockday->setDisplayFormat(DateFormats::shortPatternFor());
    dlockday->setAccessibleName(QStringLiteral("Date Locked to"));
    dlockday->setEnabled(false);
    // One takes the other's place: the rule's row does not move when the pattern changes.
    dlock->setMinimumWidth(dlockday->sizeHint().width());
    pattern->addWidget(chklock, 4, 2, 1, 2);
    pattern->addWidget(dlock, 4, 4);
    pattern->addWidget(dlockday, 4, 4);
    frameLayout->addLayout(pattern, 1, 1);

    cmdtest = new QPushButton(QStringLiteral("Test"), this);
    cmdtest->setObjectName(QStringLiteral("cmdtest"));
    // As a Qt::Popup the calendar is a window of its own that closes on a click outside it,
    // without running a test.
    dtestPopup = new QFrame(this, Qt::Popup);
    dtest = new QCalendarWidget(dtestPopup);
    DayCalendar::pickOnly(dtest);
    dtest->setObjectName(QStringLiteral("dtest"));
    (new QVBoxLayout(dtestPopup))->addWidget(dtest);
    QHBoxLayout* bar = buttonBar(cmdtest, OKButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frame);
    layout->addLayout(bar);

    // Edits.
    connect(txtfee, &QLineEdit::textChanged, this,
            [this] { EventGuard::run([&] { amountChanged(txtfee, m_option.price); }); });
    connect(txtdownpayment, &QLineEdit::textChanged, this, [this] {
        EventGuard::run([&] { amountChanged(txtdownpayment, m_option.downpayment); });
    });
    connect(txtinstallmentvalue, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgschedpay::installmentValueChanged));
    connect(txtnuminstallments, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &dlgschedpay::numInstallmentsChanged));
    // Connects a box to a whole-number field of the option. The reference stays good because
    // m_option is a member that is assigned to, never replaced. Text is read by the wide rule and
    // shown by the rule passed in: a 0 typed for the weeks is stored, but the weekly pattern's
    // rule refuses it in checkok, which blocks OK.
    const auto wholeBox = [this](QLineEdit* box, qint32& field, const TypedBoxes::RuleOf& rule) {
        connect(box, &QLineEdit::textChanged, this, [this, &field](const QString& text) {
            // A text refused leaves the field as it was; the box shows it. A blank one is 0.
            const TypedNumbers::TypedNumber typed = TypedNumbers::read(text, kOffsetRule);
            if (typed.readable)
                field = typed.value.toInt();
            change();
        });
        TypedBoxes::keepNumber(box, rule);
    };
    // The interval boxes get a function that looks up their rule when asked, since it changes with
    // the pattern; the offsets have a fixed one.
    const TypedBoxes::RuleOf offset = [] { return kOffsetRule; };
    wholeBox(txtbeginyr, m_option.startyears, offset);
    wholeBox(txtbeginmon, m_option.startmonths, offset);
    wholeBox(txtbeginday, m_option.startdays, offset);
    wholeBox(txtweekcount, m_option.everyweeks, [this] { return intervalRule(txtweekcount); });
    wholeBox(txtmonthcount, m_option.everymonths, [this] { return intervalRule(txtmonthcount); });
    // Leaving one of these after typing recomputes the option in eventFilter, which can then tidy
    // the box itself.
    for (QLineEdit* box : {txtfee, txtinstallmentvalue, txtnuminstallments})
        box->installEventFilter(this);

    const auto onChosen = [this](QButtonGroup* group, auto handler) {
        // A new choice toggles two buttons, the old one off and the new one on. Passing on the
        // checked one runs the handler once, with the new id.
        connect(group, &QButtonGroup::idToggled, this, [this, handler](int id, bool checked) {
            if (checked)
                EventGuard::run([&] { (this->*handler)(id); });
        });
    };
    onChosen(OptInstallments, &dlgschedpay::installmentKindChosen);
    onChosen(optdow, &dlgschedpay::weekdayChosen);
    onChosen(optpattern, &dlgschedpay::patternChosen);
    connect(OptSchedBegin, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        // 0 counts the first payment from the day of signing, 1 from the start of the contract.
        m_option.fromcontractstart = id;
        change();
    });
    connect(cmbfreq, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgschedpay::freqChosen));
    connect(cmbdom, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgschedpay::dayChosen));
    connect(cmbRecordAs, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &dlgschedpay::recordAsChosen));
    connect(chklock, &QCheckBox::toggled, this,
            EventGuard::guarded(this, &dlgschedpay::lockTicked));
    // Each box names itself, so that lockDateChangedByUser updates the other and leaves the one
    // being edited alone.
    connect(dlock, &QDateEdit::dateChanged, this, [this](const QDate& lock) {
        EventGuard::run([&] { lockDateChangedByUser(dlock, lock); });
    });
    connect(dlockday, &DateBox::dateChanged, this, [this](const QDate& lock) {
        EventGuard::run([&] { lockDateChangedByUser(dlockday, lock); });
    });
    // A text that is no day is an edit too: the dialog asks before it is lost.
    connect(dlockday, &DateBox::textEdited, this, EventGuard::guarded(this, &dlgschedpay::change));
    connect(cmdtest, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgschedpay::cmdtest_Click));
    connect(dtest, &QCalendarWidget::clicked, this,
            EventGuard::guarded(this, &dlgschedpay::dtest_Picked));
    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgschedpay::cmdOK_Click));
}

void dlgschedpay::fillcombos()
{
    // The keys are the codes weekCodeOf gives, so a lock date can select its own entry.
    for (int code = -1; code >= -5; --code)
        ComboItems::addItem(cmbfreq, Scheduling::weekOfMonthName(code), QString::number(code));
    ComboItems::selectKey(cmbfreq, QStringLiteral("-1"));
    // Leaves out stock items and deleted types, so neither can be chosen for recording payments.
    const auto fees = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [item types] where not isstock and deleted is null "
                       "order by name"));
    for (; !fees->eof(); fees->moveNext())
        ComboItems::addItem(cmbRecordAs, fees->text(QStringLiteral("name")),
                            fees->text(QStringLiteral("k")));
    // A combo box makes the first item added to it current by itself. Clearing that makes the user
    // choose, and whyNotOk holds OK back until then.
    cmbRecordAs->setCurrentIndex(-1);
    DataLinks::filldaycombo(cmbdom);
}

// --- Opening an option ----------------------------------------------------------------------

void dlgschedpay::newitem(const QString& contracttypek, cContract& contractType)
{
    // Kept by address for the test and for a reload after a refused save, so the caller's contract
    // type must outlive that use.
    m_contract = &contractType;
    m_option = cBillOption();
    m_option.contracttypek = contracttypek;
    // Before showpayday, which copies the rule to show from the option and would otherwise copy it
    // without this date.
    setLockDate(m_option.dateLock);
    // choose reports nothing when the button was already checked, so installmentKindChosen is also
    // called directly below. Running it twice gives the same result.
    choose(OptInstallments, 0);
    txtinstallmentvalue->setText(TypedNumbers::plainText(m_option.perinstallment));
    installmentKindChosen(0);
    // The controls show the rule the option holds, so that what is saved is what is shown.
    showpayday();
}

// Loads a stored option and fills the controls from it. Setting a box runs its handler, so
// autorecalc is off while the boxes are filled and the stored figures are not recomputed from a
// half-filled window.
void dlgschedpay::setbilloption(const QString& billoptionk, cContract& contractType)
{
    m_contract = &contractType;
    m_option = cBillOption();
    m_option.setBilloptionk(billoptionk);
    m_option.autorecalc = false;
    txtdownpayment->setText(TypedNumbers::plainText(m_option.downpayment));
    txtfee->setText(TypedNumbers::plainText(m_option.price));
    txtbeginyr->setText(QString::number(m_option.startyears));
    txtbeginmon->setText(QString::number(m_option.startmonths));
    txtbeginday->setText(QString::number(m_option.startdays));
    const int kind = m_option.bynuminstallments ? 1 : 0;
    // Both figures are taken before choose and setText, whose handlers write to the option.
    const QString count = QString::number(m_option.installments);
    const QString value = TypedNumbers::plainText(m_option.perinstallment);
    choose(OptInstallments, kind);
    (kind == 1 ? txtnuminstallments : txtinstallmentvalue)->setText(kind == 1 ? count : value);
    installmentKindChosen(kind);
    choose(OptSchedBegin, m_option.fromcontractstart != 0 ? 1 : 0);
    ComboItems::selectKey(cmbRecordAs, m_option.itemk);
    const bool locked = m_option.locked;
    // An option that is not locked shows today instead of its stored lock date, and setLockDate
    // puts today into the option as well.
    setLockDate(locked ? m_option.dateLock : Clock::today());
    chklock->setChecked(locked);
    // setChecked sends no signal when the tick was already right, so the date boxes are enabled or
    // disabled here in either case.
    lockTicked(locked);
    showpayday();
    m_option.autorecalc = true;
    // With autorecalc on again and the figures in place, this works out the amounts that depend on
    // them.
    amountChanged(txtdownpayment, m_option.downpayment);
    // Must follow the filling above, whose handlers marked the dialog changed. Otherwise an option
    // merely opened would ask to be saved.
    setChanged(false);
    checkok();
}

void dlgschedpay::showpayday()
{
    // Read first: choosing a weekday or a pattern writes the option's fields one by one.
    const cBillOption rule = m_option;
    // While this is set, weekdayChosen leaves the lock date alone. The guard resets it even when a
    // step below throws.
    m_showingRule = true;
    const auto shown = qScopeGuard([this] { m_showingRule = false; });
    // The clamps give choose an id that has a button, whatever the stored rule holds.
    choose(optdow, std::clamp(rule.payweekday, 0, 6));
    choose(optpattern, std::clamp(rule.paymode, 0, 2));
    txtweekcount->setText(QString::number(rule.everyweeks));
    ComboItems::selectKey(cmbfreq, QString::number(rule.weekofmonth));
    ComboItems::selectKey(cmbdom, QString::number(rule.paydayofmonth));
    txtmonthcount->setText(QString::number(rule.everymonths));
    // patternChosen does not run when the pattern's button was already checked, so the right lock
    // box is shown from here.
    showLockBox();
    (void)m_option.setDB_paydaystr(rule.DB_paydaystr()); // the rule as loaded, whole
}

// Checking a button that was not yet checked runs the group's handler, as a click would. An id
// without a button leaves the choice as it is.
void dlgschedpay::choose(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

// --- The option's recomputation writes back here ---------------------------------------------

QLineEdit* dlgschedpay::lineEdit(Text which) const
{
    // Null says that the text belongs to a label; text and setText test this before they ask
    // label.
    switch (which) {
    case Text::NumInstallmentsBox:
        return txtnuminstallments;
    case Text::InstallmentValueBox:
        return txtinstallmentvalue;
    default:
        return nullptr;
    }
}

QLabel* dlgschedpay::label(Text which) const
{
    switch (which) {
    case Text::NumInstallmentsLabel:
        return lblnuminstallments;
    case Text::InstallmentAmountLabel:
        return lblinstallmentamount;
    case Text::LastPaymentLabel:
        return lbllastpayamount;
    default:
        return nullptr;
    }
}

QString dlgschedpay::text(Text which) const
{
    // Boxes are tried first and labels take the rest, so the recomputation need not know which
    // kind of control holds a figure.
    if (const QLineEdit* box = lineEdit(which))
        return box->text();
    return label(which)->text();
}

void dlgschedpay::setText(Text which, const QString& text)
{
    // Setting another box runs that box's own handler, which may recompute again inside the first
    // recomputation.
    if (QLineEdit* box = lineEdit(which)) {
        // What the user is typing stays as typed.
        if (box != m_typing)
            box->setText(text);
        return;
    }
    label(which)->setText(text);
}

void dlgschedpay::setOkAllowed(bool allowed)
{
    // The reason that the record is gone outranks the others. Otherwise a refusal is put down to
    // the down payment.
    Routines::allowCommand(*OKButton, !goneWhy().isEmpty() ? goneWhy()
                                      : allowed            ? QString()
                                                           : kDownPaymentOver);
}

// Runs after an edit has written its field, since the title and the check of OK both read
// m_option.
void dlgschedpay::change()
{
    setChanged(true);
    setWindowTitle(m_option.shortDescription());
    checkok();
}

void dlgschedpay::checkok()
{
    // An option whose record is gone stays blocked whatever the boxes hold; otherwise whyNotOk
    // decides, and its empty answer allows OK.
    Routines::allowCommand(*OKButton, goneWhy().isEmpty() ? whyNotOk() : goneWhy());
}

QString dlgschedpay::whyNotOk() const
{
    // Checked first, because an unreadable amount counts as 0 in the option and would bring up a
    // misleading reason further down.
    const QString unreadable = unreadableAmount(false);
    if (!unreadable.isEmpty())
        return unreadable;
    const cBillOption& o = m_option;
    // Amounts are compared in whole cents, so a fraction of a cent left by a division does not
    // block OK.
    const Currency price = o.price.roundCents();
    const Currency down = o.downpayment.roundCents();
    if (ComboItems::currentKey(cmbRecordAs).isEmpty())
        return QStringLiteral("Choose what to Record As.");
    if (price < Currency())
        return QStringLiteral("The Total Contract Cost cannot be below zero.");
    if (down < Currency())
        return QStringLiteral("The Down Payment cannot be below zero.");
    if (down > price)
        return kDownPaymentOver;
    // The down payment pays everything, so the instalment figures need not make sense. A price and
    // down payment of 0 pass here too.
    if (down == price)
        return {};
    if (o.installments <= 0)
        return QStringLiteral("Enter the # of Installments.");
    if (o.perinstallment.roundCents() <= Currency())
        return QStringLiteral("Enter the Installment Value.");
    // All payments but the last are equal and the last makes up the rest. A price of 100.00 with
    // nothing down and 3 instalments of 33.33 needs a last payment of 33.34: 33.33 * 2 + 0 + 33.34
    // = 100.00. With a single instalment the product is 0 and the last payment stands alone.
    if (o.perinstallment.roundCents() * (qint64(o.installments) - 1) + down +
            o.lastpayment.roundCents() !=
        price)
        return QStringLiteral("The Down Payment and the payments do not add up to the Total "
                              "Contract Cost.");
    return {};
}

// Passes the dialog so that the results can be written back through setText. A null box means that
// no text is being typed, as on leaving a field or pressing OK.
void dlgschedpay::recalcFrom(QLineEdit* box)
{
    m_option.recalc(this, box ? std::optional<QString>(box->text()) : std::nullopt);
}

bool dlgschedpay::amountsReadable(bool say) const
{
    return unreadableAmount(say).isEmpty();
}

QString dlgschedpay::unreadableAmount(bool say) const
{
    // Built anew at each call, because the rules of the two interval boxes depend on the pattern
    // in use.
    const std::initializer_list<TypedBoxes::Box> boxes{
        {txtfee, QStringLiteral("Total Contract Cost")},
        {txtdownpayment, QStringLiteral("Down Payment")},
        {txtinstallmentvalue, QStringLiteral("Installment Value")},
        {txtnuminstallments, QStringLiteral("# of Installments"), kInstalmentsRule},
        {txtbeginyr, QStringLiteral("Years"), kOffsetRule},
        {txtbeginmon, QStringLiteral("Months"), kOffsetRule},
        {txtbeginday, QStringLiteral("Days after"), kOffsetRule},
        {txtweekcount, QStringLiteral("week(s)"), intervalRule(txtweekcount)},
        {txtmonthcount, QStringLiteral("month(s)"), intervalRule(txtmonthcount)}};
    // Also gives the first refused box its look.
    if (TypedBoxes::readableOrSay(boxes, say))
        return {};
    return TypedBoxes::refusal(boxes);
}

// --- Edits -------------------------------------------------------------------------------------

void dlgschedpay::amountChanged(QLineEdit* box, Currency& field)
{
    // A text that is no amount counts as 0 and is shown so; nothing is saved while it stands.
    const std::optional<Currency> typed = TypedNumbers::amount(box->text());
    TypedBoxes::showReadable(box, typed.has_value());
    field = typed.value_or(Currency());
    // The recomputation below may set another box, whose handler makes itself the typing one.
    // Exchanging and restoring gives the outer box its protection back when that handler returns,
    // even by an exception.
    QLineEdit* const outer = std::exchange(m_typing, box);
    const auto restore = qScopeGuard([&] { m_typing = outer; });
    recalcFrom(box);
    change();
}

// Works as amountChanged does, with a text that is no amount counting as 0. The recomputation may
// set the count box, whose handler then runs inside this one.
void dlgschedpay::installmentValueChanged()
{
    const std::optional<Currency> typed = TypedNumbers::amount(txtinstallmentvalue->text());
    TypedBoxes::showReadable(txtinstallmentvalue, typed.has_value());
    m_option.perinstallment = typed.value_or(Currency());
    QLineEdit* const outer = std::exchange(m_typing, txtinstallmentvalue);
    const auto restore = qScopeGuard([&] { m_typing = outer; });
    recalcFrom(txtinstallmentvalue);
    change();
}

void dlgschedpay::numInstallmentsChanged()
{
    const TypedNumbers::TypedNumber typed =
        TypedNumbers::read(txtnuminstallments->text(), kInstalmentsRule);
    TypedBoxes::showReadable(txtnuminstallments, typed.readable);
    // Unlike an amount, a refused count leaves the last readable number in the option. OK stays
    // blocked meanwhile, because whyNotOk checks the box itself.
    if (typed.readable)
        m_option.installments = typed.value.toInt();
    QLineEdit* const outer = std::exchange(m_typing, txtnuminstallments);
    const auto restore = qScopeGuard([&] { m_typing = outer; });
    recalcFrom(txtnuminstallments);
    change();
}

// Of the two instalment figures, the chosen one gets a box to type in and the other a label
// showing what was worked out. Index 1 takes the count and shows the amount, 0 the reverse.
void dlgschedpay::installmentKindChosen(int index)
{
    const bool byCount = index == 1;
    txtnuminstallments->setVisible(byCount);
    lblnuminstallments->setVisible(!byCount);
    txtinstallmentvalue->setVisible(!byCount);
    lblinstallmentamount->setVisible(byCount);
    m_option.bynuminstallments = byCount;
    (byCount ? txtnuminstallments : txtinstallmentvalue)->setFocus();
    change();
}

void dlgschedpay::weekdayChosen(int index)
{
    m_option.payweekday = index;
    // The weekly option and the label of the weekday-of-month pattern carry the weekday in their
    // captions, so both follow the choice.
    if (QAbstractButton* optweek = optpattern->button(cBillOption::kEveryWeeks))
        optweek->setText(weekdayCaption(index));
    lblofmonth->setText(weekdayCaption(index));
    // The lock date moves to that weekday within its own Sunday-to-Saturday week.
    // While an option is shown its stored lock date stays.
    const QDate lock = dlock->date();
    // From a Wednesday (3), choosing Friday (5) moves the date 2 days on and choosing Sunday (0)
    // moves it 3 days back. When the lock date itself brought the choice about, the weekdays
    // already agree and nothing moves.
    if (!m_showingRule && weekdayOf(lock) != index)
        setLockDate(lock.addDays(index - weekdayOf(lock)));
    change();
}

TypedNumbers::NumberRule dlgschedpay::intervalRule(const QLineEdit* box) const
{
    // The box of the pattern not in use is never read for a payment day: an older option
    // keeps 0 there.
    const bool weekly = m_option.paymode == cBillOption::kEveryWeeks;
    // True for the week box in the weekly pattern and for the month box in the monthly ones: that
    // box needs at least 1, while the other may hold 0.
    return (box == txtweekcount) == weekly ? kIntervalRule : kOffsetRule;
}

void dlgschedpay::patternChosen(int paymode)
{
    // Stored first, because intervalRule and showLockBox both read it. The change swaps which
    // interval box needs at least 1, so both are judged again.
    m_option.paymode = paymode;
    for (QLineEdit* box : {txtweekcount, txtmonthcount})
        TypedBoxes::showReadable(box, intervalRule(box));
    showLockBox();
    change();
}

void dlgschedpay::showLockBox()
{
    const bool weekly = m_option.paymode == cBillOption::kEveryWeeks;
    // A day the day box refused is not kept out of sight: both show the day held.
    if (!weekly)
        showLockDate(m_option.dateLock);
    // The weekly pattern picks the exact day; the monthly ones show the month box in the same
    // place.
    dlockday->setVisible(weekly);
    dlock->setVisible(!weekly);
}

void dlgschedpay::freqChosen()
{
    m_option.weekofmonth = ComboItems::currentKey(cmbfreq).toInt();
    change();
}

void dlgschedpay::dayChosen()
{
    const QString key = ComboItems::currentKey(cmbdom);
    // With nothing selected the key is empty, and the option keeps the day it had.
    if (!key.isEmpty())
        m_option.paydayofmonth = key.toInt();
    change();
}

void dlgschedpay::recordAsChosen()
{
    m_option.itemk = ComboItems::currentKey(cmbRecordAs);
    // Calls checkok and not change: this choice can allow or block OK, but the title and the
    // changed mark stay as they are.
    checkok();
}

void dlgschedpay::lockTicked(bool ticked)
{
    // Both boxes are switched although one is hidden, so a later change of pattern shows a box in
    // the right state.
    dlock->setEnabled(ticked);
    dlockday->setEnabled(ticked);
    m_option.locked = ticked;
    change();
}

void dlgschedpay::setLockDate(const QDate& date)
{
    // The month box ignores an invalid date and keeps its own, and the option then takes that one.
    showLockDate(date);
    // The date saved is always the date shown.
    m_option.dateLock = dlock->date();
}

void dlgschedpay::showLockDate(const QDate& date, const QWidget* typing)
{
    // Tells lockDateChangedByUser that these changes come from the code. Restoring the former
    // value and not false keeps the mark through nested calls.
    const bool outer = std::exchange(m_settingLock, true);
    const auto done = qScopeGuard([&] { m_settingLock = outer; });
    // The box being edited is skipped, so its text and cursor are not disturbed. Without one
    // given, both are set.
    if (typing != dlock)
        dlock->setDate(date);
    if (typing != dlockday)
        dlockday->setDate(date);
}

// Brings weekday, day of month and week of month into line with a lock date the user picked, so
// that whichever pattern is in use passes through that date. The 15th, for example, selects day 15
// and week code -3.
void dlgschedpay::lockDateChangedByUser(const QWidget* box, const QDate& lock)
{
    if (m_settingLock)
        return;
    // Comes before the weekday choice: weekdayChosen compares with the month box, which by now
    // holds the new date, so it does not move it.
    showLockDate(lock, box);
    if (m_option.payweekday != weekdayOf(lock))
        choose(optdow, weekdayOf(lock));
    ComboItems::selectKey(cmbdom, QString::number(lock.day()));
    const QString code = QString::number(weekCodeOf(lock, ComboItems::currentKey(cmbfreq).toInt()));
    if (ComboItems::currentKey(cmbfreq) != code)
        ComboItems::selectKey(cmbfreq, code);
    // Stored after the handlers above have run, so that the picked day is what stands.
    m_option.dateLock = lock;
    change();
}

bool dlgschedpay::eventFilter(QObject* watched, QEvent* event)
{
    // A box left as it was is no change: only one typed into shows the option worked out anew.
    if (event->type() == QEvent::FocusOut &&
        (watched == txtfee || watched == txtinstallmentvalue || watched == txtnuminstallments) &&
        static_cast<QLineEdit*>(watched)->isModified()) {
        // Cleared first, so leaving the box again without typing does nothing. Setting the text
        // from code clears the mark as well, so typing alone counts.
        static_cast<QLineEdit*>(watched)->setModified(false);
        EventGuard::run([&] {
            // No handler is running now and no box counts as being typed in, so the recomputation
            // can also rewrite the box just left.
            recalcFrom(nullptr);
            if (watched == txtfee)
                change();
        });
    }
    // The event is passed on in every case, so the box still handles losing the focus itself.
    return SavingDialog::eventFilter(watched, event);
}

// --- Test, OK and closing ----------------------------------------------------------------------

void dlgschedpay::cmdtest_Click()
{
    // The popup is a window of its own, so the point below the button has to be given in screen
    // coordinates.
    dtestPopup->move(cmdtest->mapToGlobal(QPoint(0, cmdtest->height())));
    dtestPopup->show();
}

void dlgschedpay::dtest_Picked(const QDate& picked)
{
    dtestPopup->hide();
    QDate signing = picked;
    QDate start = picked;
    // The picked day serves as the signing day. The contract type, when there is one, takes it as
    // its bill date and supplies the start; without one the contract starts on the picked day too.
    if (m_contract) {
        m_contract->setBillDate(picked);
        start = m_contract->startdate;
    }
    // Has to come before paymentDate is asked below, so that the dates are those for the picked
    // day.
    m_option.CalculatePaymentSchedule(start, signing);

    QString text = QStringLiteral("Test for date : ") + testDayText(picked) + u'\n';
    text += m_option.downpayment > Currency()
                ? QStringLiteral("Initial Payment : ") + currencyText(m_option.downpayment) + u'\n'
                : QStringLiteral("(No Initial Payment)\n");
    Currency remaining = m_option.price - m_option.downpayment;
    for (qint32 i = 1; i <= m_option.installments; ++i) {
        // The last instalment is whatever is left, so the listed payments add up to the price. A
        // price of 200 with 50 down and 4 instalments of 40 lists 40, 40, 40 and 30.
        const Currency amount = i < m_option.installments ? m_option.perinstallment : remaining;
        remaining -= amount;
        text += QStringLiteral("\n    ") + currencyText(amount) + QStringLiteral(" on ") +
                testDayText(m_option.paymentDate(i));
    }
    Dialogs::ask({QString(), text, Dialogs::Icon::None, Dialogs::Ok});
}

void dlgschedpay::cmdOK_Click()
{
    // Recomputes and marks the dialog changed, so a choice of fee alone is saved too.
    recalcFrom(nullptr);
    // The first failing test ends the chain, so the user gets one message at a time. The button is
    // looked at after the recomputation, which may have blocked it.
    if (!amountsReadable(true) || !DateBoxes::takenOrSay(*this) || !OKButton->isEnabled())
        return;
    // A failed save throws, so accept is not reached and the dialog stays open.
    save();
    accept();
}

// Asks when the changes could be saved or when a box holds unreadable text. Changes that are
// readable but incomplete, such as no Record As chosen, close without a question.
bool dlgschedpay::asksOnClose() const
{
    // A box holding no amount is not let go unnoticed: readyToSave names it.
    return changed() && (OKButton->isEnabled() || !amountsReadable(false));
}

// The reason why saving is impossible, empty when the texts can be read. It is asked for silently,
// unlike in readyToSave.
QString dlgschedpay::unsavable() const
{
    return unreadableAmount(false);
}

// The tests OK makes of the boxes and dates, for a save that comes from the closing question. Here
// the user is told what was refused.
bool dlgschedpay::readyToSave()
{
    return amountsReadable(true) && DateBoxes::takenOrSay(*this);
}

void dlgschedpay::save()
{
    // Both failures are passed on after the window is put right, so that no caller takes the
    // option as saved and closes.
    try {
        m_option.save();
    } catch (const Db::RecordChangedError&) {
        // Another try would fail the same way: the option as stored now.
        const QString key = m_option.billoptionk(); // the option is reset by the reload
        // Replaces what was typed with the stored option and clears the changed mark, so the user
        // edits again from what is there now.
        if (m_contract)
            setbilloption(key, *m_contract);
        throw;
    } catch (const Db::RecordGoneError&) {
        // The layer's refusal already names the option.
        const QString key = m_option.billoptionk();
        if (m_contract)
            setbilloption(key, *m_contract);
        // After the reload, whose checkok sets the button by the reasons known until then; done
        // earlier, the two could get in each other's way.
        showGone(*OKButton, Db::nothingToSaveTo(QStringLiteral("payment option")));
        throw;
    }
    // Reached when the save threw nothing, so a failed one does not clear the mark here.
    setChanged(false);
}
