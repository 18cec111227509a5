/*
 * Shows a week of classes, grading events and holidays on a timetable, for the instructors and
 * locations listed in a small grid beside it. Adding a name to that grid or picking a date ends in
 * reloadsched, which clears the timetable and m_items and builds both again from the ScheduleWeek
 * queries. Every item drawn carries as its data the one-based number of its record in m_items,
 * which is how item() finds the record again. The two must therefore be cleared and filled
 * together. Classes go in first, then events, then holidays, which mark the classes already there.
 */
#include "schedule/ui/frmSched.h"

#include "core/DataLinks.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeColours.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ScheduleWeek.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kItemKey = QStringLiteral("k");
const QString kType = QStringLiteral("type");
const QString kStudent = QStringLiteral("student");
const QString kDojang = QStringLiteral("dojang");
const QStringList kPanels = {QStringLiteral("Venue"),   QStringLiteral("Style"),
                             QStringLiteral("Class"),   QStringLiteral("Room"),
                             QStringLiteral("Day"),     QStringLiteral("Time"),
                             QStringLiteral("Duration")};
// Above any minute of a day: nothing shown yet.
constexpr int kNothingShown = 65000;

// A stored colour of 0 is no colour: the timetable's own is drawn.
QColor shownColour(qint32 stored)
{
    return stored == 0 ? QColor() : ListCode::colourFromNumber(stored);
}

} // namespace

// Builds the controls, lays them out, connects them and loads last. They are children of the
// window, so Qt deletes them with it.
frmSched::frmSched(QWidget* parent)
    : MainListFrame(ScheduleKind, lcSchedule(),
                    {.listName = QStringLiteral("tlstdisplay"),
                     .size = {900, 640},
                     .panels = kPanels,
                     .savedLayout = false},
                    parent),
      m_ctMD(new WeekTimetable(this)), m_ctd(new DateCalendar(this)),
      m_cmbInstructor(new QComboBox(this)), m_cmbdojang(new QComboBox(this))
{
    WindowKinds::mark(this, ScheduleKind);
    setWindowTitle(QStringLiteral("Schedule"));
    m_ctMD->setObjectName(QStringLiteral("ctMD"));
    m_ctd->setObjectName(QStringLiteral("ctd"));
    m_cmbInstructor->setObjectName(QStringLiteral("cmbInstructor"));
    m_cmbdojang->setObjectName(QStringLiteral("cmbdojang"));
    // Panels count from 1, the list of texts from 0.
    for (int i = 0; i < kPanels.size(); ++i)
        panel(i + 1)->setText(kPanels.at(i));
    layOut();
    for (QComboBox* combo : {m_cmbInstructor, m_cmbdojang})
        combo->installEventFilter(this);
    // A choice from the open list adds it; one made by keys or the wheel on the closed combo
    // only moves it, Enter adds that.
    connect(m_cmbInstructor, &QComboBox::activated, this, [this] {
        // Set by eventFilter while it hands a key or wheel turn to the combo, so a choice
        // signalled in that time only moves the selection.
        if (!m_browsing)
            EventGuard::run(lcSchedule(), [this] { addFromCombo(m_cmbInstructor, kStudent); });
    });
    connect(m_cmbdojang, &QComboBox::activated, this, [this] {
        if (!m_browsing)
            EventGuard::run(lcSchedule(), [this] { addFromCombo(m_cmbdojang, kDojang); });
    });
    // The signal gives day, month, year, while QDate takes them the other way round.
    connect(m_ctd, &DateCalendar::datePicked, this, [this](int day, int month, int year) {
        EventGuard::run(lcSchedule(), [&] { chooseWeek(QDate(year, month, day)); });
    });
    // Qt sends the context menu signal below only under this policy.
    m_ctd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ctd, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        EventGuard::run(lcSchedule(), [&] { ctd_ContextMenu(point); });
    });
    connect(m_ctMD, &WeekTimetable::doubleClicked, this,
            [this] { EventGuard::run(lcSchedule(), [this] { ctMD_DblClick(); }); });
    connect(m_ctMD, &WeekTimetable::mousePressed, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run(lcSchedule(), [&] { ctMD_MouseDown(buttons, modifiers, x, y); });
            });
    // The hover texts are a courtesy: a failure ends them quietly.
    connect(m_ctMD, &WeekTimetable::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::runLogged(lcSchedule(), QStringLiteral("the timetable's hover texts"),
                                      [&] { ctMD_MouseMove(buttons, modifiers, x, y); });
            });
    connect(m_ctMD, &WeekTimetable::itemDraggedOut, this,
            [this](int number) { EventGuard::run(lcSchedule(), [&] { ctMD_DragOut(number); }); });
    // Lets eventFilter see Delete and Backspace in the list before the list does.
    list()->installEventFilter(this);
    // Stands at the end because it fills the combo and the grid and draws the first week, which
    // needs every control in place.
    EventGuard::run(lcSchedule(), [this] { Form_Load(); });
}

