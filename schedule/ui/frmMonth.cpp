/*
 * Shows a month of one class as a grid of members against lessons, where ticks record attendance.
 * Changes of art, location, class or month lead to timeclick, which reads again only when the
 * selection differs from the one it remembers: first the lesson columns, then the members. A long
 * list is built by repeated calls of reloadSlice, while ticks and broadcasts go through
 * refreshMembers and touch just the members concerned. m_loading holds reads back while several
 * choices are being set, and m_gaps names what could not be read for the status bar.
 */
#include "schedule/ui/frmMonth.h"

#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/ReportParams.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowKinds.h"
#include "lists/cRedrawSort.h"
#include "lists/cformdefault.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/SliceRunner.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/mLocaleControls.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/AttendMatrix.h"
#include "schedule/MonthClasses.h"
#include "schedule/MonthLessons.h"
#include "schedule/MonthMembers.h"
#include "schedule/MonthMoney.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/MonthDrop.h"
#include "schedule/ui/MonthPointer.h"
#include "schedule/ui/MonthRows.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kMonthRowKey = QStringLiteral("k");
// Days of the month whose lessons' members a slice of the reload lists.
constexpr qint64 kAttendedDaysSlice = 4;
// Rows no fill writes; the inactive button shows or hides them with the month's count.
constexpr int kFilterTen = 10;

} // namespace

// MonthLessonColumns is given the frame's grid, so MainListFrame has to be constructed before it.
// The frame's own column fitting is off because fitMemberColumns does that once the rows are
// there.
frmMonth::frmMonth(QWidget* parent)
    : MainListFrame(MonthKind, lcUi(),
                    {.listName = QStringLiteral("tlstMonth"),
                     .size = {760, 480},
                     .panels = {QStringLiteral("sbPanel1"), QStringLiteral("sbPanel2"),
                                QStringLiteral("sbPanel3"), QStringLiteral("keyboard")},
                     .artAndLocation = true,
                     .fitColumns = false},
                    parent),
      MonthLessonColumns(grid())
{
    WindowKinds::mark(this, MonthKind);
    Form_Load();
}

void frmMonth::Form_Load()
{
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) { EventGuard::run(lcUi(), work); };
    appIcon::setWindowIcon(this, QStringLiteral("fist"));
    menus::buildMenuBar(menus::MonthBar, menubar(), this);
    showMenuBar();
    m_picker = new MonthPicker(*this);
    step([this] { mLocale::applyDateLocaleTo(this); });
    panel(1)->setText(QStringLiteral("0 students this month "));
    panel(2)->setText(QStringLiteral("0 students this lesson "));
    panel(3)->setText(QStringLiteral("Payments"));
    connect(cmbArt(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmMonth::cmbArt_Change));
    connect(cmbdojang(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmMonth::cmbdojang_Click));
    // activated comes from the user's choice alone, unlike currentIndexChanged, so code that
    // selects a class has to start the reading itself.
    connect(cmbclasses(), &QComboBox::activated, this,
            EventGuard::guarded(this, &frmMonth::cmbclasses_Click));
    connect(m_picker, &MonthPicker::monthChanged, this,
            EventGuard::guarded(this, &frmMonth::vmonth_Change));
    connect(m_picker, &MonthPicker::stepsSettled, this,
            EventGuard::guarded(this, &frmMonth::timeclick));
    connect(m_picker, &MonthPicker::calendarDropped, this,
            EventGuard::guarded(this, &frmMonth::retitle));
    connect(m_picker, &MonthPicker::emptyClassesOpened, this, [] {
        Dialogs::inform(QStringLiteral("No Classes"),
                        QStringLiteral("This style has no scheduled classes"),
                        Dialogs::Icon::Warning);
    });

    {
        GridRedrawOff redraw(grid());
        // With nothing remembered, the first timeclick finds a difference and reads the month.
        m_storedClass.clear();
        m_storedArt.clear();
    }
    step([this] { DataLinks::fillartcombo(cmbArt()); });
    step([this] { DataLinks::filldojangcombo(cmbdojang()); });
    // The art and location handlers return while m_loading is set, so filling the two combos above
    // starts no reads. The refill that follows ends in timeclick and makes the first one.
    m_loading = false;
    step([this] { refillclasses(); });

    // Made before the event filters go in, because eventFilter hands the header's events to it.
    // The loop below reaches the widgets that exist by now; one created later is not watched.
    m_pointer = new MonthPointer(*this);
    // The window reads every character typed on it first, whichever control has the focus,
    // and its grid header's presses and moves.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // A greyed cell (a cancelled lesson, a tag day, the non-member row) takes no tick.
    connect(list(), &GridView::checkToggling, this,
            [this](int row, int column, Qt::CheckState, bool* cancel) {
                *cancel = row >= 0 && grid().cell(row, column).check() == Qt::PartiallyChecked;
            });
}

