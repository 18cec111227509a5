/*
 * Edits one location in a dialog with three tabs: its address details, its rooms and its classes.
 * set_dojang takes the key, empty for a new location; showStored then fills the controls and grids
 * and keeps what it read, and savedojang hands that to LocationStore together with the current
 * values. m_changed tells whether there is anything to save, and m_loading keeps the address
 * handlers quiet while code fills their combos. When a class-time combo opened the dialog, the
 * save also has that combo reloaded and the new entry selected in it.
 */
#include "settings/ui/frmDojang.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/RecordTitle.h"
#include "core/RoutinesUser.h"
#include "core/TypedCells.h"
#include "core/TypedNumbers.h"
#include "core/ui/AfterSave.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/TypedCellEditors.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/ListCodeColours.h"
#include "lists/ui/ListCodeLists.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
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
#include "settings/LocationStore.h"
#include "settings/ui/frmDojangs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Cell that holds a row's database key. Rows added in the window have none until savedojang writes
// back the keys from the save.
const QString kDojangKey = QStringLiteral("k");
// Marks the row that addAskedRow made for the caller's combo, so that savedojang can find the key
// it was given.
const QString kAsked = QStringLiteral("THIS");
const QString kRowName = QStringLiteral("name");
const QString kRowArt = QStringLiteral("art");
// The art a class has in the database: a stored class keeps it, but one stored without an art
// may still be given one.
const QString kStoredArt = QStringLiteral("storedart");
const QString kRowRent = QStringLiteral("rent");
const QString kRowColour = QStringLiteral("color");
const QString kRowActive = QStringLiteral("active");

TypedCells::Column rentCells()
{
    return {kRowRent, QStringLiteral("Rental Rate/Hr")};
}

template <class Control> Control* dojangControl(QWidget* parent, const char* name)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

QComboBox* dojangCombo(QWidget* parent, const char* name, bool editable)
{
    auto* combo = dojangControl<QComboBox>(parent, name);
    combo->setEditable(editable);
    // Without this, pressing Enter in an editable combo would add the typed text to its list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// One colour part as drawn: a random fraction of 255, rounded.
int dojangRandomPart()
{
    // The draw lies from 0 up to but not including 1, so the result runs from 0 to 255. A draw of
    // 0.5 gives 127.5, which rounds to 128.
    return int(std::lround(QRandomGenerator::global()->generateDouble() * 255));
}

} // namespace

frmDojang::frmDojang(QWidget* parent) : QDialog(parent), RecordFrame(this, lcUi())
{
    WindowKinds::mark(this, DojangKind);
    // The window deletes itself once closed, so it must be created with new and not be used by its
    // opener afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before Form_Load fills them. Their signals are connected by then
    // too, which is why Form_Load sets m_loading.
    buildControls();
    Form_Load();
}

