// The schedule window's commands: its menus, new and edited items, removing them, ending a class
// time after a lesson, printing the week, and the report parameters of the chosen lesson.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ReportParams.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/EventGuard.h"
#include "core/ui/QtDialogs.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/grid/Grid.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "recurrence/AttendanceSpan.h"
#include "schedule/ClassTimeStore.h"
#include "schedule/ui/frmSched.h"

#include <QPrinter>
#include <algorithm>
#include <optional>

namespace {

// Keys of the top menus as menuClicked and menuOpening compare them. kNewTop also names the New
// submenu of the right-click menu built in setupMenus.
const QString kSchedTop = QStringLiteral("mnuSchedTOP");
const QString kNewTop = QStringLiteral("mnuNEWSCHEDTop");
const QString kViewTop = QStringLiteral("mnuViewTOP");

// The static lives inside the function, so it is constructed at first use and setPrinter can be
// called at any time. It starts as an empty function, which printSchedule takes to mean the print
// dialog.
frmSched::Printer& printer()
{
    static frmSched::Printer shared;
    return shared;
}

// Sunday 0 .. Saturday 6; 0 for no date.
int weekdayNumber(const QDate& day)
{
    // Qt counts Monday 1 to Sunday 7, so the remainder turns Sunday's 7 into 0 and leaves Saturday
    // at 6.
    return day.isValid() ? day.dayOfWeek() % 7 : 0;
}

// A null caption leaves the entry's text as it is. A key the menu does not hold is passed over, so
// the same calls can serve the menu bar and the right-click menu.
void setItem(PopupMenu& menu, const QString& key, const QString* caption, bool enabled)
{
    const int index = menu.indexOfKey(key);
    if (index == 0)
        return;
    if (caption)
        menu.setCaption(index, *caption);
    menu.setEnabled(index, enabled);
}

} // namespace

// Passing an empty function brings the print dialog back, since printSchedule tests the stored
// function before calling it.
void frmSched::setPrinter(Printer print)
{
    printer() = std::move(print);
}

// Builds the menu bar and the right-click menu. Entries of both end in doSchedMenu, which knows
// them by key alone, so a key changed here must be changed there and in enableSchedMenu too. The
// saved views are read once the bar that holds them exists.
void frmSched::setupMenus()
{
    menus::buildMenuBar(menus::ScheduleBar, menubar(), this);
    reloadviewmenu();
    menus::startMenu(m_pop, this);
    // The returned index is the parent of the next three entries; the entries after them pass 0
    // and so stand at the top level.
    const int newMenu = menus::addItem(m_pop, QStringLiteral("&New"), 0, {}, kNewTop);
    menus::addItem(m_pop, QStringLiteral("&Class..."), newMenu, {}, QStringLiteral("add"));
    menus::addItem(m_pop, QStringLiteral("&Event..."), newMenu, {}, QStringLiteral("addevent"));
    menus::addItem(m_pop, QStringLiteral("&Holiday..."), newMenu, {}, QStringLiteral("addholiday"));
    menus::addItem(m_pop, QStringLiteral("&Edit Class..."), 0, {}, QStringLiteral("edit"));
    menus::addItem(m_pop, QStringLiteral("&Delete Class"), 0, QStringLiteral("delete"),
                   QStringLiteral("delete"));
    menus::addItem(m_pop, QStringLiteral("-"), 0, {}, QStringLiteral("schedsep1"));
    menus::addItem(m_pop, QStringLiteral("Set &Last Class"), 0, {}, QStringLiteral("setlast"));
    menus::addItem(m_pop, QStringLiteral("-"), 0, {}, QStringLiteral("schedsep2"));
    menus::addItem(m_pop, QStringLiteral("Print..."), 0, QStringLiteral("printer"),
                   QStringLiteral("print"));
    // The menu reports an index, which is turned into the key at the moment of the click. Commands
    // can throw, as showStoredAfter passes a refused write on, so the call runs inside EventGuard.
    connect(&m_pop, &PopupMenu::click, this, [this](int index) {
        EventGuard::run(lcSchedule(), [&] { doSchedMenu(m_pop.keyOfIndex(index)); });
    });
}

// The handling common to the windows' menus comes first, and a true result ends the click there.
// What is left is routed by the key of the parent menu: New and Schedule share one set of
// commands, Views has its own.
void frmSched::menuClicked(int index)
{
    QString parentKey;
    QString key;
    if (menus::menuClick(menubar(), index, parentKey, key, this, &grid(), {}, {}))
        return;
    if (parentKey == kNewTop || parentKey == kSchedTop)
        doSchedMenu(key);
    else if (parentKey == kViewTop)
        doViewMenu(key);
}

