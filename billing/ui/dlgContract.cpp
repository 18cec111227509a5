/*
 * Signs a contract for one requirement. newcontract resets the session's single dialog and loads
 * type, payer, members and payment options; the user adjusts them, and savecontract hands the
 * result to ContractSigning::write. The start date and the payment option drive the planned
 * charges, while both dates drive the covered marks and the search for overlapping contracts.
 * whyNotOK reads the outcome of these refills, so they must run before it is asked. Values set
 * from code mostly go in behind signal blockers, and the code then calls the refills itself in the
 * order they need.
 */
#include "billing/ui/dlgContract.h"

#include "billing/DueCharges.h"
#include "billing/cBillOption.h"
#include "billing/cContract.h"
#include "billing/ui/ContractTypeCombo.h"
#include "billing/ui/EditorControls.h"
#include "billing/ui/MemberDrops.h"
#include "billing/ui/WarnDays.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/CoverageEditorOpener.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/mLocaleControls.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using EditorControls::formatted;

namespace {

// The dialog every opening shares, gone with the login.
struct SharedSigning
{
    // sign makes the opening window the dialog's parent, so the dialog can be destroyed with that
    // window. The QPointer then turns null and shared() builds a new dialog instead of using a
    // dangling one.
    QPointer<dlgContract> dialog;
    ~SharedSigning() { delete dialog.data(); }
};

// Filter value of a row whose day the chosen period covers. Rows with it are hidden until Show All
// is ticked; uncovered rows carry 0.
constexpr int kCoveredFlag = 1;

GridView* addList(QWidget* parent, const char* name, const QString& tip = {})
{
    auto* list = new GridView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(tip);
    return list;
}

// Asks for one column more than it defines and numbers the definitions from 1, so three
// definitions take columns 1 to 3 of four and column 0 stays undefined here.
void defineColumns(GridView* list, std::initializer_list<ListCode::ColumnDef> columns)
{
    GridLevel& level = ListCode::startColumns(list->grid(), int(columns.size()) + 1);
    int column = 0;
    for (const ListCode::ColumnDef& def : columns)
        ListCode::defineColumn(level, ++column, def);
    ListCode::fitshowncolumns(*list);
}

} // namespace

// build comes first because the later steps use the controls it creates. enableOK then finds no
// contract type yet, so OK starts out refused.
dlgContract::dlgContract(QWidget* parent) : QDialog(parent), RecordFrame(this, lcBilling())
{
    WindowKinds::mark(this, ContractKind);
    setModal(true);
    build();
    appIcon::setWindowIcon(this, QStringLiteral("contracts"));
    loadcontracttypes();
    enableOK();
    tlstUncoveredDates->grid().setFilterHidden(kCoveredFlag, true);
    mLocale::applyDateLocaleTo(this);
    defineColumns(tlstDates, {{"Date", "date", 1200, "*Short Date*", 0, 0, 0},
                              {"Description", "description", 1600, "", 0, 0, 0},
                              {"Amount", "amount", 800, "*Currency*", 0, 0, 0}});
    defineColumns(tlstUncoveredDates, {{"Date", "date", 1200, "*Medium Date*", 0, 0, 0},
                                       {"Member", "name", 1800, "", 0, 0, 0},
                                       {"Covered", "covered", 700, "", 0, 0, 0}});
}

// Defined where cContract and cBillOption are complete types, which the smart pointers holding
// them need in order to delete them.
dlgContract::~dlgContract() = default;

