/*
 * Runs the window that edits one grading event. The constructor builds the controls, connects them
 * and fills the lists; set_event must then supply a stored or new event, and until it does OK does
 * nothing. User edits pass through change, which marks the window unsaved and refreshes the OK
 * button and caption, while fills by the program are kept out by the shared m_loading flag. OK and
 * the close question both end in saveRecord, which hands the fields and checklist to the event
 * object in one call, then reloads the windows that show events. A failed save keeps the window
 * open, and what it then shows depends on the kind of error.
 */
#include "grading/ui/dlgevent.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/cComboData.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/GradingLog.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"
#include "platform/grid/ui/GridView.h"
#include "platform/pickers/ui/DurationEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Fields filled by the program raise their change signals too; those are no edits.
class Loading
{
public:
    // Remembers the flag's earlier value instead of assuming false, so a fill started inside
    // another fill does not switch edit tracking back on when the inner one ends.
    explicit Loading(bool& flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~Loading() { m_flag = m_was; }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

private:
    // Held by reference, so the flag must outlive the guard; m_loading does, as a member of the
    // window whose methods create it.
    bool& m_flag;
    bool m_was;
};

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// The order matters: wire connects widgets that buildControls creates, and Form_Load fills them.
// The window deletes itself on closing, so a plain pointer to it is no good afterwards.
dlgevent::dlgevent(QWidget* parent) : QWidget(parent, Qt::Window), RecordFrame(this, lcGrading())
{
    WindowKinds::mark(this, EventDialogKind);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("New Event"));
    buildControls();
    wire();
    EventGuard::run(lcGrading(), [this] { Form_Load(); });
}

dlgevent::~dlgevent() = default;

void dlgevent::buildControls()
{
    txttitle = new QLineEdit(this);
    txttitle->setObjectName(QStringLiteral("txttitle"));
    cmbloc = new QComboBox(this);
    cmbloc->setObjectName(QStringLiteral("cmbloc"));
    cmbloc->setEditable(true);
    // A location typed by hand stays in the edit text and is not added to the drop-down list.
    cmbloc->setInsertPolicy(QComboBox::NoInsert);
    // A day that does not exist stays as typed, refused at OK, never turned into another day.
    mdate = new DateBox(this);
    mdate->setObjectName(QStringLiteral("mdate"));
    mdate->setAccessibleName(QStringLiteral("Date"));
    dtime = new TimeBox(this);
    dtime->setObjectName(QStringLiteral("dtime"));
    dtime->setAccessibleName(QStringLiteral("Time"));
    dtime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    dur = new DurationEdit(this);
    dur->setObjectName(QStringLiteral("dur"));
    tlstreq = new GridView(this);
    tlstreq->setObjectName(QStringLiteral("tlstreq"));
    cmdplus = namedButton(this, "cmdplus", QStringLiteral("+"));
    cmdminus = namedButton(this, "cmdminus", QStringLiteral("-"));
    cmdup = namedButton(this, "cmdup", {});
    cmdup->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdup->setToolTip(QStringLiteral("Move up"));
    cmddown = namedButton(this, "cmddown", {});
    cmddown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmddown->setToolTip(QStringLiteral("Move down"));
    OKButton = namedButton(this, "OKButton", QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = namedButton(this, "CancelButton", QStringLiteral("Cancel"));
    // A plain QWidget, unlike a QDialog, does not react to Escape by itself, so the key is tied to
    // this button.
    CancelButton->setShortcut(QKeySequence(Qt::Key_Escape));

    auto* fieldsGrid = new QGridLayout;
    const auto addRow = [&](int row, const char* text, QWidget* field) {
        fieldsGrid->addWidget(new QLabel(QLatin1String(text), this), row, 0);
        fieldsGrid->addWidget(field, row, 1);
    };
    addRow(0, "Event Title:", txttitle);
    addRow(1, "Location:", cmbloc);
    addRow(2, "Date:", mdate);
    addRow(3, "Time:", dtime);
    addRow(4, "Duration:", dur);
    fieldsGrid->setColumnStretch(1, 1);

    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {cmdplus, cmdminus, cmdup, cmddown})
        listButtons->addWidget(button);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(tlstreq, 1);
    listRow->addLayout(listButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fieldsGrid);
    layout->addWidget(new QLabel(QStringLiteral("Requirements:"), this));
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);
    resize(560, 480);

    m_drag = new cDrag(this);
}

