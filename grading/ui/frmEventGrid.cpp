// The grading events window's member grid: the entrants of the chosen event with their grade,
// result, venue and one tick column per requirement.
#include "billing/ui/OrderList.h"
#include "core/DBCalls.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "grading/GradingLog.h"
#include "grading/GradingQueries.h"
#include "grading/ui/frmEvent.h"
#include "lists/DataLinksGrid.h"
#include "lists/ListCodePhoto.h"
#include "lists/cRedrawSort.h"
#include "lists/cVBALImageList.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "lists/ui/ListCodeEvents.h"
#include "lists/ui/cWindowDefaults.h"
#include "members/ui/StudentUpdater.h"
#include "menus/menusIcons.h"
#include "platform/base/Error.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QComboBox>
#include <QLabel>
#include <QSet>
#include <optional>

namespace {

// The first requirement column; the ones before it are the fixed columns.
constexpr int kFirstRequirement = 7;
// Stands in where a requirement's stored width is Null, in the same twips that storeColumnWidth()
// saves.
constexpr int kDefaultRequirementWidth = 600;

// Null reads as empty text, so the callers can compare and store it without a check of their own.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// A tick's stored value as the grid shows it: 1 ticked, 2 hidden (blank), else clear.
Qt::CheckState checkOf(const QVariant& value)
{
    // Compared as trimmed text, so a number 1 and the text "1 " both tick; Null, 0 and other
    // values such as 3 come out clear.
    const QString text = textOf(value).trimmed();
    return text == QLatin1String("1")   ? Qt::Checked
           : text == QLatin1String("2") ? Qt::PartiallyChecked
                                        : Qt::Unchecked;
}

} // namespace

// Defined here and not in the header, where Db::Recordset is only declared: destroying the read
// held in m_reloadRead needs the full type.
frmEvent::~frmEvent() = default;

void frmEvent::reloadevent()
{
    // A hidden window reads nothing, so its rows stay as they were.
    if (!isVisible())
        return;
    // Both record sets are open before the grid is touched, so a query that fails to open leaves
    // the old rows standing.
    EventRead read = readEvent();
    showEventRead(read);
}

frmEvent::EventRead frmEvent::readEvent() const
{
    // The key is that of the event list, not m_currentevent, which still names the event shown
    // before until event_repopulate() sets it.
    const QString key = DataLinks::tlistkey(m_tlstevents->grid(), QStringLiteral("k"));
    EventRead read;
    read.artKey = ComboItems::currentKey(m_cmbArt);
    read.requirements = Db::Command::named(DBCalls::gConn(), Grading::requirementsQuery)
                            .addParameter(QStringLiteral("thegrading"), key)
                            .open();
    // No member keys means every entrant of the event in this art.
    read.details = entrantRecords(key, read.artKey, {});
    return read;
}

void frmEvent::showEventRead(EventRead& read)
{
    // The art is the one the records were read for, while the venue filter is taken now, so a
    // venue chosen between the two slices of a reload still counts.
    event_repopulate(*read.requirements, *read.details, read.artKey, venuefilter());
    showentrantcount();
}

void frmEvent::startReload()
{
    // Only arms the reload and drops what an earlier one had read; the queries run in the first
    // reloadSlice().
    m_reloading = true;
    m_reloadRead.reset();
}

// True means finished, false asks for another call. The usual run is read and false, then show and
// true. When updateMembers() drops the read in between, the next call reads again and returns
// false once more.
bool frmEvent::reloadSlice()
{
    // event_repopulate() clears m_reloading, so a refill since the last slice ends the reload
    // here, as does a window hidden meanwhile.
    if (!m_reloading || !isVisible()) {
        m_reloading = false;
        m_reloadRead.reset();
        return true;
    }
    if (!m_reloadRead) {
        m_reloadRead = readEvent();
        return false;
    }
    // Moved into a local first, because event_repopulate() resets m_reloadRead and would otherwise
    // destroy the record sets it is reading from.
    EventRead read = std::move(*m_reloadRead);
    showEventRead(read);
    return true;
}

