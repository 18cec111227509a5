#include "schedule/ui/dlgClassName.h"

#include "controls/spanbar/Spanbar.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/cComboHelp.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "platform/pickers/ui/DurationEdit.h"
#include "recurrence/AttendanceSpan.h"
#include "schedule/ClassTimeStore.h"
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
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QComboBox* namedCombo(QWidget* parent, const char* name, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// The key of the item the combo shows; "" when its text is no item's (typed, not chosen).
QString listKey(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    if (index < 0 || combo->itemText(index).compare(combo->currentText(), Qt::CaseInsensitive) != 0)
        return {};
    return ComboItems::key(combo, index);
}

// The editor's time bar as stored: 2778 x 15584 (0.01 mm), no merging, a single interval, and
// its four colours.
QByteArray intervalBarState()
{
    return QByteArray::fromHex("00000100da0a0000e03c000000000000"
                               "0000ffff800000000000d4d0c80000000000");
}

ClassTimeFields::Choice choiceOf(const QComboBox* combo)
{
    return {ComboItems::text(combo), listKey(combo), ComboItems::inList(combo)};
}

// A typed count taken to the nearest whole number, halves to even; 0 when it is no number.
int typedCount(const QString& text)
{
    return int(std::nearbyint(ClassTimeStore::leadingNumber(text)));
}

} // namespace

dlgClassName::dlgClassName(QWidget* parent)
    : QWidget(parent, Qt::Window), RecordFrame(this, lcSchedule())
{
    WindowKinds::mark(this, ClassNameKind);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Class Name"));
    buildControls();
    wire();
    EventGuard::run(lcSchedule(), [this] { Form_Load(); });
}