// Entries are enabled when their menu opens and not when the choice changes, so the attendance
// lookups of enableSchedMenu run only when someone is about to see their result.
void frmSched::menuOpening(int index)
{
    const QString key = menus::menuInitPopup(menubar(), index, this, &grid());
    if (key == kSchedTop) {
        enableSchedMenu(menubar());
    } else if (key == kViewTop) {
        enableViewMenu();
    }
}

// Two numberings meet here: the timetable's item number and the record index in that item's data.
// Timetable item 3 may carry data 5, which is m_items[4]. Data outside 1 to itemCount() counts as
// no choice, so callers can index m_items with any result but 0.
int frmSched::chosenRecord() const
{
    const int number = m_ctMD->currentItem();
    if (number <= 0)
        return 0;
    const qint64 index = m_ctMD->item(number).data;
    return index >= 1 && index <= itemCount() ? int(index) : 0;
}

// Sets the state of the schedule commands in whichever menu is passed, from the current timetable
// item. Call it after the current item is set and before the menu shows, as ctMD_MouseDown does.
void frmSched::enableSchedMenu(PopupMenu& menu)
{
    // The editors that are not there yet leave their commands disabled.
    setItem(menu, QStringLiteral("add"), nullptr, WindowFactory::has(ClassNameKind));
    setItem(menu, QStringLiteral("addevent"), nullptr, WindowFactory::has(EventDialogKind));
    setItem(menu, QStringLiteral("addholiday"), nullptr, WindowFactory::has(HolidayKind));
    const int index = chosenRecord();
    // Without a chosen record the three commands that act on one are switched off; adding and
    // printing do not need one.
    if (index == 0) {
        for (const char* key : {"edit", "delete", "setlast"})
            setItem(menu, QLatin1String(key), nullptr, false);
        return;
    }
    const SchedItem& record = item(index);
    int count = 0;
    QDate first;
    QDate last;
    QString edit;
    QString remove;
    bool canEdit = false;
    // These starting values are what a holiday keeps: it can be deleted without an attendance
    // check and has no last lesson to set.
    bool canDelete = true;
    bool canEnd = false;
    if (record.kind == SchedItem::ClassTime) {
        edit = QStringLiteral("&Edit Class...");
        remove = QStringLiteral("&Delete Class...");
        canEdit = WindowFactory::has(ClassNameKind);
        // The first argument is false for a class time and true for a grading event. Any
        // attendance counted blocks deletion.
        Scheduling::attendanceSpan(false, record.k, count, first, last);
        canDelete = count == 0;
        // The class may end at the chosen lesson only if nobody attended after it. With the last
        // attendance on 14 March, the lesson of 7 March leaves the command disabled, while that of
        // 14 March or later enables it.
        canEnd = last <= m_ctMD->item(m_ctMD->currentItem()).date;
    } else if (record.kind == SchedItem::GradingEvent) {
        edit = QStringLiteral("&Edit Event...");
        remove = QStringLiteral("&Delete Event...");
        canEdit = WindowFactory::has(EventDialogKind);
        Scheduling::attendanceSpan(true, record.k, count, first, last);
        canDelete = count == 0;
    } else {
        edit = QStringLiteral("&Edit Holiday...");
        remove = QStringLiteral("&Delete Holiday...");
        canEdit = WindowFactory::has(HolidayKind);
    }
    // One Edit and one Delete entry serve all kinds of item, so their captions are replaced along
    // with their state.
    setItem(menu, QStringLiteral("edit"), &edit, canEdit);
    setItem(menu, QStringLiteral("delete"), &remove, canDelete);
    setItem(menu, QStringLiteral("setlast"), nullptr, canEnd);
}

// Adding and printing are dealt with before the chosen record is looked up, because they work
// without one. The prefix test covers "add", "addevent" and "addholiday"; addItem tells them apart
// and ignores any other key.
void frmSched::doSchedMenu(const QString& key)
{
    if (key.startsWith(QLatin1String("add"))) {
        addItem(key);
        return;
    }
    if (key == QLatin1String("print")) {
        printSchedule();
        return;
    }
    // With nothing chosen the command does nothing, so the item lookups below never get item
    // number 0.
    const int index = chosenRecord();
    if (index == 0)
        return;
    if (key == QLatin1String("edit")) {
        editItem(m_ctMD->currentItem());
    } else if (key == QLatin1String("delete")) {
        deleteItem(item(index));
    } else if (key == QLatin1String("setlast")) {
        setLastClass(item(index), m_ctMD->item(m_ctMD->currentItem()).date);
    }
}

