/*
 * Edits one contract's coverage and pending payments in memory, showing them as colours and marks
 * on a calendar and as three lists beside it. editContract has setcontract load the schedule into
 * an editor shared by the login; repaintSchedule then draws the calendar first and the lists after
 * it, because the attended-day marks build on the marks already set. A command that alters the
 * schedule calls markChanged, and save hands over the whole schedule and reads the contract again.
 * m_changed and the state of the OK button together decide whether closing counts as losing
 * changes.
 */
#include "billing/ui/dlgfeemodify.h"

#include "billing/CoverageAttendance.h"
#include "billing/CoverageCommands.h"
#include "billing/CoverageSave.h"
#include "billing/ui/CoverageMenu.h"
#include "billing/ui/EditorControls.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/calendar/ui/CoverageCalendar.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

using EditorControls::addLabel;
using EditorControls::formatted;

namespace {

// Days inside a period that is not deleted get the first colour; attended days that neither this
// schedule nor another contract covers get the second as an alert.
const QColor kCovered(0, 255, 0);
const QColor kUncovered(255, 0, 0);

// The editor every opening shares, gone with the login.
struct SharedEditor
{
    // editContract makes the opening window the editor's parent, so Qt destroys the editor with
    // that window. The QPointer then turns null: shared() makes a new editor, and the delete here
    // does nothing.
    QPointer<dlgfeemodify> editor;
    ~SharedEditor() { delete editor.data(); }
};

// Builds a list of one headerless column. The rows also carry a "date" value, which listClicked
// reads to move the calendar.
GridView* addPlainList(QWidget* parent, const char* name)
{
    auto* list = new GridView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderHidden(true);
    ListCode::startColumns(list->grid(), 1);
    list->setLastColumnFillsView(true);
    return list;
}

// Merges an attendance into the mark a day already has, so the day still shows what else falls on
// it. A payment day attended twice becomes AttendedOnPaymentDay the first time and stays so the
// second.
DayMark attendedOn(DayMark mark)
{
    switch (mark) {
    case DayMark::PaymentDue:
        return DayMark::AttendedOnPaymentDay;
    case DayMark::Past:
        return DayMark::AttendedOnPastDay;
    case DayMark::None:
        return DayMark::Attended;
    default:
        return mark; // a second attendance of the same day changes nothing
    }
}

} // namespace

// Builds the window without a contract: OK starts disabled, and setcontract has to run before
// there is anything to edit.
dlgfeemodify::dlgfeemodify(QWidget* parent) : QDialog(parent), RecordFrame(this, lcContracts())
{
    WindowKinds::mark(this, FeeModifyKind);
    setWindowTitle(QStringLiteral("Fee Modification"));
    setModal(true);

    ctc = new CoverageCalendar(this);
    ctc->setObjectName(QStringLiteral("ctc"));
    lblperiods = addLabel(this, "lblperiods", "Periods covered by this contract:");
    tlstPeriods = addPlainList(this, "tlstPeriods");
    lblscheduled = addLabel(this, "lblscheduled", "Future scheduled payments:");
    tlstpayments = addPlainList(this, "tlstpayments");
    lbluncovered = addLabel(this, "lbluncovered", "Uncovered Sessions:");
    tlstUncoveredDates = addPlainList(this, "tlstUncoveredDates");
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* column = new QVBoxLayout;
    // The cast gives null for a label, so labels get stretch 0 and the lists, with stretch 1,
    // share the spare height.
    for (QWidget* w :
         {static_cast<QWidget*>(lblperiods), static_cast<QWidget*>(tlstPeriods),
          static_cast<QWidget*>(lblscheduled), static_cast<QWidget*>(tlstpayments),
          static_cast<QWidget*>(lbluncovered), static_cast<QWidget*>(tlstUncoveredDates)})
        column->addWidget(w, qobject_cast<GridView*>(w) ? 1 : 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    auto* side = new QWidget(this);
    side->setLayout(column);
    side->setFixedWidth(Twips::toPixels(2940));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ctc, 1);
    layout->addWidget(side);

    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgfeemodify::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this, &dlgfeemodify::CancelButton_Click);
    connect(tlstPeriods, &GridView::userSelectionChanged, this,
            [this] { listClicked(tlstPeriods, false); });
    connect(tlstpayments, &GridView::userSelectionChanged, this,
            [this] { listClicked(tlstpayments, false); });
    // The true limits clicks to days the calendar displays. The attended days are not asked for by
    // displayed range, so this list can name a day outside it.
    connect(tlstUncoveredDates, &GridView::userSelectionChanged, this,
            [this] { listClicked(tlstUncoveredDates, true); });

    // Takes the calendar and the periods list by pointer, so both must have been made by now.
    m_commands = new CoverageMenu(*this, ctc, tlstPeriods);

    frameWindow();
    resize(Twips::toPixels(13000), Twips::toPixels(8000));
    ctc->setCurrentDay(Clock::today());
}

