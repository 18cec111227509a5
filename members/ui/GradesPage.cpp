/*
 * Shows a member's gradings in one art in an editable grid and turns events, or today's date, into
 * new ones. loadgradings makes the GradingSet that holds the rows, and the grid is rebuilt from
 * it; edits and deletions reach the set through the bookmark kept in each row, new gradings are
 * added to it, and the window is then told that its grades changed. Until loadgradings has run
 * there is no set, and the handlers that need it return at once. savegradings passes the member's
 * key to the set, while keep and restore put its earlier state back.
 */
#include "members/ui/GradesPage.h"

#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "members/GradingEvents.h"
#include "members/ui/PageFill.h"
#include "members/ui/frmStudent.h"
#include "platform/base/Clock.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>

using PageFill::named;

namespace {

// The list's columns: caption, cell key, the gradings column an edit writes, width, editor.
struct GradeColumn
{
    const char* caption;
    const char* key;
    // Kept as the tag of the column's header, from which an edit reads the name it passes to the
    // set; for the venue it differs from the key.
    const char* field;
    int width; // twips; 0 for the grid's own
    GridEditSettings::Kind editor;
};
constexpr GradeColumn kColumns[] = {
    {"Event", "grading", "grading", 2000, GridEditSettings::DropDown},
    {"When", "when", "when", 1200, GridEditSettings::Date},
    {"New Level", "result", "result", 1300, GridEditSettings::DropDown},
    {"Venue", "venue", "dojang applied", 0, GridEditSettings::DropDown},
};
// Grid column 1 is kColumns[0], because column 0 is the hidden one; this number must change if the
// event entry moves within the table.
constexpr int kEventColumn = 1;
constexpr int kEventsWidth = 6000; // twips

// The cell that ties a grid row to its record in the set. It has no column of its own; edits and
// deletions find the record by it.
const QString kBookmark = QStringLiteral("bookmark");

} // namespace

GradesPage::GradesPage(frmStudent& window, QWidget* panel, QComboBox* art, QComboBox* year)
    : QObject(&window), m_window(window), cmbArt(art), cmbyear(year)
{
    setObjectName(QStringLiteral("GradesPage"));
    tlstgradings = named<GridView>(panel, "tlstgradings");
    tlstevents = named<GridView>(panel, "tlstevents");
    cmdToday = named<QPushButton>(panel, "cmdToday");
    cmdToday->setText(QStringLiteral("Today"));
    auto* form = qobject_cast<QFormLayout*>(panel->layout());
    // Row 1 puts the gradings list below the form's first row; the events list and the button go
    // to the end.
    form->insertRow(1, tlstgradings);
    form->addRow(tlstevents);
    form->addRow(cmdToday);
    // The filter sits on the list itself, so that Delete and Backspace are caught before the grid
    // view handles them.
    tlstgradings->installEventFilter(this);
    // The events list is one line of text per event, the width of the page.
    tlstevents->setHeaderHidden(true);
    GridLevel& events = tlstevents->grid().topLevel();
    events.setColumnCount(1);
    events.column(0).setWidth(kEventsWidth);

    // A change of art before loadgradings sets up only the buttons and columns, since
    // fillgradingrows returns while there is no set.
    connect(cmbArt, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &GradesPage::cmbArt_Click));
    connect(cmbyear, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &GradesPage::fillevents));
    connect(&tlstgradings->grid(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &GradesPage::tlstgradings_EditEnded));
    connect(tlstgradings, &GridView::mouseDown, this,
            [this](Qt::MouseButtons button, Qt::KeyboardModifiers, double x, double y) {
                EventGuard::run([&] { tlstgradings_MouseDown(button, x, y); });
            });
    connect(tlstevents, &GridView::rowDoubleClicked, this,
            [this](int row, int) { EventGuard::run([&] { tlstevents_DblClick(row); }); });
    connect(cmdToday, &QPushButton::clicked, this,
            EventGuard::guarded(this, &GradesPage::cmdToday_Click));
    // No signal has come yet, so the first state is taken from the art the combo already shows.
    updatebuttons();
}

GradesPage::~GradesPage() = default;

QString GradesPage::art() const
{
    return ComboItems::currentKey(cmbArt);
}

void GradesPage::updatebuttons()
{
    const bool recording = !art().isEmpty();
    cmdToday->setEnabled(recording);
    tlstevents->setEnabled(recording);
}

void GradesPage::cmbArt_Click()
{
    updatebuttons();
    // The rows alone would not do: the drop-down of levels lists the belts of the chosen art, so
    // the columns are set up again too.
    fillgradings();
}

// --- Loading and listing ---------------------------------------------------------------------

void GradesPage::loadgradings()
{
    chooseyear();
    // Replaces the set of an earlier load together with its unsaved rows. It comes before the art
    // is selected, because that selection can raise cmbArt_Click, which would otherwise list the
    // old set.
    m_set = std::make_unique<GradingSet>(DBCalls::gConn(), m_window.k());
    if (!m_window.startart().trimmed().isEmpty())
        ComboItems::selectKey(cmbArt, m_window.startart());
    updatebuttons();
    // Needed even though selecting an art may already have filled the list: a combo whose index
    // stays the same sends no signal, and the list would be left without its columns.
    fillgradings();
}