// Header events go to m_pointer first, and key presses inside this window go to m_marks, which may
// take them. What neither takes goes on to MainListFrame.
bool frmMonth::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pointer && watched == list()->header()->viewport())
        return m_pointer->headerEvent(event) || MainListFrame::eventFilter(watched, event);
    // Ctrl over the grid shows the member's photo.
    if (event->type() == QEvent::KeyPress && watched == list() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control)
        EventGuard::run(lcUi(), [&] {
            frmstudentpopup::showstudent(&grid(), this,
                                         static_cast<QKeyEvent*>(event)->modifiers());
        });
    // The calendar's popup keeps its own keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // Set inside the guard, so a handler that fails leaves it false and the key goes on as
        // usual.
        bool taken = false;
        EventGuard::run(lcUi(), [&] { taken = m_marks.keyPress(*static_cast<QKeyEvent*>(event)); });
        if (taken)
            return true;
    } else if (event->type() == QEvent::KeyRelease && watched == list() &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete acts on release and on the list alone; its press has already been offered to
        // m_marks.
        EventGuard::run(lcUi(), [this] { removeselected(); });
    }
    return MainListFrame::eventFilter(watched, event);
}

// --- What others ask ----------------------------------------------------------------------------

void frmMonth::setclass(const QString& classKey)
{
    {
        const QSignalBlocker quiet(cmbclasses());
        ComboItems::selectKey(cmbclasses(), classKey);
    }
    // The refill in there keeps the class just selected if the month still offers it; then the
    // month is read and the day's lesson chosen.
    vmonth_Change();
}

QString frmMonth::selectedclass() const
{
    return ComboItems::currentKey(cmbclasses());
}

void frmMonth::setmonth(const QDate& day)
{
    vmonth()->setDate(day);
}

void frmMonth::showSaved(const QString& artKey, const QString& locationKey, const QDate& day,
                         const QString& classKey)
{
    {
        // The month is read once, for the class asked for, not for each choice on the way.
        const QScopedValueRollback quiet(m_loading, true);
        // Art, location and month come before refillclasses, because the classes offered depend on
        // all three, and a class can be selected only once it is listed.
        chooseArt(artKey);
        chooseLocation(locationKey);
        setmonth(day);
        refillclasses();
        const QSignalBlocker keep(cmbclasses());
        ComboItems::selectKey(cmbclasses(), classKey);
    }
    // Called after the block, when m_loading has its old value back; inside it the call would
    // return at once.
    vmonth_Change();
}

void frmMonth::updateart()
{
    DataLinks::fillartcombo(cmbArt());
    // Reloads directly, since timeclick reads nothing while class, month and art stay the same.
    reloadstudents();
}

cToolTip& frmMonth::hoverNote() const
{
    return m_pointer->hoverNote();
}

// --- Filters ------------------------------------------------------------------------------------

void frmMonth::cmbdojang_Click()
{
    if (m_loading)
        return;
    // timeclick does not compare the location, so forgetting the class is what makes it read again
    // for the new one.
    m_storedClass.clear();
    newtimes();
}

void frmMonth::cmbArt_Change()
{
    if (m_loading)
        return;
    retitle();
    // The refill ends in timeclick, which reads the month for the new art.
    refillclasses();
}

void frmMonth::cmbclasses_Click()
{
    timeclick();
    updatelessoncount();
}

// Rebuilds the class list for the month, location and art, keeping the selected class if it is
// still offered and otherwise taking the first. Without classes the grid is emptied and hidden.
// Otherwise it ends by loading the selection.
void frmMonth::refillclasses()
{
    QComboBox* combo = cmbclasses();
    const std::vector<Attendance::MonthClass> classes =
        Attendance::monthClasses(DataLinks::gClasses(), month(), selecteddojang(), selectedart());
    const QString remembered = ComboItems::currentKey(combo);
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const Attendance::MonthClass& c : classes)
            ComboItems::addItem(combo, c.description, c.key);
        combo->setCurrentIndex(-1);
    }
    const bool any = combo->count() > 0;
    list()->setEnabled(any);
    list()->setVisible(any);
    combo->setEnabled(any);
    if (!any) {
        // The map names rows that are about to go, so it is dropped with them.
        m_rowIds.reset();
        grid().clear();
    } else {
        {
            const QSignalBlocker quiet(combo);
            if (!remembered.isEmpty()) {
                // Forgetting the art makes timeclick see a difference whenever an art is chosen,
                // so the month is read again even if the same class stays selected.
                m_storedArt.clear();
                ComboItems::selectKey(combo, remembered);
            }
            // Nothing was selected before, or the remembered class is not in the new list.
            if (ComboItems::currentKey(combo).isEmpty()) {
                m_storedArt.clear();
                combo->setCurrentIndex(0);
            }
        }
        // Called by hand: the selection above was made with signals blocked.
        cmbclasses_Click();
    }
    ctb()->update();
}

