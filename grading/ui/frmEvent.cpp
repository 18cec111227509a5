/*
 * Runs the events window: a side panel picks the art, year, event and venues, and the frame's list
 * shows the chosen event's entrants. A new year refills the event list through yearChanged, which
 * hands over to eventSelected; that reloads the entrants only when the selected key differs from
 * m_currentevent. Venue choices merely hide or show entrant rows already loaded. The controls must
 * be built before Form_Load fills them, and m_loading holds back the art combo meanwhile. Adding
 * and editing open a separate dialog, while cancelling happens here and is passed on to the other
 * events windows and the timetables.
 */
#include "grading/ui/frmEvent.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/EventEntries.h"
#include "grading/GradingLog.h"
#include "lists/DataLinksGrid.h"
#include "lists/IconTheme.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeEvents.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kEventKey = QStringLiteral("k");

// Newest year first: Form_Load and reloadyears take item 0 as the newest, and enableSteps counts
// on older years having higher indexes. A year drops out once all its events are cancelled.
const char* const kYearsSql =
    "Select year([date and time]) as y, year([date and time]) from [grading calendar] where "
    "cancelled is null group by year([date and time]) order by year([date and time]) desc";

QPushButton* pictureButton(QWidget* parent, const char* name, const QIcon& icon, const QString& tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setFixedSize(24, 24);
    return button;
}

// The whole number the text starts with; 0 when it starts with none.
int leadingYear(const QString& text)
{
    int digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    // "2024 spring" gives 2024, while "spring 2024" and an empty text give 0. Digits too many for
    // an int also give 0, since toInt fails on them.
    return digits == 0 ? 0 : QStringView(text).left(digits).toInt();
}

} // namespace