void frmSched::layOut()
{
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_ctd);
    column->addWidget(m_cmbInstructor);
    column->addWidget(m_cmbdojang);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    // The splitter takes the list's place in the frame before the list moves to the side column;
    // the other way round, the list would already have left this layout and the splitter would
    // find no place. replaceWidget hands back the old layout item, which the caller must delete;
    // the list widget itself lives on.
    delete layout()->replaceWidget(list(), splitter);
    column->addWidget(list(), 1);
    splitter->addWidget(side);
    splitter->addWidget(m_ctMD);
    // Index 1 is the timetable, which takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    // As designed, instructors come only through other windows and saved views.
    m_cmbInstructor->setVisible(false);
    m_cmbdojang->setToolTip(QStringLiteral("Choose a location to show its classes"));
}

void frmSched::Form_Load()
{
    Grid& display = grid();
    ListCode::listStyle(display, true, false);
    // One column: the instructor's or location's name.
    display.topLevel().setColumnCount(1);
    display.topLevel().setColumnWidth(0, 3600);
    list()->setHeaderHidden(true);
    refill_dojangs();
    setupMenus();
    mLocale::applyDateLocale(m_ctd);
    // Copied from the calendar, so it has to follow applyDateLocale; both controls then write
    // dates alike.
    m_ctMD->setDateOrder(m_ctd->dateOrder(), m_ctd->dateSeparator());
    const QDate today = Clock::today();
    // Calendar and timetable each keep a date: reloadholidays reads the calendar's, classes and
    // events the timetable's. Both start at today.
    m_ctd->setDate(today);
    m_ctMD->setFirstShownDate(today);
    reloadsched(true);
}

// Handles the removal keys of the list, and for the combos tells a choice from mere browsing.
// Everything else goes to the base class.
bool frmSched::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            EventGuard::run(lcSchedule(), [this] { removeSelectedDisplay(); });
            // True keeps the key from the list itself.
            return true;
        }
    }
    auto* combo = qobject_cast<QComboBox*>(watched);
    const bool ours = combo && (combo == m_cmbdojang || combo == m_cmbInstructor);
    if (!ours || (event->type() != QEvent::KeyPress && event->type() != QEvent::Wheel))
        return MainListFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter adds the entry the combo stands on, the step that browsing by keys or wheel leaves
        // out.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EventGuard::run(lcSchedule(), [&] {
                addFromCombo(combo, combo == m_cmbdojang ? kDojang : kStudent);
            });
            return true;
        }
    }
    // The event is given to the combo here, and not after returning, so that the flag is up
    // exactly while activated may be signalled. Calling event() directly passes no event filter,
    // so this method is not entered again.
    m_browsing = true;
    const bool handled = static_cast<QObject*>(combo)->event(event);
    m_browsing = false;
    return handled;
}

