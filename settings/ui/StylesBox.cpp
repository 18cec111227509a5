/*
 * Fills a grid with the arts that are not marked deleted, ordered by name, and keeps two states of
 * the display flag per row: the tick the user sees and the value last stored. saveDisplay writes
 * the rows where the two differ, and displaySaved makes them equal again once the transaction is
 * committed. The buttons and a double-click act on the grid's current row; after the art editor
 * closes the whole list is read again, while a deletion takes just its row away.
 */
#include "settings/ui/StylesBox.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "grading/ui/dlgStyles.h"
#include "lists/ui/ListCode.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These names serve twice: as fields of the art recordset and as keys of the values kept in a grid
// row. The key has no column of its own in the list.
const QString kArtKey = QStringLiteral("k");
const QString kArtName = QStringLiteral("name");

// The art of the row, named as listed for a refusal of a write to an art gone since.
Db::EditedRecord listedArt(const Grid& grid, int row)
{
    return {QStringLiteral("art"), kArtKey, grid.text(row, kArtKey), QStringLiteral("art"),
            grid.text(row, kArtName)};
}
const QString kArtShow = QStringLiteral("show");
const QString kArtShowStored = QStringLiteral("showstored"); // the tick as loaded or saved

bool artShown(Grid& grid, int row)
{
    return grid.cell(row, StylesBox::ShowColumn).check() == Qt::Checked;
}

// The icon is looked up by kind and key in one string, so the art with key 12 asks for "art|12".
QIcon artIcon(const QString& artKey)
{
    return DataLinks::storedIcon(QStringLiteral("art|") + artKey);
}

} // namespace

StylesBox::StylesBox(QWidget* parent) : QGroupBox(QStringLiteral("Styles:"), parent)
{
    setObjectName(QStringLiteral("fraStyles"));
    tlstarts = new GridView(this);
    tlstarts->setObjectName(QStringLiteral("tlstarts"));
    cmdAdd = new QPushButton(QStringLiteral("Add..."), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdedit = new QPushButton(QStringLiteral("Edit..."), this);
    cmdedit->setObjectName(QStringLiteral("cmdedit"));
    cmddel = new QPushButton(QStringLiteral("Delete"), this);
    cmddel->setObjectName(QStringLiteral("cmddel"));
    cmddel->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {cmdAdd, cmdedit, cmddel})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tlstarts, 1);
    layout->addLayout(buttons);
    init_artlist();

    // The clicked signal carries a bool of its own; the lambda drops it, so that asNew is decided
    // here and not by the button's checked state.
    connect(cmdAdd, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { editstyle(true); }); });
    connect(cmdedit, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { editstyle(false); }); });
    connect(cmddel, &QPushButton::clicked, this,
            EventGuard::guarded(this, &StylesBox::cmddel_Click));
    connect(&tlstarts->grid(), &Grid::currentRowChanged, this, &StylesBox::artbuttons);
    connect(tlstarts, &GridView::userSelectionChanged, this, &StylesBox::artbuttons);
    connect(tlstarts, &GridView::rowDoubleClicked, this,
            [this](int, int) { EventGuard::run([&] { editstyle(false); }); });
}

// Runs in the constructor and again at the start of each loadarts, so column layout and edit
// settings belong here and not in the constructor.
void StylesBox::init_artlist()
{
    Grid& grid = tlstarts->grid();
    grid.clear();
    ListCode::listStyle(grid, true, false);
    GridLevel& level = grid.topLevel();
    level.setColumnCount(3);
    // Column 0 gets no width, so what the user sees begins at NameColumn, which is 1.
    level.setColumnWidth(0, 0);
    ListCode::addHeadCol(level, NameColumn, QStringLiteral("Name"), kArtName);
    level.setColumnWidth(NameColumn, 2400);
    ListCode::addHeadCol(level, ShowColumn, QStringLiteral("Show"), kArtShow);
    level.setColumnWidth(ShowColumn, 600);
    GridStyle& show = level.column(ShowColumn).style();
    show.edit.kind = GridEditSettings::CheckBox;
    show.edit.start = GridEditSettings::SingleClick;
}

void StylesBox::loadarts()
{
    Grid& grid = tlstarts->grid();
    grid.setRedraw(false);
    init_artlist();
    const auto arts = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from art where deleted is null order by name"));
    for (; !arts->eof(); arts->moveNext()) {
        const QString key = arts->textOr(kArtKey, {});
        const int row = grid.addRow(arts->textOr(kArtName, {}));
        grid.setValue(row, kArtKey, key);
        grid.setValue(row, kArtName, arts->textOr(kArtName, {}));
        grid.cell(row, NameColumn).style().picture = artIcon(key);
        // A null display counts as not shown; boolValue is asked only when the field holds
        // something.
        const bool shown =
            !arts->isNull(QStringLiteral("display")) && arts->boolValue(QStringLiteral("display"));
        grid.cell(row, ShowColumn).setCheck(shown ? Qt::Checked : Qt::Unchecked);
        // The tick and the stored value start from the same bool, so a save straight after loading
        // writes nothing.
        grid.setValue(row, kArtShowStored, shown);
    }
    grid.setRedraw(true);
    artbuttons();
}