void frmDojang::buildControls()
{
    txtname = dojangControl<QLineEdit>(this, "txtname");
    chkactive = dojangControl<QCheckBox>(this, "chkactive");
    chkactive->setText(QStringLiteral("Active"));
    chkdisplay = dojangControl<QCheckBox>(this, "chkdisplay");
    chkdisplay->setText(QStringLiteral("Display"));
    tabs = dojangControl<QTabWidget>(this, "tabs");

    auto* plocation = dojangControl<QWidget>(tabs, "plocation");
    txtLocation = dojangControl<QLineEdit>(plocation, "txtLocation");
    txtstreet = dojangControl<QLineEdit>(plocation, "txtstreet");
    cmbsuburb = dojangCombo(plocation, "cmbsuburb", true);
    cmbstates = dojangCombo(plocation, "cmbstates", true);
    cmbcountry = dojangCombo(plocation, "cmbcountry", true);
    txtpostcode = dojangControl<QLineEdit>(plocation, "txtpostcode");
    txtphone = dojangControl<QLineEdit>(plocation, "txtphone");
    txtfax = dojangControl<QLineEdit>(plocation, "txtfax");
    cmbInstructor = dojangCombo(plocation, "cmbInstructor", false);
    auto* details = new QFormLayout(plocation);
    details->addRow(QStringLiteral("Location:"), txtLocation);
    details->addRow(QStringLiteral("Street Address:"), txtstreet);
    details->addRow(QStringLiteral("Suburb:"), cmbsuburb);
    details->addRow(QStringLiteral("State:"), cmbstates);
    details->addRow(QStringLiteral("Country:"), cmbcountry);
    details->addRow(QStringLiteral("Postcode:"), txtpostcode);
    details->addRow(QStringLiteral("Phone:"), txtphone);
    details->addRow(QStringLiteral("Fax:"), txtfax);
    details->addRow(QStringLiteral("Instructor:"), cmbInstructor);

    // Builds a tab page with a label and a "+" button above a grid. The grid and the button are
    // handed back through the two pointer references, so the members are set as a side effect of
    // the call.
    const auto listPage = [this](const char* name, const QString& label, GridView*& list,
                                 QPushButton*& add, const char* listName, const char* addName) {
        auto* page = dojangControl<QWidget>(tabs, name);
        list = dojangControl<GridView>(page, listName);
        add = dojangControl<QPushButton>(page, addName);
        add->setText(QStringLiteral("+"));
        // The width is taken from the preferred height to make the "+" button about square.
        add->setFixedWidth(add->sizeHint().height());
        auto* head = new QHBoxLayout;
        head->addWidget(new QLabel(label, page), 1);
        head->addWidget(add);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(head);
        layout->addWidget(list, 1);
        return page;
    };
    QWidget* prooms = listPage("prooms", QStringLiteral("Rooms:"), tlstrooms, cmdaddroom,
                               "tlstrooms", "cmdaddroom");
    QWidget* pclasses = listPage("pclasses", QStringLiteral("Classes:"), tlstclass, cmdaddclass,
                                 "tlstclass", "cmdaddclass");
    // settab finds a tab by its position, so this order must stay the same as the order of its key
    // list.
    tabs->addTab(plocation, QStringLiteral("Location Details"));
    tabs->addTab(prooms, QStringLiteral("Available Rooms"));
    tabs->addTab(pclasses, QStringLiteral("Classes"));

    cmdOK = dojangControl<QPushButton>(this, "cmdOK");
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = dojangControl<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Cancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Venue Name:"), this));
    top->addWidget(txtname, 1);
    top->addWidget(chkactive);
    top->addWidget(chkdisplay);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    using EventGuard::guarded;
    const auto changes = [this] { setchanged(); };
    // textEdited fires for typing only, not for setText, so loading a location does not count as
    // an edit. The title is renewed here as well because setchanged does nothing before the window
    // shows.
    connect(txtname, &QLineEdit::textEdited, this, [this] {
        retitle();
        setchanged();
    });
    for (QLineEdit* box : {txtLocation, txtstreet, txtpostcode, txtphone, txtfax})
        connect(box, &QLineEdit::textEdited, this, changes);
    // clicked is used rather than toggled because setChecked does not emit it, which leaves the
    // loading code free to set the boxes.
    for (QCheckBox* box : {chkactive, chkdisplay})
        connect(box, &QCheckBox::clicked, this, changes);
    // Unlike the signals of the text and check boxes, this one also fires when code moves the
    // index, as loadDetails does.
    connect(cmbInstructor, &QComboBox::currentIndexChanged, this, changes);
    connect(cmbsuburb, &QComboBox::currentIndexChanged, this,
            guarded(this, &frmDojang::suburbChanged));
    connect(cmbstates, &QComboBox::currentIndexChanged, this,
            guarded(this, &frmDojang::stateChanged));
    connect(cmbcountry, &QComboBox::currentIndexChanged, this,
            guarded(this, &frmDojang::countryChanged));
    connect(cmdaddroom, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { addroom(QStringLiteral("New Room")); }); });
    connect(cmdaddclass, &QPushButton::clicked, this,
            [this] { EventGuard::run([&] { addclass(QStringLiteral("New Class"), {}); }); });
    connect(cmdOK, &QPushButton::clicked, this, guarded(this, &frmDojang::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &frmDojang::cmdCancel_Click);
    for (GridView* list : {tlstrooms, tlstclass}) {
        // One handler serves both grids; the captured list tells cellEdited which of them was
        // edited.
        connect(&list->grid(), &Grid::cellEdited, this, [this, list](int row, int column) {
            EventGuard::run([&] { cellEdited(list, row, column); });
        });
        connect(list, &GridView::mouseDown, this,
                [this, list](Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y) {
                    if (buttons & Qt::LeftButton)
                        EventGuard::run([&] { listMouseDown(list, x, y); });
                });
    }
    // Connected directly, because the handler answers through the cancel pointer before the editor
    // opens.
    connect(tlstclass, &GridView::editStarting, this, &frmDojang::classEditStarting);
    TypedCells::watchEditors(*tlstrooms, {rentCells()});
}