frmEvent::frmEvent(QWidget* parent)
    : MainListFrame(EventKind, lcGrading(),
                    {.listName = QStringLiteral("tlstEvent"),
                     .size = {727, 466},
                     .panels = {QStringLiteral("sbPanel1")},
                     .tips = true,
                     .photo = {&frmstudentpopup::showstudent, &frmstudentpopup::unload}},
                    parent)
{
    WindowKinds::mark(this, EventKind);
    setWindowTitle(QStringLiteral("Event Title"));
    buildControls();
    // Filling the art combo changes its index, and the entrants must not be reloaded for that.
    // Form_Load clears the flag itself before its last steps; it is cleared again after the call.
    m_loading = true;
    Form_Load();
    m_loading = false;
    // Typed characters never reach the lists or combos of this window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frmEvent::buildControls()
{
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("side"));
    // Room for an event as the list shows it, "Dec 17 - December Grading @ Main Hall".
    side->setMinimumWidth(300);
    m_cmbArt = new QComboBox(side);
    m_cmbArt->setObjectName(QStringLiteral("cmbArt"));
    Label1 = new QLabel(QStringLiteral("Year:"), side);
    Label1->setObjectName(QStringLiteral("Label1"));
    m_cmbyear = new QComboBox(side);
    m_cmbyear->setObjectName(QStringLiteral("cmbyear"));
    m_cmbyear->setMinimumWidth(70);
    cmdprev = pictureButton(side, "cmdprev", style()->standardIcon(QStyle::SP_ArrowLeft),
                            QStringLiteral("Previous event"));
    cmdnext = pictureButton(side, "cmdnext", style()->standardIcon(QStyle::SP_ArrowRight),
                            QStringLiteral("Next event"));
    cmdAdd = pictureButton(side, "cmdAdd", IconTheme::icon(QStringLiteral("event")),
                           QStringLiteral("Add an event"));
    cmdedit = pictureButton(side, "cmdedit", IconTheme::icon(QStringLiteral("editreport")),
                            QStringLiteral("Edit the event"));
    cmdCancel = pictureButton(side, "cmdCancel", IconTheme::icon(QStringLiteral("delete")),
                              QStringLiteral("Cancel the event"));

    split = new QSplitter(Qt::Vertical, side);
    split->setObjectName(QStringLiteral("split"));
    m_tlstevents = new GridView(split);
    m_tlstevents->setObjectName(QStringLiteral("tlstevents"));
    pvenues = new QWidget(split);
    pvenues->setObjectName(QStringLiteral("pvenues"));
    chkShowAll = new QCheckBox(QStringLiteral("Show All"), pvenues);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    // Ticked from the start, so venuefilter() hides nobody until the user asks for it. The
    // handlers are connected only at the end of this method, after the controls have their first
    // state.
    chkShowAll->setChecked(true);
    m_tlstvenues = new GridView(pvenues);
    m_tlstvenues->setObjectName(QStringLiteral("tlstvenues"));
    auto* venues = new QVBoxLayout(pvenues);
    venues->setContentsMargins(0, 0, 0, 0);
    venues->addWidget(chkShowAll);
    venues->addWidget(m_tlstvenues, 1);
    split->addWidget(m_tlstevents);
    split->addWidget(pvenues);
    split->setStretchFactor(0, 7);
    split->setStretchFactor(1, 3);

    auto* yearRow = new QHBoxLayout;
    yearRow->setSpacing(0);
    yearRow->addWidget(Label1);
    yearRow->addWidget(m_cmbyear, 1);
    for (QPushButton* button : {cmdprev, cmdnext, cmdAdd, cmdedit, cmdCancel})
        yearRow->addWidget(button);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(2, 2, 2, 0);
    column->addWidget(m_cmbArt);
    column->addLayout(yearRow);
    column->addWidget(split, 1);

    m_body = new QSplitter(Qt::Horizontal, this);
    m_body->setObjectName(QStringLiteral("body"));
    // replaceWidget hands back the layout item that held the list, and the caller has to delete
    // it. The list widget itself lives on and moves into the splitter below.
    delete layout()->replaceWidget(list(), m_body);
    m_body->addWidget(side);
    m_body->addWidget(list());
    // Only the entrants' side stretches, so extra window width goes to them and the side panel
    // keeps its own.
    m_body->setStretchFactor(1, 1);
    // Once the user has dragged the divider, fitEventsSide leaves the widths alone. Its own
    // setSizes call does not emit this signal.
    connect(m_body, &QSplitter::splitterMoved, this, [this] { m_bodyMoved = true; });

    for (GridView* view : {m_tlstevents, m_tlstvenues}) {
        ListCode::startColumns(view->grid(), 1).column(0).setWidth(3300);
        // Several venues can be selected together, since venuefilter() joins them all, but only
        // one event at a time.
        view->setLastColumnFillsView(true);
        view->setSelectionMode(view == m_tlstvenues ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    }

    // Wraps a handler so that it runs inside EventGuard::run. cmdCancel_Click relies on this when
    // it throws its error on.
    const auto guard = [](auto work) { return [work] { EventGuard::run(lcGrading(), work); }; };
    connect(m_cmbyear, &QComboBox::currentIndexChanged, this, guard([this] { yearChanged(); }));
    connect(m_cmbArt, &QComboBox::currentIndexChanged, this, guard([this] {
                if (m_loading)
                    return;
                reloadevent();
                settitle();
            }));
    connect(m_tlstevents, &GridView::userSelectionChanged, this,
            guard([this] { eventSelected(); }));
    connect(m_tlstevents, &GridView::rowDoubleClicked, this, guard([this] { openEditor(false); }));
    connect(m_tlstvenues, &GridView::userSelectionChanged, this,
            guard([this] { venuesChanged(); }));
    // clicked answers only to the user, so ticking the box from code does not run the filter.
    connect(chkShowAll, &QCheckBox::clicked, this, guard([this] { applyvenuefilter(); }));
    connect(cmdprev, &QPushButton::clicked, this, guard([this] { stepevent(false); }));
    connect(cmdnext, &QPushButton::clicked, this, guard([this] { stepevent(true); }));
    connect(cmdAdd, &QPushButton::clicked, this, guard([this] { openEditor(true); }));
    connect(cmdedit, &QPushButton::clicked, this, guard([this] { openEditor(false); }));
    connect(cmdCancel, &QPushButton::clicked, this, guard([this] { cmdCancel_Click(); }));
}

void frmEvent::Form_Load()
{
    // The combos and venues are filled outside runLogged, so an exception here ends the opening of
    // the window, unlike one in the later steps.
    DataLinks::fillartcombo(m_cmbArt);
    {
        const auto years = DBCalls::gConn().openRecordset(QLatin1String(kYearsSql));
        DataLinks::fillcombo(m_cmbyear, *years, false);
    }
    refillVenues();
    EventGuard::runLogged(lcGrading(), QStringLiteral("the events window's menu bar"), [this] {
        menus::buildMenuBar(menus::EventsBar, menubar(), this);
        showMenuBar();
    });
    // From here a step that fails is passed over: the window opens with what it has.
    m_loading = false;
    EventGuard::runLogged(lcGrading(), QStringLiteral("the upcoming grading event"), [this] {
        // The bound is midnight at the start of yesterday. On 10 May it is 9 May 00:00, so a
        // grading held yesterday morning is still the one the window opens on.
        const QDateTime yesterday(Clock::today().addDays(-1), QTime(0, 0));
        const auto upcoming = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from [grading calendar] where [date and time] > ? and "
                           "cancelled is null order by [date and time]"),
            {yesterday});
        if (!upcoming->eof()) {
            // The year has to be shown first, because setevent looks only among the rows of the
            // event list.
            setYearText(QString::number(
                upcoming->dateValue(QStringLiteral("date and time")).date().year()));
            setevent(upcoming->textOr(kEventKey, {}));
        } else if (m_cmbyear->count() > 0) {
            setYearText(m_cmbyear->itemText(0));
        } else {
            // With no years at all there is no index to change, so the empty list is set up by a
            // direct call.
            yearChanged();
        }
    });
    EventGuard::runLogged(lcGrading(), QStringLiteral("the entrant columns"), [this] {
        GridRedrawOff redrawOff(grid());
        // The columns depend on the art, so this runs after the art combo has been filled. Without
        // defaults they are left as they are.
        if (defaults())
            ListCode::eventCols(grid(), ComboItems::currentKey(m_cmbArt), *defaults());
    });
}