void frmMonth::newtimes()
{
    if (cmbdojang()->currentIndex() < 0)
        return;
    try {
        // Noted before the refill, which may select another class.
        const QString kept = selectedclass();
        refillclasses();
        if (cmbclasses()->count() < 1)
            return;
        // The class shown last, else the one the refill kept, else the first.
        if (ComboItems::indexOfKey(cmbclasses(), m_storedClass) >= 0) {
            setclass(m_storedClass);
            timeclick();
            return;
        }
        const QString first = ComboItems::key(cmbclasses(), 0);
        const QString chosen =
            ComboItems::indexOfKey(cmbclasses(), kept) >= 0 && !kept.isEmpty() ? kept : first;
        if (!chosen.isEmpty()) {
            setclass(chosen);
            m_storedClass = chosen;
        }
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote() << "month window: the classes were not read:" << e.message();
        // The title and, if the selection differs, the month still follow what the combos show
        // now.
        timeclick();
    }
}

// The gate before each read started by a selection: the title is renewed in any case, the data
// only when class, month or art differs from what was last loaded. Repeated calls are therefore
// cheap, and callers such as gotodate make them freely.
void frmMonth::timeclick()
{
    if (m_loading)
        return;
    retitle();
    // The day is left out, so moving from the 3rd to the 17th of the same month is no change.
    const QString monthText = month().toString(QStringLiteral("yyyyMM"));
    const bool changed = selectedclass() != m_storedClass || monthText != m_storedMonth ||
                         selectedart() != m_storedArt;
    if (!changed)
        return;
    // Stored before the loading, because reloadstudents and loadedFor work from the stored values
    // and not from the combos.
    m_storedClass = selectedclass();
    m_storedArt = selectedart();
    // A month that cannot be read leaves the grid as it is, and the status bar says so.
    const bool loaded = EventGuard::runLogged(lcUi(), QStringLiteral("loading the month"), [&] {
        m_storedMonth = monthText;
        qCInfo(lcMonthReads).noquote() << "the month window reads" << loadedFor();
        // The lessons come first, as the fill of the member rows is given this window's lesson
        // columns.
        loadClassTimes();
        reloadstudents();
    });
    if (!loaded)
        panel(1)->setText(QStringLiteral("The month could not be read (see talvora.log) "));
}

void frmMonth::retitle()
{
    // Only what is chosen goes in the brackets: a school without arts or classes gets no empty
    // brackets or lone colon.
    QStringList chosen;
    for (const QString& text : {cmbArt()->currentText(), cmbclasses()->currentText()}) {
        if (!text.isEmpty())
            chosen << text;
    }
    QString title =
        cmbdojang()->currentText() + QLocale().toString(month(), QStringLiteral(" MMM yyyy"));
    // An art "Karate" and a class "Juniors" give "(Karate:Juniors)"; the art alone gives
    // "(Karate)".
    if (!chosen.isEmpty())
        title += QStringLiteral(" (") + chosen.join(QLatin1Char(':')) + QLatin1Char(')');
    // The date part starts with a blank, which would lead the title when no location is chosen.
    setWindowTitle(title.trimmed());
}

void frmMonth::selectclass(int column, const QString& title)
{
    // A header such as "14 Tue" gives day 14. A text that does not start with a number gives 0,
    // which makes no valid date, and the month window keeps its day.
    const int day = title.section(QLatin1Char(' '), 0, 0).toInt();
    const QDate shown = month();
    const QDate chosen(shown.year(), shown.month(), day);
    if (chosen.isValid())
        setmonth(chosen);
    // Selected last: a change of date can run gotodate, which picks the day's first lesson, and
    // the column asked for has to win over that.
    ListCode::selectMonthCol(grid(), column);
}

void frmMonth::vmonth_Change()
{
    if (m_loading)
        return;
    // Which classes are offered depends on the month, so the list is rebuilt before the day is
    // looked up.
    refillclasses();
    gotodate(month());
}