void frmDojang::Form_Load()
{
    const struct
    {
        QComboBox* combo;
        cComboData& list;
    } lookups[] = {{cmbsuburb, DataLinks::gSuburbs()},
                   {cmbstates, DataLinks::gStates()},
                   {cmbcountry, DataLinks::gCountries()},
                   {cmbInstructor, DataLinks::gMemberNames()}};
    // Filling the combos and resetting their index emits currentIndexChanged, which the address
    // handlers must not take for a choice by the user.
    m_loading = true;
    for (const auto& lookup : lookups) {
        lookup.list.Requery();
        DataLinks::fillcombo(lookup.combo, lookup.list.Recordset(), false);
        // Leaves nothing chosen, so a new location does not start with the first entry of each
        // list.
        lookup.combo->setCurrentIndex(-1);
    }
    m_loading = false;
    ListCode::roomCols(tlstrooms->grid(), kRowName);
    ListCode::artList(tlstclass->grid(), kRowName);
    for (GridView* list : {tlstrooms, tlstclass})
        ListCode::fitshowncolumns(*list);
    m_changed = false;
    m_askedRow = -1;
    settab(QStringLiteral("Location"));
}

Grid& frmDojang::rooms() const
{
    return tlstrooms->grid();
}

Grid& frmDojang::classes() const
{
    return tlstclass->grid();
}

// --- Loading ------------------------------------------------------------------------------------

void frmDojang::set_dojang(const QString& locationKey, QWidget* caller, QComboBox* combo)
{
    // Another location asked for while this one has unsaved edits: they are not dropped unasked.
    if (isVisible() && !RecordFrame::mayclose())
        return;
    m_key = locationKey;
    // The state of the previous call is reset before anything is loaded, so a combo or asked row
    // from an earlier caller cannot be served by this one's save.
    m_askedRow = -1;
    m_combo = nullptr;
    m_caller = caller;
    m_gone = false;
    // Lifts the block that savedojang puts on OK when the location it was to save to has gone.
    Routines::allowCommand(*cmdOK, {});
    showStored();
    if (combo) {
        // The asked row is added only after showStored, which empties both grids and records the
        // stored rows. Added earlier, it would be wiped.
        m_combo = combo;
        addAskedRow();
    }
}

void frmDojang::showStored()
{
    // Used for the first load and again when a save is refused, so whatever was typed is replaced
    // by the stored values.
    m_loading = true;
    m_changed = false;
    rooms().clear();
    classes().clear();
    loadDetails();
    fillclasses();
    fillrooms();
    // Taken while the grids hold nothing but rows read from the database. savedojang passes this
    // to the save along with the rows as they stand then.
    m_loadedRows = LocationStore::loadRows(roomRows(), classRows());
    retitle();
    m_loading = false;
}

void frmDojang::loadDetails()
{
    for (QLineEdit* box : {txtname, txtLocation, txtstreet, txtpostcode, txtphone, txtfax})
        box->clear();
    for (QComboBox* combo : {cmbsuburb, cmbstates, cmbcountry}) {
        combo->setCurrentIndex(-1);
        // An editable combo can hold typed text with no item chosen, so the text is emptied as
        // well as the index.
        combo->setEditText(QString());
    }
    cmbInstructor->setCurrentIndex(-1);
    m_loaded = {};
    // A new location starts active and displayed, with all other fields empty. m_loaded stays
    // empty too, as there is no stored record behind the window.
    if (m_key.isEmpty()) {
        chkactive->setChecked(true);
        chkdisplay->setChecked(true);
        return;
    }
    m_loaded = LocationStore::load(m_key);
    if (m_loaded.isStored()) {
        const LocationStore::Details d = LocationStore::details(m_loaded);
        txtname->setText(d.name);
        txtLocation->setText(d.venue);
        txtstreet->setText(d.street);
        // Suburb, state and country are kept as text, so a value missing from the lists can still
        // be shown. The instructor is kept as a key and is selected by it.
        ComboItems::setText(cmbsuburb, d.suburb);
        ComboItems::setText(cmbstates, d.state);
        ComboItems::setText(cmbcountry, d.country);
        txtpostcode->setText(d.postcode);
        txtphone->setText(d.phone);
        txtfax->setText(d.fax);
        chkactive->setChecked(d.active);
        ComboItems::selectKey(cmbInstructor, d.instructorKey);
    }
    // The display choice is looked up by key on its own and is not one of the location's details;
    // the save likewise takes it as a separate argument.
    chkdisplay->setChecked(LocationStore::displayed(m_key));
}

