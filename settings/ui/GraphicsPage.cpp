/*
 * Keeps a sorted grid of titles and thumbnails in step with an in-memory batch of picture records.
 * Each grid row carries a key, and m_records turns that key into the record's bookmark, so the
 * handlers go from row to key to record and need no matching order. Adding, replacing, renaming
 * and deleting change the batch at once and emit changed(). save() sends the batch; then saved()
 * reads it anew, or rolledBack() puts it back. load() has to run first, as it opens the batch.
 */
#include "settings/ui/GraphicsPage.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/ListCode.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/imagebox/ImageBox.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "settings/ui/SelectedRows.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace {

const QString kPicKey = QStringLiteral("k");
const QString kPicId = QStringLiteral("id");
const QString kPicTitle = QStringLiteral("title");
// The grid column's key; the image itself is in the record's "pic" field.
const QString kPicCell = QStringLiteral("picture");
const QString kPicBytes = QStringLiteral("pic");
// Start of the key of a row whose record has none yet: the first picture added gets "NEW|1".
const QString kNewPicture = QStringLiteral("NEW|");
constexpr QSize kThumbnail(48, 16);

} // namespace

GraphicsPage::GraphicsPage(QWidget* parent) : OptionsPage(parent)
{
    setObjectName(QStringLiteral("pgraphics"));
    tlstpics = new GridView(this);
    tlstpics->setObjectName(QStringLiteral("tlstpics"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tlstpics);
    init_piclist();

    connect(&tlstpics->grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run([&] { tlstpics_CellEdited(row, column); });
    });
    connect(tlstpics, &GridView::rowDoubleClicked, this, [this](int row, int column) {
        EventGuard::run([&] { tlstpics_DblClick(row, column); });
    });
    connect(tlstpics, &GridView::mouseDown, this, &GraphicsPage::tlstpics_MouseDown);
    connect(&m_pop, &PopupMenu::click, this,
            [this](int index) { EventGuard::run([&] { piccommand(index); }); });
}

// The constructor calls this for the empty page and loadpics() before each fill. Column 0 has no
// width, so the user sees Title at 1 and Picture at 2.
void GraphicsPage::init_piclist()
{
    Grid& grid = tlstpics->grid();
    grid.clear();
    ListCode::listStyle(grid, true, false);
    GridLevel& level = grid.topLevel();
    level.setColumnCount(3);
    level.setColumnWidth(0, 0);
    ListCode::addHeadCol(level, TitleColumn, QStringLiteral("Title"), kPicTitle);
    level.setColumnWidth(TitleColumn, 2300);
    GridStyle& title = level.column(TitleColumn).style();
    title.edit.kind = GridEditSettings::Text;
    title.edit.start = GridEditSettings::CurrentCell;
    ListCode::addHeadCol(level, PictureColumn, QStringLiteral("Picture"), kPicCell);
    level.setColumnWidth(PictureColumn, 2300);
    level.setSortKey(0, kPicTitle);
    level.setSorting(GridLevel::SortingOn);
}

// Drops edits not yet saved. The query runs before anything is changed, so if it throws, the old
// list, batch and bookmarks still belong together.
void GraphicsPage::loadpics()
{
    m_rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from pictures where deleted is null order by title"), {},
        Db::CursorMode::Batch);
    m_rows->setRecordName(QStringLiteral("picture"), kPicTitle);
    // The old bookmarks point into the batch just replaced.
    m_records.clear();
    Grid& grid = tlstpics->grid();
    grid.setRedraw(false);
    init_piclist();
    for (m_rows->moveFirst(); !m_rows->eof(); m_rows->moveNext()) {
        const QString key = m_rows->textOr(kPicKey, {});
        const int row = grid.addRow(m_rows->textOr(kPicTitle, {}));
        grid.setValue(row, kPicKey, key);
        grid.setValue(row, kPicId, m_rows->value(kPicId));
        grid.setValue(row, kPicTitle, m_rows->textOr(kPicTitle, {}));
        m_records.insert(key, m_rows->bookmark());
        // A picture that cannot be read is listed without its thumbnail.
        EventGuard::runLogged(lcUi(), QStringLiteral("showing a stored picture"),
                              [&] { showPicture(row, m_rows->value(kPicBytes).toByteArray()); });
    }
    grid.setRedraw(true);
}

// Empty bytes clear the thumbnail. An error from the import leaves before the cell's picture is
// set.
void GraphicsPage::showPicture(int row, const QByteArray& stored)
{
    Grid& grid = tlstpics->grid();
    GridStyle& cell = grid.cell(row, PictureColumn).style();
    if (stored.isEmpty()) {
        cell.picture = QIcon();
        return;
    }
    ImageBox box;
    box.importBytes(stored, ImageBox::StoredFormat);
    cell.picture = QIcon(QPixmap::fromImage(box.preview(kThumbnail)));
    grid.refresh();
}

QString GraphicsPage::chooseImageFile()
{
    return Dialogs::provider().openFile(
        {QStringLiteral("Select Image File"), QString(),
         QStringLiteral("Image Files (*.bmp *.gif *.jpg *.jpeg *.png *.wbmp *.wbm *.tif *.tiff)"),
         QString()});
}

// The record is found by the row's key, not its number, so sorting the grid does no harm.
bool GraphicsPage::moveToRow(int row)
{
    const auto found = m_records.constFind(tlstpics->grid().text(row, kPicKey));
    if (found == m_records.constEnd())
        return false;
    m_rows->setBookmark(*found);
    return true;
}