// Selects the first lesson column whose caption starts with the day, or passes 0 when the day has
// none. Day 14 matches "14 Tue"; of two lessons on that day the left one is chosen.
void frmMonth::gotodate(const QDate& day)
{
    // Makes sure the headers searched below belong to the month now selected; if it is loaded
    // already, nothing is read.
    timeclick();
    int chosen = 0;
    GridLevel& level = grid().allLevels();
    // The test for c > 0 means that nothing is searched while fixedcols is still 0.
    for (int c = fixedcols; c > 0 && c < level.columnCount(); ++c) {
        const QString caption = level.headerCell(c).text();
        if (caption.contains(QLatin1Char(' ')) &&
            caption.section(QLatin1Char(' '), 0, 0).toInt() == day.day()) {
            chosen = c;
            break;
        }
    }
    ListCode::selectMonthCol(grid(), chosen);
}

// --- Loading ------------------------------------------------------------------------------------

void frmMonth::loadClassTimes()
{
    // Emptied first, so that a missing class or a failed read does not leave the previous lessons
    // standing.
    setClassTimes({});
    m_gaps.clear();
    const QString classKey = selectedclass();
    if (classKey.isEmpty())
        return;
    try {
        setClassTimes(Attendance::monthClassTimes(classKey, month()));
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote() << "month window: no class times read:" << e.message();
        // The failure ends here and the members are still loaded. Later steps of the load leave
        // "lessons" in place when they set m_gaps for members.
        m_gaps = QStringLiteral("lessons");
    }
}

// Fills the grid for the stored selection in one of three ways: prepared for slices that the
// caller runs, in slices run by the window for a long visible list, or whole. Without art, class
// and location nothing happens.
void frmMonth::reloadstudents()
{
    if (m_storedArt.isEmpty() || m_storedClass.isEmpty() || selecteddojang().isEmpty())
        return;
    // Drops a reload still under way; a slice that comes after this finds none and reports itself
    // finished.
    m_reload.reset();
    m_fitLayout.reset();
    tmrUpdateMonth()->stop();
    if (m_fillsInSlices) {
        startSlicedFill();
        return;
    }
    // A long list, shown: its first rows at once, the rest while the desk goes on.
    if (!m_fillsWhole && isVisible() && longerThanASlice()) {
        fillInSlices();
        return;
    }
    m_filledFor = loadedFor();
    GridRedrawOff redraw(grid());
    const QDate shown = month();
    // A reload of the same month keeps the lesson chosen in it.
    const QString monthText = shown.toString(QStringLiteral("yyyyMM"));
    const int chosen = selectedLessonColumn();
    // The lesson is remembered by its tag and not by its column, because lessons may have come or
    // gone. One in column 7 may return in column 8 and is then selected there.
    const QString chosenTag =
        chosen > 0 && m_builtMonth == monthText ? datalist.value(chosen) : QString();
    const Attendance::MonthMembers members =
        Attendance::monthMembers(shown, selecteddojang(), m_storedArt);
    const Attendance::MonthMoney money = Attendance::monthMoney(shown);
    // False when some of the members' data could not be read; the status bar then says so through
    // m_gaps.
    const bool complete =
        ListCode::monthlist_fill(grid(), {members, money}, *this, m_total, m_expanded,
                                 inactiveButton()->isChecked(), studentcount, false);
    if (m_gaps != QLatin1String("lessons"))
        m_gaps = complete ? QString() : QStringLiteral("members");
    m_builtMonth = monthText;
    markLessonExceptions(shown);
    if (!chosenTag.isEmpty()) {
        // A lesson that is no longer there gives -1, and no selection is restored.
        const int again = int(datalist.indexOf(chosenTag));
        if (again > 0 && again < grid().allLevels().columnCount() &&
            again != selectedLessonColumn())
            ListCode::selectMonthCol(grid(), again);
    }
    showMonthCounts();
    updatelessoncount();
    // Fitted last, when the rows whose texts set the widths are in the grid.
    fitMemberColumns(defaults());
}

void frmMonth::fitMemberColumns(const cformdefault* layout)
{
    // A member's number, belt and names show whole where the list has room; what no one has
    // sized was fitted to its caption before the rows came.
    ListCode::fitcolumns(*list(), layout, {1, 2, 3, 4}, 0, ListCode::FitRoom::WithinList);
}

void frmMonth::setFillsInSlices(bool on)
{
    m_fillsInSlices = on;
}

bool frmMonth::longerThanASlice() const
{
    // Asks for one member more than a slice holds, which settles the question without reading the
    // whole list: with slices of 50, 51 are asked for and getting 51 means longer.
    return Attendance::artHolders(selecteddojang(), m_storedArt, QVariant(), m_sliceSize + 1)
               .size() > m_sliceSize;
}

void frmMonth::fillInSlices()
{
    // The same list read again keeps its rows, ticks and expanded members meanwhile, as the
    // day's reload does.
    if (m_filledFor == loadedFor() && grid().topRowCount() > 0) {
        // The existing rows stay and are refreshed in place.
        startReload();
    } else {
        startSlicedFill();
        // The first slice runs at once, so the emptied grid gets its first members before control
        // returns.
        reloadSlice();
    }
    // A runner already at work for this window carries on with the new reload, so no second one is
    // started.
    if (!ListCode::slicesRunning(this))
        ListCode::runSlices(this);
}

