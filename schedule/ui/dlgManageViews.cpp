/*
 * Lists the user's saved views in a one-column grid and keeps renames and deletions in memory
 * until they are written together. fillViews loads the rows and remembers each name under its
 * view's key. Edits and deletions both pass through change, which flags the list as changed and
 * decides whether OK can be pressed. dosave compares the grid with the remembered names and hands
 * the differences, with the removed views, to SavedViews::manage. It runs from OK and, after a
 * question, from reject.
 */
#include "schedule/ui/dlgManageViews.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/ListCode.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/SavedViews.h"
#include "schedule/ui/SaveQuestion.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPushButton>

namespace {

// These serve both as grid cell keys and as field names of the query in fillViews, so they must
// match the columns it selects.
const QString kViewNameCell = QStringLiteral("name");
const QString kViewKeyCell = QStringLiteral("k");

} // namespace

dlgManageViews::dlgManageViews(QWidget* parent)
    : QDialog(parent), m_tlstviews(new GridView(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Manage Views"));
    m_tlstviews->setObjectName(QStringLiteral("tlstviews"));
    // The names' one column takes the list's whole width.
    m_tlstviews->setLastColumnFillsView(true);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_tlstviews, 0, 0, 1, 3);
    layout->addWidget(m_ok, 1, 1);
    layout->addWidget(m_cancel, 1, 2);

    // Filled before cellEdited is connected below, so nothing the first fill does can reach
    // change.
    fillViews();

    m_tlstviews->installEventFilter(this);
    connect(&m_tlstviews->grid(), &Grid::cellEdited, this,
            EventGuard::guarded(this, &dlgManageViews::change));
    // When dosave throws, accept is skipped and the dialog stays open.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        EventGuard::run(lcSchedule(), [this] {
            dosave();
            accept();
        });
    });
    connect(m_cancel, &QPushButton::clicked, this, &dlgManageViews::reject);
}

dlgManageViews::~dlgManageViews() = default;

void dlgManageViews::init_viewslist(GridView& grid, const QString& nameKey)
{
    GridLevel& level = ListCode::startColumns(grid.grid(), 1);
    ListCode::defineColumn(
        level, 0, {"View", "", 2600, "", 0, GridEditSettings::Text, GridEditSettings::CurrentCell})
        .setKey(nameKey);
}

// Also drops the pending deletions and the changed flag, which lets dosave call it to start over
// after a refused save. The grid is emptied first, by init_viewslist.
void dlgManageViews::fillViews()
{
    init_viewslist(*m_tlstviews, kViewNameCell);
    m_storedNames.clear();
    m_removed.clear();
    m_changed = false;
    Grid& g = m_tlstviews->grid();
    const auto views = DBCalls::gConn().openRecordset(
        QStringLiteral("select k, name from [views] where [type]=1 and memberk=? and deleted "
                       "is null order by name"),
        {Routines::gUser()});
    for (; !views->eof(); views->moveNext()) {
        const QString key = views->text(kViewKeyCell);
        const QString name = views->textOr(kViewNameCell, {});
        const int row = g.addRow(name);
        // The key has no column of its own, so the user sees the name alone, while deleteSelected
        // and dosave find the view by it.
        g.setValue(row, kViewKeyCell, key);
        g.setValue(row, kViewNameCell, name);
        m_storedNames.insert(key, name);
    }
}

// An empty list counts as named, because the loop never runs, so deleting the last view can still
// be confirmed with OK.
void dlgManageViews::change()
{
    m_changed = true;
    const Grid& g = m_tlstviews->grid();
    bool named = true;
    for (int row = 0; row < g.rowCount() && named; ++row)
        named = !g.text(row, kViewNameCell).trimmed().isEmpty();
    m_ok->setEnabled(named);
}

void dlgManageViews::deleteSelected()
{
    Grid& g = m_tlstviews->grid();
    // Counts down so that removing a row does not shift the selected entries still to be visited.
    for (int i = g.selectedCount() - 1; i >= 0; --i) {
        const int row = g.selectedRow(i);
        const QString key = g.text(row, kViewKeyCell);
        // Keeps both the name now in the cell, which may have been edited, and the name the list
        // was filled with.
        m_removed.append({key, g.text(row, kViewNameCell), m_storedNames.value(key)});
        g.removeRow(row);
    }
    change();
}

void dlgManageViews::dosave()
{
    if (!m_changed)
        return;
    // Only the names the user changed are written: a view renamed or deleted elsewhere and left
    // alone here refuses nothing.
    const Grid& g = m_tlstviews->grid();
    QList<SavedViews::Name> renamed;
    for (int row = 0; row < g.rowCount(); ++row) {
        const QString key = g.text(row, kViewKeyCell);
        const QString name = g.text(row, kViewNameCell);
        const QString shown = m_storedNames.value(key);
        // Blanks at the ends do not make a rename: "Juniors " against a stored "Juniors" is left
        // out.
        if (name.trimmed() != shown.trimmed())
            renamed.append({key, name, shown});
    }
    try {
        SavedViews::manage(renamed, m_removed);
    } catch (const Db::RecordElsewhereError&) {
        // Saving again would meet the same view: the list shows the views as stored.
        fillViews();
        // Sets the OK button for the fresh rows, but raises the changed flag too, hence the reset
        // after it.
        change();
        m_changed = false;
        // Passed on so that the caller does not go on to close the dialog.
        throw;
    }
    m_removed.clear();
    m_changed = false;
}

// Cancel and Escape both arrive here; unless closeAfterAsking agrees, the dialog stays open with
// its changes.
void dlgManageViews::reject()
{
    if (m_changed && !Schedule::closeAfterAsking(
                         QStringLiteral("Do you wish to save your changes?"), [this] { dosave(); }))
        return;
    QDialog::reject();
}

bool dlgManageViews::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tlstviews && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            EventGuard::run(lcSchedule(), [this] { deleteSelected(); });
            // Taken here, so the grid itself never sees the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