void frmSched::addFromCombo(QComboBox* combo, const QString& type)
{
    // An empty key means no entry is chosen, and nothing is added.
    const QString key = ComboItems::currentKey(combo);
    if (!key.isEmpty())
        add_display(key, combo->currentText(), type);
}

// Compares the type as well as the key, so an instructor and a location with the same key are two
// different entries.
bool frmSched::isDisplayed(const QString& key, const QString& type) const
{
    const Grid& display = grid();
    for (int row = 0; row < display.rowCount(); ++row) {
        if (display.text(row, kItemKey) == key && display.text(row, kType) == type)
            return true;
    }
    return false;
}

void frmSched::add_display(const QString& key, const QString& caption, const QString& type)
{
    // An entry already listed is neither added again nor a reason to reload.
    if (isDisplayed(key, type))
        return;
    Grid& display = grid();
    const int row = display.addRow(caption);
    // Key and type must be in the row before the reload, which reads them from the grid.
    display.setValue(row, kItemKey, key);
    display.setValue(row, kType, type);
    reloadsched(true);
}

void frmSched::refill_instructors()
{
    cComboData& names = DataLinks::gMemberNames();
    // Read again from the database before filling, so the combo shows the present names.
    names.Requery();
    DataLinks::fillcombo(m_cmbInstructor, names.Recordset(), false);
}

void frmSched::refill_dojangs()
{
    cComboData& locations = DataLinks::gDojangsNoZero2();
    locations.Requery();
    DataLinks::fillcombo(m_cmbdojang, locations.Recordset(), false);
}

void frmSched::refill_events()
{
    // Events share the timetable and m_items with the classes, so they cannot be refreshed alone:
    // everything is built again.
    reloadsched(true);
}

void frmSched::chooseWeek(const QDate& day)
{
    // An invalid date leaves the week and the title as they are.
    if (!day.isValid())
        return;
    // Must come before the reload, which asks the timetable which week to fetch.
    m_ctMD->setFirstShownDate(day);
    setWindowTitle(QStringLiteral("Schedule:") + mLocale::formatDate(day));
    reloadsched(true);
}

const SchedItem& frmSched::item(int index) const
{
    // Numbers run from 1, so 0, the value of an item without data, is refused as well.
    if (index < 1 || index > itemCount())
        throw talvora::Error(QStringLiteral("The timetable has no item %1.").arg(index));
    return m_items.at(index - 1);
}

int frmSched::appendItem(const SchedItem& item)
{
    // The new length is also the number of the record just added: the third one gets 3, which
    // item(3) reads from index 2.
    m_items << item;
    return itemCount();
}

// Rebuilds the whole week from the rows of the display grid. With scroll, the view then moves to
// the earliest start found among classes and events.
void frmSched::reloadsched(bool scroll)
{
    // Starts above every real minute, so the first class or event replaces it.
    int scrollMinute = kNothingShown;
    QStringList instructors;
    QStringList locations;
    const Grid& display = grid();
    // A row that is not an instructor's counts as a location's.
    for (int row = 0; row < display.rowCount(); ++row)
        (display.text(row, kType) == kStudent ? instructors : locations)
            << display.text(row, kItemKey);
    // Both are emptied together: the data of an old item would point at the wrong record in a new
    // list.
    m_ctMD->clearItems();
    m_items.clear();
    const QDate sunday = m_ctMD->firstShownDate();
    for (const SchedItem& classTime : ScheduleWeek::classTimes(instructors, locations, sunday)) {
        // A class without a valid date this week is left out before it can affect the scroll
        // position.
        const QDate lesson = ScheduleWeek::lessonDate(classTime, sunday);
        if (!lesson.isValid())
            continue;
        scrollMinute = ScheduleWeek::earlierStart(scrollMinute, classTime.start);
        // The end is the start plus the duration in minutes: a class from 1080 (18:00) lasting 60
        // ends at 1140.
        const int number =
            m_ctMD->addItem(classTime.start, classTime.start + classTime.duration, lesson,
                            classTime.description + QStringLiteral("\r\n") + classTime.roomname);
        // The timetable did not take the item, so no record is stored for it either.
        if (number <= 0)
            continue;
        m_ctMD->setItemPicture(number, artIconIndex(classTime.art));
        m_ctMD->setItemSecondText(number, classTime.dname);
        m_ctMD->setItemFirstColour(number, shownColour(classTime.classcolor));
        m_ctMD->setItemSecondColour(number, shownColour(classTime.roomcolor));
        // The data is the record's number in m_items, not the timetable's own number.
        m_ctMD->setItemData(number, appendItem(classTime));
        m_ctMD->setItemDisplay(number, ItemDisplay::SecondText);
    }
    // May lower scrollMinute through the reference, so an event earlier than all classes sets the
    // scroll position.
    reloadevents(scrollMinute);
    reloadholidays();
    // A minute the timetable refuses (nothing shown) leaves the view where it is.
    if (scroll)
        m_ctMD->setFirstVisibleMinute(scrollMinute);
}

