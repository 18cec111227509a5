/*
 * Edits one art, whether new, stored or copied from another: its name, rating period, icon, logo,
 * grades and ratings. setstyle fills the boxes and grids, which then hold the working state, while
 * chosen icon files wait in m_newicons. Edits end in change, which sets m_changed and has
 * enablebuttons decide whether OK is allowed. OK runs savestyle, which gathers everything with
 * collect, passes it to ArtStore and then has announce refresh the rest of the program. The values
 * first read and first shown are kept beside the working state and travel with the save.
 */
#include "grading/ui/dlgStyles.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/AfterSave.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/frmback.h"
#include "grading/ArtStore.h"
#include "grading/GradingLog.h"
#include "grading/ui/GradeLadder.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/ListCodeArtEditor.h"
#include "lists/ui/ListCodeColours.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"
#include "platform/imagebox/ui/ImageBoxView.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "schedule/Ratings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent given here owns the control, so the dialog has nothing to delete itself.
template <class Control> Control* named(QWidget* parent, const char* name)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const char* themeIcon,
                           const QString& tip)
{
    auto* button = named<QToolButton>(parent, name);
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(themeIcon));
    // A theme without the icon gives a null one; the button then shows its tip as text instead of
    // staying blank.
    if (icon.isNull()) {
        button->setText(tip);
    } else {
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setToolTip(tip);
    return button;
}

// A list with its buttons in a column beside it.
QHBoxLayout* listWithButtons(QWidget* list, std::initializer_list<QToolButton*> buttons)
{
    auto* column = new QVBoxLayout;
    for (QToolButton* button : buttons)
        column->addWidget(button);
    column->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(column);
    return row;
}

// An art icon file in the database that names none: empty, or the text "null" older data holds.
QString iconPath(const Db::Recordset& art)
{
    const QString path = art.textOr(QStringLiteral("icon"), QString());
    return path.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0 ? QString() : path;
}

const QString kPoints = QStringLiteral("points");

// The days of attendance a rating counts: up to ten years back. A blank box has no "none" to be
// stored as (it would count today alone), so it is refused.
const TypedNumbers::NumberRule kRatingDaysRule =
    TypedNumbers::NumberRule::leadingCount(0, 3650, true);
const QString kRatingDaysCaption = QStringLiteral("Calculate based on last ... days");

} // namespace

dlgStyles::dlgStyles(QWidget* parent) : QDialog(parent), RecordFrame(this, lcGrading())
{
    WindowKinds::mark(this, StylesKind);
    setModal(true);
    // Must come before the lines below: grades() and ratings() reach the grids through the views
    // made here, and enablebuttons reads both grids and the buttons. The lists stay empty until
    // setstyle is called.
    buildControls();

    QString sortKey;
    ListCode::gradeCols(grades(), sortKey);
    QString ratingSort;
    ListCode::ratingCols(ratings(), ratingSort);
    for (GridView* list : {tlstBelts, tlstratings})
        ListCode::fitshowncolumns(*list);
    enablebuttons();
}

dlgStyles::~dlgStyles() = default;

// Const for the dialog only: the grid handed out can be changed, which is how the const helpers
// and the handlers share one accessor.
Grid& dlgStyles::grades() const
{
    return tlstBelts->grid();
}

Grid& dlgStyles::ratings() const
{
    return tlstratings->grid();
}