void dlgClassName::buildControls()
{
    FramePlus1 = new QGroupBox(QStringLiteral("Class Details"), this);
    FramePlus1->setObjectName(QStringLiteral("FramePlus1"));
    cmbloc = namedCombo(FramePlus1, "cmbloc", true);
    cmdeditloc = new QPushButton(QStringLiteral("Edit Venue..."), FramePlus1);
    cmdeditloc->setObjectName(QStringLiteral("cmdeditloc"));
    cmbArt = namedCombo(FramePlus1, "cmbArt", false);
    Label1 = new QLabel(QStringLiteral("Class:"), FramePlus1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbname = namedCombo(FramePlus1, "cmbname", true);
    clrclass = new ColourPicker(FramePlus1);
    clrclass->setObjectName(QStringLiteral("clrclass"));
    Label5 = new QLabel(QStringLiteral("Room:"), FramePlus1);
    Label5->setObjectName(QStringLiteral("Label5"));
    cmbroom = namedCombo(FramePlus1, "cmbroom", true);
    clrroom = new ColourPicker(FramePlus1);
    clrroom->setObjectName(QStringLiteral("clrroom"));
    cmbday = namedCombo(FramePlus1, "cmbday", false);
    starttime = new QTimeEdit(FramePlus1);
    starttime->setObjectName(QStringLiteral("starttime"));
    starttime->setDisplayFormat(QStringLiteral("h:mm AP"));
    dur = new DurationEdit(FramePlus1);
    dur->setObjectName(QStringLiteral("dur"));
    interval = new Spanbar(this);
    interval->setObjectName(QStringLiteral("interval"));
    interval->restoreState(intervalBarState());
    chkholiday = new QCheckBox(QStringLiteral("Observe Holidays"), FramePlus1);
    chkholiday->setObjectName(QStringLiteral("chkholiday"));
    txtpointvalue = new QLineEdit(QStringLiteral("1"), FramePlus1);
    txtpointvalue->setObjectName(QStringLiteral("txtpointvalue"));
    cmbcost = namedCombo(FramePlus1, "cmbcost", false);
    optcentre = new QRadioButton(QStringLiteral("Centre:"), FramePlus1);
    optcentre->setObjectName(QStringLiteral("optcentre"));
    optcentre->setChecked(true);
    optExternal = new QRadioButton(QStringLiteral("External:"), FramePlus1);
    optExternal->setObjectName(QStringLiteral("optExternal"));
    cmbexternal = namedCombo(FramePlus1, "cmbexternal", false);

    auto* grid = new QGridLayout(FramePlus1);
    int row = 0;
    const auto addRow = [&](QWidget* label, QWidget* field, QWidget* extra) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    const auto label = [this](const char* text) { return new QLabel(QLatin1String(text), this); };
    addRow(label("Venue:"), cmbloc, cmdeditloc);
    addRow(label("Style:"), cmbArt, nullptr);
    addRow(Label1, cmbname, clrclass);
    addRow(Label5, cmbroom, clrroom);
    addRow(label("Day:"), cmbday, nullptr);
    addRow(label("Start Time:"), starttime, nullptr);
    addRow(label("Duration:"), dur, nullptr);
    addRow(label("Point Value:"), txtpointvalue, chkholiday);
    addRow(label("Class Fee:"), cmbcost, nullptr);
    addRow(optcentre, optExternal, cmbexternal);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    pstartend = buildDatesTab();
    tlstscan = new ClassScannerList(this);
    tlstreports = new ClassReportList(this);
    const struct
    {
        QWidget* page;
        const char* caption;
        const char* key;
    } pages[] = {{pstartend, "&Start and End", "Dates"},
                 {tlstscan, "&Scanners", "Scanners"},
                 {tlstreports, "&Reports", "Reports"}};
    for (const auto& p : pages) {
        const int index = tabs->addTab(p.page, QLatin1String(p.caption));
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
    details->addWidget(FramePlus1);
    details->addWidget(tabs, 1);
    details->addLayout(buttons);
    // The bar runs the height of the editor, never shorter than it was stored.
    interval->setMinimumSize(interval->size());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(details, 1);
    layout->addWidget(interval);

    m_locHelp = new cComboHelp(this);
    m_locHelp->setCombo(cmbloc);
    m_nameHelp = new cComboHelp(this);
    m_nameHelp->setCombo(cmbname);
    m_roomHelp = new cComboHelp(this);
    m_roomHelp->setCombo(cmbroom);
}

QWidget* dlgClassName::buildDatesTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pstartend"));
    vstart = new DateCalendar(page);
    vstart->setObjectName(QStringLiteral("vstart"));
    chkEnd = new QCheckBox(QStringLiteral("These classes stop after:"), page);
    chkEnd->setObjectName(QStringLiteral("chkEnd"));
    vend = new DateCalendar(page);
    vend->setObjectName(QStringLiteral("vend"));
    frmRepeat = new QGroupBox(QStringLiteral("Repeat"), page);
    frmRepeat->setObjectName(QStringLiteral("frmRepeat"));
    optweek = new QRadioButton(QStringLiteral("Every"), frmRepeat);
    optweek->setObjectName(QStringLiteral("optweek"));
    optweek->setChecked(true);
    txtweekcount = new QLineEdit(QStringLiteral("1"), frmRepeat);
    txtweekcount->setObjectName(QStringLiteral("txtweekcount"));
    optweekofmonth = new QRadioButton(frmRepeat);
    optweekofmonth->setObjectName(QStringLiteral("optweekofmonth"));
    cmbfreq = namedCombo(frmRepeat, "cmbfreq", false);
    lblofmonth = new QLabel(QStringLiteral("Wed of each month"), frmRepeat);
    lblofmonth->setObjectName(QStringLiteral("lblofmonth"));
    optmonth = new QRadioButton(QStringLiteral("15th of every"), frmRepeat);
    optmonth->setObjectName(QStringLiteral("optmonth"));
    txtmonths = new QLineEdit(QStringLiteral("1"), frmRepeat);
    txtmonths->setObjectName(QStringLiteral("txtmonths"));

    auto* repeat = new QGridLayout(frmRepeat);
    repeat->addWidget(optweek, 0, 0);
    repeat->addWidget(txtweekcount, 0, 1);
    repeat->addWidget(new QLabel(QStringLiteral("week(s)"), frmRepeat), 0, 2);
    repeat->addWidget(optweekofmonth, 1, 0);
    repeat->addWidget(cmbfreq, 1, 1);
    repeat->addWidget(lblofmonth, 1, 2);
    repeat->addWidget(optmonth, 2, 0);
    repeat->addWidget(txtmonths, 2, 1);
    repeat->addWidget(new QLabel(QStringLiteral("month(s)"), frmRepeat), 2, 2);

    auto* first = new QVBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("Date of First Class:"), page));
    first->addWidget(vstart);
    auto* last = new QVBoxLayout;
    last->addWidget(chkEnd);
    last->addWidget(vend);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(first);
    layout->addLayout(last);
    layout->addWidget(frmRepeat);
    return page;
}