// Rebuilds the grid without members, so that the month's lessons stand at once, and prepares the
// reload whose slices add the members.
void frmMonth::startSlicedFill()
{
    m_filledFor = loadedFor();
    {
        GridRedrawOff redraw(grid());
        const Attendance::MonthMembers none;
        const Attendance::MonthMoney nothing;
        ListCode::monthlist_fill(grid(), {none, nothing}, *this, m_total, m_expanded,
                                 inactiveButton()->isChecked(), studentcount, false);
        if (m_gaps != QLatin1String("lessons"))
            m_gaps.clear();
        m_builtMonth = month().toString(QStringLiteral("yyyyMM"));
        markLessonExceptions(month());
    }
    showMonthCounts();
    updatelessoncount();
    // A copy of the layout as it is now, kept for the last slice, which fits the columns when the
    // members are in.
    m_fitLayout = std::make_shared<cformdefault>();
    m_fitLayout->copy(defaults());
    m_reload.emplace(Reload{}).loadedFor = loadedFor(); // clang 14 sees no Reload() here
    // There are no member rows to map yet, so the slice that would map them is skipped.
    m_reload->mapped = true;
}

// Names the selection a reload was started for, as month, class, art and location joined by bars.
// The location is read from its combo, so a new location alone already makes a running reload out
// of date.
QString frmMonth::loadedFor() const
{
    return QStringList{m_storedMonth, m_storedClass, m_storedArt, selecteddojang()}.join(
        QLatin1Char('|'));
}

void frmMonth::startReload()
{
    // The reload keeps a map of its own, handed on when it ends.
    m_rowIds.reset();
    m_reload.reset();
    // With one of the three missing no reload is made, and the next reloadSlice returns true
    // straight away.
    if (!m_storedArt.isEmpty() && !m_storedClass.isEmpty() && !selecteddojang().isEmpty())
        m_reload.emplace(Reload{}).loadedFor = loadedFor(); // clang 14 sees no Reload() here
}

// Does one step of the reload and returns false while more remains. The steps go in order: mapping
// the rows, the holders of the art, others who attended, rows not yet read, and last the row of no
// member. The progress is kept in m_reload between calls, so the window can respond to the user
// meanwhile.
bool frmMonth::reloadSlice()
{
    // The selection has changed since the start, so the rest of this reload would bring the wrong
    // members.
    if (!m_reload || m_reload->loadedFor != loadedFor()) {
        m_reload.reset();
        m_fitLayout.reset();
        return true;
    }
    Reload& reload = *m_reload;
    // The member rows mapped in a slice of their own: the first of the list's slices.
    if (mapReloadRows())
        return false;
    if (!reload.held) {
        // The location's members who hold the art, a range at a time in key order.
        const QStringList keys =
            Attendance::artHolders(selecteddojang(), m_storedArt, reload.after, int(m_sliceSize));
        // Fewer keys than asked for means the end. With slices of 50 and exactly 100 holders, a
        // third read returns none and ends the step.
        if (keys.size() < m_sliceSize)
            reload.held = true;
        else
            reload.after = keys.last();
        // Keys are kept case-folded, so a member met again among the attendees or in the grid is
        // not read twice.
        for (const QString& key : keys)
            reload.read.insert(key.toCaseFolded());
        // A slice that could not be read in full marks the reload as incomplete but does not stop
        // it.
        if (!keys.isEmpty() && !refreshMembers(keys))
            reload.complete = false;
        return false;
    }
    if (!reload.listed) {
        // Then who came to the month's lessons without being a holder, a few days at a time,
        // and last those the grid shows who left the month: their rows go.
        const auto add = [&reload](const QString& key) {
            if (!reload.read.contains(key.toCaseFolded())) {
                reload.read.insert(key.toCaseFolded());
                reload.rest << key;
            }
        };
        const QDate first(month().year(), month().month(), 1);
        const QDate next = first.addMonths(1);
        if (!reload.attendedFrom.isValid())
            reload.attendedFrom = first;
        if (reload.attendedFrom < next) {
            // The month's last range is cut at the first of the next month: in a month of 30 days
            // the ranges start on the 1st, 5th and so on up to the 29th, which covers two days.
            const QDate until = std::min(reload.attendedFrom.addDays(kAttendedDaysSlice), next);
            for (const QString& key : Attendance::lessonAttendees(reload.attendedFrom, until,
                                                                  selecteddojang(), m_storedArt))
                add(key);
            reload.attendedFrom = until;
            return false;
        }
        // Found in the reload's map rather than by reading every row.
        const Grid& g = grid();
        for (auto it = reload.rowIds.cbegin(); it != reload.rowIds.cend(); ++it) {
            // A row removed since it was mapped gives a negative number and is passed over.
            if (const int row = g.rowOfId(it.value()); row >= 0)
                add(g.text(row, kMonthRowKey));
        }
        reload.listed = true;
        return false;
    }
    if (!reload.rest.isEmpty()) {
        // The last portion may be shorter than a slice.
        const QStringList keys = reload.rest.mid(0, m_sliceSize);
        reload.rest.remove(0, keys.size());
        if (!refreshMembers(keys))
            reload.complete = false;
        return false;
    }
    // Last, the payments and orders of no member, and the counts as a fill leaves them.
    {
        // Only that row is put in its place: the rest of the list is not sorted again.
        cRedrawSort freeze;
        freeze.storedisable(grid());
        const Attendance::MonthMoney money = Attendance::monthMoneyOfNobody(month());
        std::vector<int> written;
        ListCode::monthlist_nonmember(grid(), *this, money.nobody, m_total, m_expanded, &written);
        // Judged over the whole reload, so a good last slice does not hide an earlier one that
        // failed.
        if (m_gaps != QLatin1String("lessons"))
            m_gaps = reload.complete && money.complete ? QString() : QStringLiteral("members");
        markLessonExceptions(month(), &written);
        freeze.enable(written);
    }
    showMonthCounts();
    updatelessoncount();
    // Handed on before the reload is dropped, which spares the next refresh from mapping the rows
    // again.
    if (m_reload->mapped)
        m_rowIds = std::move(m_reload->rowIds);
    m_reload.reset();
    // Taken out as it is used, so the columns are fitted once for each sliced fill. A reload in
    // place has no layout here and leaves the widths alone.
    if (const std::shared_ptr<cformdefault> layout = std::exchange(m_fitLayout, nullptr))
        fitMemberColumns(layout.get());
    return true;
}