void dlgStyles::buildControls()
{
    txtname = named<QLineEdit>(this, "txtname");
    txtname->setMaxLength(200);
    txtrating = named<QLineEdit>(this, "txtrating");
    txtrating->setMaximumWidth(60);
    articon = named<QLabel>(this, "articon");
    articon->setFixedSize(32, 32);
    articon->setAlignment(Qt::AlignCenter);
    articon->setFrameShape(QFrame::StyledPanel);
    // A label has no double-click signal, so the icon and the logo report theirs through
    // eventFilter.
    articon->installEventFilter(this);
    // The view shows m_logo itself rather than a picture of its own, so code that changes m_logo
    // calls dbpic->refresh afterwards.
    dbpic = new ImageBoxView(m_logo, this);
    dbpic->setObjectName(QStringLiteral("dbpic"));
    dbpic->setToolTip(QStringLiteral("For best results, ensure height=width "));
    dbpic->setFixedSize(96, 96);
    dbpic->installEventFilter(this);
    cmdchangeicon = named<QPushButton>(this, "cmdchangeicon");
    cmdchangeicon->setText(QStringLiteral("Change Icon"));
    Command1 = named<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("Change Logo"));

    tlstBelts = named<GridView>(this, "tlstBelts");
    tlstBelts->installEventFilter(this);
    tlstratings = named<GridView>(this, "tlstratings");
    cmdAdd = pictureButton(this, "cmdAdd", "list-add", QStringLiteral("Add"));
    cmdDelete = pictureButton(this, "cmdDelete", "list-remove", QStringLiteral("Delete"));
    cmdup = pictureButton(this, "cmdup", "go-up", QStringLiteral("Up"));
    cmddown = pictureButton(this, "cmddown", "go-down", QStringLiteral("Down"));
    cmdradd = pictureButton(this, "cmdradd", "list-add", QStringLiteral("Add"));
    cmdrdelete = pictureButton(this, "cmdrdelete", "list-remove", QStringLiteral("Delete"));
    cmdOK = named<QPushButton>(this, "cmdOK");
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = named<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Cancel"));
    clrrating = named<ColourPicker>(this, "clrrating");
    // The picker stays hidden and serves both lists; chooseColour opens it by clicking it from
    // code.
    clrrating->hide();

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Style Name:"), this), 0, 0);
    top->addWidget(txtname, 0, 1, 1, 3);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Calculate based on last"), this));
    period->addWidget(txtrating);
    period->addWidget(new QLabel(QStringLiteral("days"), this));
    period->addStretch();
    top->addLayout(period, 1, 1, 1, 3);
    top->addWidget(articon, 2, 1);
    top->addWidget(cmdchangeicon, 2, 2);
    top->addWidget(dbpic, 0, 4, 3, 1);
    top->addWidget(Command1, 3, 4);
    top->setColumnStretch(3, 1);

    QHBoxLayout* gradeRow = listWithButtons(tlstBelts, {cmdAdd, cmdDelete, cmdup, cmddown});
    QHBoxLayout* ratingRow = listWithButtons(tlstratings, {cmdradd, cmdrdelete});

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Levels (From Lowest to Highest):"), this));
    layout->addLayout(gradeRow, 3);
    layout->addWidget(new QLabel(QStringLiteral("Ratings:"), this));
    layout->addLayout(ratingRow, 2);
    layout->addLayout(bottom);
    resize(620, 560);

    // Wraps a handler so that an exception it throws ends in the guard, which tells the user.
    // savestyle relies on this when it rethrows after a conflict.
    const auto guard = [this](auto handler) { return EventGuard::guarded(this, handler); };
    connect(txtname, &QLineEdit::textChanged, this, guard(&dlgStyles::txtname_Change));
    connect(txtrating, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            change();
    });
    TypedBoxes::keepNumber(txtrating, kRatingDaysRule);
    connect(cmdchangeicon, &QPushButton::clicked, this, guard(&dlgStyles::cmdchangeicon_Click));
    connect(Command1, &QPushButton::clicked, this, guard(&dlgStyles::Command1_Click));
    connect(cmdAdd, &QToolButton::clicked, this, guard(&dlgStyles::cmdAdd_Click));
    connect(cmdDelete, &QToolButton::clicked, this, guard(&dlgStyles::cmdDelete_Click));
    connect(cmdup, &QToolButton::clicked, this, guard(&dlgStyles::cmdup_Click));
    connect(cmddown, &QToolButton::clicked, this, guard(&dlgStyles::cmddown_Click));
    connect(cmdradd, &QToolButton::clicked, this, guard(&dlgStyles::cmdradd_Click));
    connect(cmdrdelete, &QToolButton::clicked, this, guard(&dlgStyles::cmdrdelete_Click));
    connect(cmdOK, &QPushButton::clicked, this, guard(&dlgStyles::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, guard(&dlgStyles::cmdCancel_Click));
    connect(clrrating, &ColourPicker::colourChanged, this, guard(&dlgStyles::applyColour));

    connect(tlstBelts, &GridView::rowDoubleClicked, this, guard(&dlgStyles::tlstBelts_DblClick));
    connect(&grades(), &Grid::cellEdited, this, guard(&dlgStyles::tlstBelts_CellEdited));
    // Selecting grades goes through a handler that can count as an edit, while selecting ratings
    // only refreshes the buttons.
    connect(tlstBelts, &GridView::userSelectionChanged, this,
            guard(&dlgStyles::tlstBelts_SelectionChanged));
    connect(&grades(), &Grid::currentRowChanged, this, [this] { enablebuttons(); });
    connect(tlstratings, &GridView::rowDoubleClicked, this,
            guard(&dlgStyles::tlstratings_DblClick));
    connect(&ratings(), &Grid::cellEdited, this, [this] { change(); });
    connect(tlstratings, &GridView::userSelectionChanged, this, [this] { enablebuttons(); });
}