void dlgContract::build()
{
    cmbContractType = new QComboBox(this);
    cmbContractType->setObjectName(QStringLiteral("cmbContractType"));
    // The type follows from the requirement: newcontract selects it and the user cannot change it
    // here.
    cmbContractType->setEnabled(false);
    cmbpayoptions = new QComboBox(this);
    cmbpayoptions->setObjectName(QStringLiteral("cmbpayoptions"));
    lblPayer = new QLabel(this);
    lblPayer->setObjectName(QStringLiteral("lblPayer"));
    lblPayer->setAcceptDrops(true);
    lblPayer->installEventFilter(this);
    // A day that does not exist stays as typed, refused at OK, never turned into another day.
    vfrom = new DateBox(this);
    vfrom->setObjectName(QStringLiteral("vfrom"));
    vfrom->setAccessibleName(QStringLiteral("Contract Start"));
    vto = new DateBox(this);
    vto->setObjectName(QStringLiteral("vto"));
    vto->setAccessibleName(QStringLiteral("Contract End"));
    chkWarn = new QCheckBox(QStringLiteral("Warn me"), this);
    chkWarn->setObjectName(QStringLiteral("chkWarn"));
    Text8 = new QLineEdit(this);
    Text8->setObjectName(QStringLiteral("Text8"));
    lbluncovered = new QLabel(QStringLiteral("Uncovered Dates:"), this);
    lbluncovered->setObjectName(QStringLiteral("lbluncovered"));
    tlstUncoveredDates = addList(this, "tlstUncoveredDates",
                                 QStringLiteral("Double-click one of these dates to set the "
                                                "Contract Period start date for this new "
                                                "contract."));
    chkShowAll = new QCheckBox(QStringLiteral("Show All"), this);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tlstcontractpeople = addList(tabs, "tlstcontractpeople");
    tlstcontractpeople->setHeaderHidden(true);
    tlstcontractpeople->setAcceptsDrops(true);
    // Lets eventFilter catch Delete and Backspace before the list sees them.
    tlstcontractpeople->installEventFilter(this);
    ListCode::startColumns(tlstcontractpeople->grid(), 1);
    tlstcontractpeople->setLastColumnFillsView(true);
    tlstDates = addList(tabs, "tlstDates");
    tlstConflicting = addList(tabs, "tlstConflicting",
                              QStringLiteral("You can double-click a contract in this list to "
                                             "open it up in the contract modification window."));
    tlstConflicting->setHeaderHidden(true);
    // The list is a child of the tabs but has no page until showConflictsTab adds one. Unless
    // hidden, it would appear together with its parent, outside any page.
    tlstConflicting->hide();
    ListCode::startColumns(tlstConflicting->grid(), 1);
    tlstConflicting->setLastColumnFillsView(true);
    tabs->addTab(tlstcontractpeople, QStringLiteral("&Members"));
    tabs->addTab(tlstDates, QStringLiteral("&Payments"));
    sb = new QLabel(this);
    sb->setObjectName(QStringLiteral("sb"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Contract Type:"), this), 0, 0);
    form->addWidget(cmbContractType, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Payment Option:"), this), 1, 0);
    form->addWidget(cmbpayoptions, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Bill To:"), this), 2, 0);
    form->addWidget(lblPayer, 2, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Contract Period:"), this), 3, 0);
    form->addWidget(vfrom, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("To"), this), 3, 2);
    form->addWidget(vto, 3, 3);
    auto* warning = new QHBoxLayout;
    warning->addWidget(chkWarn);
    warning->addWidget(Text8);
    warning->addWidget(new QLabel(QStringLiteral("days before this contract ends"), this), 1);
    auto* uncovered = new QHBoxLayout;
    uncovered->addWidget(lbluncovered, 1);
    uncovered->addWidget(chkShowAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sb, 1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(warning);
    layout->addLayout(uncovered);
    layout->addWidget(tlstUncoveredDates, 1);
    layout->addWidget(tabs, 2);
    layout->addLayout(buttons);

    connect(cmbpayoptions, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([this] { payOptionChosen(); }); });
    connect(vfrom, &DateBox::dateChanged, this,
            [this] { EventGuard::run([this] { startChanged(); }); });
    connect(vto, &DateBox::dateChanged, this,
            [this] { EventGuard::run([this] { endChanged(); }); });
    // textEdited fires for the user's typing only, so the setText calls in newcontract and
    // warnTicked do not come back through warnDaysEdited.
    connect(Text8, &QLineEdit::textEdited, this, &dlgContract::warnDaysEdited);
    TypedBoxes::keepNumber(Text8, WarnDays::kRule);
    connect(chkWarn, &QCheckBox::toggled, this, &dlgContract::warnTicked);
    connect(chkShowAll, &QCheckBox::toggled, this,
            [this](bool all) { tlstUncoveredDates->grid().setFilterHidden(kCoveredFlag, !all); });
    // Setting the start this way emits dateChanged like a typed date, so startChanged also moves
    // the end and refreshes the lists.
    connect(tlstUncoveredDates, &GridView::rowDoubleClicked, this, [this](int row, int) {
        const QDate day = tlstUncoveredDates->grid().value(row, QStringLiteral("date")).toDate();
        if (day.isValid())
            vfrom->setDate(day);
    });
    connect(tlstConflicting, &GridView::rowDoubleClicked, this,
            [this](int row, int) { EventGuard::run([&] { conflictOpened(row); }); });
    MemberDrops::acceptInto(tlstcontractpeople);
    // Who is covered is the requirement's to say: a drop here changes no row.
    connect(tlstcontractpeople, &GridView::dropped, this, [this] {
        raise();
        markchanged();
    });
    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgContract::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this, &dlgContract::CancelButton_Click);
}

dlgContract& dlgContract::shared()
{
    SharedSigning& held = Session::current().part<SharedSigning>();
    if (!held.dialog)
        held.dialog = new dlgContract;
    return *held.dialog;
}

void dlgContract::sign(const QString& requirementKey, QWidget* owner)
{
    dlgContract& dialog = shared();
    // setParent without flags would turn the dialog into a plain child embedded in the owner;
    // Qt::Dialog keeps it a window of its own.
    dialog.setParent(owner, dialog.windowFlags() | Qt::Dialog);
    dialog.newcontract(requirementKey);
    dialog.exec();
}

void dlgContract::loadcontracttypes()
{
    ContractTypeCombo::fill(cmbContractType);
}

void dlgContract::newcontract(const QString& requirementKey)
{
    // The dialog still holds the previous signing. The type and option are dropped before anything
    // loads, so a requirement that yields no rows leaves m_type empty and whyNotOK refuses OK.
    m_newContractKey.clear();
    m_requirementKey = requirementKey;
    m_requirementDescription.clear();
    m_payerKey.clear();
    m_members.clear();
    m_type.reset();
    m_option.reset();
    lblPayer->clear();
    tlstcontractpeople->grid().clear();
    loadcontracttypes();
    loadbilloptions(requirementKey);

    // Gives one row for each covered member, with the requirement and payer repeated in each: the
    // first row supplies those and the loop below takes only the member. The inner joins mean that
    // a requirement with no undeleted member, or with no matching payer, returns nothing at all.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral(
            "SELECT [Contract Config].contracttypek, [Contract Config].description, "
            "[Contract Config].billtok, Members_1.[Membership Number] AS payernum, "
            "Members_1.[Given Names] AS payergiven, Members_1.Surname AS payersurname, "
            "[Contract Config Members].memberk AS coverk, Members.[Given Names] AS covergiven, "
            "Members.Surname AS coversurname, Members.[Membership Number] AS covernum "
            "FROM (([Contract Config Members] INNER JOIN Members ON "
            "[Contract Config Members].memberk = Members.k) INNER JOIN [Contract Config] ON "
            "[Contract Config Members].contractconfigk = [Contract Config].contractconfigk) "
            "INNER JOIN Members AS Members_1 ON [Contract Config].billtok = Members_1.k "
            "where [Contract Config].contractconfigk=? and [Contract Config Members].deleted is "
            "null and [Contract Config].deleted is null order by Members.[Given Names], "
            "Members.Surname, Members.[Membership Number]"),
        {requirementKey});
    if (!rows->eof()) {
        {
            const QSignalBlocker blocker(cmbContractType);
            // A type missing from the combo must not leave some other type selected: index -1
            // selects nothing, and contractTypeChosen then drops m_type.
            if (!ComboItems::selectKey(cmbContractType,
                                       rows->textOr(QStringLiteral("contracttypek"), {})))
                cmbContractType->setCurrentIndex(-1);
        }
        contractTypeChosen();
        m_requirementDescription = rows->textOr(QStringLiteral("description"), {});
        setWindowTitle(QStringLiteral("Sign new ") + m_requirementDescription);
        m_payerKey = rows->textOr(QStringLiteral("billtok"), {});
        const bool warn = m_type && m_type->warn;
        // The number goes in before the tick, because a change of the tick runs warnTicked, which
        // reads this box: with 30 days it reads "30" and writes "30" back.
        Text8->setText(warn ? QString::number(m_type->warnbeforeend) : QString());
        chkWarn->setChecked(warn);
        lblPayer->setText(
            menus::memberDisplayName(rows->textOr(QStringLiteral("payernum"), {}),
                                     rows->textOr(QStringLiteral("payergiven"), {}),
                                     rows->textOr(QStringLiteral("payersurname"), {})));
        Grid& people = tlstcontractpeople->grid();
        GridRedrawOff redrawOff(people);
        for (; !rows->eof(); rows->moveNext()) {
            const QString member = rows->text(QStringLiteral("coverk"));
            const int row = people.addRow(
                menus::memberDisplayName(rows->textOr(QStringLiteral("covernum"), {}),
                                         rows->textOr(QStringLiteral("covergiven"), {}),
                                         rows->textOr(QStringLiteral("coversurname"), {})));
            people.setValue(row, QStringLiteral("k"), member);
            // m_members is what savecontract writes, while whyNotOK counts the grid's rows. Both
            // must be filled together, or the check and the contract would disagree.
            m_members << member;
        }
    }
    // Loads the rows that markCoveredDates marks further down; until then they have no covered
    // mark.
    refillUncoveredDates();
    // Moving from -1 to 0 emits currentIndexChanged, which runs payOptionChosen. With no options
    // there is no change to signal, so it is called directly to empty the schedule. Either way the
    // dates must already be set, since the charges are planned from the start date.
    if (cmbpayoptions->count() > 0 && cmbpayoptions->currentIndex() < 0)
        cmbpayoptions->setCurrentIndex(0);
    else
        payOptionChosen();
    // Comes before refillConflicts, which brings the conflicts page to the front if it finds an
    // overlap; the other way round, Members would cover it.
    tabs->setCurrentWidget(tlstcontractpeople);
    refillConflicts();
    markCoveredDates();
    // What the requirement brings is no change of the user's.
    m_typed = false;
}

void dlgContract::loadbilloptions(const QString& requirementKey)
{
    const QSignalBlocker blocker(cmbpayoptions);
    cmbpayoptions->clear();
    // Ordered by price and then down payment, so the option newcontract preselects is the lowest
    // priced: 20 with 5 down comes before 20 with 10 down, and both before 30.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("Select billoptionk from [contract type bill options], [contract config] "
                       "where contractconfigk=? and [contract type bill options].contracttypek="
                       "[contract config].contracttypek and [contract type bill options].deleted "
                       "is null order by price, downpayment"),
        {requirementKey});
    for (; !rows->eof(); rows->moveNext()) {
        cBillOption option;
        option.setBilloptionk(rows->text(QStringLiteral("billoptionk")));
        ComboItems::addItem(cmbpayoptions, option.shortDescription(), option.billoptionk());
    }
    // Adding the first item to an empty combo selects it, silently here because of the blocker.
    // Going back to -1 makes the later choice of index 0 a real change that emits its signal.
    cmbpayoptions->setCurrentIndex(-1);
}