// --- Opening, refreshing and presets -----------------------------------------------------------

void frmEvent::reload_for(const QString&)
{
    // The key is not used: any change to an event may add or remove a year, so the years are read
    // again and the event list with them.
    reloadyears();
}

void frmEvent::setdojang(const QString& locationKey)
{
    DataLinks::selecttlistkey(m_tlstvenues->grid(), kEventKey, locationKey);
    venuesChanged();
}

void frmEvent::setart(const QString& artKey)
{
    // A change of index runs the art combo's handler, which reloads the entrants and the title;
    // choosing the art already shown does neither.
    ComboItems::selectKey(m_cmbArt, artKey);
}

void frmEvent::inited()
{
    reloadevent();
}

void frmEvent::setyear(int year)
{
    setYearText(QString::number(year));
}

// Finds the event among the rows now listed. A key from another year, or an unknown one, leaves
// the selection as it was, so callers show the right year first.
void frmEvent::setevent(const QString& eventKey)
{
    Grid& events = m_tlstevents->grid();
    for (int row = 0; row < events.rowCount(); ++row) {
        if (events.text(row, kEventKey) == eventKey) {
            events.clearSelection();
            events.setRowSelected(row, true);
            events.setCurrentRow(row);
            eventSelected();
            return;
        }
    }
}

void frmEvent::highlightstudent(const QString& memberKey)
{
    Grid& members = grid();
    GridRedrawOff redrawOff(members);
    // The current row is put back after the selection changes, so highlighting a student does not
    // move it.
    const int current = members.currentRow();
    for (int row = 0; row < members.rowCount(); ++row)
        members.setRowSelected(row, members.text(row, QStringLiteral("memberk")) == memberKey);
    members.setCurrentRow(current);
}

void frmEvent::refillVenues()
{
    const auto venues =
        DBCalls::gConn().openRecordset(QStringLiteral("Select k,dojang from [Dojangs Sorted ALL]"));
    DataLinks::filltlist(m_tlstvenues->grid(), *venues, kEventKey, kEventKey,
                         QStringLiteral("dojang"));
}

// --- Venue filter --------------------------------------------------------------------------------

QString frmEvent::venuefilter() const
{
    // Selected venues count only while Show All is clear. Keys 5 and 12 then give "|5|12|", and no
    // selection gives a lone "|", which hides every entrant.
    if (chkShowAll->isChecked())
        return QStringLiteral("ALL");
    const Grid& venues = m_tlstvenues->grid();
    QString filter = QStringLiteral("|");
    for (int i = 0; i < venues.selectedCount(); ++i)
        filter += venues.text(venues.selectedRow(i), kEventKey) + QLatin1Char('|');
    return filter;
}