// --- Loading ---------------------------------------------------------------------------------

bool dlgStyles::setstyle(const QString& key, bool asCopy)
{
    // Held until the function returns, whichever way, so that filling the name and days boxes is
    // not taken for typing. The rollback puts the earlier value back.
    const QScopedValueRollback loading(m_loading, true);
    clearArt();
    // Set after clearArt, which empties it, and before loadArt, which reads the art by it.
    m_artkey = key;
    if (!key.isEmpty() && !loadArt()) {
        Dialogs::ask({QStringLiteral("Internal error"), QStringLiteral("Missing Key Value"),
                      Dialogs::Icon::Critical, Dialogs::Ok});
        m_artkey.clear();
        return false;
    }
    if (key.isEmpty()) {
        txtname->setText(QStringLiteral("New Style"));
        // What a save of the untouched box stores, shown rather than a blank.
        txtrating->setText(QStringLiteral("0"));
        // The proposed name is selected whole, so the first key typed replaces it.
        txtname->setFocus();
        txtname->selectAll();
    } else if (asCopy) {
        makeCopy();
    }
    // Taken through collect so that the snapshot has the same form as what a later save gathers. A
    // new art or a copy has an empty key here and keeps an empty snapshot, because there is no
    // stored record to compare it with.
    if (!m_artkey.isEmpty())
        m_shown = collect();
    setWindowTitle(txtname->text());
    showArtIcon();
    // Set last, so nothing raised during the filling counts as an edit. A copy starts as changed
    // and can be saved at once; a new or stored art waits for a first edit before OK is allowed.
    m_changed = asCopy;
    enablebuttons();
    return true;
}

// Empties the working state and also the values kept for comparison, so nothing of the art shown
// before can reach the next save. The placeholder counter is left to run on, which keeps
// placeholders distinct for as long as the dialog lives.
void dlgStyles::clearArt()
{
    m_artkey.clear();
    m_iconfile.clear();
    m_newicons.clear();
    m_logo.clear();
    dbpic->refresh();
    txtname->clear();
    txtrating->clear();
    m_artRead.clear();
    m_gradesRead.clear();
    m_shown = {};
    grades().clear();
    ratings().clear();
    m_gradeSelection.clear();
}

bool dlgStyles::loadArt()
{
    const auto art = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [art] where [k] = ?"), {m_artkey});
    // Returns before any box is filled; setstyle then reports the missing key and leaves the
    // dialog empty.
    if (art->eof())
        return false;
    m_iconfile = iconPath(*art);
    // The stored values as they were at loading, kept for attachRead to send along with a save.
    m_artRead = Db::storedFields(DBCalls::gConn(),
                                 {QStringLiteral("[art]"), QStringLiteral("k"), m_artkey, {}, {}},
                                 ArtStore::artColumns());
    if (!art->isNull(QStringLiteral("logo"))) {
        // Run apart from the rest so that a stored logo that cannot be read is logged while the
        // name, grades and ratings still load.
        EventGuard::runLogged(
            lcUi(), QStringLiteral("reading the logo of art %1").arg(m_artkey), [&] {
                m_logo.importBytes(art->value(QStringLiteral("logo")).toByteArray(),
                                   ImageBox::StoredFormat);
            });
        dbpic->refresh();
    }
    txtname->setText(art->textOr(QStringLiteral("name"), QString()));
    // A null period is shown as 0, because the rule of this box refuses a blank and the art could
    // not be saved untouched.
    txtrating->setText(QString::number(art->isNull(QStringLiteral("ratingdays"))
                                           ? 0
                                           : art->longValue(QStringLiteral("ratingdays"))));
    loadGrades();
    loadRatings();
    return true;
}