void dlgContract::contractTypeChosen()
{
    const QString key = ComboItems::currentKey(cmbContractType);
    if (key.isEmpty()) {
        m_type.reset();
    } else {
        m_type = std::make_unique<cContract>();
        m_type->setContractk(key);
        // The bill date is set before startdate and enddate are read for the boxes.
        m_type->setBillDate(Clock::today());
        // Without the blockers, startChanged would replace the type's end date and query conflicts
        // while newcontract is still loading. newcontract runs the refills itself once everything
        // is in place.
        const QSignalBlocker fromBlocker(vfrom);
        const QSignalBlocker toBlocker(vto);
        vfrom->setDate(m_type->startdate);
        vto->setDate(m_type->enddate);
    }
    markchanged();
}

void dlgContract::payOptionChosen()
{
    cmbpayoptions->setToolTip(cmbpayoptions->currentText());
    const QString key = ComboItems::currentKey(cmbpayoptions);
    // No key means no option is selected. m_option is emptied so that refillSchedule clears the
    // charges of the option before it.
    if (key.isEmpty()) {
        m_option.reset();
    } else {
        m_option = std::make_unique<cBillOption>();
        m_option->setBilloptionk(key);
    }
    refillSchedule();
    markchanged();
}

void dlgContract::startChanged()
{
    // Without a contract type there is no term to find the end by.
    if (m_type) {
        // The end is set silently because endChanged would repeat the marking and the conflict
        // query that follow here. An end the user had typed is replaced each time the start
        // changes.
        const QSignalBlocker blocker(vto);
        vto->setDate(m_type->findEndDate(vfrom->date()));
    }
    // Reads both date boxes, so it has to wait until the end has been moved.
    markCoveredDates();
    refillConflicts();
    refillSchedule();
    markchanged();
}

