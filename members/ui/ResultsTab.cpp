/*
 * Lists a member's competition results in a grid and hands them to the save as rows that carry a
 * baseline. fillresults loads the stored rows and notes in m_loaded, by key, what was read and
 * what the cells show. Edits, new rows and hidden deletions stay in the grid and are reported
 * through m_changed. rows() pairs the grid rows with their baselines. After the commit, saved()
 * takes the keys in that same row order, so the list must not be reordered or changed between the
 * two calls.
 */
#include "members/ui/ResultsTab.h"

#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "menus/ui/menusRecord.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QVBoxLayout>
#include <tuple>

namespace {

// A row the user deleted carries this filter value, which the list hides.
constexpr int kDeleted = 1;
// Column 0, kept at zero width, plus the five columns that fillresults defines.
constexpr int kColumns = 6;

// These names serve both as the grid's value keys and as field names in compresults, so changing
// one affects loading as well as display.
const QString kKey = QStringLiteral("k");
const QString kWhen = QStringLiteral("when");
const QString kCompetition = QStringLiteral("competition");
const QString kDivision = QStringLiteral("division");
const QString kResult = QStringLiteral("result");
const QString kPoints = QStringLiteral("points");

} // namespace

ResultsTab::ResultsTab(QWidget* page, std::function<void()> changed)
    : QObject(page), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("resultsTab"));
    tlstresults = new GridView(page);
    tlstresults->setObjectName(QStringLiteral("tlstresults"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(tlstresults);
    // The guard keeps an error from the callback inside the slot instead of letting it run into
    // Qt's event dispatch.
    connect(&tlstresults->grid(), &Grid::cellEdited, this,
            [this] { EventGuard::run([&] { m_changed(); }); });
    connect(tlstresults, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                EventGuard::run([&] { tlstresults_MouseDown(buttons, x, y); });
            });
}

void ResultsTab::loadresults(const QString& memberKey)
{
    menus::setupResultMenu(m_menu, tlstresults->window(), tlstresults->window());
    fillresults(memberKey);
}

// Sets up the columns, loads the stored rows and renews the baselines; an empty key leaves the
// columns ready with no rows loaded.
void ResultsTab::fillresults(const QString& memberKey)
{
    Grid& grid = tlstresults->grid();
    GridRedrawOff redrawOff(grid);
    GridLevel& level = ListCode::startColumns(grid, kColumns);
    grid.setFilterHidden(kDeleted, true);
    level.setColumnWidth(0, 0);
    int column = 0;
    const auto editable = GridEditSettings::CurrentCell;
    ListCode::defineColumn(
        level, ListCode::nextCol(column),
        {"Date", "when", 1200, "*Short Date*", 0, GridEditSettings::Date, editable});
    ListCode::defineColumn(
        level, ListCode::nextCol(column),
        {"Competition", "competition", 2600, "", 0, GridEditSettings::Text, editable});
    ListCode::defineColumn(level, ListCode::nextCol(column),
                           {"Division", "division", 2700, "", 0, GridEditSettings::Text, editable});
    ListCode::defineColumn(level, ListCode::nextCol(column),
                           {"Result", "result", -1, "", 0, GridEditSettings::Text, editable});
    ListCode::defineColumn(level, ListCode::nextCol(column),
                           {"Points", "points", 700, "", 0, GridEditSettings::Text, editable});
    // Sorting stays off while rows are added: setting a date could otherwise move the row, and the
    // following calls with the same row index would reach another one.
    level.setSorting(GridLevel::SortingOff);
    // Baselines from an earlier fill must not be matched with the rows loaded now.
    m_loaded.clear();

    // A new member has no results yet.
    if (!memberKey.isEmpty()) {
        const auto records = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from compresults where [memberk]=? and deleted is null "
                           "order by [when] desc"),
            {memberKey});
        for (; !records->eof(); records->moveNext()) {
            const int row = grid.addRow(QString());
            grid.setValue(row, kKey, records->value(kKey));
            // A missing or unreadable date becomes an empty cell value rather than an invalid
            // date.
            const QDateTime when = records->dateValue(kWhen);
            grid.setValue(row, kWhen, when.isValid() ? QVariant(when.date()) : QVariant());
            // Keeps the date as the database gave it, not the shortened one put in the cell. The
            // order, date first and points last, matches the field list in rememberStored, so both
            // ways of making a baseline line up.
            QVariantList read{records->value(kWhen)};
            for (const QString& key : {kCompetition, kDivision, kResult, kPoints}) {
                grid.setValue(row, key, records->value(key));
                read << records->value(key);
            }
            // Comes after the cells are filled, because remember takes the shown half of the
            // baseline from the row itself.
            remember(row, read);
            // Results that came from a registration are not the school's to edit.
            if (!records->isNull(QStringLiteral("comprego"))) {
                // Locks columns 1 to 5; column 0 has no width and cannot be reached by the user.
                for (int c = 1; c < kColumns; ++c)
                    grid.cell(row, c).style().edit.start = GridEditSettings::Never;
            }
        }
    }
    // The same order as the query's, now kept up by the grid for rows added or edited later.
    level.setSortKey(0, kWhen);
    level.setSortOrder(0, GridLevel::Descending);
    level.setSorting(GridLevel::SortingOn);
}