void frmDojang::fillclasses()
{
    Grid& grid = classes();
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from classes where dojang=? and deleted is null"), {m_key});
    for (; !rows->eof(); rows->moveNext()) {
        const int row = grid.addRow(QString());
        grid.setValue(row, kDojangKey, rows->textOr(kDojangKey, {}));
        grid.setValue(row, kRowArt, rows->textOr(kRowArt, {}));
        // The art is held twice: the other cell follows the user's edits, while this one keeps the
        // stored value that classEditStarting goes by.
        grid.setValue(row, kStoredArt, rows->textOr(kRowArt, {}));
        grid.setValue(row, kRowName, rows->textOr(QStringLiteral("description"), {}));
        // A row without a colour keeps the grid's normal background instead of being painted with
        // colour 0.
        if (!rows->isNull(kRowColour))
            setColour(grid, row, qint32(rows->value(kRowColour).toLongLong()));
        grid.cell(row, ClassActiveColumn)
            .setCheck(rows->boolValue(kRowActive) ? Qt::Checked : Qt::Unchecked);
    }
    ListCode::fitshowncolumns(*tlstclass);
}

void frmDojang::fillrooms()
{
    Grid& grid = rooms();
    // A room that cannot be read ends the list there; the rooms read so far stay.
    EventGuard::runLogged(lcUi(), QStringLiteral("reading the rooms"), [&] {
        const auto rows = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from rooms where dojang=? and deleted is null"), {m_key});
        for (; !rows->eof(); rows->moveNext()) {
            const int row = grid.addRow(QString());
            grid.setValue(row, kDojangKey, rows->textOr(kDojangKey, {}));
            grid.setValue(row, kRowName, rows->textOr(QStringLiteral("room"), {}));
            if (!rows->isNull(kRowColour))
                setColour(grid, row, qint32(rows->value(kRowColour).toLongLong()));
            // A missing rent becomes 0.0, the same value addroom gives a new room.
            grid.setValue(row, kRowRent,
                          rows->isNull(kRowRent) ? 0.0 : rows->doubleValue(kRowRent));
        }
    });
    ListCode::fitshowncolumns(*tlstrooms);
}

std::vector<LocationStore::Room> frmDojang::roomRows() const
{
    // The rows go out in grid order, and savedojang relies on that: the key at index 2 of the
    // result is written back to grid row 2. Leaving a row out here would shift the keys of those
    // after it.
    std::vector<LocationStore::Room> rows;
    const Grid& grid = rooms();
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.push_back({grid.text(row, kDojangKey), grid.text(row, kRowName),
                        qint32(grid.value(row, kRowColour).toLongLong()),
                        grid.value(row, kRowRent).toDouble()});
    return rows;
}

std::vector<LocationStore::Class> frmDojang::classRows() const
{
    // Follows the same rule as roomRows: one entry for each grid row, in grid order, because the
    // keys come back by position.
    std::vector<LocationStore::Class> rows;
    Grid& grid = classes();
    for (int row = 0; row < grid.rowCount(); ++row)
        rows.push_back({grid.text(row, kDojangKey), grid.text(row, kRowArt),
                        grid.text(row, kRowName), qint32(grid.value(row, kRowColour).toLongLong()),
                        grid.cell(row, ClassActiveColumn).check() == Qt::Checked});
    return rows;
}