// Leaves the schedule alone, because plannedCharges takes the start date and not the end: moving
// the end changes coverage and conflicts but no payment.
void dlgContract::endChanged()
{
    markCoveredDates();
    refillConflicts();
    markchanged();
}

// Sets both flags, of which newcontract clears only m_typed after loading. m_changed therefore
// stays true, and OK signs a contract that the user accepted without touching it.
void dlgContract::markchanged()
{
    m_changed = true;
    m_typed = true;
    enableOK();
}

void dlgContract::enableOK()
{
    Routines::allowCommand(*OKButton, whyNotOK());
}

// Returns the first reason that applies, or an empty string when the contract may be signed. A
// period of a single day, with start equal to end, passes. The overlap check only counts the rows
// of the last conflict query, so refillConflicts must have run for the present dates.
QString dlgContract::whyNotOK() const
{
    if (!m_type)
        return QStringLiteral("The requirement has no Contract Type: it may have been deleted.");
    if (!m_option || m_option->billoptionk().isEmpty())
        return QStringLiteral("Choose the Payment Option.");
    if (tlstcontractpeople->grid().rowCount() == 0)
        return QStringLiteral("The contract covers no member: see Members.");
    // A period that ends before it starts would hide conflicts and could never cover a day.
    if (vfrom->date() > vto->date())
        return QStringLiteral("The Contract Period must start before it ends.");
    if (tlstConflicting->grid().rowCount() > 0)
        return QStringLiteral("The Contract Period overlaps an existing contract: see Conflicting "
                              "Contracts.");
    return {};
}