void frmSched::deleteItem(const SchedItem& record)
{
    // Indexed by the record's kind, so the order of the questions has to follow the values of
    // SchedItem::Kind.
    static const char* const questions[] = {
        "Are you sure you want to delete this class?",
        "Are you sure you want to cancel this event?",
        "Are you sure you want to remove this holiday?",
    };
    const SchedItem::Kind kind = record.kind;
    // A No goes through showStoredAfter as well, with a write that does nothing, so the timetable
    // is read again whatever the answer.
    if (Dialogs::ask({QStringLiteral("Confirm deletion"), QString::fromLatin1(questions[kind]),
                      Dialogs::Icon::None, Dialogs::Yes | Dialogs::No}) == Dialogs::Yes)
        showStoredAfter([&] { ClassTimeStore::removeItem(kind, record.k); });
    else
        showStoredAfter([] {});
}

// Only a class time has a last lesson; for other kinds this returns before asking, and
// enableSchedMenu leaves the command disabled for them.
void frmSched::setLastClass(const SchedItem& record, const QDate& lesson)
{
    if (record.kind != SchedItem::ClassTime)
        return;
    // The lesson's own date: a class time by day of the month is not on its weekday's column.
    if (Dialogs::ask({QStringLiteral("Confirm Class Cancellation"),
                      QStringLiteral("Are you sure you want to cancel this class after the "
                                     "selected date?"),
                      Dialogs::Icon::None, Dialogs::Yes | Dialogs::No}) == Dialogs::Yes)
        showStoredAfter([&] { ClassTimeStore::setLastLesson(record.k, lesson); });
    else
        showStoredAfter([] {});
}

void frmSched::showStoredAfter(const std::function<void()>& write)
{
    // On a refused write the timetable is rebuilt before the error travels on to the caller, so
    // the message appears over current data. The months are reloaded only when the write went
    // through.
    try {
        write();
    } catch (const talvora::Error&) {
        // Another window may have changed what the refused write found.
        reloadsched(true);
        throw;
    }
    reloadsched(true);
    Routines::reloadmonths();
}

int frmSched::newItem()
{
    SchedItem record;
    record.started = m_contextDate;
    // Times are minutes from midnight, so an item starts out at 12:00 (720) and lasts an hour, to
    // 13:00 (780). addItem replaces these values when an item or a time range is selected.
    record.start = 720;
    record.duration = 60;
    record.recurfreq = 1;
    record.day = weekdayNumber(record.started);
    const Grid& display = grid();
    if (display.selectedCount() > 0)
        record.dojang = display.text(display.selectedRow(0), QStringLiteral("k"));
    else if (display.rowCount() > 0)
        record.dojang = display.text(0, QStringLiteral("k"));
    return appendItem(record);
}

// Appends a new record, gives it the place in the week that is selected, and opens the editor for
// its kind. The date and time come from the chosen item if there is one, else from the selected
// range, else from the defaults of newItem.
void frmSched::addItem(const QString& key)
{
    // The cast on the innermost branch gives the whole expression the base pointer type, to which
    // the other kinds' addresses convert.
    const WindowKindBase* editorKind = key == QLatin1String("add")        ? &ClassNameKind
                                       : key == QLatin1String("addevent") ? &EventDialogKind
                                       : key == QLatin1String("addholiday")
                                           ? static_cast<const WindowKindBase*>(&HolidayKind)
                                           : nullptr;
    // Leaving before newItem keeps an unknown key or an absent editor from adding a blank record
    // to m_items.
    if (!editorKind || !WindowFactory::has(*editorKind))
        return;
    const int index = newItem();
    // This refers into m_items, so nothing may be appended to the list while it is in use. The
    // editors are given the index instead and look the record up again.
    SchedItem& record = m_items[index - 1];
    const int chosen = m_ctMD->currentItem();
    const TimeRange range = m_ctMD->selectedRange();
    if (chosen > 0) {
        const TimetableItem& slot = m_ctMD->item(chosen);
        record.started = slot.date;
        record.start = slot.startMinute;
        record.duration = slot.endMinute - slot.startMinute;
    } else if (range.firstColumn > 0 && range.startMinute > 0) {
        record.started = m_ctMD->columnDate(range.firstColumn);
        record.start = range.startMinute;
        // Each column crossed adds a day. A range from 22:00 (1320) in one column to 1:00 (60) in
        // the next gives 1440 + 60 - 1320 = 180 minutes. A result of zero or less leaves the
        // default hour.
        const int minutes =
            (range.lastColumn - range.firstColumn) * 1440 + range.endMinute - range.startMinute;
        if (minutes > 0)
            record.duration = minutes;
    }
    // Worked out again because the date may have moved since newItem set the weekday.
    record.day = weekdayNumber(record.started);
    if (key == QLatin1String("add")) {
        WindowFactory::NewWindow editor(ClassNameKind);
        new_time(editor.get(), index, this);
        editor.keep();
    } else if (key == QLatin1String("addevent")) {
        // The kind is set before new_time, since fillClassEditor decides by it how the editor is
        // filled.
        record.kind = SchedItem::GradingEvent;
        WindowFactory::NewWindow editor(EventDialogKind);
        new_time(editor.get(), index, this);
        editor.keep();
    } else {
        record.kind = SchedItem::Holiday;
        new_time(holidayEditor(), index, this);
        reloadsched(true);
    }
}