void frmDojang::addAskedRow()
{
    const QString text = ComboItems::text(m_combo);
    int row = -1;
    // Stays null for a combo with another name, such as cmbloc. No row is added then, and the
    // location itself is what the caller gets back.
    Grid* grid = nullptr;
    // The class-time dialog's combos are told apart by their names, which it gives them.
    if (m_combo->objectName() == QLatin1String("cmbname")) {
        settab(QStringLiteral("Classes"));
        // The class takes the art chosen in the calling dialog. If the caller is of another type
        // the art is empty, and addclass falls back to the first in its list.
        const auto* fields = qobject_cast<ClassTimeFields*>(m_caller.data());
        row = addclass(text, fields ? fields->artKey() : QString());
        grid = &classes();
    } else if (m_combo->objectName() == QLatin1String("cmbroom")) {
        settab(QStringLiteral("Rooms"));
        row = addroom(text);
        grid = &rooms();
    }
    if (grid && row >= 0) {
        grid->setValue(row, kAsked, true);
        // The row is remembered by its id as well as by the mark in its cell; savedojang requires
        // both to match.
        m_askedRow = grid->rowId(row);
    }
    // OK stores the location even when nothing else is edited.
    m_changed = true;
    // Called directly because setchanged ignores calls made before the window is visible, which is
    // when a caller may ask for the row.
    retitle();
}

void frmDojang::settab(const QString& tab)
{
    static const QStringList keys{QStringLiteral("Location"), QStringLiteral("Rooms"),
                                  QStringLiteral("Classes")};
    // "Rooms" gives 1, the second tab. An unknown word gives -1 and leaves the current tab in
    // front.
    const int index = int(keys.indexOf(tab));
    if (index >= 0)
        tabs->setCurrentIndex(index);
}

QString frmDojang::makesqlparam(const QString&, const QString& field) const
{
    return QStringLiteral("((") + field + QStringLiteral(") = (") + field + QStringLiteral("))");
}

// --- Editing ------------------------------------------------------------------------------------

void frmDojang::setchanged()
{
    // What is set up before the window shows is not an edit.
    if (!isVisible())
        return;
    m_changed = true;
    retitle();
}

void frmDojang::retitle()
{
    const QString name = RecordTitle::partOrNew(txtname->text(), QStringLiteral("Venue"));
    // Unsaved edits show as a star: a venue named Main Hall with changes reads "*Main Hall".
    setWindowTitle(m_changed ? QStringLiteral("*") + name : name);
}

void frmDojang::setColour(Grid& grid, int row, qint32 colour)
{
    // The number in the cell is what gets saved and the swatch is what the user sees, so both are
    // set here and colours should be changed through this method only.
    grid.setValue(row, kRowColour, colour);
    const int column = &grid == &rooms() ? RoomColourColumn : ClassColourColumn;
    GridStyle& swatch = grid.cell(row, column).style();
    swatch.backColour = ListCode::colourFromNumber(colour);
    // Without this, selecting the row would cover the colour with the selection background.
    swatch.selectedBackColour = swatch.backColour;
}

void frmDojang::setRandomColour(Grid& grid, int row)
{
    const int red = dojangRandomPart();
    const int green = dojangRandomPart();
    const int blue = dojangRandomPart();
    // Red takes the lowest byte, then green, then blue. Red 255, green 128 and blue 0 give 255 +
    // 32768 = 33023. The largest result, 16777215, fits a qint32, so it is never negative.
    setColour(grid, row, red + 256 * green + 65536 * blue);
}

int frmDojang::addclass(const QString& name, const QString& artKey)
{
    Grid& grid = classes();
    const int row = grid.addRow(QString());
    grid.setValue(row, kRowName, name);
    QString art = artKey;
    // Without an art from the caller, the first entry of the art column's drop-down list is used.
    // If that list is empty too, the row is left without one.
    if (art.isEmpty()) {
        const GridDropDownList& arts = grid.topLevel().column(ArtColumn).style().edit.list();
        if (arts.count() > 0)
            art = arts.item(0).key;
    }
    if (!art.isEmpty())
        grid.setValue(row, kRowArt, art);
    setRandomColour(grid, row);
    grid.cell(row, ClassActiveColumn).setCheck(Qt::Checked);
    // addAskedRow can get here before the window is shown, and then the row is added without
    // opening an editor.
    if (isVisible()) {
        tlstclass->setFocus();
        tlstclass->editCell(row, ClassNameColumn);
    }
    // Has no effect in a hidden window; addAskedRow sets m_changed itself for that case.
    setchanged();
    return row;
}

int frmDojang::addroom(const QString& name)
{
    Grid& grid = rooms();
    const int row = grid.addRow(QString());
    grid.setValue(row, kRowName, name);
    setRandomColour(grid, row);
    // Set at once so that the rent cell of a new room holds a number, as it does for a room that
    // was read.
    grid.setValue(row, kRowRent, 0.0);
    if (isVisible()) {
        tlstrooms->setFocus();
        tlstrooms->editCell(row, RoomNameColumn);
    }
    setchanged();
    return row;
}