void frmSched::reloadevents(int& earliest)
{
    // Asked for by week alone, so events appear even if no location or instructor is listed.
    for (const SchedItem& event : ScheduleWeek::gradingEvents(m_ctMD->firstShownDate())) {
        earliest = ScheduleWeek::earlierStart(earliest, event.start);
        const int number = m_ctMD->addItem(event.start, event.start + event.duration, event.started,
                                           event.description);
        if (number <= 0)
            continue;
        m_ctMD->setItemSecondText(number, event.dname);
        m_ctMD->setItemData(number, appendItem(event));
        m_ctMD->setItemDisplay(number, ItemDisplay::SecondText | ItemDisplay::EventLook);
    }
}

void frmSched::reloadholidays()
{
    for (const ScheduleWeek::HolidayRow& holiday : ScheduleWeek::holidays(m_ctd->date())) {
        const SchedItem& day = holiday.item;
        // A holiday has no times, so it plays no part in the scroll position; the whole-day
        // setting below gives it its place.
        const int number = m_ctMD->addItem(0, 0, day.started, day.description);
        if (number <= 0)
            continue;
        m_ctMD->setItemSecondText(number, holiday.typeName);
        m_ctMD->setItemFirstColour(number, shownColour(holiday.colour));
        m_ctMD->setItemData(number, appendItem(day));
        m_ctMD->setItemWholeDay(number, true);
        m_ctMD->setItemDisplay(number, ItemDisplay::SecondText | ItemDisplay::EventLook |
                                           ItemDisplay::NoTimes);
        // Goes through everything drawn so far, counting from 1: classes, events and the holidays
        // themselves. The kind of the record picks out the classes, and only those with the
        // holidays flag are marked.
        for (int j = 1; j <= m_ctMD->itemCount(); ++j) {
            const TimetableItem& shown = m_ctMD->item(j);
            // The date is tested first, so records are looked up only for items of the holiday's
            // own day.
            if (shown.date != day.started)
                continue;
            const SchedItem& record = item(int(shown.data));
            if (record.kind == SchedItem::ClassTime && record.holidays)
                m_ctMD->setItemMark(j, ItemMark::OnHoliday);
        }
    }
}

// Gives the timetable's picture number for an art, loading each icon once and keeping the number
// for later reloads.
int frmSched::artIconIndex(const QString& artKey)
{
    if (const auto known = m_artPictures.constFind(artKey); known != m_artPictures.constEnd())
        return *known;
    const QIcon icon = DataLinks::storedIcon(QStringLiteral("art|") + artKey);
    // 0 stands for no picture. It is remembered too, so an art without an icon is not looked up
    // again for every class.
    const int picture = icon.isNull() ? 0 : m_ctMD->addPicture(icon.pixmap(16, 16));
    m_artPictures.insert(artKey, picture);
    return picture;
}