std::unique_ptr<Db::Recordset> frmEvent::entrantRecords(const QString& eventKey,
                                                        const QString& artKey,
                                                        const QStringList& memberKeys) const
{
    Db::Connection& conn = DBCalls::gConn();
    const auto when = conn.openRecordset(
        QStringLiteral("select [date and time] from [grading calendar] where k=?"), {eventKey});
    // An event missing from the calendar gives an empty date, and the query still runs with it.
    const QDateTime eventDate =
        when->eof() ? QDateTime() : when->dateValue(QStringLiteral("date and time"));
    // The values answer the question marks in order, the art first and then the members. Two
    // members give "Del IS NULL AND artk = ? AND [members.k] IN (?,?)" with three values.
    QString condition = QStringLiteral("Del IS NULL AND artk = ?");
    QVariantList values{artKey};
    if (!memberKeys.isEmpty()) {
        QStringList marks;
        for (const QString& member : memberKeys) {
            marks << QStringLiteral("?");
            values << member;
        }
        condition += QStringLiteral(" AND [members.k] IN (") + marks.join(u',') + u')';
    }
    return Db::Command::named(conn, Grading::detailsQuery)
        .addParameter(QStringLiteral("thedate"), eventDate)
        .addParameter(QStringLiteral("thegrading"), eventKey)
        .narrow(condition, values)
        .open();
}

void frmEvent::showentrantcount()
{
    // Only top rows are entrants; the fee rows opened below them are not counted.
    const int count = grid().topRowCount();
    if (QLabel* status = panel(1))
        status->setText(count == 1 ? QStringLiteral("1 student")
                                   : QStringLiteral("%1 students").arg(count));
}

void frmEvent::event_repopulate(Db::Recordset& requirements, Db::Recordset& details,
                                const QString& artKey, const QString& filter)
{
    // Whatever the grid shows now, a reload under way would only write older rows over it.
    m_reloading = false;
    m_reloadRead.reset();
    Grid& members = grid();
    int currentRow = -1;
    // Taken before columns and rows are rebuilt. Rows are remembered by their entry key, as row
    // numbers do not outlast the refill.
    m_expanded.recordListState(members, currentRow, QStringLiteral("k"));
    if (defaults())
        ListCode::eventCols(members, artKey, *defaults());
    // From here on updateMembers() reads changed rows for this event, so it must name the one
    // whose records fill the grid.
    m_currentevent = DataLinks::tlistkey(m_tlstevents->grid(), QStringLiteral("k"));
    cRedrawSort frozen;
    frozen.storedisable(members);

    // The fixed columns belong to the settings of all levels; the ticks follow them there.
    GridLevel& level = members.topLevel().columnsOwner();
    // Only requirements of type "cbox" get a column, in the order read and after the fixed ones:
    // with columns 0 to 6 fixed, the first becomes column 7, which is kFirstRequirement.
    for (; !requirements.eof(); requirements.moveNext()) {
        if (textOf(requirements.value(QStringLiteral("type"))) != QLatin1String("cbox"))
            continue;
        const int column = level.columnCount();
        level.setColumnCount(column + 1);
        GridColumn& col = level.column(column);
        // The requirement's own key ties things together: fillentrants() finds the tick's column
        // by it, and storeColumnWidth() saves the width under it.
        col.setKey(textOf(requirements.value(QStringLiteral("k"))));
        col.setCaption(textOf(requirements.value(QStringLiteral("name"))));
        const QVariant width = requirements.value(QStringLiteral("width"));
        col.setWidth(width.isNull() ? kDefaultRequirementWidth : width.toDouble());
        col.style().edit.kind = GridEditSettings::CheckBox;
        col.style().edit.start = GridEditSettings::SingleClick;
    }

    // The requirement columns must stand by now, since a tick whose column is not found is
    // dropped.
    fillentrants(details, filter);
    // Built again at their default widths, the fixed columns no one has sized grow to their
    // caption and values where the list has room; the window keeps its size. The tick columns
    // keep the width their requirement gives them.
    ListCode::fitcolumns(*list(), defaults(), ListCode::eventFixedColumns(), 0,
                         ListCode::FitRoom::WithinList);
    // Open rows and the current row come back while the grid is still frozen, and only after the
    // fill, when their entries exist again.
    m_expanded.resetListState(members, currentRow, QStringLiteral("k"));
    frozen.enable();
}

Grading::Entry frmEvent::entryAt(int row) const
{
    // Both names are put in by one arg() call, so a "%2" inside a first name is not replaced.
    // Trimming removes the blank left when either name is missing.
    const Grid& members = grid();
    return {members.text(row, QStringLiteral("k")),
            QStringLiteral("%1 %2")
                .arg(members.text(row, QStringLiteral("firstname")),
                     members.text(row, QStringLiteral("lastname")))
                .trimmed()};
}