void frmDojang::cellEdited(GridView* list, int row, int column)
{
    Grid& grid = list->grid();
    const bool isRooms = list == tlstrooms;
    const int nameColumn = isRooms ? RoomNameColumn : ClassNameColumn;
    // Spaces alone count as blank. The editor is opened again on the same cell, and checknames
    // repeats the test for every row on OK, which also catches names that were never edited.
    if (column == nameColumn && grid.text(row, kRowName).trimmed().isEmpty()) {
        Dialogs::inform(QString(),
                        isRooms ? QStringLiteral("The room name cannot be blank")
                                : QStringLiteral("The class name cannot be blank"),
                        Dialogs::Icon::None);
        list->editCell(row, column);
        return;
    }
    if (isRooms && column == RentColumn) {
        // Turns the typed text into an amount. Text that cannot be read is reported and the editor
        // reopened, and the rent is not replaced by a number.
        const TypedNumbers::TypedNumber rent = TypedCells::take(grid, row, rentCells());
        if (!rent.readable) {
            TypedCells::sayRefused(grid, row, rentCells());
            list->editCell(row, column);
            // Unreadable text still counts as an edit, and checknames holds back OK until it has
            // been put right.
            setchanged();
            return;
        }
        // Written back as a double, the type the loading code puts in this cell and roomRows reads
        // from it.
        grid.setValue(row, kRowRent, rent.value.value<Db::Currency>().toDouble());
    }
    setchanged();
}

void frmDojang::classEditStarting(int row, int column, bool* cancel)
{
    // Only a stored class that already has an art is locked. One stored without an art can be
    // given one, and the next save locks it, because savedojang then copies the art into the
    // stored-art cell.
    if (column != ArtColumn || classes().text(row, kDojangKey).isEmpty() ||
        classes().text(row, kStoredArt).isEmpty())
        return;
    *cancel = true;
    Dialogs::ask({QStringLiteral("Cannot change style for classes"),
                  QStringLiteral("Cannot change the style for this class"), Dialogs::Icon::Critical,
                  Dialogs::Ok});
}

void frmDojang::listMouseDown(GridView* list, double x, double y)
{
    const GridHit hit = list->hitTest(x, y);
    const int colourColumn = list == tlstrooms ? RoomColourColumn : ClassColourColumn;
    // The colour cell has no editor of its own; a left click on it opens the colour dialog.
    if (hit.row >= 0 && hit.column == colourColumn)
        chooseColour(list->grid(), hit.row);
}

void frmDojang::chooseColour(Grid& grid, int row)
{
    const qint32 current = qint32(grid.value(row, kRowColour).toLongLong());
    const std::optional<qint32> chosen = Dialogs::provider().colour(current);
    // Cancelling, or picking the colour the row already has, leaves the window unchanged, so
    // closing it raises no question.
    if (!chosen || *chosen < 0 || *chosen == current)
        return;
    setColour(grid, row, *chosen);
    setchanged();
}

// --- Address ------------------------------------------------------------------------------------

void frmDojang::suburbChanged()
{
    if (!isVisible() || m_loading)
        return;
    // Only the suburb is passed on, so state, country and postcode are all taken from the row
    // found for it.
    populateregion(ComboItems::currentKey(cmbsuburb), QString(), QString());
    setchanged();
}

void frmDojang::stateChanged()
{
    if (m_loading || !isVisible())
        return;
    // The chosen state is kept and narrows the search; country and postcode follow from the row
    // found.
    populateregion(ComboItems::currentKey(cmbsuburb), ComboItems::currentKey(cmbstates), QString());
    setchanged();
}

void frmDojang::countryChanged()
{
    // There is no visibility test here because populateregion and setchanged each make their own.
    if (m_loading)
        return;
    populateregion(ComboItems::currentKey(cmbsuburb), ComboItems::currentKey(cmbstates),
                   ComboItems::currentKey(cmbcountry));
    setchanged();
}

void frmDojang::populateregion(const QString& suburb, const QString& state, const QString& country)
{
    if (!isVisible())
        return;
    // Setting the state and country below moves their combos, and without this flag their handlers
    // would start another search from inside this one.
    m_loading = true;
    const auto found = DataLinks::firstPostcodeRow(suburb, state, country);
    if (found) {
        // An empty argument marks a field the user did not just choose, so it may be overwritten.
        // A field passed with a key is left alone, while the postcode is replaced whenever a row
        // is found.
        if (state.isEmpty())
            ComboItems::setText(cmbstates, found->state);
        if (country.isEmpty())
            ComboItems::setText(cmbcountry, found->country);
        txtpostcode->setText(found->postcode);
    }
    m_loading = false;
}