void GradesPage::fillgradings()
{
    const QString artKey = art();
    Grid& grid = tlstgradings->grid();
    GridRedrawOff still(grid);
    GridLevel& level = ListCode::startColumns(grid, 5);
    // Column 0 is hidden by a width of 0; the four entries of kColumns follow it at i + 1.
    level.column(0).setWidth(0);
    for (int i = 0; i < 4; ++i) {
        const GradeColumn& spec = kColumns[i];
        GridColumn& column = level.column(i + 1);
        column.setCaption(QString::fromLatin1(spec.caption));
        column.setKey(QString::fromLatin1(spec.key));
        column.headerStyle().tag = QString::fromLatin1(spec.field);
        if (spec.width > 0)
            column.setWidth(spec.width);
        GridStyle& style = column.style();
        style.edit.kind = spec.editor;
        style.edit.start = GridEditSettings::CurrentCell;
    }
    // The numbers follow kColumns plus one: 2 is the date, while 1, 3 and 4 are the drop-downs of
    // events, levels and venues filled below.
    level.column(2).style().format = QStringLiteral("*Short Date*");
    ListCode::fillGradingList(grid, level.column(1).style().edit.list());
    ListCode::fillBeltList(grid, level.column(3).style().edit.list(), artKey);
    ListCode::fillDojangList(grid, level.column(4).style().edit.list());
    fillgradingrows();
}

void GradesPage::fillgradingrows()
{
    if (!m_set)
        return;
    Grid& grid = tlstgradings->grid();
    {
        // Held in an inner block, so that the hold on redrawing has ended before the columns are
        // fitted.
        GridRedrawOff still(grid);
        GridLevel& level = grid.topLevel();
        // Sorting stays off until the rows are complete: the loop goes on using the index addRow
        // gave it, and the date it writes on the way is the sort key.
        level.setSorting(GridLevel::SortingOff);
        grid.clear();
        for (const GradingSet::Row& record : m_set->rows(art())) {
            const int row = grid.addRow(QString());
            grid.setValue(row, QStringLiteral("grading"), record.grading);
            grid.setValue(row, QStringLiteral("k"), record.k);
            grid.setValue(row, QStringLiteral("id"), record.id);
            grid.setValue(row, kBookmark, record.bookmark);
            grid.setValue(row, QStringLiteral("result"), record.result);
            if (record.when.isValid())
                grid.setValue(row, QStringLiteral("when"), record.when);
            grid.setValue(row, QStringLiteral("venue"), record.venue);
        }
        level.setSortKey(0, QStringLiteral("when"));
        level.setSortOrder(0, GridLevel::Descending);
        level.setSorting(GridLevel::SortingOn);
    }
    // An event's name and date, a level's name: whole where the list has room for them.
    ListCode::fitshowncolumns(*tlstgradings, nullptr, ListCode::FitRoom::WithinList);
}

// --- Editing ---------------------------------------------------------------------------------

void GradesPage::tlstgradings_EditEnded(int row, int column)
{
    if (!m_set || row < 0)
        return;
    Grid& grid = tlstgradings->grid();
    GridLevel& level = grid.topLevel();
    // Column 0 stands for no field of a grading, so an edit there has nothing to write.
    if (column < 1 || column >= level.columnCount())
        return;
    // The record is found by its bookmark and not by the row number, as sorting gives the grid an
    // order that can differ from the set's.
    const qint64 bookmark = grid.value(row, kBookmark).toLongLong();
    const QString field = level.column(column).headerStyle().tag.value_or(QString());
    const QVariant chosen = grid.value(row, level.column(column).key());
    if (level.column(column).style().edit.kind == GridEditSettings::Date) {
        // A text kept refused is no day, whatever order of its numbers would read as one.
        const QDate day =
            chosen.typeId() == QMetaType::QString ? QDate() : GridFormat::toDate(chosen);
        // A cleared or refused date leaves the set as it was, and the window counts as changed
        // only when the set reports true.
        if (day.isValid() && m_set->set(bookmark, field, day))
            m_window.change(frmStudent::Grades);
        return;
    }
    const QString key = GridFormat::plainText(chosen);
    m_set->set(bookmark, field, key);
    if (column == kEventColumn && !key.isEmpty()) {
        // The row takes the event's time; its level stays as chosen.
        if (const auto when = GradingEvents::timeOf(DBCalls::gConn(), key)) {
            m_set->set(bookmark, QStringLiteral("when"), *when);
            if (when->isValid())
                grid.setValue(row, QStringLiteral("when"), *when);
            else
                grid.clearValue(row, QStringLiteral("when"));
        }
    }
    // Any choice from a list counts as an edit.
    m_window.change(frmStudent::Grades);
}