// Returns true only when it did the mapping now, which lets reloadSlice count that as a step of
// its own. Later calls do nothing.
bool frmMonth::mapReloadRows()
{
    if (!m_reload || m_reload->mapped)
        return false;
    m_reload->rowIds = ListCode::monthRowIds(grid());
    m_reload->mapped = true;
    return true;
}

void frmMonth::showMonthCounts()
{
    // With m_gaps "members" this adds "(some members could not be read, see talvora.log)" after
    // the count.
    const QString gaps = m_gaps.isEmpty() ? QString()
                                          : QStringLiteral("(some %1 could not be read, see "
                                                           "talvora.log) ")
                                                .arg(m_gaps);
    panel(1)->setText(Attendance::studentsText(studentcount, QStringLiteral("month")) + gaps);
    panel(3)->setText(Attendance::paymentsText(m_total));
}

void frmMonth::reinitstudents(int)
{
    // The grid is set up anew, so a map of its former rows is of no more use.
    m_rowIds.reset();
    ListCode::monthlist_init(grid(), *this, month(), *defaults());
    markLessonExceptions(month());
}

void frmMonth::classenable(int column, bool enabled)
{
    // Greying concerns one column, while a lesson that runs again gets its cells back through a
    // reload of the members.
    if (enabled)
        reloadstudents();
    else
        greyLesson(column);
}

void frmMonth::cancelclass(int column, const QString& classTimeKey, const QString& reason,
                           const QDate& day)
{
    // Stored first: if this throws, the window's own notes on the lesson stay as they were.
    const Attendance::CancelledLesson done = Attendance::cancelLesson(classTimeKey, day, reason);
    cancellations.setK(column, done.key);
    cancellations.setIz(column, cCancellation::Cancelled);
    cancellations.setTitle(column, QStringLiteral("Cancelled Class"));
    cancellations.setReason(column, reason);
    // The members are read again only if attendance was deleted with the lesson. That comes before
    // the greying, since a refill writes the cells anew.
    if (done.removed > 0)
        reloadstudents();
    {
        GridRedrawOff redraw(grid());
        classenable(column, false);
    }
    if (!done.paidKept.isEmpty())
        Dialogs::inform(QStringLiteral("Paid Charges Kept"),
                        QStringLiteral("The lesson is cancelled, but these charges for it are "
                                       "paid and stay on the members' bills:\n\n%1\n\nTo give "
                                       "the money back, open the member's transaction and use "
                                       "\"Cancel/Return Order\".")
                            .arg(done.paidKept.join(QLatin1Char('\n'))),
                        Dialogs::Icon::Information);
}