void dlgevent::wire()
{
    // The flag is tested when the signal arrives, not when it is connected, so the same
    // connections serve both typing and program fills.
    const auto guardedChange = [this] {
        if (!m_loading)
            EventGuard::run(lcGrading(), [this] { change(); });
    };
    // Nothing here runs during a fill, so set_event and showStored set the caption themselves once
    // the fields are in.
    connect(txttitle, &QLineEdit::textChanged, this, [this, guardedChange] {
        guardedChange();
        if (!m_loading)
            setcaption();
    });
    connect(cmbloc, &QComboBox::editTextChanged, this, guardedChange);
    connect(mdate, &DateBox::dateChanged, this, guardedChange);
    connect(mdate, &DateBox::textEdited, this, guardedChange);
    connect(dtime, &TimeBox::timeTyped, this, guardedChange);
    connect(dtime, &TimeBox::textEdited, this, guardedChange);
    connect(dur, &DurationEdit::totalSecondsChanged, this, guardedChange);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    // Goes through closeEvent like the window's own close button, so unsaved changes raise the
    // same question.
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdplus, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgevent::cmdplus_Click));
    connect(cmdminus, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgevent::cmdminus_Click));
    connect(cmdup, &QPushButton::clicked, this,
            [this] { EventGuard::run(lcGrading(), [this] { moveRequirement(-1); }); });
    connect(cmddown, &QPushButton::clicked, this,
            [this] { EventGuard::run(lcGrading(), [this] { moveRequirement(1); }); });
}

void dlgevent::Form_Load()
{
    const Loading loading(m_loading);
    m_drag->tlist(tlstreq);
    mLocale::applyDateLocaleTo(this);
    cComboData& venues = DataLinks::gVenues();
    venues.Requery();
    DataLinks::fillcombo(cmbloc, venues.Recordset(), false);
    // Clears whatever the fill left in the edit, so a new event starts without a location and OK
    // asks for one.
    cmbloc->setEditText(QString());
    m_changed = false;
    init_reqlist(tlstreq);
    enablereqbuttons();
}

// Also serves as the reload after a save conflict, so it may run on a window already in use. The
// loading guard lasts until the return and covers the fields, the times and the checklist.
void dlgevent::set_event(const QString& eventKey, QWidget* owner, const QDateTime& start,
                         int durationMinutes)
{
    const Loading loading(m_loading);

    m_event = std::make_unique<Grading::GradingEvent>(DBCalls::gConn(), eventKey);
    if (!eventKey.isEmpty() && !m_event->found()) {
        Dialogs::inform(QStringLiteral("Grading Event"),
                        QStringLiteral("This grading event is no longer in the database. It may "
                                       "have been removed on another computer."),
                        Dialogs::Icon::Warning);
        // Deferred because callers, saveRecord among them, are still running inside this object.
        // The key and owner stay as they were.
        deleteLater();
        return;
    }
    if (eventKey.isEmpty()) {
        QDateTime when = start;
        int minutes = durationMinutes;
        // Either one missing replaces both: a start at 15:00 with 0 minutes becomes today at 12:00
        // for 60 minutes.
        if (minutes == 0 || !when.isValid()) {
            when = QDateTime(Clock::today(), QTime(12, 0));
            minutes = 60;
        }
        m_event->presetNew(when, minutes);
    } else {
        txttitle->setText(m_event->title());
        cmbloc->setEditText(m_event->venue());
    }
    k = eventKey;
    m_owner = owner;

    showWhen();
    // Must come before enablebuttons, which reads it: OK starts disabled, for a new event too,
    // until something is edited.
    m_changed = false;
    load_reqlist();
    enablebuttons();
    // A new event keeps the "New Event" title until the first edit calls setcaption.
    if (!eventKey.isEmpty())
        setcaption();
}

void dlgevent::showWhen()
{
    const QDateTime when = m_event->start();
    mdate->setDate(when.isValid() ? when.date() : Clock::today());
    dtime->setTime(when.isValid() ? when.time() : QTime(12, 0));
    // The event counts minutes and the control seconds: 60 minutes is shown as 3600.
    dur->setTotalSeconds(m_event->durationMinutes() * 60);
}

void dlgevent::showStored()
{
    Db::Connection& conn = DBCalls::gConn();
    m_event = std::make_unique<Grading::GradingEvent>(conn, k);
    // Tells the two cases apart: if only a requirement vanished, the event is still live and can
    // be edited and saved again. If the event itself is gone, OK stays disabled and closing no
    // longer asks.
    m_gone = !Db::isLive(conn, QStringLiteral("grading calendar"), QStringLiteral("k"), k);
    // When the event cannot be read at all, the fields keep what was typed.
    if (m_event->found()) {
        const Loading loading(m_loading);
        txttitle->setText(m_event->title());
        cmbloc->setEditText(m_event->venue());
        showWhen();
        load_reqlist();
    }
    m_changed = false;
    enablebuttons();
    setcaption();
}