void dlgStyles::loadGrades()
{
    const auto belts = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [belts] where [art] = ? order by [level]"), {m_artkey});
    ListCode::fillGrades(grades(), *belts);
    // A deleted grade is listed without its colour; keep it, so that reinstating it does not
    // turn it white.
    QHash<QString, qint64> colours;
    QHash<QString, QString> icons;
    // fillGrades has already run through the records, so the second pass starts from the first one
    // again. It gathers by key what the grid lacks, since the rows are matched by key below and
    // not by position.
    for (belts->moveFirst(); !belts->eof(); belts->moveNext()) {
        const QString k = belts->textOr(QStringLiteral("k"), QString());
        if (!belts->isNull(QStringLiteral("colour")))
            colours.insert(k, belts->longValue(QStringLiteral("colour")));
        icons.insert(k, belts->textOr(QStringLiteral("icon"), QString()));
        QVariantList read;
        // Takes the first and last character off each column name, the brackets in a name such as
        // "[level]": 7 characters, of which mid(1, 5) leaves "level". The values stay in the order
        // of gradeColumns.
        for (const QString& column : ArtStore::gradeColumns())
            read << belts->value(column.mid(1, column.size() - 2));
        m_gradesRead.insert(k, read);
    }
    Grid& grid = grades();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString k = GradeLadder::key(grid, row);
        // Fills in only a colour the list left out; a colour already in the row stands.
        if (!grid.hasValue(row, QStringLiteral("color")) && colours.contains(k))
            grid.setValue(row, QStringLiteral("color"), colours.value(k));
        // makeCopy reads this path to give the copied grade an icon of its own.
        grid.setValue(row, QStringLiteral("iconpath"), icons.value(k));
    }
    ListCode::fitshowncolumns(*tlstBelts);
}

void dlgStyles::loadRatings()
{
    // The editor's own query: the shared ratings list keeps every art's ratings.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from ratings where artk = ? and deleted is null order by points "
                       "desc"),
        {m_artkey});
    ListCode::fillRatings(ratings(), *rows);
    ListCode::fitshowncolumns(*tlstratings);
}

void dlgStyles::makeCopy()
{
    // Turns the loaded art into an unsaved one: without keys, the art, its grades and its ratings
    // are stored as new records. Name, period and logo stay in the controls as the copy's starting
    // values. The values read are dropped, since they belong to the art copied from.
    m_artkey.clear();
    m_artRead.clear();
    m_gradesRead.clear();
    Grid& grid = grades();
    // Goes from the last row up because removing a row moves the ones after it. Grades marked
    // deleted are not copied.
    for (int row = grid.rowCount() - 1; row >= 0; --row) {
        if (GradeLadder::isMarkedDeleted(grid, row)) {
            grid.removeRow(row);
            continue;
        }
        // Must come before gradeIconOwner, which would otherwise return the key of the original
        // grade instead of a placeholder for the copy.
        grid.clearValue(row, QStringLiteral("k"));
        const QString icon = grid.text(row, QStringLiteral("iconpath"));
        if (!icon.isEmpty())
            m_newicons.choose(PendingIcons::OwnerKind::Grade, gradeIconOwner(row), icon);
    }
    for (int row = 0; row < ratings().rowCount(); ++row)
        ratings().clearValue(row, QStringLiteral("k"));
    // So that the shared icon list shows the copy's icon under its new key too.
    if (!m_iconfile.isEmpty())
        m_newicons.choose(PendingIcons::OwnerKind::Art, QString(), m_iconfile);
}

// --- State -----------------------------------------------------------------------------------

void dlgStyles::change()
{
    m_changed = true;
    enablebuttons();
}

void dlgStyles::enablebuttons()
{
    const Grid& belts = grades();
    // Moving works on the current row, so it is offered only when exactly one grade is selected
    // and there is a current one.
    const bool oneCurrent = belts.currentRow() >= 0 && belts.selectedCount() == 1;
    cmdup->setEnabled(oneCurrent);
    // The rows are sorted by level, so the last has nothing to trade places with. Up stays enabled
    // on the first row, where moveCurrent finds no target and nothing changes.
    cmddown->setEnabled(oneCurrent && belts.currentRow() != belts.rowCount() - 1);
    cmdDelete->setEnabled(belts.selectedCount() > 0);
    cmdrdelete->setEnabled(ratings().selectedCount() > 0);
    // The first reason that applies is given for refusing OK; an empty one allows it. A name of
    // blanks only counts as missing.
    Routines::allowCommand(*cmdOK, !m_changed ? QStringLiteral("Nothing has been changed.")
                                   : txtname->text().trimmed().isEmpty()
                                       ? QStringLiteral("Type the Style Name.")
                                       : QString());
    // Remembered on each refresh so that tlstBelts_SelectionChanged can tell a new selection from
    // the same one reported again.
    m_gradeSelection = selectedGradeIds();
}

// Row ids rather than row indexes, because sorting moves rows and the same grades would then look
// like another selection.
QSet<int> dlgStyles::selectedGradeIds() const
{
    QSet<int> ids;
    const Grid& grid = grades();
    for (int index = 0; index < grid.selectedCount(); ++index)
        ids.insert(grid.rowId(grid.selectedRow(index)));
    return ids;
}

void dlgStyles::txtname_Change()
{
    setWindowTitle(txtname->text());
    if (!m_loading)
        change();
}

