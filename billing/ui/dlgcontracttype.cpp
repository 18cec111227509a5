/*
 * Edits a contract type: its name, the rule for the start date, the term, the warning before the
 * end and the payment options. The boxes' handlers write each accepted edit straight into m_type
 * and mark the change; setagreement() fills the boxes through those same handlers and then puts
 * back what they altered. An unreadable number stays in its box but does not reach m_type, so
 * readyToSave() checks the texts before save() writes. Payment options are edited in dlgschedpay
 * under the type's key, so a new type has to be saved before its first option is added.
 */
#include "billing/ui/dlgcontracttype.h"

#include "billing/cBillOption.h"
#include "billing/ui/EditorControls.h"
#include "billing/ui/WarnDays.h"
#include "billing/ui/dlgschedpay.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
#include <initializer_list>

using EditorControls::addBox;

namespace {

// The years, months and days of the term: whole numbers, none below 0; a blank one is 0.
const TypedNumbers::NumberRule kTermRule = TypedNumbers::NumberRule::counted();

QComboBox* addCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

// The keys are the names under which loadbilloptions() sets the values of a row, so the two have
// to change together.
void setUpOptionList(Grid& grid)
{
    struct Column
    {
        const char* key;
        const char* caption;
        int width;
        const char* format;
    };
    const Column columns[] = {
        {"price", "Contract Cost", 1250, "*Currency*"},
        {"downpayment", "Down Payment", 1150, "*Currency*"},
        {"installmentvalue", "Installments", 1100, "*Currency*"},
        {"numinstallments", "#", 600, ""},
        {"schedule", "Payment Schedule", 2600, ""},
    };
    // Five entries ask for six columns: the numbering below starts at 1, and column 0 gets no
    // caption or key here.
    GridLevel& level = ListCode::startColumns(grid, int(std::size(columns)) + 1);
    int column = 0;
    for (const Column& c : columns) {
        ListCode::ColumnSpec spec;
        spec.column = ++column;
        spec.caption = QString::fromLatin1(c.caption);
        spec.key = QString::fromLatin1(c.key);
        spec.width = c.width;
        spec.format = QString::fromLatin1(c.format);
        ListCode::addCol(level, spec);
    }
}

} // namespace