// --- Saving and closing -------------------------------------------------------------------------

bool frmDojang::checknames()
{
    // Rents are checked before names, and the check stops at the first problem. Its tab is brought
    // to the front, so the user corrects one cell for each press of OK.
    if (!TypedCells::readableOrSay(tlstrooms->grid(), {rentCells()})) {
        settab(QStringLiteral("Rooms"));
        tlstrooms->setFocus();
        return false;
    }
    for (GridView* list : {tlstrooms, tlstclass}) {
        Grid& grid = list->grid();
        const int nameColumn = list == tlstrooms ? RoomNameColumn : ClassNameColumn;
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (!grid.text(row, kRowName).trimmed().isEmpty())
                continue;
            settab(list == tlstrooms ? QStringLiteral("Rooms") : QStringLiteral("Classes"));
            list->setFocus();
            // The tab must be in front and the grid focused before the editor is opened on the
            // blank name.
            list->editCell(row, nameColumn);
            return false;
        }
    }
    return true;
}

// Returns true when the window must stay open and false when it may close: after a save, with
// nothing to save, or when the user gives up the edits. A refused or failed save leaves by
// exception, so cmdOK_Click does not reach its close.
bool frmDojang::savedojang()
{
    // An unchanged location is not written at all. A location opened for a combo counts as changed
    // from the start.
    if (!m_changed)
        return false;
    // Stored trimmed: a name of spaces alone would be stored as none.
    if (txtname->text().trimmed().isEmpty()) {
        const bool close =
            Dialogs::ask({QStringLiteral("Venue name is Mandatory"),
                          QStringLiteral("A venue name is required, if you close the window now, "
                                         "your changes will be lost. Do you wish to close the "
                                         "window?"),
                          Dialogs::Icon::None, Dialogs::Yes | Dialogs::No}) == Dialogs::Yes;
        if (!close) {
            txtname->setFocus();
            return true;
        }
        m_changed = false; // the edits are given up
        return false;
    }
    // The values are matched to the fields by position, and nearly all are strings, so two swapped
    // ones would still compile and end up in each other's field.
    LocationStore::Details details{txtname->text(),          txtLocation->text(),
                                   txtstreet->text(),        cmbsuburb->currentText(),
                                   cmbstates->currentText(), cmbcountry->currentText(),
                                   txtpostcode->text(),      txtphone->text(),
                                   txtfax->text(),           ComboItems::currentKey(cmbInstructor),
                                   chkactive->isChecked()};
    LocationStore::Saved saved;
    try {
        saved = LocationStore::save(m_key, m_loaded, details, roomRows(), classRows(), m_loadedRows,
                                    chkdisplay->isChecked(), Routines::gUser());
    } catch (const Db::RecordElsewhereError& refused) {
        // A new location has no stored record to reload, so the error goes on as it is and the
        // typed values stay.
        if (m_key.isEmpty())
            throw;
        if (LocationStore::exists(m_key)) {
            // The location is still there, so the window is reloaded with the stored values before
            // the error is passed on. The user's edits are replaced and have to be made again.
            showStored();
            throw;
        }
        // The location itself is gone: nothing is left to save to. One stamped deleted shows
        // as stored; one deleted outright keeps what was typed in sight.
        const Db::EditedRecord record = m_loaded.record();
        m_gone = true;
        if (LocationStore::load(m_key).isStored()) {
            showStored();
        } else {
            // Nothing can be stored any more, so the window stops counting as changed although the
            // typed values remain visible.
            m_changed = false;
            retitle();
        }
        Routines::allowCommand(*cmdOK, Db::nothingToSaveTo(QStringLiteral("location")));
        // The message is built from the record taken before showStored, which replaces m_loaded.
        throw Db::RecordGoneError(Db::recordGoneMessage(record), 0, refused.sql());
    }

    // Stored: the window now holds the keys the rows were given.
    m_key = saved.locationKey;
    QString askedKey;
    Grid& roomGrid = rooms();
    Grid& classGrid = classes();
    for (int row = 0; row < roomGrid.rowCount(); ++row) {
        // With its new key in the grid, a room added in this window is handed to the next save as
        // a stored one instead of as new again.
        rooms().setValue(row, kDojangKey, saved.roomKeys[size_t(row)]);
        if (rooms().rowId(row) == m_askedRow && rooms().value(row, kAsked).toBool())
            askedKey = saved.roomKeys[size_t(row)];
    }
    for (int row = 0; row < classGrid.rowCount(); ++row) {
        classGrid.setValue(row, kDojangKey, saved.classKeys[size_t(row)]);
        // The art just saved becomes the stored art, which locks it for the rest of this window's
        // life as well.
        classGrid.setValue(row, kStoredArt, classGrid.text(row, kRowArt));
        if (classGrid.rowId(row) == m_askedRow && classGrid.value(row, kAsked).toBool())
            askedKey = saved.classKeys[size_t(row)];
    }
    // The fields as stored now, changes made elsewhere to other fields among them.
    m_loading = true;
    // The save is already done at this point, so the texts passed here tell the user that it
    // succeeded even if reading the location back does not.
    AfterSave::refresh(lcUi(),
                       {.title = QStringLiteral("Location Saved"),
                        .saved = QStringLiteral("The location was saved"),
                        .unread = QStringLiteral("the location as stored"),
                        .then = QStringLiteral("Close the location and open it again before "
                                               "changing it further.")},
                       [this] {
                           loadDetails();
                           // This must follow the loops above, because the rows are looked up with
                           // the keys those have just written into the grids.
                           m_loadedRows = LocationStore::loadRows(roomRows(), classRows());
                       });
    m_loading = false;
    // Other windows' location lists are refilled only if the display choice changed.
    if (saved.displayChanged)
        Routines::refilldojangsall();
    if (m_combo)
        updateCaller(askedKey);
    // Cleared at the end because the reload above can move the instructor combo, whose signal
    // marks the window as changed.
    m_changed = false;
    return false;
}