void StylesBox::updateart(const QString& artKey, const QString& artName)
{
    // Without a key there is no art to look for.
    if (artKey.isEmpty())
        return;
    Grid& grid = tlstarts->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, kArtKey) != artKey)
            continue;
        grid.cell(row, NameColumn).style().picture = artIcon(artKey);
        grid.setValue(row, kArtName, artName);
        // The name is held both as the row's text and as the Name cell's value, as loadarts sets
        // them, so both have to change.
        grid.setRowText(row, artName);
        grid.refresh();
        return;
    }
}

void StylesBox::saveDisplay()
{
    // An art whose tick was left alone is not written: deleted elsewhere, it refuses nothing.
    Grid& grid = tlstarts->grid();
    // The comparison is with the stored value, not with a record of clicks: a tick taken off and
    // put back is equal again and causes no update.
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (artShown(grid, row) == grid.value(row, kArtShowStored).toBool())
            continue;
        const Db::EditedRecord art = listedArt(grid, row);
        Db::goneByName(art, [&] {
            Db::updateRecord(DBCalls::gConn(), QStringLiteral("update art set display=? where k=?"),
                             {artShown(grid, row), art.key}, art.what);
        });
    }
}

// Running this before the commit would lose changes: after a rollback the ticks would look stored,
// and the next saveDisplay would skip them.
void StylesBox::displaySaved()
{
    Grid& grid = tlstarts->grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        grid.setValue(row, kArtShowStored, artShown(grid, row));
}

// Add... is left out because it works without a current row.
void StylesBox::artbuttons()
{
    const bool current = tlstarts->grid().currentRow() >= 0;
    cmdedit->setEnabled(current);
    cmddel->setEnabled(current);
}

void StylesBox::editstyle(bool asNew)
{
    const Grid& grid = tlstarts->grid();
    const int row = grid.currentRow();
    // With no current row there is nothing to copy or edit, so the editor gets an empty key,
    // whichever command was given.
    if (row < 0) {
        runEditor(QString(), false);
        return;
    }
    const QString key = grid.text(row, kArtKey);
    if (!asNew) {
        runEditor(key, false);
        return;
    }
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Copy selected style?"),
         QStringLiteral("Do you wish to create a copy of style '") + grid.text(row, kArtName) +
             QStringLiteral("'? Choose 'No' to start with a blank template."),
         Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No | Dialogs::Cancel});
    if (answer == Dialogs::Cancel)
        return;
    // Yes passes the current art's key with asCopy set; No passes an empty key with asCopy false,
    // the same call as when no row is current.
    runEditor(answer == Dialogs::Yes ? key : QString(), answer == Dialogs::Yes);
}

void StylesBox::runEditor(const QString& artKey, bool asCopy)
{
    // exec runs an event loop of its own, in which the editor may be destroyed; the QPointer is
    // then null, and deleting null does nothing.
    QPointer<dlgStyles> editor = new dlgStyles(window());
    editor->setWindowFlag(Qt::Dialog);
    // When setstyle returns false the editor is not run, but it is still deleted and the list
    // still reloaded.
    if (editor->setstyle(artKey, asCopy)) {
        editor->setWindowModality(Qt::ApplicationModal);
        editor->exec();
    }
    delete editor.data();
    loadarts();
}

void StylesBox::cmddel_Click()
{
    Grid& grid = tlstarts->grid();
    const int row = grid.currentRow();
    if (row < 0)
        return;
    if (Dialogs::ask({QStringLiteral("Confirm Deletion"),
                      QStringLiteral("Are you sure you want to delete '") +
                          grid.text(row, kArtName) + QStringLiteral("'? This cannot be undone."),
                      Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel}) != Dialogs::Ok)
        return;
    const Db::EditedRecord art = listedArt(grid, row);
    // The art's row stays in the table with its deletion time, which loadarts filters out. The
    // grid row is removed after the update has returned, so an exception from it leaves the list
    // as it was.
    Db::goneByName(art, [&] {
        Db::updateRecord(DBCalls::gConn(),
                         QStringLiteral("update [art] set display=false, deleted=now() where k=?"),
                         {art.key}, art.what);
    });
    grid.removeRow(row);
    artbuttons();
}