// m_type exists from the start because the edit handlers write through it, and the loading at the
// end already runs some of them. Widgets come first, then connections, then the first values.
dlgcontracttype::dlgcontracttype(QWidget* parent)
    : SavingDialog(parent), m_type(std::make_unique<cContract>())
{
    WindowKinds::mark(this, ContractTypeKind);

    txtfee = addBox(this, "txtfee", QString(),
                    QStringLiteral("Descriptive name for this type of contract"));
    auto* description = new QHBoxLayout;
    description->addWidget(new QLabel(QStringLiteral("Description:"), this));
    description->addWidget(txtfee, 1);

    auto* coverage = new QGroupBox(QStringLiteral("Contract Coverage"), this);
    auto* coverageLayout = new QGridLayout(coverage);
    // The ids 0 to 2 are stored as startdirection just as they are, so the captions cannot be
    // reordered on their own. Both sets of radio buttons share one parent; the two button groups
    // are what let one of each set be chosen.
    OptStarts = new QButtonGroup(this);
    OptStarts->setObjectName(QStringLiteral("OptStarts"));
    const char* const starts[] = {"Day Signed", "Preceding", "Next"};
    const char* const startTips[] = {
        "Select this to make the start date default to the day the contract is signed",
        "Select this to make the start date default to the nominated date prior to the contract "
        "being signed",
        "Select this to make the start date default to the nominated date following the "
        "contract being signed"};
    coverageLayout->addWidget(new QLabel(QStringLiteral("From :"), coverage), 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(starts[i]), coverage);
        option->setObjectName(QStringLiteral("OptStarts%1").arg(i));
        option->setToolTip(QString::fromLatin1(startTips[i]));
        OptStarts->addButton(option, i);
        // Button 0 goes to row 1, column 1, button 1 to row 1, column 2 and button 2 to row 2,
        // column 2, so Preceding and Next stand one above the other.
        coverageLayout->addWidget(option, i == 0 ? 1 : i, i == 0 ? 1 : 2);
    }
    Optcdow = new QButtonGroup(this);
    Optcdow->setObjectName(QStringLiteral("Optcdow"));
    auto* commencing = new QHBoxLayout;
    const char* const weekdays[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa", ""};
    // The ids are stored as startweekday, from 0 for Su to 6 for Sa. The last, kDayOfMonthRule,
    // has no caption because the day and month combos beside it say what it means. The loop
    // includes that id, so weekdays needs a text for it too.
    for (int i = 0; i <= cContract::kDayOfMonthRule; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(weekdays[i]), coverage);
        option->setObjectName(QStringLiteral("Optcdow%1").arg(i));
        Optcdow->addButton(option, i);
        commencing->addWidget(option);
    }
    cmbcdom = addCombo(coverage, "cmbcdom");
    Label9 = new QLabel(QStringLiteral("of"), coverage);
    Label9->setObjectName(QStringLiteral("Label9"));
    cmbwhichmonth = addCombo(coverage, "cmbwhichmonth");
    commencing->addWidget(cmbcdom);
    commencing->addWidget(Label9);
    commencing->addWidget(cmbwhichmonth);
    coverageLayout->addLayout(commencing, 3, 0, 1, 4);

    txtyears = addBox(coverage, "txtyears");
    txtmonths = addBox(coverage, "txtmonths");
    txtdays = addBox(coverage, "txtdays");
    auto* term =
        EditorControls::unitRow(coverage, QStringLiteral("Duration :"),
                                {{txtyears, "Years"}, {txtmonths, "Months"}, {txtdays, "Days"}});
    coverageLayout->addLayout(term, 4, 0, 1, 4);

    chkWarn = new QCheckBox(QStringLiteral("Warn me"), this);
    chkWarn->setObjectName(QStringLiteral("chkWarn"));
    Text8 = addBox(this, "Text8");
    auto* warning = new QHBoxLayout;
    warning->addWidget(chkWarn);
    warning->addWidget(Text8);
    warning->addWidget(new QLabel(QStringLiteral("days before this agreement ends"), this), 1);
    chkrollover = new QCheckBox(QStringLiteral("Rollover automatically - not used"), this);
    chkrollover->setObjectName(QStringLiteral("chkrollover"));

    tlstpayoption = new GridView(this);
    tlstpayoption->setObjectName(QStringLiteral("tlstpayoption"));
    tlstpayoption->setToolTip(
        QStringLiteral("This lists all available payment options for this contract type"));
    cmdaddoption = new QPushButton(QStringLiteral("Add"), this);
    cmdaddoption->setObjectName(QStringLiteral("cmdaddoption"));
    cmdaddoption->setToolTip(QStringLiteral("New payment option"));
    cmddeloption = new QPushButton(QStringLiteral("Delete"), this);
    cmddeloption->setObjectName(QStringLiteral("cmddeloption"));
    cmddeloption->setToolTip(QStringLiteral("Delete payment option"));
    auto* optionButtons = new QHBoxLayout;
    optionButtons->addWidget(new QLabel(QStringLiteral("Payment Options:"), this));
    optionButtons->addStretch();
    optionButtons->addWidget(cmdaddoption);
    optionButtons->addWidget(cmddeloption);

    QHBoxLayout* bar = buttonBar(nullptr, OKButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(description);
    layout->addWidget(coverage);
    layout->addLayout(warning);
    layout->addWidget(chkrollover);
    layout->addLayout(optionButtons);
    layout->addWidget(tlstpayoption, 1);
    layout->addLayout(bar);

    // Edits write into the type at once.
    connect(txtfee, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_type->description = text;
        retitle();
        change();
    });
    // One handler serves all three term boxes through a pointer to member. The field is looked up
    // through m_type at each edit, not bound to one cContract, because setagreement() replaces the
    // object and a stored address would then dangle.
    const auto termBox = [this](QLineEdit* box, qint32 cContract::*field) {
        connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            // A text refused leaves the term as it was; the box shows it. A blank one is 0.
            const TypedNumbers::TypedNumber typed = TypedNumbers::read(text, kTermRule);
            if (typed.readable)
                (*m_type).*field = typed.value.toInt();
            change();
        });
        TypedBoxes::keepNumber(box, kTermRule);
    };
    termBox(txtyears, &cContract::years);
    termBox(txtmonths, &cContract::months);
    termBox(txtdays, &cContract::days);
    connect(Text8, &QLineEdit::textChanged, this, &dlgcontracttype::warnDaysChanged);
    TypedBoxes::keepNumber(Text8, WarnDays::kRule);
    connect(chkWarn, &QCheckBox::toggled, this, &dlgcontracttype::warnTicked);
    connect(chkrollover, &QCheckBox::toggled, this, [this](bool ticked) {
        m_type->rollover = ticked;
        change();
    });
    // The group reports both the button that goes off and the one that comes on; only the latter
    // carries the new choice.
    connect(OptStarts, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            startsChosen(id);
    });
    connect(Optcdow, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        m_type->startweekday = id;
        change();
    });
    // Picking a day or a month also chooses the day-of-month rule, whose handler writes
    // startweekday. An empty key, as when no item is current, leaves the field as it was. change()
    // is called here too, because a button already ticked sends no signal.
    const auto dayRuleCombo = [this](QComboBox* combo, qint32 cContract::*field) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field] {
            const QString key = ComboItems::currentKey(combo);
            if (!key.isEmpty())
                (*m_type).*field = key.toInt();
            Optcdow->button(cContract::kDayOfMonthRule)->setChecked(true);
            change();
        });
    };
    dayRuleCombo(cmbcdom, &cContract::startday);
    dayRuleCombo(cmbwhichmonth, &cContract::startmonth);
    connect(&tlstpayoption->grid(), &Grid::currentRowChanged, this,
            &dlgcontracttype::enablebuttons);
    connect(tlstpayoption, &GridView::userSelectionChanged, this, &dlgcontracttype::enablebuttons);
    connect(tlstpayoption, &GridView::rowDoubleClicked, this,
            [this](int row, int) { EventGuard::run([&] { openOption(row); }); });
    connect(cmdaddoption, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgcontracttype::cmdaddoption_Click));
    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgcontracttype::cmdOK_Click));

    // Loading.
    ComboItems::addItem(cmbwhichmonth, QStringLiteral("Any Month"), QStringLiteral("0"));
    for (int month = 1; month <= 12; ++month)
        ComboItems::addItem(cmbwhichmonth, QLocale().monthName(month, QLocale::LongFormat),
                            QString::number(month));
    ComboItems::selectKey(cmbwhichmonth, QStringLiteral("0"));
    OptStarts->button(cContract::kStartOnTheDay)->setChecked(true);
    startsChosen(cContract::kStartOnTheDay);
    DataLinks::filldaycombo(cmbcdom);
    ComboItems::selectKey(cmbcdom, QStringLiteral("1"));
    setUpOptionList(tlstpayoption->grid());
    // The first values above went through the handlers, which mark an edit. Clearing the mark last
    // makes a fresh dialog count as unchanged.
    setChanged(false);
}