// An entrant may have several records, one for each requirement value, and they must follow each
// other: members A, A, B give two rows, but A, B, A would give three.
void frmEvent::fillentrants(Db::Recordset& details, const QString& filter)
{
    Grid& members = grid();
    const GridLevel& level = members.topLevel().columnsOwner();
    ListCode::BeltLabels belts;
    QString previous;
    int row = -1;
    for (; !details.eof(); details.moveNext()) {
        const QString member = textOf(details.value(QStringLiteral("grading details.members.k")));
        // The test for row < 0 starts a row for the first record even if its member key is empty
        // and so equals the initial previous.
        if (row < 0 || member != previous) {
            previous = member;
            row = members.addRow(textOf(details.value(0)));
            const auto set = [&](const char* cell, const QVariant& value) {
                members.setValue(row, QLatin1String(cell), value);
            };
            // Without a grade, grade and level become -1 and beltk stays unset. Without a result,
            // the result cell stays unset and resultsort is -1, the value setresultsort() also
            // uses for no belt.
            const QVariant grade = details.value(QStringLiteral("Grade"));
            const QVariant result = details.value(QStringLiteral("Result"));
            const QVariant resultSort = details.value(QStringLiteral("Resultsort"));
            const QString first = textOf(details.value(QStringLiteral("Given Names")));
            const QString last = textOf(details.value(QStringLiteral("Surname")));
            set("is", QStringLiteral("Student"));
            set("k", details.value(QStringLiteral("gradingk")));
            set("memberk", member);
            set("membernumber", details.value(QStringLiteral("Membership Number")));
            set("req", details.value(QStringLiteral("req")));
            set("lastphoto", details.value(QStringLiteral("last photo")));
            set("grade", grade.isNull() ? QVariant(-1) : grade);
            if (!grade.isNull())
                set("beltk", details.value(QStringLiteral("beltk")));
            set("level", grade.isNull() ? QVariant(-1) : details.value(QStringLiteral("Level")));
            set("venue", details.value(QStringLiteral("dojang")));
            set("firstname", first);
            set("lastname", last);
            set("firstname,lastname", first + QLatin1Char(' ') + last + QLatin1Char(' ') + member);
            if (!result.isNull())
                set("result", result);
            set("resultsort", !result.isNull() && !resultSort.isNull() ? resultSort : QVariant(-1));

            // Either sign alone flags the entrant, and a Null req counts as 0. Cell 1 turns red
            // and bold, selected or not, and a blank membership number shows as "?".
            const bool flagged =
                details.value(QStringLiteral("req")).toInt() != 0 ||
                ListCode::photoexpired(details.value(QStringLiteral("last photo")));
            if (flagged) {
                GridStyle& look = members.cell(row, 1).style();
                look.textColour = QColor(Qt::red);
                look.selectedTextColour = QColor(Qt::red);
                look.bold = true;
                if (members.text(row, QStringLiteral("membernumber")).trimmed().isEmpty())
                    set("membernumber", QStringLiteral("?"));
            }
            const QVariant belt = details.value(QStringLiteral("beltk"));
            if (!grade.isNull() && !belt.isNull())
                belts.show(members, row, members.allLevels().column(2).key(), belt.toString());
            // An entrant the filter does not take still gets a row, which is only hidden.
            filtermemberrow(row, details.value(QStringLiteral("dojang")), filter);
            if (details.value(QStringLiteral("countorders")).toInt() > 0)
                members.setChildState(row, Grid::ChildrenToLoad);
        }
        // An entrant with no requirement value stored still has a record, with a Null item: the
        // row stays and no tick is set.
        const QVariant item = details.value(QStringLiteral("item"));
        if (item.isNull())
            continue;
        // Runs for the entrant's first record too, which carries both the row's cells and a tick.
        // Keys are compared without regard to case.
        for (int column = kFirstRequirement; column < level.columnCount(); ++column) {
            if (level.column(column).key().compare(item.toString(), Qt::CaseInsensitive) != 0)
                continue;
            showtick(row, column, details.value(QStringLiteral("value")));
        }
    }
}

void frmEvent::showtick(int row, int column, const QVariant& value)
{
    // The cell keeps the stored value beside the check state drawn from it. The picture is reset
    // for 0 and 1, so that a cell hidden before shows its box again.
    GridCell tick = grid().cell(row, column);
    tick.setValue(value);
    const Qt::CheckState state = checkOf(value);
    tick.setCheck(state);
    // A hidden requirement shows the shared blank face instead of the box.
    if (state == Qt::PartiallyChecked)
        tick.style().edit.checkPicture = menus::gIcons().ItemCopyOfIcon(QStringLiteral("blank"));
    else
        tick.style().edit.checkPicture.reset();
}