bool GradesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlstgradings && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            EventGuard::run([&] { tlstgradings_KeyDown(key); });
            // Ends the key press here, so that the grid does not act on it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GradesPage::tlstgradings_KeyDown(int key)
{
    Q_UNUSED(key);
    if (!m_set)
        return;
    Grid& grid = tlstgradings->grid();
    bool stamped = false;
    // The first selected row is asked for afresh on each pass, since removing a row shifts the
    // numbers of the rows after it.
    while (grid.selectedCount() > 0) {
        const int row = grid.selectedRow(0);
        // The call stands left of the || so that it runs for each row. The other way round, with
        // two rows selected and the first one stamped, the second would leave the grid without
        // being stamped in the set.
        stamped = m_set->stamp(grid.value(row, kBookmark).toLongLong()) || stamped;
        grid.removeRow(row);
    }
    if (stamped)
        m_window.change(frmStudent::Grades);
}

void GradesPage::tlstgradings_MouseDown(Qt::MouseButtons button, double x, double y)
{
    if (!(button & Qt::RightButton))
        return;
    const GridHit hit = tlstgradings->hitTest(x, y);
    if (hit.row < 0 || hit.code == GridHit::Header)
        return;
    const Grid& grid = tlstgradings->grid();
    const QDate day = GridFormat::toDate(grid.value(hit.row, QStringLiteral("when")));
    // A grading without a date opens the events of this year.
    const int year = day.isValid() ? day.year() : Clock::today().year();
    Routines::openevent(grid.text(hit.row, QStringLiteral("grading")), year, m_window.k());
}

// --- Recording -------------------------------------------------------------------------------

void GradesPage::chooseyear()
{
    QList<int> years;
    // The combo's keys are its years; a key that is no number goes in as 0.
    for (int i = 0; i < cmbyear->count(); ++i)
        years << ComboItems::key(cmbyear, i).toInt();
    const int year = GradingEvents::firstYear(years, Clock::today().year());
    if (year != 0) {
        // The combo's signal would run fillevents, and the call below would then run it a second
        // time. That call stays, because an unchanged selection sends no signal.
        const QSignalBlocker quiet(cmbyear);
        ComboItems::selectKey(cmbyear, QString::number(year));
    }
    fillevents();
}

void GradesPage::fillevents()
{
    Grid& grid = tlstevents->grid();
    GridRedrawOff still(grid);
    grid.clear();
    // A year that is not a number lists nothing.
    const int year = cmbyear->currentText().trimmed().toInt();
    for (const GradingEvents::Event& event : GradingEvents::ofYear(DBCalls::gConn(), year)) {
        // The label is the row's text, shown in the single column; the event's key lies in a cell
        // of its own, where tlstevents_DblClick reads it.
        const int row = grid.addRow(event.label);
        grid.setValue(row, QStringLiteral("k"), event.k);
    }
    if (grid.rowCount() > 0) {
        grid.setCurrentRow(0);
        grid.setRowSelected(0, true);
    }
}

void GradesPage::tlstevents_DblClick(int row)
{
    if (!m_set || art().isEmpty() || row < 0)
        return;
    const QString event = tlstevents->grid().text(row, QStringLiteral("k"));
    if (m_set->entered(art(), event))
        return;
    const auto when = GradingEvents::timeOf(DBCalls::gConn(), event);
    if (!when)
        return;
    // The bound comes from the event's own time and not from today, which matters for an event of
    // another year.
    record(event, *when, NextLevel::beforeEvent(*when));
}

void GradesPage::cmdToday_Click()
{
    if (!m_set || art().isEmpty())
        return;
    const QDate today = Clock::today();
    // This grading belongs to no event, so its event key is empty, and it is dated at the start of
    // the day.
    record(QString(), QDateTime(today, QTime(0, 0)), NextLevel::upToDay(today));
}

void GradesPage::record(const QString& eventKey, const QDateTime& when,
                        const NextLevel::Bound& bound)
{
    const QString artKey = art();
    QList<NextLevel::Listed> listed;
    // The rows come from the pending set, so gradings added or edited since the last save count
    // too: a second recording can build on the level of the first.
    for (const GradingSet::Row& row : m_set->rows(artKey))
        listed << NextLevel::Listed{row.when, row.result};
    const QString level = NextLevel::propose(DBCalls::gConn(), artKey, listed, bound);
    m_set->add(artKey, eventKey, when, level);
    // The art is the same, so the columns and their drop-downs can stay and only the rows are
    // listed again.
    fillgradingrows();
    m_window.change(frmStudent::Grades);
}

// --- Saving ----------------------------------------------------------------------------------

void GradesPage::savegradings(const QString& memberKey)
{
    if (m_set)
        m_set->save(memberKey);
}

std::shared_ptr<const GradingSet::Kept> GradesPage::keep() const
{
    return m_set ? m_set->keep() : nullptr;
}

void GradesPage::restore(const std::shared_ptr<const GradingSet::Kept>& before)
{
    if (!m_set || !before)
        return;
    // The grid holds values of its own, so it has to be filled again once the set has gone back.
    m_set->restore(*before);
    fillgradingrows();
}