QWidget* frmSched::holidayEditor()
{
    // One holiday editor serves every holiday.
    const QList<QWidget*> open = WindowFactory::loadedOfKind(HolidayKind);
    if (!open.isEmpty())
        return open.first();
    // The window is kept at once, because the holder goes out of scope on return while the caller
    // still has to fill the editor.
    WindowFactory::NewWindow made(HolidayKind);
    made.keep();
    return made.get();
}

// Takes the timetable's item number, not a record index, and does not check it: callers go through
// chosenRecord first.
void frmSched::editItem(int number)
{
    const int index = int(m_ctMD->item(number).data);
    const SchedItem& record = item(index);
    if (record.kind == SchedItem::ClassTime) {
        if (!WindowFactory::has(ClassNameKind))
            return;
        // A class time has at most one editor reached from here: if one is open for its key, that
        // window comes to the front. Clearing only the minimized bit lets a maximized window
        // return maximized.
        if (QWidget* open = WindowFactory::findByReuseKey(ClassNameKind, record.k)) {
            if (open->isMinimized())
                open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
            open->raise();
            open->activateWindow();
            return;
        }
        WindowFactory::NewWindow editor(ClassNameKind);
        edit_time(editor.get(), index, this);
        editor.keep();
    } else if (record.kind == SchedItem::GradingEvent) {
        Routines::openeventdialog(record.k, this);
    } else {
        if (!WindowFactory::has(HolidayKind))
            return;
        edit_time(holidayEditor(), index, this);
        reloadsched(true);
    }
}

void frmSched::printSchedule()
{
    QString title;
    const Grid& display = grid();
    for (int row = 0; row < display.rowCount(); ++row)
        title += display.rowText(row);
    // The printed day covers at least 9:00 to 17:00 and grows to take in every item, with half an
    // hour on either side, held within 0 to 1440. Items from 8:00 (480) to 20:30 (1230) print as
    // 450 to 1260, or 7:30 to 21:00; an empty week prints 8:30 to 17:30.
    int earliest = 540;
    int latest = 1020;
    for (int n = 1; n <= m_ctMD->itemCount(); ++n) {
        earliest = std::min(earliest, m_ctMD->item(n).startMinute);
        latest = std::max(latest, m_ctMD->item(n).endMinute);
    }
    m_ctMD->setPrintTitle(title);
    m_ctMD->setPrintRange(std::max(earliest - 30, 0), std::min(latest + 30, 1440));
    // A printer that was set takes over completely: neither the dialog nor the failure message
    // below is reached.
    if (printer()) {
        printer()(*m_ctMD);
        return;
    }
    QPrinter paper(QPrinter::HighResolution);
    const std::optional<Dialogs::PrinterChoice> choice =
        Dialogs::provider().print(QStringLiteral("Print"), Dialogs::choiceOf(paper));
    if (!choice)
        return;
    Dialogs::setUpPrinter(paper, *choice);
    if (!m_ctMD->print(paper))
        Dialogs::inform(QStringLiteral("Print Failed"),
                        QStringLiteral("The schedule could not be printed because the printer "
                                       "could not be started. Check the printer and try again."),
                        Dialogs::Icon::Warning);
}

QString frmSched::makesqlparam(const QString& name, const QString& field) const
{
    // Without a chosen item only date parameters can be answered, from the calendar's day; any
    // other name gets none().
    const int index = chosenRecord();
    if (index == 0) {
        const QString answer = ReportParams::datePart(name, field, m_ctd->date());
        return answer.isEmpty() ? ReportParams::none() : answer;
    }
    const SchedItem& record = m_items.at(index - 1);
    // Date names are tried first, with the date of the chosen lesson and not the start date of its
    // record. An empty answer means the name is not a date part, and the names below are tried.
    if (const QString answer =
            ReportParams::datePart(name, field, m_ctMD->item(m_ctMD->currentItem()).date);
        !answer.isEmpty())
        return answer;
    if (name == QLatin1String("Venue"))
        return ReportParams::equals(field, record.dojang);
    if (name == QLatin1String("Class"))
        return ReportParams::equals(field, record.classk);
    if (name == QLatin1String("Art"))
        return ReportParams::equals(field, record.art);
    if (name == QLatin1String("Classtime"))
        return ReportParams::equals(field, record.k);
    return ReportParams::none();
}
