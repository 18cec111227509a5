/*
 * Edits one class time: builds the boxes, the time bar and three tabs, fills them and saves
 * through ClassTimeStore. The start and length live in the typed boxes, in the bar and in m_cstart
 * and m_cdur; changeinterval carries them to the bar and interval_OnChangeInterval brings them
 * back. User edits reach markChanged, which sets the change flag and rechecks the OK button. What
 * filled keeps of the record goes along with a save, so it must run once the boxes show that
 * record. A record found gone sets m_goneRefusal, which refuses later saves.
 */
#include "schedule/ui/dlgClassName.h"

#include "controls/spanbar/Spanbar.h"
#include "core/DataLinks.h"
#include "core/RecordTitle.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/db/OneRecord.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "platform/pickers/ui/DurationEdit.h"
#include "recurrence/AttendanceSpan.h"
#include "recurrence/Scheduling.h"
#include "schedule/ClassTimeStore.h"
#include "schedule/ui/ClassDatesTab.h"
#include "schedule/ui/ClassPlaceBoxes.h"
#include "schedule/ui/ClassReportList.h"
#include "schedule/ui/ClassScannerList.h"
#include "schedule/ui/ClassTimeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The editor's time bar as stored: 2778 x 15584 (0.01 mm), no merging, a single interval, and
// its four colours.
QByteArray intervalBarState()
{
    return QByteArray::fromHex("00000100da0a0000e03c000000000000"
                               "0000ffff800000000000d4d0c80000000000");
}

} // namespace

dlgClassName::dlgClassName(QWidget* parent)
    : QWidget(parent, Qt::Window), RecordFrame(this, lcSchedule())
{
    WindowKinds::mark(this, ClassNameKind);
    // Closing frees the editor, so it must be made with new, and a plain pointer to it must not be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Class Name"));
    buildControls();
    wire();
    // Runs last because it needs the controls, and its selections already fire the handlers
    // connected in wire. The editor is not visible yet, so markChanged ignores them.
    EventGuard::run(lcSchedule(), [this] { Form_Load(); });
}

void dlgClassName::buildControls()
{
    auto* frame = new QGroupBox(QStringLiteral("Class Details"), this);
    frame->setObjectName(QStringLiteral("FramePlus1"));
    m_places = new ClassPlaceBoxes(frame, this);
    cmbday = ClassPlaceBoxes::combo(frame, "cmbday", false);
    starttime = new TimeBox(frame);
    starttime->setObjectName(QStringLiteral("starttime"));
    starttime->setAccessibleName(QStringLiteral("Start Time"));
    starttime->setDisplayFormat(QStringLiteral("h:mm AP"));
    dur = new DurationEdit(frame);
    dur->setObjectName(QStringLiteral("dur"));
    interval = new Spanbar(this);
    interval->setObjectName(QStringLiteral("interval"));
    // Must come before the bar's minimum size is taken from its current size at the end of this
    // method.
    interval->restoreState(intervalBarState());
    chkholiday = new QCheckBox(QStringLiteral("Observe Holidays"), frame);
    chkholiday->setObjectName(QStringLiteral("chkholiday"));
    txtpointvalue = new QLineEdit(QStringLiteral("1"), frame);
    txtpointvalue->setObjectName(QStringLiteral("txtpointvalue"));
    cmbcost = ClassPlaceBoxes::combo(frame, "cmbcost", false);
    optcentre = new QRadioButton(QStringLiteral("Centre:"), frame);
    optcentre->setObjectName(QStringLiteral("optcentre"));
    // Both radio buttons have the frame as parent, so Qt lets only one of them be checked at a
    // time.
    optcentre->setChecked(true);
    optExternal = new QRadioButton(QStringLiteral("External:"), frame);
    optExternal->setObjectName(QStringLiteral("optExternal"));
    cmbexternal = ClassPlaceBoxes::combo(frame, "cmbexternal", false);

    auto* grid = new QGridLayout(frame);
    int row = 0;
    // Fills columns 0 to 2 of one grid row and moves on. The row number is captured by reference,
    // so the order of the calls below is the order on screen.
    const auto addRow = [&](QWidget* label, QWidget* field, QWidget* extra) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    // The label starts as a child of the editor; adding it to the grid moves it to the frame.
    const auto label = [this](const char* text) { return new QLabel(QLatin1String(text), this); };
    addRow(label("Venue:"), m_places->cmbloc, m_places->cmdeditloc);
    addRow(label("Style:"), m_places->cmbArt, nullptr);
    addRow(m_places->Label1, m_places->cmbname, m_places->clrclass);
    addRow(m_places->Label5, m_places->cmbroom, m_places->clrroom);
    addRow(label("Day:"), cmbday, nullptr);
    addRow(label("Start Time:"), starttime, nullptr);
    addRow(label("Duration:"), dur, nullptr);
    addRow(label("Point Value:"), txtpointvalue, chkholiday);
    addRow(label("Class Fee:"), cmbcost, nullptr);
    addRow(optcentre, optExternal, cmbexternal);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    m_dates = new ClassDatesTab(this);
    tlstscan = new ClassScannerList(this);
    tlstreports = new ClassReportList(this);
    const struct
    {
        QWidget* page;
        const char* caption;
        const char* key;
    } pages[] = {{m_dates, "&Start and End", "Dates"},
                 {tlstscan, "&Scanners", "Scanners"},
                 {tlstreports, "&Reports", "Reports"}};
    for (const auto& p : pages) {
        const int index = tabs->addTab(p.page, QLatin1String(p.caption));
        // Gives each tab a key apart from its caption, in which the ampersand marks the shortcut
        // letter.
        tabs->tabBar()->setTabData(index, QLatin1String(p.key));
    }

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* details = new QVBoxLayout;
    details->addWidget(frame);
    details->addWidget(tabs, 1);
    details->addLayout(buttons);
    // The bar runs the height of the editor, never shorter than it was stored.
    interval->setMinimumSize(interval->size());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(details, 1);
    layout->addWidget(interval);
}