dlgfeemodify::~dlgfeemodify() = default;

// Makes the editor on first use in this login, and again when the last one was destroyed along
// with its owner.
dlgfeemodify& dlgfeemodify::shared()
{
    SharedEditor& held = Session::current().part<SharedEditor>();
    if (!held.editor)
        held.editor = new dlgfeemodify;
    return *held.editor;
}

// setParent replaces the window flags, so the present ones are passed back with Qt::Dialog to keep
// the editor a window of its own. exec returns when the editor closes.
void dlgfeemodify::editContract(const QString& contractKey, QWidget* owner)
{
    dlgfeemodify& editor = shared();
    // Modal over whoever opens it this time.
    editor.setParent(owner, editor.windowFlags() | Qt::Dialog);
    if (!editor.setcontract(contractKey)) {
        Dialogs::inform(QStringLiteral("Contract Not Found"),
                        QStringLiteral("This contract could not be found; it may have been "
                                       "removed. Refresh the list and try again."),
                        Dialogs::Icon::Warning);
        return;
    }
    editor.exec();
}

bool dlgfeemodify::setcontract(const QString& contractKey)
{
    // m_found comes first because the caption and allowOk read it. When the load fails the repaint
    // still runs, so that the previous contract does not stay on display.
    m_found = m_schedule.load(contractKey);
    setWindowTitle(m_found ? m_schedule.caption : QStringLiteral("Fee Modification"));
    m_changed = false;
    allowOk();
    m_firstActivation = true;
    repaintSchedule();
    // Needs the range repaintSchedule has just set. Today becomes the current day if the range
    // reaches it; for a range that ended earlier, its last day does.
    if (ctc->lastDisplayedDay() >= Clock::today())
        ctc->goToToday();
    else
        ctc->setCurrentDay(ctc->lastDisplayedDay());
    return m_found;
}

void dlgfeemodify::repaintSchedule()
{
    ctc->clearDays();
    // The range depends on the day the calendar's weeks begin with, and must be set before days
    // are coloured or attended days are looked up against it.
    const CoverageSchedule::Range range = m_schedule.displayedRange(ctc->firstDayOfWeek());
    ctc->setDisplayedRange(range.first, range.last);
    CalendarDays& days = ctc->editDays();
    // A deleted period stays in the schedule with its flag set, so it has to be skipped here and
    // in fillLists.
    for (const CoveragePeriod& period : m_schedule.periods) {
        if (!period.deleted)
            days.setCoverColour(period.startdate, period.enddate, kCovered);
    }
    const QStringList amounts = amountTexts();
    for (int i = 0; i < m_schedule.payments.size(); ++i) {
        const PendingPayment& payment = m_schedule.payments.at(i);
        days.setMark(payment.chargeon, DayMark::PaymentDue);
        days.setCaption(payment.chargeon, amounts.at(i) + QStringLiteral(" instalment"));
        days.setTip(payment.chargeon, payment.description);
    }
    const QDate today = Clock::today();
    // Runs after the payments, so a pending payment dated before today is marked Past after
    // PaymentDue, while its caption and tip are not touched. Today itself does not count as past.
    for (QDate day = range.first; day < today; day = day.addDays(1))
        days.setMark(day, DayMark::Past);
    // Comes last: refillUncoveredDates, called at its end, reads the marks set above and turns
    // them into their attended forms.
    fillLists(amounts);
}