void frmEvent::filtermemberrow(int row, const QVariant& venue, const QString& filter)
{
    bool hidden = false;
    // The bars on both sides make whole keys match: "|2|" is not found in "|5|12|", though a plain
    // 2 would be. Entrants without a venue show only under "ALL".
    if (filter != QLatin1String("ALL"))
        hidden = venue.isNull() ||
                 !filter.contains(QLatin1Char('|') + venue.toString() + QLatin1Char('|'),
                                  Qt::CaseSensitive);
    // Filter value 1 is the hidden mark of this list's rows.
    grid().setFilterValue(row, hidden ? 1 : 0);
    grid().setFilterHidden(1, true);
}

void frmEvent::applyvenuefilter()
{
    Grid& members = grid();
    GridRedrawOff redrawOff(members);
    // Built once for the whole pass, as it is the same for each row.
    const QString filter = venuefilter();
    for (int row = 0; row < members.rowCount(); ++row)
        filtermemberrow(row, members.value(row, QStringLiteral("venue")), filter);
}

void frmEvent::venuesChanged()
{
    m_currentevent = DataLinks::tlistkey(m_tlstevents->grid(), kEventKey);
    applyvenuefilter();
    settitle();
}

// --- The event list ------------------------------------------------------------------------------

void frmEvent::setYearText(const QString& year)
{
    // setCurrentIndex emits nothing when the index stays the same, so the refill is then called
    // directly. A year that is not in the combo also ends there, and the year already shown is
    // read again.
    const int index = m_cmbyear->findText(year);
    if (index >= 0 && index != m_cmbyear->currentIndex())
        m_cmbyear->setCurrentIndex(index); // the change refills the list
    else
        yearChanged();
}

void frmEvent::yearChanged()
{
    // An empty combo gives year 0, which matches no event, so the list comes out empty.
    const int year = leadingYear(m_cmbyear->currentText());
    Grid& events = m_tlstevents->grid();
    {
        GridRedrawOff redrawOff(events);
        const auto list = DBCalls::gConn().openRecordset(
            QStringLiteral("select k,  Format([date and time],'mmm dd - ') & [Description] & "
                           "' @ ' & [Venue] as title from [grading calendar] where "
                           "year([date and time])=? and isnull(cancelled) order by "
                           "[date and time]"),
            {year});
        DataLinks::filltlist(events, *list, kEventKey, kEventKey, QStringLiteral("title"));
        // If the refill left no current row, the first event is taken, so a year with events has
        // one selected.
        if (events.rowCount() > 0 && events.currentRow() < 0) {
            events.setRowSelected(0, true);
            events.setCurrentRow(0);
        }
    }
    fitEventsSide();
    eventSelected();
}

void frmEvent::showEvent(QShowEvent* event)
{
    MainListFrame::showEvent(event);
    // Earlier calls returned at once because the window was not visible yet; this is the first one
    // that can measure real widths.
    EventGuard::run(lcGrading(), [this] { fitEventsSide(); });
}

// Widens the side panel until the longest event title fits, first by growing the window and then
// by taking width from the entrants. It never narrows the panel, and it does nothing while the
// window is hidden or the panel is collapsed.
void frmEvent::fitEventsSide()
{
    // Pending layout work is done first, otherwise the splitter would report sizes that are out of
    // date.
    if (layout())
        layout()->activate();
    QList<int> sizes = m_body->sizes();
    if (m_bodyMoved || !isVisible() || sizes.size() != 2 || sizes[0] <= 0)
        return;
    m_tlstevents->grid().flushView();
    // Adds what the column lacks to the panel's width. With a panel of 300, a title needing 340
    // and a column of 270, that is 300 + 340 - 270 = 370.
    const int needed =
        sizes[0] + m_tlstevents->contentWidth(0) - m_tlstevents->header()->sectionSize(0);
    if (needed <= sizes[0])
        return;
    // The window grows for it where the screen has room, so the entrants keep theirs.
    if (const QScreen* screen = this->screen()) {
        // Room is what the screen has beyond the window with its frame. If 70 more are needed and
        // 120 are free the window grows by 70, and if only 40 are free, by 40.
        const int room = screen->availableGeometry().width() - frameGeometry().width();
        if (room > 0) {
            resize(width() + std::min(needed - sizes[0], room), height());
            ScreenFit::fit(this);
            layout()->activate();
            sizes = m_body->sizes();
        }
    }
    // The panel is widened to at most two fifths of the two parts together. Of 1000, that is 400,
    // so a need of 370 is met in full; of 800, it stops at 320.
    const int side = std::min(needed, (sizes[0] + sizes[1]) * 2 / 5);
    if (side > sizes[0])
        m_body->setSizes({side, sizes[0] + sizes[1] - side});
}