void frmEvent::updateMembers()
{
    if (!isVisible() || m_currentevent.isEmpty())
        return;
    cStudentUpdater& updater = Members::studentUpdater();
    updater.refillRemoved();
    // Empty and repeated keys are left out, so each member takes one mark in the query's IN list.
    QStringList keys;
    for (const QString& key : updater.removed()) {
        if (!key.isEmpty() && !keys.contains(key))
            keys << key;
    }
    // This return matters: with no keys entrantRecords() would read every entrant, and
    // fillentrants() would add them all a second time.
    if (keys.isEmpty())
        return;
    // What a reload under way read is older than these rows: it reads the event again.
    m_reloadRead.reset();
    // Only the changed members' rows are read again; they open as they were.
    Grid& members = grid();
    const QSet<QString> changed(keys.begin(), keys.end());
    // A current fee row stands for its entrant, as the fee rows go when the entrant's row is
    // removed.
    int current = members.currentRow();
    if (current >= 0 && members.parentRow(current) >= 0)
        current = members.parentRow(current);
    const QString currentEntry =
        current >= 0 ? members.text(current, QStringLiteral("k")) : QString();
    QSet<QString> reopen;
    cRedrawSort frozen;
    frozen.storedisable(members);
    // Goes from the last row up, so a removal does not shift the rows still to be visited.
    for (int i = members.topRowCount() - 1; i >= 0; --i) {
        const int row = members.topRow(i);
        if (!changed.contains(members.text(row, QStringLiteral("memberk"))))
            continue;
        // Noted before the removal, by entry key, because the row read again may land elsewhere.
        if (members.isExpanded(row))
            reopen.insert(members.text(row, QStringLiteral("k")));
        members.removeRow(row);
    }
    try {
        // Reads for the event the grid shows, whatever row the event list is on. A member no
        // longer entered returns no record, so the row simply stays gone.
        auto details = entrantRecords(m_currentevent, ComboItems::currentKey(m_cmbArt), keys);
        fillentrants(*details, venuefilter());
        // Counts top rows only, so fee rows loaded by expandchild() do not disturb the index.
        for (int i = 0; i < members.topRowCount(); ++i) {
            const int row = members.topRow(i);
            const QString entry = members.text(row, QStringLiteral("k"));
            if (reopen.contains(entry))
                expandchild(row);
            if (!currentEntry.isEmpty() && entry == currentEntry)
                members.setCurrentRow(row);
        }
    } catch (const talvora::Error& e) {
        // Their rows are gone already: the whole list is read again rather than shown short,
        // and the failure goes on to whoever broadcast the change.
        qCWarning(lcGrading).noquote() << "Changed entrants not read again:" << e.message();
        // Thawed first, as the full reading freezes and thaws the grid itself.
        frozen.enable();
        reloadShowingStored();
        throw;
    }
    frozen.enable();
    showentrantcount();
}

void frmEvent::updateart()
{
    // The combo is filled first because reloadevent() takes the art key from it.
    DataLinks::fillartcombo(m_cmbArt);
    reloadevent();
}

void frmEvent::listExpanded(int row)
{
    // Fees are read on first opening only: fillentrants() marks a row ChildrenToLoad when its
    // countorders is above 0, and a row in another state is left alone.
    Grid& members = grid();
    if (row < 0 || members.childState(row) != Grid::ChildrenToLoad)
        return;
    // A refill re-expanding rows keeps the list frozen until it ends.
    std::optional<GridRedrawOff> redrawOff;
    if (members.redraw())
        redrawOff.emplace(members);
    // The fee level is set up before its rows are filled in under the entrant, for the chosen art
    // and this entry.
    ListCode::orderlist_init(members, members.childLevel(row), false, defaults());
    ListCode::orderlist_fillnode(members, row, false, 0, 0, ComboItems::currentKey(m_cmbArt),
                                 members.text(row, QStringLiteral("k")));
}

void frmEvent::expandchild(int row)
{
    // One freeze covers loading and opening; listExpanded() then finds redraw off and leaves it
    // so. A caller that has already frozen the grid keeps its own freeze.
    std::optional<GridRedrawOff> redrawOff;
    if (grid().redraw())
        redrawOff.emplace(grid());
    listExpanded(row);
    grid().setExpanded(row, true);
}