void dlgContract::refillUncoveredDates()
{
    Grid& grid = tlstUncoveredDates->grid();
    // Dates, names and amounts whole, once the list is drawn again.
    const auto fit = qScopeGuard([this] { ListCode::fitshowncolumns(*tlstUncoveredDates); });
    // Locals are destroyed in reverse order. Declared after the scope guard, this one goes first,
    // so drawing is back on when the columns are fitted.
    GridRedrawOff redrawOff(grid);
    grid.clear();
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT [Days out of contract].[Training Date], Members.[Membership "
                       "Number], Members.[Given Names], Members.Surname FROM [Days out of "
                       "contract] INNER JOIN Members ON [Days out of contract].memberk = "
                       "Members.k WHERE [Days out of contract].contractconfigk=? order by "
                       "[Training Date], [given names], [surname], [membership number]"),
        {m_requirementKey});
    for (; !rows->eof(); rows->moveNext()) {
        const int row = grid.addRow(QString());
        // Stored as a date, not as text, because markCoveredDates and the double-click handler
        // read it back with toDate. A day appears once for each member it concerns.
        grid.setValue(row, QStringLiteral("date"),
                      rows->dateValue(QStringLiteral("Training Date")).date());
        grid.setValue(
            row, QStringLiteral("name"),
            menus::memberDisplayName(rows->textOr(QStringLiteral("Membership Number"), {}),
                                     rows->textOr(QStringLiteral("Given Names"), {}),
                                     rows->textOr(QStringLiteral("Surname"), {})));
    }
}