void dlgevent::change()
{
    m_changed = true;
    enablebuttons();
    setcaption();
}

void dlgevent::enablebuttons()
{
    // The first reason that applies wins: gone, then unchanged, then a missing field. An empty
    // reason means OK may be pressed.
    Routines::allowCommand(*OKButton, m_gone ? QStringLiteral("This grading event was deleted or "
                                                              "cancelled elsewhere, so there is "
                                                              "nothing to save it to.")
                                      : !m_changed ? QStringLiteral("Nothing has been changed.")
                                                   : missingField());
}

QString dlgevent::missingField() const
{
    // Names one missing field at a time, in the order title, location, duration. Text of spaces
    // alone counts as missing, and so does a duration of 0.
    return txttitle->text().trimmed().isEmpty() ? QStringLiteral("Type the Event Title.")
           : cmbloc->currentText().trimmed().isEmpty()
               ? QStringLiteral("Choose or type the Location.")
           : dur->TotalSeconds() <= 0 ? QStringLiteral("Give the event a Duration.")
                                      : QString();
}

void dlgevent::setcaption()
{
    setWindowTitle((m_changed ? QStringLiteral("*") : QString()) +
                   Db::jetFormat(mdate->date(), QStringLiteral("Short Date")).toString() +
                   QLatin1Char(':') + txttitle->text());
}

Grading::EventFields dlgevent::fields() const
{
    // The duration leaves in seconds, 90 minutes as 5400, although showWhen receives it in
    // minutes. Title and location go as typed, untrimmed.
    return {txttitle->text(), cmbloc->currentText(), QDateTime(mdate->date(), dtime->time()),
            dur->TotalSeconds()};
}

void dlgevent::OKButton_Click()
{
    // A press that arrives while a save is running must not start another one.
    if (m_saving || !m_event || !OKButton->isEnabled() || !datesOrSay())
        return;
    // The changed mark is still set after a successful save, so an ordinary close would ask about
    // changes already stored.
    if (saveRecord())
        closeWithoutAsking();
}

RecordFrame::CloseQuestion dlgevent::closeQuestion() const
{
    const QString title = txttitle->text().trimmed();
    return {.title = QStringLiteral("Save Changes?"),
            .text =
                saveChangesTo(title.isEmpty() ? QStringLiteral("this grading event?")
                                              : QLatin1Char('\'') + title + QStringLiteral("'?")),
            .icon = Dialogs::Icon::Question};
}

bool dlgevent::saveRecord()
{
    if (!m_event)
        return false;
    // Needed although OK is disabled in this state: Yes in the close question arrives here without
    // passing the button.
    if (const QString missing = missingField(); !missing.isEmpty()) {
        Dialogs::inform(QStringLiteral("Grading Event"),
                        QStringLiteral("The grading event was not saved: %1 The editor stays "
                                       "open with what you typed.")
                            .arg(missing),
                        Dialogs::Icon::Warning);
        return false;
    }
    // Each handler below clears this before showing its message, so OK works again once the user
    // has read it.
    m_saving = true;
    try {
        // The key changes only if the save succeeds; a new event gets its first key here, and the
        // reloads below use it.
        k = m_event->save(fields(), checklist());
    } catch (const Db::RecordChangedError& e) {
        // Another OK would fail the same way: the event as stored now.
        m_saving = false;
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(), Dialogs::Icon::Warning);
        // Replaces the typed values with the stored ones and clears the changed mark. The invalid
        // start and 0 minutes matter only for an empty key.
        set_event(k, m_owner, {}, 0);
        return false;
    } catch (const Db::RecordGoneError& e) {
        m_saving = false;
        qCWarning(lcGrading).noquote() << "Grading event not saved:" << e.message();
        Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(), Dialogs::Icon::Warning);
        showStored();
        return false;
    } catch (const talvora::Error& e) {
        m_saving = false;
        qCWarning(lcGrading).noquote() << "Grading event not saved:" << e.message();
        // The event object, the typed fields and the changed mark are all left alone, so pressing
        // OK again repeats the same save.
        Dialogs::inform(QStringLiteral("Grading Event"),
                        QStringLiteral("The grading event could not be saved, and nothing of it "
                                       "was stored. The editor stays open so that you can try "
                                       "again.\n\n%1")
                            .arg(e.message()),
                        Dialogs::Icon::Critical);
        return false;
    }
    // Others read the event only once it is committed.
    EventGuard::run(lcGrading(), [&] { Routines::reloadeventsfor(k); });
    EventGuard::run(lcGrading(), [] {
        Routines::reloadmonths();
        for (ScheduleWindow* schedule : WindowFactory::loaded(ScheduleKind))
            schedule->reloadsched(true);
    });
    return true;
}