void dlgStyles::showArtIcon()
{
    QPixmap picture;
    // A chosen but unsaved icon comes before the stored one. The key may be empty for a new art,
    // which does no harm to the search, as an art's entry is matched without its key.
    if (const PendingIcons::Entry* pending =
            m_newicons.find(PendingIcons::OwnerKind::Art, m_artkey))
        picture = QPixmap::fromImage(pending->picture);
    else
        picture = DataLinks::storedIcon(QStringLiteral("art|") + m_artkey).pixmap(16, 16);
    articon->setPixmap(picture);
}

// --- Grades ----------------------------------------------------------------------------------

void dlgStyles::cmdAdd_Click()
{
    // The row returned is the one after sorting, so the name editor opens on the new grade itself.
    // A list that is not visible gets no editor.
    const int row = GradeLadder::addGrade(grades());
    tlstBelts->setFocus();
    if (tlstBelts->isVisible())
        tlstBelts->editCell(row, GradeLadder::NameColumn);
    change();
}

void dlgStyles::cmdDelete_Click()
{
    if (GradeLadder::deleteSelected(grades(), Clock::now()))
        change();
}

void dlgStyles::cmdup_Click()
{
    if (GradeLadder::moveCurrent(grades(), true))
        change();
}

void dlgStyles::cmddown_Click()
{
    if (GradeLadder::moveCurrent(grades(), false))
        change();
}

void dlgStyles::tlstBelts_DblClick(int row, int column)
{
    if (row < 0)
        return;
    Grid& grid = grades();
    // A grade marked deleted answers a double-click only with the offer to reinstate it, whatever
    // the column; its icon and colour cannot be changed until then.
    if (GradeLadder::isMarkedDeleted(grid, row)) {
        const Dialogs::Button answer =
            Dialogs::ask({QStringLiteral("Reinstate Grade"),
                          QStringLiteral("Do you wish to reinstate grade '") +
                              grid.text(row, QStringLiteral("description")) + QStringLiteral("'?"),
                          Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel});
        if (answer == Dialogs::Ok) {
            GradeLadder::reinstate(grid, row);
            change();
        }
        return;
    }
    if (column == GradeLadder::IconColumn) {
        const QString path = Dialogs::provider().openFile(
            {QStringLiteral("Select icon file"), QString(), QStringLiteral("Icons (*.ico)"), {}});
        if (!path.isEmpty()) {
            // setgradeicon works on the current row, so the row clicked has to be made current
            // first.
            grid.setCurrentRow(row);
            setgradeicon(path);
        }
    } else if (column == GradeLadder::ColourColumn) {
        chooseColour(grid, row, false);
    }
}

// Gives the name under which a grade's icon waits: its key, or for an unsaved grade a placeholder
// made on first need and kept in the row. The first such grade gets "new-1", the next "new-2", and
// asking again for the first still gives "new-1". collect sends the placeholder with both the
// grade and the icon, which ties the two together in the save.
QString dlgStyles::gradeIconOwner(int row)
{
    Grid& grid = grades();
    const QString k = GradeLadder::key(grid, row);
    if (!k.isEmpty())
        return k;
    if (!grid.hasValue(row, QStringLiteral("random")))
        grid.setValue(row, QStringLiteral("random"),
                      QStringLiteral("new-%1").arg(++m_placeholders));
    return grid.text(row, QStringLiteral("random"));
}

void dlgStyles::setgradeicon(const QString& path)
{
    Grid& grid = grades();
    const int row = grid.currentRow();
    if (row < 0)
        return;
    const QString owner = gradeIconOwner(row);
    if (!m_newicons.choose(PendingIcons::OwnerKind::Grade, owner, path)) {
        qCInfo(lcUi) << "the grade icon file" << path << "holds no picture";
        return;
    }
    change();
    // Cannot be null here, since choose has just stored an entry for this very owner.
    const PendingIcons::Entry* entry = m_newicons.find(PendingIcons::OwnerKind::Grade, owner);
    grid.cell(row, GradeLadder::IconColumn).style().picture =
        QIcon(QPixmap::fromImage(entry->picture));
}

void dlgStyles::tlstBelts_CellEdited(int row, int column)
{
    Grid& grid = grades();
    // The column is identified by its key, so the check does not depend on where the column stands
    // in the list.
    const QString key = grid.columnLevelOfRow(row).column(column).key();
    static const QStringList requirements{kPoints, QStringLiteral("months"), QStringLiteral("age")};
    // 0 is no requirement at all.
    if (requirements.contains(key, Qt::CaseInsensitive) && grid.text(row, key) == u"0")
        grid.clearValue(row, key);
    change();
}