// Marks each listed day against the period in the boxes, changing rows in place without a query.
// It needs the rows of refillUncoveredDates and must run again whenever either date changes.
void dlgContract::markCoveredDates()
{
    Grid& grid = tlstUncoveredDates->grid();
    const QDate start = vfrom->date();
    const QDate end = vto->date();
    bool anyUncovered = false;
    {
        GridRedrawOff redrawOff(grid);
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QDate day = grid.value(row, QStringLiteral("date")).toDate();
            // Both ends count: a period from 1 March to 31 March covers 31 March but not 1 April.
            const bool covered = day >= start && day <= end;
            grid.cell(row, QStringLiteral("date")).style().bold = covered;
            // Writing 0 matters as much as writing the flag: a day that falls outside a shortened
            // period has to reappear in the list.
            grid.setFilterValue(row, covered ? kCoveredFlag : 0);
            grid.setValue(row, QStringLiteral("covered"),
                          covered ? QStringLiteral("Yes") : QString());
            anyUncovered = anyUncovered || !covered;
        }
    }
    QPalette palette = lbluncovered->palette();
    // Red as long as at least one day is left uncovered, whether or not Show All is ticked. An
    // empty list gives black.
    palette.setColor(QPalette::WindowText, anyUncovered ? QColor(255, 0, 0) : QColor(0, 0, 0));
    lbluncovered->setPalette(palette);
}

void dlgContract::refillConflicts()
{
    Grid& grid = tlstConflicting->grid();
    {
        GridRedrawOff redrawOff(grid);
        grid.clear();
        // Two periods overlap when each starts no later than the other ends, hence the new end is
        // compared with the old start and the new start with the old end. For a new period of 1 to
        // 30 June, coverage ending 1 June conflicts and coverage ending 31 May does not. Only
        // undeleted contracts of the same requirement are searched.
        const auto rows = DBCalls::gConn().openRecordset(
            QStringLiteral(
                "SELECT [Contract Coverage].StartDate, [Contract Coverage].EndDate, "
                "[Contract Coverage].contractk FROM [Contract Coverage] INNER JOIN Contract ON "
                "[Contract Coverage].contractk = Contract.k WHERE [Contract Coverage].StartDate<=? "
                "AND [Contract Coverage].EndDate>=? AND Contract.contractconfigk=? AND "
                "Contract.deleted Is Null ORDER by [Contract Coverage].startdate"),
            {vto->date(), vfrom->date(), m_requirementKey});
        for (; !rows->eof(); rows->moveNext()) {
            const int row =
                grid.addRow(QStringLiteral("Starting on ") +
                            formatted(rows->value(QStringLiteral("StartDate")), "Medium Date") +
                            QStringLiteral(", ending on ") +
                            formatted(rows->value(QStringLiteral("EndDate")), "Medium Date"));
            // Carries the key that conflictOpened needs to open this contract.
            grid.setValue(row, QStringLiteral("contractk"),
                          rows->text(QStringLiteral("contractk")));
        }
    }
    // Must follow the refill, because whyNotOK counts these rows. It is called here since
    // conflictOpened gets no other update of the OK button.
    enableOK();
    const bool conflicts = grid.rowCount() > 0;
    showConflictsTab(conflicts);
    QFont font = sb->font();
    font.setBold(conflicts);
    sb->setFont(font);
    sb->setText(conflicts ? QStringLiteral("Overlaps an existing contract") : QString());
}

// Adds or removes the page as needed; calling it twice with the same value adds no second page.
// While a conflict lasts, each call brings the page to the front.
void dlgContract::showConflictsTab(bool show)
{
    const int index = tabs->indexOf(tlstConflicting);
    if (show) {
        if (index < 0)
            tabs->addTab(tlstConflicting, QStringLiteral("&Conflicting Contracts"));
        tabs->setCurrentWidget(tlstConflicting);
    } else if (index >= 0) {
        // removeTab does not delete the page, so the list survives for the next conflict and is
        // hidden by hand. The switch to Members happens only when a page was really removed, so
        // other calls leave the user's current tab alone.
        tabs->removeTab(index);
        tabs->setCurrentWidget(tlstcontractpeople);
        tlstConflicting->hide();
    }
}