void dlgClassName::wire()
{
    const auto guarded = [this](auto handler) {
        return [this, handler] { EventGuard::run(lcSchedule(), [&] { (this->*handler)(); }); };
    };
    connect(cmbArt, &QComboBox::currentIndexChanged, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            markChanged();
            refillByVenueAndStyle(false);
            updateOK();
        });
    });
    connect(cmbloc, &QComboBox::currentIndexChanged, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            markChanged();
            cmdeditloc->setEnabled(ComboItems::inList(cmbloc) && WindowFactory::has(DojangKind));
            refillByVenueAndStyle(true);
        });
    });
    connect(cmbname, &QComboBox::currentIndexChanged, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            loadColour(clrclass, QStringLiteral("classes"), listKey(cmbname));
            markChanged();
            retitle();
        });
    });
    connect(cmbroom, &QComboBox::currentIndexChanged, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            loadColour(clrroom, QStringLiteral("rooms"), listKey(cmbroom));
            markChanged();
            retitle();
            markUnknownNames();
        });
    });
    // Typing a name is a change too: the label and OK follow what is typed.
    for (QComboBox* combo : {cmbloc, cmbname, cmbroom})
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                guarded(&dlgClassName::markChanged));
    connect(m_locHelp, &cComboHelp::lostFocus, this,
            [this] { EventGuard::run(lcSchedule(), [this] { askUnmatched(cmbloc); }); });
    connect(m_nameHelp, &cComboHelp::lostFocus, this,
            [this] { EventGuard::run(lcSchedule(), [this] { askUnmatched(cmbname); }); });
    connect(m_roomHelp, &cComboHelp::lostFocus, this,
            [this] { EventGuard::run(lcSchedule(), [this] { askUnmatched(cmbroom); }); });
    connect(cmbday, &QComboBox::currentIndexChanged, this, guarded(&dlgClassName::cmbday_Click));
    // The time bar's lesson takes the class colour; the class colour alone is no change.
    connect(clrclass, &ColourPicker::colourChanged, this,
            [this](qint32 colour) { interval->setIntervalColor(uint(colour)); });
    connect(interval, &Spanbar::OnChangeInterval, this,
            [this](short, const QDateTime& from, const QDateTime& to) {
                EventGuard::run(lcSchedule(), [&] { interval_OnChangeInterval(from, to); });
            });
    // The bar always shows the class: an interval deleted with the Delete key comes back.
    connect(interval, &Spanbar::OnRemoveInterval, this, [this] {
        EventGuard::run(lcSchedule(), [this] { changeinterval(m_cstart, m_cdur); });
    });
    connect(clrroom, &ColourPicker::colourChanged, this, guarded(&dlgClassName::markChanged));
    connect(chkEnd, &QCheckBox::clicked, this, guarded(&dlgClassName::markChanged));
    connect(txtpointvalue, &QLineEdit::textEdited, this, guarded(&dlgClassName::markChanged));
    connect(txtpointvalue, &QLineEdit::editingFinished, this, [this] {
        txtpointvalue->setText(
            QString::number(ClassTimeStore::leadingNumber(txtpointvalue->text())));
    });
    connect(chkholiday, &QCheckBox::clicked, this, guarded(&dlgClassName::markChanged));
    connect(cmbcost, &QComboBox::activated, this, guarded(&dlgClassName::markChanged));
    connect(cmbfreq, &QComboBox::activated, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            optweekofmonth->setChecked(true);
            markChanged();
        });
    });
    connect(txtweekcount, &QLineEdit::textEdited, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            optweek->setChecked(true);
            markChanged();
        });
    });
    connect(txtmonths, &QLineEdit::textEdited, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            optmonth->setChecked(true);
            markChanged();
        });
    });
    connect(starttime, &QTimeEdit::userTimeChanged, this, [this](const QTime& time) {
        EventGuard::run(lcSchedule(), [&] {
            changeinterval(time, m_cdur);
            markChanged();
        });
    });
    connect(dur, &DurationEdit::totalSecondsChanged, this, [this](int seconds) {
        EventGuard::run(lcSchedule(), [&] {
            changeinterval(m_cstart, seconds);
            markChanged();
        });
    });
    connect(vstart, &DateCalendar::datePicked, this, [this](int day, int month, int year) {
        EventGuard::run(lcSchedule(), [&] { vstart_DatePicked(QDate(year, month, day)); });
    });
    connect(vend, &DateCalendar::datePicked, this, guarded(&dlgClassName::vend_DatePicked));
    connect(cmdeditloc, &QPushButton::clicked, this, guarded(&dlgClassName::editVenue));
    connect(OKButton, &QPushButton::clicked, this, guarded(&dlgClassName::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void dlgClassName::Form_Load()
{
    Db::Connection& conn = DBCalls::gConn();
    conn.execute(QStringLiteral("update rooms set k=db & '.' & id where k is null"));
    conn.execute(QStringLiteral("update classes set k=db & '.' & id where k is null"));
    tabs->setCurrentIndex(0);
    DataLinks::fillartcombo(cmbArt);
    for (QComboBox* combo : {cmbloc, cmbname, cmbroom, cmbcost})
        reloadcombo(combo);
    fillRecurrenceCombos();
    mLocale::applyDateLocale(vstart);
    mLocale::applyDateLocale(vend);
    const QDate today = Clock::today();
    vstart->setDate(today);
    vend->setDate(today);
    cmdeditloc->setEnabled(false);
    m_changed = false;
    updateOK();
}

void dlgClassName::reloadcombo(QComboBox* combo)
{
    const auto refill = [combo](cComboData& list, bool blank) {
        list.Requery();
        DataLinks::fillcombo(combo, list.Recordset(), blank);
    };
    if (combo == cmbloc)
        refill(DataLinks::gDojangsNoZero(), false);
    else if (combo == cmbname)
        refill(DataLinks::gClasses(), false);
    else if (combo == cmbroom)
        refill(DataLinks::gRooms(), false);
    else if (combo == cmbcost)
        refill(DataLinks::gFreq5Items(), true);
}

void dlgClassName::refillByVenueAndStyle(bool rooms)
{
    const QString venue = listKey(cmbloc);
    if (rooms) {
        cComboData& list = DataLinks::gRooms();
        list.setRecordsource(
            QStringLiteral("select k, room from rooms where dojang=? group by room,k"), {venue});
        list.Requery();
        DataLinks::fillcombo(cmbroom, list.Recordset(), false);
    }
    cComboData& classes = DataLinks::gClasses();
    classes.setRecordsource(QStringLiteral("select k, Description from Classes where dojang=? "
                                           "and art=? group by Description,k"),
                            {venue, ComboItems::currentKey(cmbArt)});
    classes.Requery();
    DataLinks::fillcombo(cmbname, classes.Recordset(), false);
}

void dlgClassName::retitle()
{
    setWindowTitle((m_changed ? QStringLiteral("*") : QString()) + ComboItems::text(cmbloc) +
                   QLatin1Char(':') + cmbday->currentText() + QLatin1Char(' ') +
                   ComboItems::text(cmbname));
    updateOK();
}

void dlgClassName::updateOK()
{
    markUnknownNames();
    OKButton->setEnabled(!listKey(cmbroom).isEmpty() && !listKey(cmbname).isEmpty() &&
                         ComboItems::inList(cmbday) && ComboItems::inList(cmbroom) &&
                         ComboItems::inList(cmbname) && ComboItems::inList(cmbloc));
}

void dlgClassName::markUnknownNames()
{
    for (QComboBox* combo : {cmbname, cmbroom}) {
        if (!listKey(combo).isEmpty() || !ComboItems::inList(combo))
            continue;
        const QSignalBlocker quiet(combo); // choosing the typed name is no change of its own
        combo->setCurrentIndex(combo->findText(combo->currentText(), Qt::MatchFixedString));
    }
    const auto mark = [](QLabel* label, QComboBox* combo) {
        const bool known = !listKey(combo).isEmpty() && ComboItems::inList(combo);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, known ? Qt::black : Qt::red);
        label->setPalette(palette);
    };
    mark(Label1, cmbname);
    mark(Label5, cmbroom);
}

void dlgClassName::markChanged()
{
    if (!isVisible())
        return;
    m_changed = true;
    updateOK();
}

void dlgClassName::loadColour(ColourPicker* picker, const QString& table, const QString& key)
{
    picker->setColour(0xffffff);
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select color from ") + table + QStringLiteral(" where k=?"), {key});
    if (rs->eof())
        return;
    bool ok = false;
    const qint32 colour = rs->value(0).toInt(&ok);
    if (ok)
        picker->setColour(colour);
}

void dlgClassName::setTheItem(int index, QWidget* owner)
{
    m_theitem = index;
    m_srcform = owner;
}

void dlgClassName::setArtKey(const QString& key)
{
    ComboItems::selectKey(cmbArt, key);
}

void dlgClassName::setLocationKey(const QString& key)
{
    ComboItems::selectKey(cmbloc, key);
}

void dlgClassName::setClass(const QString& key, const QString& description)
{
    if (!ComboItems::selectKey(cmbname, key))
        cmbname->setEditText(description);
    cmbname->lineEdit()->setSelection(0, int(description.size()));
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
    ComboItems::selectKey(cmbroom, key);
}

void dlgClassName::setObservesHolidays(bool observes)
{
    chkholiday->setChecked(observes);
}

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

void dlgClassName::changeinterval(const QTime& start, qint32 seconds)
{
    m_cstart = start;
    m_cdur = seconds;
    const QDateTime from(interval->day(), start, Qt::UTC); // no clock change inside a class
    const QDateTime to = from.addSecs(seconds);
    // The bar changes or adds its one interval only while it may hold several.
    interval->setMultiplySelection(true);
    if (!interval->ChangeInterval(0, from, to, 0) && interval->GetIntervalsCount() == 0)
        interval->AddInterval(from, to, 0);
    interval->setMultiplySelection(false);
}

void dlgClassName::interval_OnChangeInterval(const QDateTime& from, const QDateTime& to)
{
    {
        const QSignalBlocker quiet(starttime); // what the bar shows is no change of its own
        starttime->setTime(from.time());
    }
    dur->setTotalSeconds(int(from.secsTo(to)));
    m_cstart = from.time();
    m_cdur = dur->TotalSeconds();
}

void dlgClassName::setFeeKey(const QString& key)
{
    ComboItems::selectKey(cmbcost, key);
}

void dlgClassName::retrievelimits()
{
    m_attendcount = 0;
    Scheduling::attendanceSpan(false, m_k, m_attendcount, m_firstattended, m_lastattended);
    applyLock();
}

void dlgClassName::applyLock()
{
    m_locked = m_attendcount >= 1;
    for (QWidget* control : std::initializer_list<QWidget*>{
             cmbArt, cmbname, optcentre, optExternal, cmbloc, cmbroom, cmbexternal, starttime, dur,
             interval, frmRepeat, vstart, optweek, optweekofmonth, optmonth, cmbfreq, cmbday,
             txtweekcount, txtmonths})
        control->setEnabled(!m_locked);
    applyDateLimits();
}

ClassTimeFields::Choice dlgClassName::location() const
{
    return choiceOf(cmbloc);
}

ClassTimeFields::Choice dlgClassName::className() const
{
    return choiceOf(cmbname);
}

ClassTimeFields::Choice dlgClassName::room() const
{
    return choiceOf(cmbroom);
}

QString dlgClassName::artKey() const
{
    return ComboItems::currentKey(cmbArt);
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
    return clrclass->colour();
}

qint32 dlgClassName::roomColour() const
{
    return clrroom->colour();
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
    return vstart->date();
}

bool dlgClassName::hasLastDate() const
{
    return chkEnd->isChecked();
}

QDate dlgClassName::lastDate() const
{
    return vend->date();
}

bool dlgClassName::getschedule(int& recurtype, int& recurfreq)
{
    if (optweek->isChecked()) {
        const int weeks = typedCount(txtweekcount->text());
        if (weeks < 1) {
            Dialogs::inform(QStringLiteral("Repeat"),
                            QStringLiteral("The class must repeat every 1 or more weeks: type "
                                           "the number of weeks."),
                            Dialogs::Icon::Critical);
            txtweekcount->setFocus();
            return false;
        }
        recurtype = 0;
        recurfreq = weeks;
        return true;
    }
    if (optweekofmonth->isChecked()) {
        recurtype = 1;
        recurfreq = ComboItems::currentKey(cmbfreq).toInt();
        return true;
    }
    const int months = typedCount(txtmonths->text());
    if (months < 1) {
        Dialogs::inform(QStringLiteral("Repeat"),
                        QStringLiteral("The class must repeat every 1 or more months: type the "
                                       "number of months."),
                        Dialogs::Icon::Critical);
        txtmonths->setFocus();
        return false;
    }
    recurtype = 1;
    recurfreq = months;
    return true;
}

// --- Names not in the lists and the location editor ---------------------------------------

void dlgClassName::askUnmatched(QComboBox* combo)
{
    const QString text = ComboItems::text(combo).trimmed();
    if (m_editing || text.isEmpty() || ComboItems::inList(combo))
        return;
    // Without the location editor there is nowhere to create it; the red label says enough.
    if (!WindowFactory::has(DojangKind))
        return;
    const QString what = combo == cmbloc    ? QStringLiteral("Centre '%1' not found, do you want "
                                                                "to create a new centre?")
                         : combo == cmbname ? QStringLiteral("Class '%1' not found, do you want "
                                                             "to create a new class?")
                                            : QStringLiteral("Room '%1' not found, do you want to "
                                                             "create a new room?");
    if (Dialogs::ask({QStringLiteral("Centre does not exist"), what.arg(text), Dialogs::Icon::None,
                      Dialogs::Yes | Dialogs::No}) != Dialogs::Yes) {
        combo->setFocus();
        return;
    }
    m_editing = true;
    if (combo == cmbloc)
        Routines::opendojang(QString(), this, cmbloc, QStringLiteral("Location"));
    else if (combo == cmbname)
        Routines::opendojang(listKey(cmbloc), this, cmbname);
    else
        Routines::opendojang(listKey(cmbloc), this, cmbroom, QStringLiteral("Rooms"));
    m_editing = false;
    for (QComboBox* refilled : {cmbloc, cmbname, cmbroom})
        reloadcombo(refilled);
    if (combo != cmbloc) {
        ComboItems::setText(combo, text);
        if (!ComboItems::inList(combo))
            combo->setFocus();
    }
}

void dlgClassName::editVenue()
{
    m_editing = true;
    Routines::opendojang(listKey(cmbloc), this, nullptr, QStringLiteral("Location"));
    m_editing = false;
    for (QComboBox* refilled : {cmbloc, cmbname, cmbroom})
        reloadcombo(refilled);
}

// --- Saving ------------------------------------------------------------------------------------

void dlgClassName::initScanners()
{
    tlstscan->load(m_k);
}

void dlgClassName::initReports()
{
    tlstreports->load(m_k);
}

bool dlgClassName::checkScanners()
{
    int kind = 0, freq = 0;
    if (!getschedule(kind, freq))
        return false;
    ScannerWindows::ClassTime mine;
    mine.k = m_k;
    mine.repeat = {kind, freq, vstart->date(), chkEnd->isChecked() ? vend->date() : QDate()};
    mine.weekday = ComboItems::currentKey(cmbday).toInt();
    return tlstscan->check(mine, int(Routines::timetominutes(starttime->time())),
                           [this] { tabs->setCurrentWidget(tlstscan); });
}

bool dlgClassName::saveClassTime(SchedItem& saved)
{
    if (!tlstreports->configured() || !checkScanners())
        return false;
    SchedItem record;
    record.k = m_k;
    if (!ClassTimeForm::read(*this, record))
        return false;
    // By the key this editor was opened on: the schedule window may have rebuilt its timetable
    // since.
    ClassTimeStore::save(record, tlstscan->rows(), tlstreports->rows());
    m_k = record.k;
    m_itsnew = false;
    saved = record;
    return true;
}

void dlgClassName::OKButton_Click()
{
    SchedItem saved;
    if (!saveClassTime(saved))
        return;
    QPointer<QWidget> owner = m_srcform;
    close();
    if (owner && owner->isVisible()) {
        if (auto* schedule = qobject_cast<ScheduleWindow*>(owner.data())) {
            schedule->add_display(saved.dojang, saved.dname, QStringLiteral("dojang"));
            schedule->reloadsched(true);
        }
    }
    Routines::reloadmonths();
}