// Changes the schedule and allows OK, but paints nothing: the calendar and lists show the new plan
// after repaintSchedule.
void dlgfeemodify::refillPayments(const QList<PendingPayment>& plan)
{
    CoverageCommands::replacePayments(m_schedule, plan);
    markChanged();
}

void dlgfeemodify::deleteselectedperiod()
{
    m_commands->deleteselectedperiod();
}

// Gives one text per payment in the order of m_schedule.payments; repaintSchedule and fillLists
// match the two by index.
QStringList dlgfeemodify::amountTexts() const
{
    // A long contract repeats one amount week after week: each is formatted once.
    QHash<qint64, QString> known;
    QStringList texts;
    for (const PendingPayment& payment : m_schedule.payments) {
        auto found = known.find(payment.amount.raw());
        if (found == known.end())
            found = known.insert(payment.amount.raw(),
                                 formatted(QVariant::fromValue(payment.amount), "Currency"));
        texts << *found;
    }
    return texts;
}

void dlgfeemodify::fillLists(const QStringList& amounts)
{
    {
        Grid& periods = tlstPeriods->grid();
        Grid& payments = tlstpayments->grid();
        // The inner block ends these two guards before refillUncoveredDates starts on the third
        // list with a guard of its own.
        GridRedrawOff periodsOff(periods);
        GridRedrawOff paymentsOff(payments);
        periods.clear();
        payments.clear();
        for (int i = 0; i < m_schedule.periods.size(); ++i) {
            const CoveragePeriod& period = m_schedule.periods.at(i);
            if (period.deleted)
                continue;
            const int row =
                periods.addRow(mLocale::formatDate(period.startdate) + QStringLiteral(" - ") +
                               mLocale::formatDate(period.enddate));
            periods.setValue(row, QStringLiteral("date"), period.startdate);
            periods.setValue(row, QStringLiteral("k"), period.coveragek);
            // The index into m_schedule.periods, which differs from the row once a deleted period
            // is skipped: with periods 0, 1 and 2 and 1 deleted, the second row holds 2.
            periods.setValue(row, QStringLiteral("i"), i);
        }
        for (int i = 0; i < m_schedule.payments.size(); ++i) {
            const QDate day = m_schedule.payments.at(i).chargeon;
            const int row = payments.addRow(formatted(day, "Short Date") + QStringLiteral(" : ") +
                                            amounts.at(i));
            payments.setValue(row, QStringLiteral("date"), day);
        }
    }
    refillUncoveredDates();
}

void dlgfeemodify::refillUncoveredDates()
{
    Grid& list = tlstUncoveredDates->grid();
    {
        GridRedrawOff redrawOff(list);
        list.clear();
        // Each day once, in order, however many attendances or queries name it.
        std::map<QDate, bool> uncovered;
        // With no contract or no displayed range the list stays empty and is disabled below.
        if (!m_schedule.contractk.isEmpty() && ctc->firstDisplayedDay().isValid()) {
            for (const QDate& day : CoverageAttendance::uncoveredBeyond(
                     m_schedule, ctc->firstDisplayedDay(), ctc->lastDisplayedDay()))
                uncovered[day] = true;
            CalendarDays& days = ctc->editDays();
            for (const CoverageAttendance::AttendedDay& attended :
                 CoverageAttendance::attendedDays(m_schedule)) {
                // A refill without a repaint meets the marks of the run before; attendedOn returns
                // those unchanged, so running it again is harmless.
                days.setMark(attended.day, attendedOn(days.mark(attended.day)));
                // Tested against the schedule in memory, so a period just added takes its days off
                // this list before anything is saved.
                if (!attended.coveredElsewhere && !m_schedule.covers(attended.day)) {
                    uncovered[attended.day] = true;
                    days.setAlertColour(attended.day, kUncovered);
                }
            }
        }
        for (const auto& [day, listed] : uncovered) {
            const int row = list.addRow(formatted(day, "Short Date"));
            list.setValue(row, QStringLiteral("date"), day);
        }
    }
    // An empty list is disabled and takes the window's colour, so it does not look like something
    // to click.
    const bool any = list.rowCount() > 0;
    tlstUncoveredDates->setEnabled(any);
    list.setBackColour(any ? QColor(Qt::white) : palette().color(QPalette::Window));
}