void dlgContract::refillSchedule()
{
    Grid& grid = tlstDates->grid();
    // Dates, names and amounts whole, once the list is drawn again.
    const auto fit = qScopeGuard([this] { ListCode::fitshowncolumns(*tlstDates); });
    GridRedrawOff redrawOff(grid);
    grid.clear();
    m_charges.clear();
    // The old charges are already cleared, so without an option both the list and m_charges stay
    // empty. The column fit still runs on this return.
    if (!m_option)
        return;
    // m_charges is what savecontract starts from; the grid only displays it. The dbdate and
    // dbamount values set below belong to none of the columns defined for this list.
    m_charges = ContractSigning::plannedCharges(*m_option, vfrom->date(), Clock::today());
    for (const ContractSigning::Charge& charge : m_charges) {
        const int row = grid.addRow(QString());
        grid.setValue(row, QStringLiteral("date"), charge.chargeOn);
        grid.setValue(row, QStringLiteral("dbdate"), charge.chargeOn);
        grid.setValue(row, QStringLiteral("description"), charge.description);
        grid.setValue(row, QStringLiteral("amount"), QVariant::fromValue(charge.amount));
        grid.setValue(row, QStringLiteral("dbamount"), QVariant::fromValue(charge.amount));
    }
}

// Keeps the tick in step with the text. Pasting "14 days" into an empty box ticks it, and the
// resulting toggle runs warnTicked, which rewrites the text as "14". Emptying the box removes the
// tick.
void dlgContract::warnDaysEdited(const QString& text)
{
    chkWarn->setChecked(!text.trimmed().isEmpty());
    markchanged();
}

// Unticking clears the box whatever it holds. Ticking replaces the text with the number read from
// it, provided it can be read.
void dlgContract::warnTicked(bool ticked)
{
    const TypedNumbers::TypedNumber days = TypedNumbers::read(Text8->text(), WarnDays::kRule);
    // A text refused stays as typed, for the user to put right.
    if (!ticked || days.readable)
        Text8->setText(ticked ? QString::number(days.value.toInt()) : QString());
    markchanged();
}

void dlgContract::conflictOpened(int row)
{
    const QString contract = tlstConflicting->grid().text(row, QStringLiteral("contractk"));
    if (contract.isEmpty())
        return;
    Routines::opencoverageeditor(contract, this);
    // The user may have moved the other contract's coverage out of the way.
    markCoveredDates();
    // Also refreshes OK, so an overlap resolved in the editor lets the contract be signed without
    // any further change here.
    refillConflicts();
}

void dlgContract::payerDropped()
{
    // With no source from MemberDrops there is no member to take, so payer and flags stay as they
    // are.
    if (!MemberDrops::source())
        return;
    // Gets both the key that savecontract writes as the payer and the label that shows the name.
    MemberDrops::takePayer(m_payerKey, lblPayer);
    raise();
    activateWindow();
    markchanged();
}

// Returning true consumes the event. A handled drop on the payer label stops here; everything else
// goes on to QDialog.
bool dlgContract::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblPayer && MemberDrops::filterDrop(event, [this] { payerDropped(); }))
        return true;
    if (watched == tlstcontractpeople && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both keys are swallowed after the message, so the list never acts on them and its rows
        // stay in step with m_members.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            Dialogs::ask({QStringLiteral("Cannot Remove Member"),
                          QStringLiteral("you need to remove this person from the contract "
                                         "requirement otherwise they need to be on this contract"),
                          Dialogs::Icon::Critical, Dialogs::Ok});
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dlgContract::OKButton_Click()
{
    // With nothing changed, OK just closes. Otherwise the dialog closes only if the button is
    // enabled and the save succeeds; a refusal, a cancelled question or a database error leaves it
    // open with its contents.
    if (!m_changed || (OKButton->isEnabled() && saveGuarded()))
        closeWithoutAsking(true);
}

void dlgContract::CancelButton_Click()
{
    close();
}

// QDialog's own reject, which Escape leads to, hides the dialog without giving it a close event.
// Going through close() makes Escape take the same way as Cancel.
void dlgContract::reject()
{
    close();
}