void frmEvent::eventSelected()
{
    const QString key = DataLinks::tlistkey(m_tlstevents->grid(), kEventKey);
    // A refill that ends on the same event does not load its entrants again. If loading fails, the
    // error is logged and the title and buttons are still brought up to date.
    if (key != m_currentevent) {
        EventGuard::runLogged(lcGrading(), QStringLiteral("the entrants of an event"),
                              [this] { reloadevent(); });
        settitle();
    }
    enableSteps();
}

void frmEvent::enableSteps()
{
    const Grid& events = m_tlstevents->grid();
    const int yearIndex = m_cmbyear->currentIndex();
    const int current = events.currentRow();
    // Years run from newest to oldest, so going back means a higher year index or an earlier row.
    // With three years, index 2 and row 0, both tests fail and cmdprev is off, while cmdnext is on
    // because 2 >= 1.
    cmdprev->setEnabled(yearIndex < m_cmbyear->count() - 1 || current >= 1);
    cmdnext->setEnabled(yearIndex >= 1 || current < events.rowCount() - 1);
}

// Asks the database for the nearest event before or after the selected one, not the list, so a
// step can cross into another year. With nothing selected the empty key finds no record, and the
// pressed button is switched off.
void frmEvent::stepevent(bool forward)
{
    const QString key = DataLinks::tlistkey(m_tlstevents->grid(), kEventKey);
    const auto found = DBCalls::gConn().openRecordset(
        forward ? QStringLiteral("Select a.* from [grading calendar] a, [grading calendar] b "
                                 "where b.k=? and a.[date and time] > b.[date and time] and "
                                 "a.cancelled is null order by a.[date and time] asc")
                : QStringLiteral("Select a.* from [grading calendar] a, [grading calendar] b "
                                 "where b.k=? and a.[date and time] < b.[date and time] and "
                                 "a.cancelled is null order by a.[date and time] desc"),
        {key});
    QPushButton* pressed = forward ? cmdnext : cmdprev;
    QPushButton* other = forward ? cmdprev : cmdnext;
    if (found->eof()) {
        pressed->setEnabled(false);
    } else {
        const int year = found->dateValue(QStringLiteral("Date and time")).date().year();
        // The refill must come before setevent, which finds only listed rows. Within the same year
        // it is skipped.
        if (year != leadingYear(m_cmbyear->currentText()))
            setYearText(QString::number(year));
        setevent(found->textOr(kEventKey, {}));
        other->setEnabled(true);
        // Set after setevent, whose call to enableSteps judges by rows and years only. The records
        // include the event just reached, so 1 means nothing lies beyond it and 3 means two more
        // steps are possible.
        pressed->setEnabled(found->recordCount() > 1);
    }
    settitle();
}

void frmEvent::settitle()
{
    const Grid& events = m_tlstevents->grid();
    const int current = events.currentRow();
    const QString year = m_cmbyear->currentText();
    const QString event = current >= 0 ? events.rowText(current) : QString();
    // Without a year or an event the separator alone would be the title.
    if (year.isEmpty() && event.isEmpty())
        setWindowTitle(QStringLiteral("Events"));
    else if (event.isEmpty())
        setWindowTitle(year);
    else
        setWindowTitle(year + QLatin1Char(':') + event);
}

void frmEvent::reloadyears()
{
    const auto years = DBCalls::gConn().openRecordset(QLatin1String(kYearsSql));
    {
        // Refilling the combo would run yearChanged for each index change on the way. Signals are
        // held back and yearChanged is called once at the end, also when the year stays the same.
        const QSignalBlocker quiet(m_cmbyear);
        DataLinks::fillcombo(m_cmbyear, *years, false);
        // A year whose events are all cancelled has gone: the newest year is shown instead.
        if (m_cmbyear->currentIndex() < 0 && m_cmbyear->count() > 0)
            m_cmbyear->setCurrentIndex(0);
    }
    yearChanged();
}