// Shows the stored type, or a blank new one for an empty key. The type is read into a separate
// object first, so if reading throws, the dialog keeps the type and the boxes it had.
void dlgcontracttype::setagreement(const QString& contracttypek)
{
    auto type = std::make_unique<cContract>();
    if (!contracttypek.isEmpty())
        type->setContractk(contracttypek);
    m_type = std::move(type);
    // The boxes' change handlers write the same values back into the type.
    const cContract loaded = *m_type;
    // Kept apart from m_type->description, which follows the typing: save() needs the stored name
    // to say which record is gone.
    m_storedName = loaded.description;
    txtfee->setText(loaded.description);
    txtyears->setText(QString::number(loaded.years));
    txtmonths->setText(QString::number(loaded.months));
    txtdays->setText(QString::number(loaded.days));
    Text8->setText(loaded.warn ? QString::number(loaded.warnbeforeend) : QString());
    chkWarn->setChecked(loaded.warn);
    *m_type = loaded;
    showStartRule();
    chkrollover->setChecked(loaded.rollover);
    loadbilloptions();
    // Called directly because textChanged is not sent when the name equals what the box already
    // held, as with one blank type after another.
    retitle();
    setChanged(false);
    enablebuttons();
}

void dlgcontracttype::showStartRule()
{
    // The weekday first: choosing a day or month chooses the day-of-month rule.
    const cContract rule = *m_type;
    // There are only three buttons, so a number outside 0 to 2 is moved to the nearest: 5 ticks
    // button 2. Without this button() would return null.
    OptStarts->button(std::clamp(rule.startdirection, 0, 2))->setChecked(true);
    ComboItems::selectKey(cmbcdom, QString::number(rule.startday));
    ComboItems::selectKey(cmbwhichmonth, QString::number(rule.startmonth));
    // Has to come after both combos, whose handlers tick the day-of-month button. For a type
    // starting on Tuesday they may set startweekday to kDayOfMonthRule, and ticking button 2 here
    // turns it back. An id without a button is passed over.
    if (QAbstractButton* weekday = Optcdow->button(rule.startweekday))
        weekday->setChecked(true);
    // Puts the three stored values back in case a combo had no such key or the weekday had no
    // button, so that showing the rule does not alter it.
    m_type->startday = rule.startday;
    m_type->startmonth = rule.startmonth;
    m_type->startweekday = rule.startweekday;
}