// The file is read before the record is looked up, so one that cannot be loaded leaves record and
// thumbnail as they were. Whatever the file's own format, the batch gets the stored format.
bool GraphicsPage::loadInto(int row, const QString& path)
{
    ImageBox box;
    try {
        box.loadFile(path);
    } catch (const talvora::Error& error) {
        Dialogs::inform(QStringLiteral("Select Image File"), error.message(),
                        Dialogs::Icon::Warning);
        return false;
    }
    if (!moveToRow(row))
        return false;
    const QByteArray stored = box.exportBytes(ImageBox::StoredFormat);
    m_rows->setValue(kPicBytes, stored);
    m_rows->update();
    showPicture(row, stored);
    return true;
}

// The order matters to loadInto(), which finds the record through the row's key: first the record
// and its bookmark, then the grid row with the key, then the image.
void GraphicsPage::addPicture()
{
    const QString path = chooseImageFile();
    if (path.isEmpty())
        return;
    // Provisional keys count up, so two pictures added at once never share one.
    const QString key = kNewPicture + QString::number(++m_added);
    const QString title = QStringLiteral("New Picture");
    m_rows->addNew();
    m_rows->setValue(QStringLiteral("db"), DBCalls::gDB());
    m_rows->setValue(kPicTitle, title);
    m_rows->update();
    m_records.insert(key, m_rows->bookmark());
    Grid& grid = tlstpics->grid();
    // The grid sorts by title, so a row number may change; the id is kept and turned into a row
    // number at each use.
    const int id = grid.rowId(grid.addRow(title));
    grid.setValue(grid.rowOfId(id), kPicKey, key);
    grid.setValue(grid.rowOfId(id), kPicTitle, title);
    if (!loadInto(grid.rowOfId(id), path)) {
        // Takes the addition back from m_records, the batch and the grid. Its number is not
        // reused: after a failed "NEW|1" comes "NEW|2".
        m_rows->setBookmark(m_records.take(key));
        m_rows->deleteCurrent();
        grid.removeRow(grid.rowOfId(id));
        return;
    }
    tlstpics->setFocus();
    emit changed();
}

void GraphicsPage::replacePicture(int row)
{
    const QString path = chooseImageFile();
    if (path.isEmpty())
        return;
    if (loadInto(row, path))
        emit changed();
}

void GraphicsPage::deletePictures()
{
    Grid& grid = tlstpics->grid();
    const QList<int> rows = OptionsLists::selectedLastFirst(grid);
    if (rows.isEmpty())
        return;
    // The rows come last first, so a removal does not shift those still to do: of rows 1 and 3, 3
    // goes first and 1 is still row 1.
    for (int row : rows) {
        if (moveToRow(row)) {
            // The record is stamped, not removed; loadpics() selects those whose deleted is null.
            m_rows->setValue(QStringLiteral("deleted"), Clock::now());
            m_rows->update();
        }
        grid.removeRow(row);
    }
    emit changed();
}

void GraphicsPage::tlstpics_CellEdited(int row, int column)
{
    if (column != TitleColumn || !moveToRow(row))
        return;
    const QString title = tlstpics->grid().text(row, kPicTitle);
    m_rows->setValue(kPicTitle, title);
    m_rows->update();
    // The row's text was set to the title when it was added and has to follow it. Sorting comes
    // last, as row may mean another picture afterwards.
    tlstpics->grid().setRowText(row, title);
    tlstpics->grid().sortNow();
    emit changed();
}

void GraphicsPage::tlstpics_DblClick(int row, int column)
{
    if (row >= 0 && column == PictureColumn)
        replacePicture(row);
}

void GraphicsPage::tlstpics_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x,
                                      double y)
{
    if (buttons != Qt::RightButton)
        return;
    EventGuard::run([&] {
        // Cleared first, as the menu is built again on each right click. The items are added in
        // the order of MenuItem, whose values piccommand() compares with.
        m_pop.clear();
        menus::addItem(m_pop, QStringLiteral("Add Picture"), 0, QString(), QString());
        menus::addItem(m_pop, QStringLiteral("Delete Picture"), 0, QStringLiteral("delete"),
                       QString());
        m_pop.setEnabled(DeletePicture, tlstpics->grid().selectedCount() >= 1);
        PopupMenuView::show(m_pop, tlstpics->viewport(),
                            QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    });
}

void GraphicsPage::piccommand(int index)
{
    if (index == AddPicture)
        addPicture();
    else if (index == DeletePicture)
        deletePictures();
}

// New pictures are stored without a key: the key-fill trigger gives them theirs.
void GraphicsPage::save()
{
    // Taken before the write, while the edits are still pending, so that rolledBack() can make
    // them pending again.
    m_beforeSave = m_rows->batchState();
    try {
        m_rows->updateBatch();
    } catch (const Db::RecordElsewhereError&) {
        // Saving again would meet the same picture: the list shows the pictures as stored.
        m_showStored = true;
        throw;
    }
}

// Reading the list again replaces the provisional keys with the stored ones, so the count behind
// "NEW|" can start over.
void GraphicsPage::saved()
{
    m_beforeSave.reset();
    m_added = 0;
    loadpics();
}

// After a conflict the list is read again and the edits are dropped; after another failure the
// batch is restored and the grid stays as edited. If save() was not reached, m_beforeSave is empty
// and there is nothing to undo.
void GraphicsPage::rolledBack()
{
    if (m_showStored)
        loadpics();
    else if (m_beforeSave)
        m_rows->restoreBatch(*m_beforeSave);
    m_beforeSave.reset();
    m_showStored = false;
}