void frmEvent::openEditor(bool newEvent)
{
    // An empty key asks the dialog for a new event, so an edit with nothing selected must stop
    // below instead of passing its empty key on.
    if (newEvent) {
        Routines::openeventdialog(QString(), this);
        return;
    }
    const QString key = DataLinks::tlistkey(m_tlstevents->grid(), kEventKey);
    if (!key.isEmpty())
        Routines::openeventdialog(key, this);
}

void frmEvent::cmdCancel_Click()
{
    const QString key = DataLinks::tlistkey(m_tlstevents->grid(), kEventKey);
    if (key.isEmpty()) {
        Dialogs::inform(QStringLiteral("Unable to delete event"),
                        QStringLiteral("No event selected."), Dialogs::Icon::Critical);
        return;
    }
    // Checked before the question is asked, so the user is not made to confirm a cancellation that
    // would then be refused.
    if (Grading::entrantCount(key) > 0) {
        Dialogs::inform(QStringLiteral("Cannot Cancel Event"),
                        QStringLiteral("Cannot cancel this event, there are people listed against "
                                       "it. Make sure they are removed then try again."),
                        Dialogs::Icon::Critical);
        return;
    }
    if (Dialogs::ask({QStringLiteral("Event Cancellation"),
                      QStringLiteral("Are you sure you wish to cancel this event?"),
                      Dialogs::Icon::None, Dialogs::Ok | Dialogs::Cancel}) != Dialogs::Ok)
        return;
    try {
        Grading::cancelEvent(key);
    } catch (const talvora::Error&) {
        // Cancelled or removed elsewhere: the list shows what is stored.
        yearChanged();
        // Thrown on to the guard around the button's handler, which also skips telling the other
        // windows.
        throw;
    }
    yearChanged();
    // The other events windows and the timetable drop the cancelled event too; this window
    // keeps its year until its years are read again.
    for (EventWindow* window : WindowFactory::loaded(EventKind)) {
        auto* other = dynamic_cast<EventListener*>(window);
        // This window is also among the loaded ones; it has just refilled its list and is left
        // out.
        if (other && other != static_cast<EventListener*>(this))
            other->reload_for(key);
    }
    for (ScheduleWindow* schedule : WindowFactory::loaded(ScheduleKind))
        schedule->reloadsched(true);
}

// --- Menus, keys and closing ---------------------------------------------------------------------

void frmEvent::menuClicked(int index)
{
    // menuClick is asked first and fills in both keys. Only an entry it did not handle is compared
    // here, and of those only select all is acted on.
    QString parentKey;
    QString key;
    if (!menus::menuClick(menubar(), index, parentKey, key, this, &grid(),
                          ComboItems::currentKey(m_cmbArt), {}) &&
        parentKey == QLatin1String("mnuEditTOP") && key == QLatin1String("selectall"))
        ListCode::selectAllRows(grid());
}

void frmEvent::menuOpening(int index)
{
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuStudentsTOP"))
        enablestudentitems(menubar());
}

bool frmEvent::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before a key press. Accepting it keeps the key from firing a
    // shortcut, and the press then arrives here as its own event.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the entrant list removes entries this way. The press is reported as handled, so the
        // list itself does not see it.
        if (watched == list() && event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
            EventGuard::run(lcGrading(), [this] { removeEntries(); });
            return true;
        }
        // Plus (and "=", which shares its key) steps results up, minus down.
        const int step = key->key() == Qt::Key_Plus || key->key() == Qt::Key_Equal ? 1
                         : key->key() == Qt::Key_Minus                             ? -1
                                                                                   : 0;
        if (watched == list() && step != 0) {
            // One keystroke can arrive as both events, so the results are stepped on the press
            // alone and change once.
            if (event->type() == QEvent::KeyPress)
                EventGuard::run(lcGrading(), [this, step] { stepresults(step); });
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
        // A plain "a" is swallowed, while Ctrl+A and keys without text, such as the arrows, go on
        // to the frame's own filter.
        const bool character =
            !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (character) {
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return MainListFrame::eventFilter(watched, event);
}

void frmEvent::closed()
{
    Routines::endifnowindows();
}