void dlgStyles::tlstBelts_SelectionChanged()
{
    // A different set of selected grades counts as a change to the art; the same set only
    // refreshes the buttons.
    if (selectedGradeIds() != m_gradeSelection)
        change();
    else
        enablebuttons();
}

// --- Ratings ---------------------------------------------------------------------------------

void dlgStyles::cmdradd_Click()
{
    Grid& grid = ratings();
    int points = 0;
    if (grid.selectedCount() > 0)
        points = std::max(grid.value(grid.selectedRow(0), kPoints).toInt() - 1, 0);
    const int added = grid.addRow(QString());
    // The id finds the row again after sortNow has moved it.
    const int id = grid.rowId(added);
    grid.setValue(added, kPoints, points);
    grid.setValue(added, QStringLiteral("color"), 0);
    grid.cell(added, RatingNameColumn).style().textColour = ListCode::colourFromNumber(0);
    GridStyle& swatch = grid.cell(added, RatingColourColumn).style();
    swatch.backColour = ListCode::colourFromNumber(0);
    swatch.selectedBackColour = ListCode::colourFromNumber(0);
    grid.sortNow();
    const int row = grid.rowOfId(id);
    grid.clearSelection();
    grid.setRowSelected(row, true);
    grid.setCurrentRow(row);
    tlstratings->setFocus();
    if (tlstratings->isVisible())
        tlstratings->editCell(row, RatingNameColumn);
    change();
}

void dlgStyles::cmdrdelete_Click()
{
    Grid& grid = ratings();
    // Backwards, because both removing a row and deselecting it shorten the selection being
    // walked.
    for (int index = grid.selectedCount() - 1; index >= 0; --index) {
        const int row = grid.selectedRow(index);
        if (grid.text(row, QStringLiteral("k")).isEmpty()) {
            grid.removeRow(row);
        } else {
            // Kept out of sight for the save, which stamps it deleted.
            grid.setRowSelected(row, false);
            // The filter value 1 is the mark itself: collect reads it back as hidden. The row is
            // deselected first so that a rating out of sight no longer counts for the Delete
            // button or as the base of a new rating.
            grid.setFilterValue(row, 1);
        }
    }
    change();
}

void dlgStyles::tlstratings_DblClick(int row, int column)
{
    if (row >= 0 && column == RatingColourColumn)
        chooseColour(ratings(), row, true);
}

// --- Colours, icons and the logo -------------------------------------------------------------

void dlgStyles::chooseColour(Grid& grid, int row, bool rating)
{
    // The picker reports its colour by signal, without saying for which cell, so the target is
    // left in members for applyColour. The row is held by id, not by index.
    m_colourGrid = &grid;
    m_colourRowId = grid.rowId(row);
    m_colourRating = rating;
    clrrating->setColour(qint32(grid.value(row, QStringLiteral("color")).toLongLong()));
    clrrating->click(); // reports only a colour other than the row's
    // Ends the target, so that applyColour ignores a later signal. This counts on click returning
    // only when the choice is over.
    m_colourGrid = nullptr;
}

void dlgStyles::applyColour(qint32 colour)
{
    if (!m_colourGrid)
        return;
    Grid& grid = *m_colourGrid;
    const int row = grid.rowOfId(m_colourRowId);
    if (row < 0)
        return;
    // A rating also shows its name in the chosen colour, while a grade changes only its swatch.
    if (m_colourRating) {
        grid.setValue(row, QStringLiteral("color"), colour);
        GridStyle& swatch = grid.cell(row, RatingColourColumn).style();
        swatch.backColour = ListCode::colourFromNumber(colour);
        swatch.selectedBackColour = ListCode::colourFromNumber(colour);
        grid.cell(row, RatingNameColumn).style().textColour = ListCode::colourFromNumber(colour);
    } else {
        GradeLadder::setColour(grid, row, colour);
    }
    change();
}

void dlgStyles::cmdchangeicon_Click()
{
    const QString path =
        Dialogs::provider().openFile({QStringLiteral("Select icon file"), QString(),
                                      QStringLiteral("Icons (*.ico)"), QStringLiteral("*.ico")});
    if (path.isEmpty())
        return;
    // Reading the picture comes first: if it fails, the path, the icon shown and the changed state
    // all stay as they were.
    if (!m_newicons.choose(PendingIcons::OwnerKind::Art, m_artkey, path)) {
        qCInfo(lcUi) << "the art icon file" << path << "holds no picture";
        return;
    }
    m_iconfile = path;
    showArtIcon();
    change();
}