void dlgClassName::wire()
{
    // Wraps a method without arguments in EventGuard::run, so that an exception ends there and
    // does not pass through Qt's event loop. The inner lambda takes no arguments, so those of the
    // signal are dropped.
    const auto guarded = [this](auto handler) {
        return [this, handler] { EventGuard::run(lcSchedule(), [&] { (this->*handler)(); }); };
    };
    connect(m_places, &ClassPlaceBoxes::edited, this, guarded(&dlgClassName::markChanged));
    connect(m_places, &ClassPlaceBoxes::renamed, this, guarded(&dlgClassName::retitle));
    // A class chosen colours the bar at once, as its picker shows it.
    connect(m_places, &ClassPlaceBoxes::renamed, this,
            [this] { interval->setIntervalColor(uint(m_places->clrclass->colour())); });
    // A change of style only rechecks the OK button; this connection sets no change flag.
    connect(m_places, &ClassPlaceBoxes::restyled, this, guarded(&dlgClassName::updateOK));
    // This signal fires for a selection made by code too, such as setWeekdayKey, so cmbday_Click
    // also runs while the editor is being filled.
    connect(cmbday, &QComboBox::currentIndexChanged, this, guarded(&dlgClassName::cmbday_Click));
    // The time bar's lesson takes the class colour; the class colour alone is no change.
    connect(m_places->clrclass, &ColourPicker::colourChanged, this,
            [this](qint32 colour) { interval->setIntervalColor(uint(colour)); });
    connect(interval, &Spanbar::OnChangeInterval, this,
            [this](short, const QDateTime& from, const QDateTime& to) {
                EventGuard::run(lcSchedule(), [&] { interval_OnChangeInterval(from, to); });
            });
    // The bar always shows the class: an interval deleted with the Delete key comes back.
    connect(interval, &Spanbar::OnRemoveInterval, this, [this] {
        EventGuard::run(lcSchedule(), [this] { changeinterval(m_cstart, m_cdur); });
    });
    // textEdited here, and clicked and activated below, fire for the user's own input alone, so
    // setPointsText, setObservesHolidays and setFeeKey leave the change flag as it is.
    connect(txtpointvalue, &QLineEdit::textEdited, this, guarded(&dlgClassName::markChanged));
    TypedBoxes::keepNumber(txtpointvalue, ClassTimeForm::kPointValueRule);
    connect(chkholiday, &QCheckBox::clicked, this, guarded(&dlgClassName::markChanged));
    connect(cmbcost, &QComboBox::activated, this, guarded(&dlgClassName::markChanged));
    // A typed start keeps the length in m_cdur, and a typed duration, further down, keeps the
    // start in m_cstart. With 18:00 and 3600 seconds, typing 19:00 moves the bar to 19:00 to
    // 20:00.
    connect(starttime, &TimeBox::timeTyped, this, [this](const QTime& time) {
        EventGuard::run(lcSchedule(), [&] {
            changeinterval(time, m_cdur);
            markChanged();
        });
    });
    // A text typed that is no time yet is a change too: the close asks about it.
    connect(starttime, &TimeBox::textEdited, this, guarded(&dlgClassName::markChanged));
    connect(dur, &DurationEdit::totalSecondsChanged, this, [this](int seconds) {
        EventGuard::run(lcSchedule(), [&] {
            changeinterval(m_cstart, seconds);
            markChanged();
        });
    });
    connect(m_dates, &ClassDatesTab::changed, this, guarded(&dlgClassName::markChanged));
    connect(m_dates, &ClassDatesTab::firstDatePicked, this, [this](const QDate& day) {
        EventGuard::run(lcSchedule(), [&] { firstDatePicked(day); });
    });
    connect(OKButton, &QPushButton::clicked, this, guarded(&dlgClassName::OKButton_Click));
    // Cancel is a plain close, so it takes the same road as the window's own close button.
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

// Fills the lists and sets the state of a new class time; an opener then puts its own values in
// through the setters.
void dlgClassName::Form_Load()
{
    ClassTimeStore::keyRoomsAndClasses();
    tabs->setCurrentIndex(0);
    DataLinks::fillartcombo(m_places->cmbArt);
    m_places->reloadAll();
    reloadcombo(cmbcost);
    cmbday->clear();
    // Day keys run from 0 to 6 with 0 for Sunday, the numbering firstDatePicked arrives at with
    // its modulo.
    for (int day = 0; day <= 6; ++day)
        ComboItems::addItem(cmbday, Scheduling::weekdayName(day), QString::number(day));
    ComboItems::selectKey(cmbday, QStringLiteral("0"));
    m_dates->start(Clock::today());
    m_places->cmdeditloc->setEnabled(false);
    // Cleared after the filling, so the editor starts without unsaved changes whatever the
    // handlers did meanwhile.
    m_changed = false;
    updateOK();
}

// The place boxes get the first try at a combo of their own. What is left is the fee list, queried
// again before it is filled; a combo known to neither is ignored.
void dlgClassName::reloadcombo(QComboBox* combo)
{
    if (m_places->reload(combo) || combo != cmbcost)
        return;
    cComboData& fees = DataLinks::gFreq5Items();
    fees.Requery();
    DataLinks::fillcombo(cmbcost, fees.Recordset(), true);
}

// Builds the title as venue, colon, day and class name, with an asterisk in front while there are
// unsaved changes: "*North:Monday Juniors". It does not follow the change flag by itself, so code
// that changes the flag has to call it.
void dlgClassName::retitle()
{
    setWindowTitle(
        (m_changed ? QStringLiteral("*") : QString()) + ComboItems::text(m_places->cmbloc) +
        QLatin1Char(':') + cmbday->currentText() + QLatin1Char(' ') +
        RecordTitle::partOrNew(ComboItems::text(m_places->cmbname), QStringLiteral("Class Time")));
    updateOK();
}

void dlgClassName::updateOK()
{
    m_places->markUnknownNames();
    // The first reason that applies is the one given: the record is gone, then a place is
    // incomplete, then the day is not in its list. An empty text is passed when nothing stands in
    // the way of OK.
    Routines::allowCommand(
        *OKButton, !m_goneRefusal.isEmpty() ? Db::nothingToSaveTo(QStringLiteral("class time"))
                   : !m_places->complete()
                       ? QStringLiteral("Choose the Venue, Class and Room from their lists.")
                   : !ComboItems::inList(cmbday) ? QStringLiteral("Choose a Day from its list.")
                                                 : QString());
}

void dlgClassName::markChanged()
{
    // Nothing counts as a change until the editor is on screen, so it can be filled before it is
    // shown. Code that refills it later has to clear the flag itself, as showStored does.
    if (!isVisible())
        return;
    m_changed = true;
    updateOK();
}

void dlgClassName::setArtKey(const QString& key)
{
    ComboItems::selectKey(m_places->cmbArt, key);
}

void dlgClassName::setLocationKey(const QString& key)
{
    ComboItems::selectKey(m_places->cmbloc, key);
}

void dlgClassName::setClass(const QString& key, const QString& description)
{
    QComboBox* name = m_places->cmbname;
    // When no entry has this key, the description goes in as typed text, so the name is still
    // shown.
    if (!ComboItems::selectKey(name, key))
        name->setEditText(description);
    // Selects as many characters as the description has, 7 for "Juniors", so that typing replaces
    // them.
    name->lineEdit()->setSelection(0, int(description.size()));
}

void dlgClassName::setWeekdayKey(const QString& key)
{
    ComboItems::selectKey(cmbday, key);
}

void dlgClassName::setIntervalColour(qint32 colour)
{
    interval->setIntervalColor(uint(colour));
}

void dlgClassName::setRoomKey(const QString& key)
{
    ComboItems::selectKey(m_places->cmbroom, key);
}

void dlgClassName::setObservesHolidays(bool observes)
{
    chkholiday->setChecked(observes);
}

// Sets the box and m_cstart but does not move the bar; that takes a call of changeinterval.
void dlgClassName::setStartTime(const QTime& start)
{
    starttime->setTime(start);
    m_cstart = start;
}

void dlgClassName::setDurationSeconds(qint32 seconds)
{
    m_cdur = seconds;
    dur->setTotalSeconds(seconds);
}

void dlgClassName::setPointsText(const QString& text)
{
    txtpointvalue->setText(text);
}

// Shows the class on the bar by changing interval 0, or by adding it when the bar holds none. A
// start of 18:00 with 5400 seconds gives 18:00 to 19:30. It leaves the typed boxes alone, so a
// caller that did not get its values from them must set them too.
void dlgClassName::changeinterval(const QTime& start, qint32 seconds)
{
    m_cstart = start;
    m_cdur = seconds;
    const QDateTime from(interval->day(), start, Qt::UTC); // no clock change inside a class
    const QDateTime to = from.addSecs(seconds);
    // The bar changes or adds its one interval only while it may hold several.
    interval->setMultiplySelection(true);
    // The count is checked as well, because a refused change with an interval already there must
    // not add a second one.
    if (!interval->ChangeInterval(0, from, to, 0) && interval->GetIntervalsCount() == 0)
        interval->AddInterval(from, to, 0);
    interval->setMultiplySelection(false);
}

void dlgClassName::interval_OnChangeInterval(const QDateTime& from, const QDateTime& to)
{
    starttime->setTime(from.time()); // what the bar shows is no change of its own
    dur->setTotalSeconds(int(from.secsTo(to)));
    m_cstart = from.time();
    // Read back from the box, so that m_cdur holds the length the box really kept.
    m_cdur = dur->TotalSeconds();
}

void dlgClassName::setFeeKey(const QString& key)
{
    ComboItems::selectKey(cmbcost, key);
}

// Finds how often the class time was attended and between which dates, then locks the editor to
// match. m_k must be set before the call, since the count is looked up by it.
void dlgClassName::retrievelimits()
{
    m_attendcount = 0;
    Scheduling::attendanceSpan(false, m_k, m_attendcount, m_firstattended, m_lastattended);
    applyLock();
}

void dlgClassName::applyLock()
{
    // A single attendance is enough to lock. The point value, the fee and the holiday box are not
    // in the list below and can still be edited.
    m_locked = m_attendcount >= 1;
    for (QWidget* control : std::initializer_list<QWidget*>{optcentre, optExternal, cmbexternal,
                                                            starttime, dur, interval, cmbday})
        control->setEnabled(!m_locked);
    m_places->setEnabled(!m_locked);
    // The dates tab is not disabled like the others; it gets the attended span along with the lock
    // and applies them itself.
    m_dates->lockTo(m_locked, m_firstattended, m_lastattended);
}

ClassTimeFields::Choice dlgClassName::location() const
{
    return ClassPlaceBoxes::choiceOf(m_places->cmbloc);
}

ClassTimeFields::Choice dlgClassName::className() const
{
    return ClassPlaceBoxes::choiceOf(m_places->cmbname);
}

ClassTimeFields::Choice dlgClassName::room() const
{
    return ClassPlaceBoxes::choiceOf(m_places->cmbroom);
}

QString dlgClassName::artKey() const
{
    return ComboItems::currentKey(m_places->cmbArt);
}

QString dlgClassName::weekdayKey() const
{
    return ComboItems::currentKey(cmbday);
}

QString dlgClassName::feeKey() const
{
    return ComboItems::currentKey(cmbcost);
}

qint32 dlgClassName::classColour() const
{
    return m_places->clrclass->colour();
}

qint32 dlgClassName::roomColour() const
{
    return m_places->clrroom->colour();
}

bool dlgClassName::observesHolidays() const
{
    return chkholiday->isChecked();
}

QTime dlgClassName::startTime() const
{
    return starttime->time();
}

QString dlgClassName::pointsText() const
{
    return txtpointvalue->text();
}

QDate dlgClassName::firstDate() const
{
    return m_dates->firstDate();
}

bool dlgClassName::hasLastDate() const
{
    return m_dates->hasLastDate();
}

QDate dlgClassName::lastDate() const
{
    return m_dates->lastDate();
}

// Reads the repeat from the dates tab. A false result ends checkScanners, and with it the save.
bool dlgClassName::getschedule(int& recurtype, int& recurfreq)
{
    return m_dates->repeat(recurtype, recurfreq);
}

// --- The weekday and the dates ------------------------------------------------------------

void dlgClassName::setFirstDate(const QDate& day)
{
    m_dates->setFirstDate(day);
}

void dlgClassName::setLastDate(bool hasLastDate, const QDate& day)
{
    m_dates->setLastDate(hasLastDate, day);
}

void dlgClassName::setRepeat(int recurtype, int recurfreq)
{
    m_dates->setRepeat(recurtype, recurfreq);
    // Hands over the day name shown at this moment; a later choice of day reaches the tab through
    // cmbday_Click.
    m_dates->nameWeekday(cmbday->currentText());
}

void dlgClassName::cmbday_Click()
{
    // Comes before retitle, so that the title already shows the asterisk.
    markChanged();
    m_dates->followWeekday(ComboItems::currentKey(cmbday).toInt(), cmbday->currentText());
    retitle();
}

void dlgClassName::firstDatePicked(const QDate& day)
{
    {
        // The weekday follows the date; it does not move the date again.
        const QSignalBlocker quiet(cmbday);
        // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 and leaves the others
        // alone, so Saturday stays 6.
        ComboItems::selectKey(cmbday, QString::number(day.dayOfWeek() % 7));
    }
    // The blocked signal would have run cmbday_Click, so the steps still wanted from it are done
    // here, without the one that moves the date.
    m_dates->nameWeekday(cmbday->currentText());
    retitle();
    markChanged();
}

// --- Saving ------------------------------------------------------------------------------------

void dlgClassName::initScanners()
{
    // Needs m_k set first. The list also keeps the rows as loaded, which saveClassTime sends along
    // with the edited ones.
    tlstscan->load(m_k);
}

void dlgClassName::initReports()
{
    tlstreports->load(m_k);
}

// Checks the scanner rows against the repeat, weekday and start time now in the boxes, not the
// stored ones. False stops the save.
bool dlgClassName::checkScanners()
{
    int kind = 0, freq = 0;
    if (!getschedule(kind, freq))
        return false;
    ScannerWindows::ClassTime mine;
    mine.k = m_k;
    // A null date tells the check that the class has no last date.
    mine.repeat = {kind, freq, firstDate(), hasLastDate() ? lastDate() : QDate()};
    mine.weekday = ComboItems::currentKey(cmbday).toInt();
    // The callback lets the list bring its own tab to the front.
    return tlstscan->check(mine, int(Routines::timetominutes(starttime->time())),
                           [this] { tabs->setCurrentWidget(tlstscan); });
}

// Returns false when a check stops the save before the store is called; a save that fails in the
// store throws instead. The result is written to saved only on success.
bool dlgClassName::saveClassTime(SchedItem& saved)
{
    if (!m_goneRefusal.isEmpty())
        throw Db::RecordGoneError(m_goneRefusal); // told as the first time
    if (!datesOrSay())
        return false;
    // Evaluated from left to right, so the scanner check runs only once the point value is
    // readable and the reports are configured.
    if (!TypedBoxes::readableOrSay(
            {{txtpointvalue, ClassTimeForm::kPointValueCaption, ClassTimeForm::kPointValueRule}}) ||
        !tlstreports->configured() || !checkScanners())
        return false;
    ClassTimeStore::Edit edit;
    // By the key this editor was opened on: the schedule window may have rebuilt its timetable
    // since.
    edit.item.k = m_k;
    if (!ClassTimeForm::read(*this, edit.item))
        return false;
    // The new values travel with those kept by filled and with the rows as loaded, so the store
    // has both sides to compare.
    edit.name = m_shownName;
    edit.shown = m_shown;
    edit.stored = m_stored;
    edit.classColour = m_places->colourEdit(false);
    edit.roomColour = m_places->colourEdit(true);
    edit.scanners = tlstscan->rows();
    edit.loadedScanners = tlstscan->loadedRows();
    edit.reports = tlstreports->rows();
    edit.loadedReports = tlstreports->loadedRows();
    // A RecordGoneError is caught below too, and the cast tells it apart. Other errors pass
    // straight to the caller, with the editor left as it is.
    try {
        ClassTimeStore::save(edit);
    } catch (const Db::RecordElsewhereError& error) {
        // The class time itself gone, not a record saved beside it: no later save can succeed,
        // and the editor keeps what was typed.
        if (dynamic_cast<const Db::RecordGoneError*>(&error) && !m_k.isEmpty() &&
            !ClassTimeStore::load(m_k)) {
            // From now on each save throws this message at the top of the method, and updateOK
            // gives the OK button its reason for refusing.
            m_goneRefusal = error.message();
            updateOK();
            throw;
        }
        // The class time can still be loaded, so the boxes go back to what is stored, replacing
        // what was typed, before the error goes on. For a new class time showStored returns at
        // once and the typed values stay.
        showStored();
        throw;
    }
    // Takes the key from the saved item, so the editor now stands for that record and is no longer
    // new.
    m_k = edit.item.k;
    m_itsnew = false;
    saved = edit.item;
    return true;
}

// Keeps the record as stored and as the boxes show it, for the next save to compare with. Call it
// after the last box is set; a value put in later would look like an edit by the user.
void dlgClassName::filled(const QVariantList& stored)
{
    m_stored = stored;
    m_shown = ClassTimeForm::shown(*this, m_dates->shownRepeat());
    m_shownName = ClassTimeForm::shownName(*this);
}

// Fills the editor again from the database. A class time that is new or no longer found leaves the
// boxes untouched.
void dlgClassName::showStored()
{
    if (m_k.isEmpty())
        return;
    std::optional<ClassTimeStore::Loaded> loaded = ClassTimeStore::load(m_k);
    if (!loaded)
        return;
    ClassTimeForm::fill(*this, loaded->item, m_srcform);
    m_places->reloadColours();
    // Comes after the fill and the colours, because it reads the values from the boxes.
    filled(loaded->stored);
    // Filling a visible editor can set the flag through the handlers, so it is cleared afterwards,
    // and retitle then takes the asterisk away.
    m_changed = false;
    retitle();
}

void dlgClassName::OKButton_Click()
{
    // A save that returns false or throws leaves the editor open with its contents.
    if (saveRecord())
        closeWithoutAsking(true);
}

RecordFrame::CloseQuestion dlgClassName::closeQuestion() const
{
    return {.title = QStringLiteral("Save Changes?"),
            .text = saveChangesTo(QStringLiteral("this class time?")),
            .icon = Dialogs::Icon::Question};
}

// Saves the class time and then brings the windows that show it up to date. When the save returns
// false or throws, the change flag stays set and no window is reloaded.
bool dlgClassName::saveRecord()
{
    SchedItem saved;
    if (!saveClassTime(saved))
        return false;
    m_changed = false;
    QPointer<QWidget> owner = m_srcform;
    // The window that opened the editor may be gone or hidden by now, and is then left alone.
    if (owner && owner->isVisible()) {
        if (auto* schedule = qobject_cast<ScheduleWindow*>(owner.data())) {
            // Done before the reload, so that the reload already finds the venue of the saved
            // class among those displayed.
            schedule->add_display(saved.dojang, saved.dname, QStringLiteral("dojang"));
            schedule->reloadsched(true);
        }
    }
    // The month windows are reloaded whichever window opened the editor.
    Routines::reloadmonths();
    return true;
}