void frmDojang::updateCaller(const QString& askedKey)
{
    // Only a class-time editor can reload its combo; for another caller, or one that has gone,
    // nothing is done.
    auto* editor = qobject_cast<ClassTimeEditor*>(m_caller.data());
    if (!editor)
        return;
    editor->reloadcombo(m_combo);
    // Tested again because the reload runs the caller's own code.
    if (!m_combo)
        return;
    // A location combo gets this location's key. A class or room combo gets the key of the row
    // added for it, and keeps its selection if no such row was saved.
    if (m_combo->objectName() == QLatin1String("cmbloc"))
        ComboItems::selectKey(m_combo, m_key);
    else if (!askedKey.isEmpty())
        ComboItems::selectKey(m_combo, askedKey);
}

void frmDojang::cmdOK_Click()
{
    // A failed check skips the save as well as the close. savedojang answers true for staying
    // open, hence the negation.
    if (checknames() && !savedojang())
        close();
    // Runs even if the window was just closed: close only schedules the deletion, so the object is
    // still alive here. Open venue lists are refreshed whether or not something was stored.
    for (QWidget* window : WindowFactory::loadedOfKind(DojangsKind)) {
        if (auto* list = qobject_cast<frmDojangs*>(window))
            list->update_venues();
    }
}

void frmDojang::cmdCancel_Click()
{
    // Cleared before closing, so that Cancel drops the edits without the question about saving
    // them.
    m_changed = false;
    close();
}

void frmDojang::reject()
{
    // Escape ends in reject, whose default only hides a dialog. Sending it through Cancel closes
    // the window properly and drops the edits the same way.
    cmdCancel_Click();
}

RecordFrame::CloseQuestion frmDojang::closeQuestion() const
{
    // For a venue named Main Hall the question reads "Do you want to save changes to Main Hall?",
    // using the name as typed, not as stored.
    return {.title = QStringLiteral("Confirmation"),
            .text = QStringLiteral("Do you want to save changes to ") + txtname->text() +
                    QStringLiteral("?")};
}

void frmDojang::recordClosed()
{
    m_changed = false;
    // Text that matches no entry in the caller's list is still unresolved, so the focus goes back
    // to that combo. An empty or matching one is left alone.
    if (m_combo && !ComboItems::text(m_combo).trimmed().isEmpty() && !ComboItems::inList(m_combo))
        m_combo->setFocus();
}