void ResultsTab::newresults()
{
    Grid& grid = tlstresults->grid();
    const int row = grid.addRow(QString());
    grid.setValue(row, kWhen, Clock::today());
    grid.setValue(row, kCompetition, QStringLiteral("Name of Competition"));
    grid.setValue(row, kDivision, QStringLiteral("Name of Division"));
    grid.setValue(row, kResult, QStringLiteral("Results"));
    // Sorting may have moved the row: find it again by its id.
    const int id = grid.rowId(row);
    tlstresults->editCell(grid.rowOfId(id), 1);
    // A new row counts as a change even if the user leaves the default texts as they are.
    m_changed();
}

void ResultsTab::delselectedresults()
{
    Grid& grid = tlstresults->grid();
    // The selection is copied first, since the loop below changes it by deselecting and removing
    // rows.
    QList<int> selected;
    for (int i = 0; i < grid.selectedCount(); ++i)
        selected << grid.selectedRow(i);
    bool hidden = false;
    // From the last, so that removing a row leaves the earlier indexes as they are.
    for (qsizetype i = selected.size() - 1; i >= 0; --i) {
        const int row = selected.at(i);
        if (grid.text(row, kKey).isEmpty()) {
            // Never stored: nothing to write.
            grid.removeRow(row);
            // Does not set hidden: newresults already reported the change when it added the row.
            continue;
        }
        // A hidden row must not stay selected, or it would still count in selectedCount, which
        // enables the delete entry and feeds the next deletion.
        grid.setRowSelected(row, false);
        grid.setFilterValue(row, kDeleted);
        hidden = true;
    }
    // Reported once after the loop, however many stored rows were hidden.
    if (hidden)
        m_changed();
}

// Reads one grid row into the form the save takes. The read and shown baselines are left unset
// here; rows() adds them.
CompResults::Row ResultsTab::rowAt(int row) const
{
    const Grid& grid = tlstresults->grid();
    CompResults::Row result;
    result.key = grid.text(row, kKey);
    result.deleted = grid.filterValue(row) == kDeleted;
    result.when = GridFormat::toDate(grid.value(row, kWhen));
    result.competition = grid.text(row, kCompetition);
    result.division = grid.text(row, kDivision);
    result.result = grid.text(row, kResult);
    result.points = grid.text(row, kPoints);
    return result;
}

// The row must already have its key and cell values: the key files the entry, and rowAt supplies
// the shown half. A second call for the same key replaces the earlier baseline.
void ResultsTab::remember(int row, const QVariantList& read)
{
    m_loaded.insert(tlstresults->grid().text(row, kKey), {read, CompResults::values(rowAt(row))});
}

// Run once the save committed: saved is saved, and a failure to read the row back only leaves
// it without a baseline, which makes its next save refuse rather than overwrite.
void ResultsTab::rememberStored(int row)
{
    const Db::EditedRecord stored{
        QStringLiteral("compresults"), kKey, tlstresults->grid().text(row, kKey), {}, {}};
    EventGuard::runLogged(lcMembers(), QStringLiteral("reading a saved result again"), [&] {
        // The date field is bracketed because "when" is a reserved word in SQL. The five fields
        // come in the order fillresults reads them.
        remember(row, Db::storedFields(
                          DBCalls::gConn(), stored,
                          {QStringLiteral("[when]"), kCompetition, kDivision, kResult, kPoints}));
    });
}

// Includes the hidden rows with deleted set, so that the save can stamp them. A new row has an
// empty key, finds no entry in m_loaded and goes out without a baseline.
QList<CompResults::Row> ResultsTab::rows() const
{
    const Grid& grid = tlstresults->grid();
    QList<CompResults::Row> rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        CompResults::Row result = rowAt(row);
        const auto loaded = m_loaded.constFind(result.key);
        if (loaded != m_loaded.cend())
            std::tie(result.read, result.shown) = *loaded;
        rows << result;
    }
    return rows;
}

// keys.at(row) belongs to the grid row of the same index, so the loop runs backwards to keep the
// two aligned while rows are removed. With three keys and row 1 deleted, row 2 takes the third
// key, row 1 goes, and row 0 still takes the first.
void ResultsTab::saved(const QStringList& keys)
{
    Grid& grid = tlstresults->grid();
    GridRedrawOff redrawOff(grid);
    for (int row = int(keys.size()) - 1; row >= 0; --row) {
        if (row >= grid.rowCount())
            continue;
        if (grid.filterValue(row) == kDeleted) {
            // Before removeRow, because the key is read from the row that is about to go.
            m_loaded.remove(grid.text(row, kKey));
            grid.removeRow(row);
        } else {
            // The key goes in first: rememberStored looks the record up by it and files the
            // baseline under it.
            grid.setValue(row, kKey, keys.at(row));
            rememberStored(row);
        }
    }
}

void ResultsTab::prepmenu(PopupMenu& menu)
{
    if (&menu != &m_menu)
        return;
    // Index 0 stands for no such entry, so a menu without the delete entry is left alone.
    const int index = menu.indexOfKey(QStringLiteral("delresult"));
    if (index != 0)
        menu.setEnabled(index, tlstresults->grid().selectedCount() > 0);
}

// Reacts to the right button alone, not to a combination. The delete entry is brought up to date
// just before the menu shows, and the twip coordinates are turned into the pixels Qt expects.
void ResultsTab::tlstresults_MouseDown(Qt::MouseButtons buttons, double x, double y)
{
    if (buttons != Qt::RightButton)
        return;
    prepmenu(m_menu);
    const int index =
        PopupMenuView::show(m_menu, tlstresults, QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    if (index != 0)
        menus::doResultMenu(index, m_menu, tlstresults->grid());
}