void frmMonth::uncancelclass(int column, const QString& cancellationKey)
{
    Attendance::uncancelLesson(cancellationKey);
    // An empty key marks the lesson as running, which also puts it back in the list of
    // dlgattendselect.
    cancellations.setK(column, QString());
    classenable(column, true);
}

void frmMonth::updatelessoncount(int column, int adjustment)
{
    const int lesson = column != 0 ? column : ListCode::chosenMonthCol(grid());
    // Column 0 stands for the chosen lesson and ignores the adjustment. With a column given, 12
    // ticks and an adjustment of 1 show 13; with no lesson chosen the count is 0.
    const int count = lesson < 1 ? 0 : (column != 0 ? adjustment : 0) + tickedCount(lesson);
    panel(2)->setText(Attendance::studentsText(count, QStringLiteral("lesson")));
}

// --- The member-change broadcast ----------------------------------------------------------------

void frmMonth::updateMembers()
{
    // Until location, class and art are all known there is no list to bring up to date.
    if (selecteddojang().isEmpty() || m_storedClass.isEmpty() || m_storedArt.isEmpty())
        return;
    cStudentUpdater& updater = Members::studentUpdater();
    updater.refillRemoved();
    QStringList keys;
    for (const QString& key : updater.removed()) {
        // An empty key names no member; removeselected, for one, announces its change with such a
        // key.
        if (!key.isEmpty())
            keys << key;
    }
    if (keys.isEmpty())
        return;
    refreshMembers(keys);
}

void frmMonth::updategrades(const QStringList& memberKeys)
{
    if (selecteddojang().isEmpty() || m_storedClass.isEmpty() || m_storedArt.isEmpty())
        return;
    refreshMembers(memberKeys);
}

// Reads the given members again and rewrites their rows, for ticks, broadcasts and the slices of a
// reload alike. Returns false when some of their data could not be read.
bool frmMonth::refreshMembers(const QStringList& keys)
{
    // Only the rows written can be out of order: the rest of the list is not sorted again.
    cRedrawSort freeze;
    freeze.storedisable(grid());
    // Every refresh finds its rows in the member rows' map, the reload's while it runs: a slice
    // of the reload or a tick costs its members, not the list.
    QHash<QString, int>* rowIds = nullptr;
    if (m_reload && m_reload->loadedFor == loadedFor()) {
        // A tick can come before the reload's first slice, so the map is made here if need be; the
        // slice then finds it ready.
        mapReloadRows();
        rowIds = &m_reload->rowIds;
    } else {
        if (!m_rowIds)
            m_rowIds = ListCode::monthRowIds(grid());
        rowIds = &*m_rowIds;
    }
    // Collects the rows the refresh wrote, so that the marking of exceptions and the sorting below
    // deal with just those.
    std::vector<int> written;
    const bool whole =
        ListCode::monthlist_refresh(grid(), keys, *this, m_total, m_expanded,
                                    inactiveButton()->isChecked(), studentcount, &written, rowIds);
    // Success does not clear an earlier gap, because it speaks for these members alone. A full
    // fill or the end of a reload does that.
    if (!whole)
        m_gaps = QStringLiteral("members");
    markLessonExceptions(month(), &written);
    freeze.enable(written);
    showMonthCounts();
    return whole;
}

// --- Report parameters and the printed sheet ----------------------------------------------------

QString frmMonth::makesqlparam(const QString& name, const QString& field) const
{
    if (name == QLatin1String("Student")) {
        QStringList keys;
        const Grid& g = grid();
        for (int i = 0; i < g.selectedCount(); ++i) {
            const int row = g.selectedRow(i);
            // Other selected rows, such as the one for payments of no member, are left out of the
            // report.
            if (g.text(row, QStringLiteral("is")) == QLatin1String("Student"))
                keys << g.text(row, kMonthRowKey);
        }
        return ReportParams::in(field, keys);
    }
    if (name == QLatin1String("Venue"))
        return ReportParams::equals(field, selecteddojang());
    if (name == QLatin1String("Art"))
        return ReportParams::equals(field, selectedart());
    if (name == QLatin1String("Class"))
        return ReportParams::equals(field, selectedclass());
    if (const QString part = ReportParams::datePart(name, field, month()); !part.isEmpty())
        return part;
    if (name == QLatin1String("Classtime")) {
        int day = 0;
        QString classTime;
        const int column = selectedLessonColumn();
        // Without a chosen lesson the answer is none() and not all(), so the report is not widened
        // to other lessons.
        if (column < 0 || !lessonColumnInfo(column, day, classTime))
            return ReportParams::none();
        return ReportParams::equals(field, classTime);
    }
    // A parameter not handled above sets no limit.
    return ReportParams::all();
}