// A start on the day of signing has nothing to align to, so the weekday, day and month controls
// are greyed. Their values stay in m_type and are there again when Preceding or Next is chosen.
void dlgcontracttype::startsChosen(int direction)
{
    m_type->startdirection = direction;
    const bool aligned = direction != cContract::kStartOnTheDay;
    for (QAbstractButton* weekday : Optcdow->buttons())
        weekday->setEnabled(aligned);
    cmbcdom->setEnabled(aligned);
    cmbwhichmonth->setEnabled(aligned);
    Label9->setEnabled(aligned);
    change();
}

// Typing a number ticks the warning and emptying the box unticks it. Typing 14 into the empty box
// first gives "1": the tick runs warnTicked(), which finds the same text and changes nothing, and
// warnbeforeend becomes 1, then 14 with the next digit. An unreadable text leaves the last good
// number.
void dlgcontracttype::warnDaysChanged(const QString& text)
{
    chkWarn->setChecked(!text.trimmed().isEmpty());
    const TypedNumbers::TypedNumber typed = TypedNumbers::read(text, WarnDays::kRule);
    if (typed.readable)
        m_type->warnbeforeend = typed.value.toInt();
    change();
}

// The counterpart of warnDaysChanged(): unticking empties the box, and ticking writes the number
// back in plain form. The two call each other through their signals, but this ends at once because
// setting a tick or a text that is already there sends no signal.
void dlgcontracttype::warnTicked(bool ticked)
{
    m_type->warn = ticked;
    const TypedNumbers::TypedNumber days = TypedNumbers::read(Text8->text(), WarnDays::kRule);
    // A text refused stays as typed, for the user to put right.
    if (!ticked || days.readable)
        Text8->setText(ticked ? QString::number(days.value.toInt()) : QString());
    change();
}

void dlgcontracttype::change()
{
    setChanged(true);
    enablebuttons();
}

void dlgcontracttype::retitle()
{
    const QString description = m_type->description.trimmed();
    setWindowTitle(description.isEmpty() ? QStringLiteral("Untitled Contract Type") : description);
}

void dlgcontracttype::enablebuttons()
{
    // Deleting is not offered yet: options end only together with their type.
    cmddeloption->setEnabled(tlstpayoption->grid().selectedCount() > 0);
}

void dlgcontracttype::loadbilloptions()
{
    Grid& grid = tlstpayoption->grid();
    // Captions and amounts whole, once the list is drawn again.
    const auto fit = qScopeGuard([this] { ListCode::fitshowncolumns(*tlstpayoption); });
    // Declared after fit and so destroyed before it: drawing is on again when the columns are
    // fitted.
    GridRedrawOff redrawOff(grid);
    grid.clear();
    // A type not saved yet has no key and so no options. The list stays empty, and fit still runs
    // on this return.
    if (m_type->contractk().isEmpty())
        return;
    // Options marked as deleted stay in the table but are not offered. Only the keys are read
    // here; each cBillOption then loads itself by its key.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select billoptionk from [contract type bill options] "
                       "where contracttypek=? and deleted is null"),
        {m_type->contractk()});
    for (; !rows->eof(); rows->moveNext()) {
        cBillOption option;
        option.setBilloptionk(rows->text(QStringLiteral("billoptionk")));
        const int row = grid.addRow(option.shortDescription());
        // openOption() reads this key back to know which option the row stands for.
        grid.setValue(row, QStringLiteral("K"), option.billoptionk());
        grid.setValue(row, QStringLiteral("price"), QVariant::fromValue(option.price));
        // A down payment of zero shows as a dash instead of an amount.
        grid.setValue(row, QStringLiteral("downpayment"),
                      option.downpayment > Db::Currency() ? QVariant::fromValue(option.downpayment)
                                                          : QVariant(QStringLiteral("-")));
        // Instalments are shown only if the down payment leaves something to pay. At a price of
        // 1200 with 200 down and 10 instalments the # column reads "10 x "; at 500 with 500 down
        // both instalment cells stay empty.
        if (option.downpayment < option.price) {
            grid.setValue(row, QStringLiteral("numinstallments"),
                          QString::number(option.installments) + QStringLiteral(" x "));
            grid.setValue(row, QStringLiteral("installmentvalue"),
                          QVariant::fromValue(option.perinstallment));
        }
        grid.setValue(row, QStringLiteral("schedule"), option.freqDescription());
    }
}