// Moves the calendar to the clicked row's day. No current row, or a row without a valid date,
// leaves the calendar where it is.
void dlgfeemodify::listClicked(GridView* list, bool onlyInRange)
{
    const Grid& grid = list->grid();
    const int row = grid.currentRow();
    if (row < 0)
        return;
    const QDate day = grid.value(row, QStringLiteral("date")).toDate();
    if (!day.isValid())
        return;
    if (onlyInRange && (day < ctc->firstDisplayedDay() || day > ctc->lastDisplayedDay()))
        return;
    ctc->setCurrentDay(day);
    ctc->bringIntoView(day, CalendarLayout::Placement::IfNeeded);
}

bool dlgfeemodify::save()
{
    // NotSaved keeps the schedule and the changed flag, so OK can be tried again. Stale reads the
    // contract again but returns false, which keeps the window open. Saved returns true and lets
    // OK close it.
    const CoverageSave::Outcome outcome = CoverageSave::trySave(m_schedule);
    if (outcome == CoverageSave::Outcome::NotSaved)
        return false;
    // Saved, or refused on a period changed elsewhere: the contract as stored now. Saved is
    // saved: a failure to read it again is only logged.
    m_changed = false;
    // The key is captured as a copy because setcontract loads over m_schedule, which holds the
    // original.
    EventGuard::runLogged(lcBilling(), QStringLiteral("reading the saved coverage again"),
                          [this, key = m_schedule.contractk] { setcontract(key); });
    // Must follow the reload, whose allowOk has just enabled the button. The next markChanged
    // enables it again.
    if (outcome == CoverageSave::Outcome::Stale)
        // What was refused is gone from the window: OK waits for a change made again.
        Routines::allowCommand(*OKButton, QStringLiteral("Nothing has been changed since the "
                                                         "contract was read again."));
    return outcome == CoverageSave::Outcome::Saved;
}

void dlgfeemodify::markChanged()
{
    m_changed = true;
    allowOk();
}

// An empty reason allows the button. It depends on the contract having been found, not on a change
// having been made.
void dlgfeemodify::allowOk()
{
    Routines::allowCommand(*OKButton, m_found ? QString()
                                              : QStringLiteral("The contract could not be found."));
}

void dlgfeemodify::OKButton_Click()
{
    // The slot is public and can be called without a click, so the button's state is checked here
    // too. A save that returns false leaves the window open.
    if (!OKButton->isEnabled() || !save())
        return;
    closeWithoutAsking(true);
}

void dlgfeemodify::CancelButton_Click()
{
    // The edits stay in m_schedule but are no longer counted as changes; the next editContract
    // loads over them.
    m_changed = false;
    closeWithoutAsking();
}

// The Escape key ends here, so it discards just as Cancel does. Closing the window goes through
// closeEvent instead.
void dlgfeemodify::reject()
{
    CancelButton_Click();
}

void dlgfeemodify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // setcontract sets the flag, so the calendar scrolls to its current day on the first showing
    // after a load. Later showings leave the scroll position alone.
    if (m_firstActivation) {
        m_firstActivation = false;
        ctc->bringIntoView(ctc->currentDay(), CalendarLayout::Placement::AtTop);
    }
}

// While OK is disabled nothing could be saved, so there is nothing to ask about.
bool dlgfeemodify::unsavedChanges() const
{
    return OKButton->isEnabled() && m_changed;
}

RecordFrame::CloseQuestion dlgfeemodify::closeQuestion() const
{
    return {.title = QStringLiteral("Save Changes?"),
            .text = QStringLiteral("Do you wish to save changes?"),
            .icon = Dialogs::Icon::Question,
            .defaultButton = Dialogs::Yes};
}