void frmMonth::rebuildAttendMatrix()
{
    BusyPointer busy;
    // A month without classes keeps the columns it last had out of sight.
    const bool shown = !selectedclass().isEmpty();
    Attendance::writeSheet(month(), shown ? sheetMarks() : std::vector<Attendance::SheetMark>());
    // A sheet without the members missing from the grid still prints what the grid holds.
    try {
        Attendance::addUnlistedMembers(selecteddojang(), selectedart(), month(),
                                       shown ? lessonTags() : QStringList());
    } catch (const talvora::Error& e) {
        qCWarning(lcUi).noquote()
            << "attendance sheet: the members without attendance were not added:" << e.message();
        panel(1)->setText(QStringLiteral("The printed sheet lacks the members without "
                                         "attendance (see talvora.log) "));
    }
}

// --- Marks, the pointer, drops, toolbar and menus -----------------------------------------------

void frmMonth::listCellEdited(int row, int column)
{
    // Ticks count in lesson columns, known by their header's tag, and on member rows alone.
    if (row < 0 || column < fixedcols || grid().headerView(column).look.tag.isEmpty() ||
        grid().text(row, QStringLiteral("is")) != QLatin1String("Student"))
        return;
    // Read before anything is stored or refreshed, because the refresh may sort the row to another
    // place and the row number would then point elsewhere.
    const QString member = grid().text(row, kMonthRowKey);
    if (grid().cell(row, column).check() == Qt::Checked)
        m_marks.tick(row, column);
    else
        m_marks.untick(row, column);
    // The row shows at once what the tick charged or took back, and so do the other windows
    // that show the member. The tick is stored whatever the reading again does.
    EventGuard::runLogged(lcUi(), QStringLiteral("showing the ticked member again"),
                          [&] { refreshMembers({member}); });
    // Repeated because refreshMembers does not get as far as the counts when it fails, and the
    // tick is stored all the same.
    showMonthCounts();
    updatelessoncount(column);
    // The rating was written with the tick: the broadcast only tells.
    Members::studentUpdater().add(member, false, true, QString());
}

void frmMonth::removeselected()
{
    if (ListCode::chosenMonthCol(grid()) < 1)
        return;
    Grid& g = grid();
    // Counts down, so that removing a row does not shift the selected ones still to come.
    for (int i = g.selectedCount() - 1; i >= 0; --i)
        g.removeRow(g.selectedRow(i));
    Members::studentUpdater().add(QString(), false, true, QString());
}

void frmMonth::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y)
{
    m_pointer->mouseDown(buttons, x, y);
}

void frmMonth::listDoubleClicked(int row)
{
    m_pointer->doubleClicked(row);
}

void frmMonth::listExpanded(int row)
{
    m_pointer->expanded(row);
}

void frmMonth::expandchild(int row)
{
    std::optional<GridRedrawOff> redrawOff;
    // Redraw is switched off here only if it is on, so a caller that has already switched it off
    // keeps control of when it returns.
    if (grid().redraw())
        redrawOff.emplace(grid());
    // The row's details are handled before it opens, so that both appear in one redraw.
    m_pointer->expanded(row);
    grid().setExpanded(row, true);
}

void frmMonth::listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind)
{
    m_pointer->headerClicked(level, column, kind);
}

void frmMonth::storeColumnWidth(GridLevel& level, int column, int widthPixels)
{
    m_pointer->columnResized(level, column, widthPixels);
}

void frmMonth::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                           Qt::KeyboardModifiers, double x, double y)
{
    // Nothing for a drop from this grid or from outside the program.
    if (GridView* source = droppedFromList())
        MonthDrop::dropRows(*this, source, x, y);
}

void frmMonth::toolClicked(QAction* pressed)
{
    Grid& g = grid();
    if (pressed == inactiveButton()) {
        BusyPointer busy;
        GridRedrawOff redraw(g);
        const bool checked = pressed->isChecked();
        g.setFilterHidden(1, checked);
        // With the button checked, the rows of this filter show if the grid has a row count other
        // than 1; unchecked, they need a month's count above 0. One row and a count of 0 hide them
        // either way.
        const bool tenShown = (g.rowCount() != 1 && checked) || studentcount != 0;
        g.setFilterHidden(kFilterTen, !tenShown);
    } else if (pressed == m_picker->collapse()) {
        g.collapseAll();
    } else {
        m_picker->step(pressed);
    }
}

void frmMonth::menuClicked(int index)
{
    menus::memberListMenuClick(menubar(), index, this, grid(), selectedart(), selecteddojang());
}

void frmMonth::menuOpening(int index)
{
    // What the student menu offers depends on how many rows are selected, so its items are set
    // each time it opens.
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuStudentsTOP"))
        menus::enableStudentItems(menubar(), grid().selectedCount());
}