// An option belongs to a type by its key, which a new type gets only when it is saved, hence the
// question. A refusal, a failed check or an exception from save() ends here before the editor
// opens. The list is read again however the editor was closed.
void dlgcontracttype::cmdaddoption_Click()
{
    if (m_type->contractk().isEmpty()) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Save Contract Type?"),
             QStringLiteral("This new contract type needs to be saved before adding payment "
                            "options. Do you wish to save the contract type now?"),
             Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
        if (answer != Dialogs::Ok || !readyToSave())
            return;
        save();
    }
    dlgschedpay editor(this);
    // The editor gets the type as it stands in this dialog, including edits not yet saved.
    editor.newitem(m_type->contractk(), *m_type);
    editor.exec();
    loadbilloptions();
}

void dlgcontracttype::openOption(int row)
{
    const QString key = tlstpayoption->grid().text(row, QStringLiteral("K"));
    // A row without a key stands for no stored option, so there is nothing to open.
    if (key.isEmpty())
        return;
    dlgschedpay editor(this);
    editor.setbilloption(key, *m_type);
    editor.exec();
    loadbilloptions();
}

// An unchanged type closes without being written. If save() throws, accept() is not reached and
// the dialog stays open.
void dlgcontracttype::cmdOK_Click()
{
    if (!OKButton->isEnabled() || !readyToSave())
        return;
    if (changed())
        save();
    accept();
}

// Returns the refusal for the number boxes, or an empty text when all can be read; say decides
// whether the user is told as well. The check is needed because the handlers skip a refused text:
// after 12 and then an unreadable entry, m_type still holds 12, and saving would write a number
// the box no longer shows.
QString dlgcontracttype::unreadableNumber(bool say) const
{
    const std::initializer_list<TypedBoxes::Box> boxes{
        {txtyears, QStringLiteral("Years"), kTermRule},
        {txtmonths, QStringLiteral("Months"), kTermRule},
        {txtdays, QStringLiteral("Days"), kTermRule},
        {Text8, WarnDays::kCaption, WarnDays::kRule}};
    if (TypedBoxes::readableOrSay(boxes, say))
        return {};
    return TypedBoxes::refusal(boxes);
}

// The texts are checked before the term, because termRefusal() judges the numbers in m_type, and
// these match the boxes only once every text can be read.
bool dlgcontracttype::readyToSave()
{
    if (!unreadableNumber(true).isEmpty())
        return false;
    if (const QString refusal = m_type->termRefusal(); !refusal.isEmpty()) {
        Dialogs::inform(QStringLiteral("Term"), refusal, Dialogs::Icon::Warning);
        txtyears->setFocus();
        return false;
    }
    return true;
}

// The same check as in readyToSave(), but without a message to the user.
QString dlgcontracttype::unsavable() const
{
    return unreadableNumber(false);
}

// Both failures below load the record again, which drops the edits, and then throw on, so that the
// callers do not go on to close the dialog or open the option editor. Other errors pass straight
// through and leave the edits in place.
void dlgcontracttype::save()
{
    try {
        m_type->save();
    } catch (const Db::RecordChangedError&) {
        // Another try would fail the same way: the contract type as stored now.
        setagreement(m_type->contractk());
        throw;
    } catch (const Db::RecordGoneError& gone) {
        // Both values are copied before setagreement(), which replaces m_type and overwrites
        // m_storedName; the message below still needs the old ones.
        const QString key = m_type->contractk();
        const QString name = m_storedName;
        setagreement(key);
        showGone(*OKButton, Db::nothingToSaveTo(QStringLiteral("contract type")));
        // Thrown anew so that the message names the contract type by its stored name; the SQL of
        // the first error is carried along.
        throw Db::RecordGoneError(Db::recordGoneMessage(Db::EditedRecord{
                                      {}, {}, key, QStringLiteral("contract type"), name}),
                                  0, gone.sql());
    }
    // Reached only after a successful write, so a failed one never clears the mark here.
    setChanged(false);
}