RecordFrame::CloseQuestion dlgContract::closeQuestion() const
{
    // Names the requirement in quotes, so a description of Gold gives 'Gold'?, and falls back to
    // general words when none was loaded.
    return {.title = QStringLiteral("Save Changes?"),
            .text = saveChangesTo(m_requirementDescription.isEmpty()
                                      ? QStringLiteral("this contract?")
                                      : QLatin1Char('\'') + m_requirementDescription +
                                            QStringLiteral("'?")),
            .icon = Dialogs::Icon::Question};
}

bool dlgContract::saveRecord()
{
    // Applies the conditions of the OK button once more, so a save that does not start from that
    // button is held to them too, and the user is told the reason.
    if (const QString whyNot = whyNotOK(); !whyNot.isEmpty()) {
        Dialogs::inform(QStringLiteral("Sign Contract"),
                        QStringLiteral("The contract was not signed: %1 The dialog stays open "
                                       "with what you chose.")
                            .arg(whyNot),
                        Dialogs::Icon::Warning);
        return false;
    }
    return savecontract();
}

// Settles every check and question before writing. Each return of false comes with nothing saved
// and the change flags still set, so the user can correct the entry and try again.
bool dlgContract::savecontract()
{
    if (!m_type || !m_option || !datesOrSay())
        return false;
    // The days matter only while the box is ticked; without the tick an unreadable text does not
    // hold up the contract.
    if (chkWarn->isChecked() &&
        !TypedBoxes::readableOrSay({{Text8, WarnDays::kCaption, WarnDays::kRule}}))
        return false;
    const QDate today = Clock::today();
    // A copy, so that answering No drops charges from this attempt only. If the write then fails,
    // m_charges still matches the schedule on screen and the question can be asked afresh.
    QList<ContractSigning::Charge> charges = m_charges;
    if (ContractSigning::anyBefore(charges, today)) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Insert backdated payments?"),
             QStringLiteral("Some payments for this will occur in the past, do you want to "
                            "insert these backdated payments or not?"),
             Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No | Dialogs::Cancel});
        if (answer == Dialogs::Cancel)
            return false;
        // Strictly before today: on 10 May, charges for 10 April, 10 May and 10 June lose only the
        // first.
        if (answer == Dialogs::No)
            charges.removeIf(
                [&](const ContractSigning::Charge& charge) { return charge.chargeOn < today; });
    }
    ContractSigning::NewContract contract;
    contract.requirementKey = m_requirementKey;
    contract.requirementDescription = m_requirementDescription;
    contract.payerKey = m_payerKey;
    // Borrowed pointers: m_type and m_option keep ownership and must not be reset until write has
    // returned.
    contract.type = m_type.get();
    contract.option = m_option.get();
    contract.start = vfrom->date();
    contract.end = vto->date();
    // Without the tick, warnBeforeEnd keeps the value a NewContract starts with.
    if (chkWarn->isChecked())
        contract.warnBeforeEnd = TypedNumbers::read(Text8->text(), WarnDays::kRule)
                                     .value.toInt(); // found readable above
    contract.members = m_members;
    contract.charges = charges;
    try {
        // If write throws, the assignment does not happen and the key stays as it was before the
        // attempt.
        m_newContractKey = ContractSigning::write(contract);
    } catch (const talvora::Error& e) {
        // The transaction is rolled back by now: nothing of the contract was kept.
        qCWarning(lcBilling) << "signing a contract failed:" << e.message();
        Dialogs::ask({QString(),
                      QStringLiteral("Database error\r\n\r\nThe contract was not saved and "
                                     "nothing of it was written: %1")
                          .arg(e.message()),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        return false;
    }
    // Cleared only once the write has succeeded. With m_changed false, another OK closes the
    // dialog instead of signing the same contract again.
    m_changed = m_typed = false;
    // A run in progress raises these charges when it ends.
    if (!Financials::postduecharges())
        Financials::setChargesOwed();
    // The result is true even if the charges could not be posted just now: the contract is already
    // stored, and false would keep the dialog open as if it were not.
    return true;
}