void dlgStyles::Command1_Click()
{
    const QString path = Dialogs::provider().openFile({QStringLiteral("Select Logo Image"),
                                                       QString(),
                                                       QStringLiteral("Bitmap File (*.bmp)"),
                                                       {}});
    if (path.isEmpty())
        return;
    // A file that is no picture leaves the logo as it was.
    EventGuard::runLogged(lcUi(), QStringLiteral("reading the logo file"),
                          [&] { m_logo.loadFile(path); });
    dbpic->refresh();
    change();
}

void dlgStyles::articon_DblClick()
{
    cmdchangeicon_Click();
}

bool dlgStyles::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == articon || watched == dbpic)) {
        // Double-clicks arrive here straight from Qt and not through a guarded connection, so the
        // handler is run under the guard at this point. Returning true keeps the event from the
        // label or the logo view.
        EventGuard::run([&] { watched == articon ? articon_DblClick() : Command1_Click(); });
        return true;
    }
    if (watched == tlstBelts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both keys delete the selected grades, and the list itself does not get to see them.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            EventGuard::run([this] { cmdDelete_Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Leaving ---------------------------------------------------------------------------------

void dlgStyles::cmdOK_Click()
{
    if (!cmdOK->isEnabled())
        return; // the default button acts on Return
    // The dialog closes only after a completed save; a refused or cancelled one leaves it open
    // with the edits in place.
    if (savestyle())
        closeWithoutAsking(true);
}

void dlgStyles::cmdCancel_Click()
{
    // Cleared before closing, so that unsavedChanges no longer reports anything to save.
    m_changed = false;
    closeWithoutAsking();
}

// Qt calls this for Escape, which thus takes the same way out as Cancel.
void dlgStyles::reject()
{
    cmdCancel_Click();
}

// Edits that OK would refuse, such as those with an empty name, do not count, as a yes to the
// question could not be carried out.
bool dlgStyles::unsavedChanges() const
{
    return m_changed && cmdOK->isEnabled();
}

RecordFrame::CloseQuestion dlgStyles::closeQuestion() const
{
    return {.title = QStringLiteral("Save Changes?"),
            .text = saveChangesTo(QLatin1Char('\'') + txtname->text() + QStringLiteral("'?"))};
}

// --- Saving ----------------------------------------------------------------------------------

ArtChanges dlgStyles::collect()
{
    // Reads the whole state of the dialog without changing it. It serves both the save and the
    // snapshot in setstyle, so a field added here appears on both sides of the comparison.
    ArtChanges art;
    art.artkey = m_artkey;
    art.name = txtname->text();
    // The days the text begins with; read once the box has been found readable.
    const auto days = TypedNumbers::read(txtrating->text(), kRatingDaysRule);
    art.ratingdays = days.value.toInt();
    art.iconfile = m_iconfile;
    art.logo = m_logo.exportBytes(ImageBox::StoredFormat);
    const Grid& belts = grades();
    for (int row = 0; row < belts.rowCount(); ++row) {
        ArtChanges::Grade grade;
        // Lets savestyle bring the key of a newly stored grade back to its row.
        grade.rowId = belts.rowId(row);
        grade.k = GradeLadder::key(belts, row);
        grade.placeholder = belts.text(row, QStringLiteral("random"));
        grade.level = GradeLadder::level(belts, row);
        grade.name = belts.text(row, QStringLiteral("description"));
        // The three requirements are passed on as raw values, so an empty cell stays apart from a
        // number.
        grade.points = belts.value(row, kPoints);
        grade.months = belts.value(row, QStringLiteral("months"));
        grade.age = belts.value(row, QStringLiteral("age"));
        grade.package = belts.text(row, QStringLiteral("package"));
        if (belts.hasValue(row, QStringLiteral("color")))
            grade.colour = belts.value(row, QStringLiteral("color")).toLongLong();
        grade.deleted = GradeLadder::isMarkedDeleted(belts, row);
        art.grades << grade;
    }
    Grid& rated = ratings();
    for (int row = 0; row < rated.rowCount(); ++row) {
        ArtChanges::Rating rating;
        rating.k = rated.text(row, QStringLiteral("k"));
        // A rating taken out by cmdrdelete_Click is still in the grid and goes along with this
        // mark.
        rating.hidden = rated.filterValue(row) == 1;
        rating.name = rated.text(row, QStringLiteral("name"));
        rating.points = rated.value(row, kPoints);
        rating.colour = rated.value(row, QStringLiteral("color")).toLongLong();
        rating.call = rated.cell(row, RatingCallColumn).check() == Qt::Checked;
        art.ratings << rating;
    }
    for (const PendingIcons::Entry& entry : m_newicons.entries())
        art.icons << ArtChanges::Icon{entry.kind == PendingIcons::OwnerKind::Art, entry.owner,
                                      entry.path};
    attachRead(art);
    return art;
}

// Adds to the art and to each grade that was loaded what the database held and what the dialog
// showed at loading, beside the present values. An art without a key has no such past and is left
// as it is.
void dlgStyles::attachRead(ArtChanges& art) const
{
    if (art.artkey.isEmpty() || m_artRead.isEmpty())
        return;
    art.read = m_artRead;
    art.shown = ArtStore::artValues(m_shown);
    for (ArtChanges::Grade& grade : art.grades) {
        const auto read = m_gradesRead.constFind(grade.k);
        // Grades added since loading have no key, and so nothing that was read for them.
        if (grade.k.isEmpty() || read == m_gradesRead.cend())
            continue;
        for (const ArtChanges::Grade& shown : m_shown.grades) {
            if (shown.k == grade.k) {
                grade.read = *read;
                grade.shown = ArtStore::gradeValues(shown);
                // The state at loading, so that a grade deleted or reinstated in the dialog can be
                // told from one that was already so.
                grade.wasDeleted = shown.deleted;
            }
        }
    }
}

bool dlgStyles::savestyle()
{
    // Comes before everything else because collect takes the number from the box without checking
    // whether it could be read.
    if (!TypedBoxes::readableOrSay({{txtrating, kRatingDaysCaption, kRatingDaysRule}}))
        return false;
    const int width = m_logo.width();
    const int height = m_logo.height();
    // Two pixels of difference are allowed: at a height of 100, widths from 98 to 102 pass without
    // the question. An art without a logo is not asked about.
    if (!m_logo.isEmpty() && (width < height - 2 || width > height + 2)) {
        const Dialogs::Button answer = Dialogs::ask(
            {QStringLiteral("Non-Square logo detected"),
             QStringLiteral("The logo you have selected is not suare and will appear distorted "
                            "when printed. Do you wish to continue?"),
             Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel});
        if (answer != Dialogs::Ok)
            return false;
    }
    ArtStore::Saved saved;
    try {
        saved = ArtStore::save(collect());
    } catch (const Db::RecordChangedError&) {
        // Another OK would fail the same way: the art as stored now, told by the guard.
        const QString key = m_artkey;
        setstyle(key, false);
        // Passing the error on lets the guard tell the user and keeps cmdOK_Click from closing the
        // dialog. The edits made so far have been replaced by the stored values.
        throw;
    }
    m_changed = false;
    m_artkey = saved.artkey;
    Grid& belts = grades();
    // Writes the new keys into their rows, which from then on count as stored grades: deleting one
    // would mark it instead of removing it.
    for (auto it = saved.gradeKeys.cbegin(); it != saved.gradeKeys.cend(); ++it) {
        const int row = belts.rowOfId(it.key());
        if (row >= 0)
            belts.setValue(row, QStringLiteral("k"), it.value());
    }
    // The entries have gone out with the save. announce takes its icons from the result, not from
    // this list.
    m_newicons.clear();
    enablebuttons();
    announce(saved);
    return true;
}

void dlgStyles::announce(const ArtStore::Saved& saved)
{
    // The art is stored: what follows only brings the rest of the program up to date, and a
    // failure there is told as what it is, without undoing the save.
    const QString title = QStringLiteral("Art Saved");
    const QString stored = QStringLiteral("The art was saved");
    // The ratings and the windows are refreshed in two separate steps, each with its own message,
    // so that the user learns which of them could not be brought up to date.
    AfterSave::refresh(lcGrading(),
                       {.title = title,
                        .saved = stored,
                        .unread = QStringLiteral("the members' ratings"),
                        .again = QStringLiteral("worked out again")},
                       [&] { Attendance::updateArtRatings(saved.artkey, false); });
    AfterSave::refresh(lcGrading(),
                       {.title = title,
                        .saved = stored,
                        .unread = QStringLiteral("the windows that show it"),
                        .then = QStringLiteral("Open them again to see it.")},
                       [&] {
                           // The cast passes over a window registered under this kind that is not
                           // an frmback. Each background window gets every icon of the save.
                           for (QWidget* window : WindowFactory::loadedOfKind(BackgroundKind))
                               if (auto* background = qobject_cast<frmback*>(window))
                                   for (const auto& [key, path] : saved.icons)
                                       background->SetIcon(key, path);
                           Routines::reloadall();
                           Routines::updateartfor(saved.artkey, txtname->text());
                       });
}
