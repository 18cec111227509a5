/*
 * Holds the tax rates of all locations and groups in one grid and lets the two combos decide which
 * rows the filter shows. A new location or group lives in its combo under a provisional key such
 * as "new.1", and removals are collected, until the save. The save marks removals as deleted
 * first, then inserts new locations and groups, then writes the rates under the keys those inserts
 * returned. After the commit, saved puts the stored keys into combos and grid; after a rollback,
 * rolledBack forgets them, so the provisional keys remain for another try.
 */
#include "settings/ui/TaxesPage.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedCells.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedCellEditors.h"
#include "lists/IconTheme.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/cComboHelp.h"
#include "menus/ui/menusItems.h"
#include "platform/base/Twips.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "settings/TaxRateRecord.h"
#include "settings/ui/SelectedRows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The first three are fields of the recordsets as well as keys of grid values; the account,
// location and group cells are filled from fields named accountk, taxlocationk and taxgroupk.
const QString kTaxKey = QStringLiteral("k");
const QString kTaxName = QStringLiteral("name");
const QString kRate = QStringLiteral("rate");
const QString kAccount = QStringLiteral("account");
const QString kLocation = QStringLiteral("Location");
const QString kGroup = QStringLiteral("Group");
// The prefix marks an item that has no stored row yet. offerNew adds a number to it, and savetaxes
// looks for it to find what to insert.
const QString kProvisional = QStringLiteral("new.");
constexpr int kOtherRates = 1; // the filter value of rows of another location or group

// "7" is 7 %, as is "7%"; no tax is more than the price itself.
TypedCells::Column rateColumn()
{
    // The cell editors, the edited cell and the check before saving all take their rule from here,
    // so they agree on which texts are a rate.
    return {kRate, QStringLiteral("Rate"), TypedNumbers::NumberRule::percent()};
}

bool isProvisional(const QString& key)
{
    return key.startsWith(kProvisional, Qt::CaseInsensitive);
}

// Every cell of the column holding the old value takes the new one.
void replaceTlst(Grid& grid, const QString& key, const QString& oldValue, const QString& newValue)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, key) == oldValue)
            grid.setValue(row, key, newValue);
    }
}

QComboBox* keyedCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    // Typed text must not become an item by itself, since it would have no key; offerNew adds the
    // item with a provisional one after asking.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(200);
    return combo;
}

} // namespace

TaxesPage::TaxesPage(QWidget* parent) : OptionsPage(parent)
{
    setObjectName(QStringLiteral("ptaxes"));
    cmbtaxlocation = keyedCombo(this, "cmbtaxlocation");
    cmdDelTaxLocation = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelTaxLocation->setObjectName(QStringLiteral("cmdDelTaxLocation"));
    frpLocation = new QGroupBox(QStringLiteral("No Location Selected"), this);
    frpLocation->setObjectName(QStringLiteral("frpLocation"));
    // The group combo, its Delete button and the list are children of the frame, so disabling the
    // frame for want of a location disables them all.
    cmbtaxgroup = keyedCombo(frpLocation, "cmbtaxgroup");
    cmdDelTaxGroup = new QPushButton(QStringLiteral("Delete"), frpLocation);
    cmdDelTaxGroup->setObjectName(QStringLiteral("cmdDelTaxGroup"));
    tlstTaxes = new GridView(frpLocation);
    tlstTaxes->setObjectName(QStringLiteral("tlstTaxes"));

    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(new QLabel(QStringLiteral("Tax location of this machine:"), this));
    locationRow->addWidget(cmbtaxlocation, 1);
    locationRow->addWidget(cmdDelTaxLocation);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(new QLabel(QStringLiteral("Tax group:"), frpLocation));
    groupRow->addWidget(cmbtaxgroup, 1);
    groupRow->addWidget(cmdDelTaxGroup);
    auto* frame = new QVBoxLayout(frpLocation);
    frame->addLayout(groupRow);
    frame->addWidget(tlstTaxes, 1);
    // The list's commands are on its right-click menu only.
    auto* taxesHint =
        new QLabel(QStringLiteral("Right-click the list for New Tax and Delete Tax."), frpLocation);
    taxesHint->setObjectName(QStringLiteral("lblTaxesHint"));
    frame->addWidget(taxesHint);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(locationRow);
    layout->addWidget(frpLocation, 1);

    // This watcher is kept in a member because cmbtaxlocation_Click asks it whether the location
    // really changed. The group's watcher is needed for its signals only, and its parent keeps it
    // alive.
    m_locationWatch = new cComboHelp(this);
    m_locationWatch->setCombo(cmbtaxlocation);
    auto* groupWatch = new cComboHelp(this);
    groupWatch->setCombo(cmbtaxgroup);
    init_taxlist();

    // Makes a slot without parameters out of a handler, which fits signals that carry an index or
    // a bool as well as those that carry nothing. The handler is captured by value because the
    // returned lambda outlives this call.
    const auto guard = [this](void (TaxesPage::*handler)()) {
        return [this, handler] { EventGuard::run([&] { (this->*handler)(); }); };
    };
    connect(cmbtaxlocation, &QComboBox::currentIndexChanged, this,
            guard(&TaxesPage::cmbtaxlocation_Click));
    connect(cmbtaxgroup, &QComboBox::currentIndexChanged, this,
            guard(&TaxesPage::cmbtaxgroup_Click));
    connect(m_locationWatch, &cComboHelp::lostFocus, this,
            guard(&TaxesPage::cmbtaxlocation_LostFocus));
    connect(groupWatch, &cComboHelp::lostFocus, this, guard(&TaxesPage::cmbtaxgroup_LostFocus));
    // Entering an unlisted text leads to the same offer as leaving the combo with one.
    connect(m_locationWatch, &cComboHelp::enteredUnlisted, this,
            guard(&TaxesPage::cmbtaxlocation_LostFocus));
    connect(groupWatch, &cComboHelp::enteredUnlisted, this,
            guard(&TaxesPage::cmbtaxgroup_LostFocus));
    connect(cmdDelTaxLocation, &QPushButton::clicked, this,
            guard(&TaxesPage::cmdDelTaxLocation_Click));
    connect(cmdDelTaxGroup, &QPushButton::clicked, this, guard(&TaxesPage::cmdDelTaxGroup_Click));
    connect(&tlstTaxes->grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run([&] { tlstTaxes_CellEdited(row, column); });
    });
    connect(tlstTaxes, &GridView::mouseDown, this, &TaxesPage::tlstTaxes_MouseDown);
    TypedCells::watchEditors(*tlstTaxes, {rateColumn()});
    connect(&m_pop, &PopupMenu::click, this,
            [this](int index) { EventGuard::run([&] { taxcommand(index); }); });
}

// Reads the accounts from the database, so the connection must be open before the page is
// constructed. loadtaxes calls it again, which refreshes the list of accounts.
void TaxesPage::init_taxlist()
{
    Grid& grid = tlstTaxes->grid();
    grid.clear();
    ListCode::listStyle(grid, true, false);
    GridLevel& level = grid.topLevel();
    level.setColumnCount(4);
    level.setColumnWidth(0, 0);
    // nextCol moves this counter on, so the width and style lines after each heading address the
    // column just added. Column 0 stays without width.
    int column = 0;
    ListCode::addHeadCol(level, ListCode::nextCol(column), QStringLiteral("Name"), kTaxName);
    level.setColumnWidth(column, 2300);
    level.column(column).style().edit.kind = GridEditSettings::Text;
    level.column(column).style().edit.start = GridEditSettings::CurrentCell;
    ListCode::addHeadCol(level, ListCode::nextCol(column), QStringLiteral("Rate"), kRate);
    level.setColumnWidth(column, 800);
    GridStyle& rate = level.column(column).style();
    // Every decimal a rate is kept with (to its 10^-12 of a whole), at least two.
    rate.format = QStringLiteral("0.00########%");
    rate.edit.kind = GridEditSettings::Text;
    rate.edit.start = GridEditSettings::CurrentCell;
    ListCode::addHeadCol(level, ListCode::nextCol(column), QStringLiteral("Account"), kAccount);
    level.setColumnWidth(column, 2100);
    GridStyle& account = level.column(column).style();
    account.edit.kind = GridEditSettings::DropDown;
    account.edit.start = GridEditSettings::CurrentCell;
    // A cell holds the account's key while the list offers its name; the key is what the save
    // writes to accountk.
    GridDropDownList& accounts = account.edit.list();
    accounts.clear();
    const auto rows = DBCalls::gConn().openRecordset(QStringLiteral(
        "select k,name from accounts where deleted is null and acctype=7 order by name"));
    for (; !rows->eof(); rows->moveNext())
        accounts.addItem(rows->text(kTaxKey), QIcon(), rows->textOr(kTaxName, {}));
    level.setSortKey(0, kTaxName);
    level.setSorting(GridLevel::SortingOn);
    // Hidden rows stay in the grid. The save, the search for a missing account and the removal of
    // a location or group go through them too.
    grid.setFilterHidden(kOtherRates, true);
}

void TaxesPage::loadtaxes()
{
    init_taxlist();
    for (const auto& [combo, sql] :
         {std::pair{cmbtaxlocation, "SELECT k, name From taxlocation where deleted is null "
                                    "ORDER BY name"},
          std::pair{cmbtaxgroup, "SELECT k, name From taxgroup where deleted is null "
                                 "ORDER BY name"}}) {
        // The change handlers must not run yet: they look through the grid, which filltaxes fills
        // with the new rates only after both combos are done.
        const QSignalBlocker quiet(combo);
        const auto rows = DBCalls::gConn().openRecordset(QLatin1String(sql));
        DataLinks::fillcombo(combo, *rows, false);
        // Nothing is chosen at first; load selects this machine's location afterwards, and that
        // choice picks a group.
        combo->setCurrentIndex(-1);
    }
    filltaxes();
}

// Replaces all rows by what is stored, unsaved ones included. Besides loading it serves saved, and
// rolledBack when a rate was changed or deleted elsewhere.
void TaxesPage::filltaxes()
{
    Grid& grid = tlstTaxes->grid();
    grid.setRedraw(false);
    grid.clear();
    m_loadedRates.clear();
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT * From taxrate where deleted is null ORDER BY name"));
    for (; !rows->eof(); rows->moveNext()) {
        const int row = grid.addRow(rows->textOr(kTaxName, {}));
        grid.setValue(row, kTaxName, rows->textOr(kTaxName, {}));
        grid.setValue(row, kLocation, rows->textOr(QStringLiteral("taxlocationk"), {}));
        grid.setValue(row, kGroup, rows->textOr(QStringLiteral("taxgroupk"), {}));
        grid.setValue(row, kTaxKey, rows->textOr(kTaxKey, {}));
        // The rate as loaded is kept under its key, because the save hands it to TaxRateRecord
        // together with the edited values, and a deletion names the rate from it.
        m_loadedRates.insert(rows->text(kTaxKey), TaxRateRecord::load(rows->text(kTaxKey)));
        // The value is the fraction, not the percentage: 0.07 is shown as 7.00%.
        grid.setValue(row, kRate, rows->doubleValue(kRate));
        // A rate without an account keeps an empty cell, which is what rateWithoutAccount looks
        // for.
        if (!rows->isNull(QStringLiteral("accountk")))
            grid.setValue(row, kAccount, rows->text(QStringLiteral("accountk")));
    }
    showtaxes();
    grid.setRedraw(true);
}

void TaxesPage::showtaxes()
{
    const QString location = ComboItems::currentKey(cmbtaxlocation);
    const QString group = ComboItems::currentKey(cmbtaxgroup);
    Grid& grid = tlstTaxes->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Both keys must match. With location 3 and group 5 chosen, a rate of location 3 and group
        // 6 gets the filter value 1 and is hidden.
        const bool shown = grid.text(row, kLocation) == location && grid.text(row, kGroup) == group;
        grid.setFilterValue(row, shown ? 0 : kOtherRates);
    }
}

// Returns the first such row, or -1 when there is none. Rows hidden by the filter count as well,
// so the rate found may belong to a location or group not on show.
int TaxesPage::rateWithoutAccount() const
{
    const Grid& grid = tlstTaxes->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, kAccount).isEmpty())
            return row;
    }
    return -1;
}

// An empty text means that nothing stands in the way of saving; otherwise the first rate without
// an account is named, one at a time.
QString TaxesPage::notReady() const
{
    const int row = rateWithoutAccount();
    if (row < 0)
        return {};
    return QStringLiteral("Choose the Account of the tax \"%1\" on the Taxes tab.")
        .arg(tlstTaxes->grid().text(row, kTaxName));
}

void TaxesPage::load()
{
    // The numbering can start again because loadtaxes refills both combos from the database, so no
    // provisional key of an earlier load remains in them.
    m_newItemCount = 0;
    loadtaxes();
    // The combo is filled while the dialog is hidden, so the watcher takes this as a change.
    if (!ComboItems::selectKey(cmbtaxlocation, DBCalls::settings().gLocation))
        cmbtaxlocation_Click();
}

// Adapts the page to the chosen location: the frame's title and state, the marks on the groups
// that have rates there, and the group to show. It ends in cmbtaxgroup_Click, which applies the
// filter.
void TaxesPage::cmbtaxlocation_Click()
{
    if (!m_locationWatch->changed())
        return;
    emit changed();
    const QString location = ComboItems::currentKey(cmbtaxlocation);
    const QString text = cmbtaxlocation->currentText().trimmed();
    // Typed text that is not a listed item has index -1 and counts as no location, whatever the
    // edit field says.
    const bool chosen = cmbtaxlocation->currentIndex() >= 0;
    frpLocation->setTitle(text.isEmpty() || !chosen ? QStringLiteral("No Location Selected")
                                                    : QStringLiteral("Tax settings for ") + text);
    frpLocation->setEnabled(chosen);
    cmdDelTaxLocation->setEnabled(chosen);

    // Choosing a group below fires cmbtaxgroup_Click; the flag makes that call return at once, so
    // the filter is applied a single time, at the end.
    m_settingLocation = true;
    const QIcon marker = IconTheme::icon(QStringLiteral("tick"));
    const Grid& grid = tlstTaxes->grid();
    int first = -1;
    bool selectedHas = false;
    for (int i = 0; i < cmbtaxgroup->count(); ++i) {
        const QString group = ComboItems::key(cmbtaxgroup, i);
        bool has = false;
        // The search stops at the first rate found, since one is enough to mark the group.
        for (int row = 0; row < grid.rowCount() && !has; ++row)
            has = grid.text(row, kLocation) == location && grid.text(row, kGroup) == group;
        cmbtaxgroup->setItemIcon(i, has ? marker : QIcon());
        if (has && first < 0)
            first = i;
        if (has && i == cmbtaxgroup->currentIndex())
            selectedHas = true;
    }
    // The current group is kept if it has rates at this location. If only the second and third
    // groups have some, the first gives way to the second, while the third stays chosen. If none
    // has, the choice is left as it is.
    if (!selectedHas && first >= 0)
        cmbtaxgroup->setCurrentIndex(first);
    m_settingLocation = false;
    // Called directly because the group's index may not have changed, and then no signal would
    // refresh the filter for the new location.
    cmbtaxgroup_Click();
}

void TaxesPage::cmbtaxgroup_Click()
{
    if (m_settingLocation)
        return;
    showtaxes();
    const bool chosen = cmbtaxgroup->currentIndex() >= 0;
    cmdDelTaxGroup->setEnabled(chosen);
    tlstTaxes->setEnabled(chosen);
}

// Turns typed text into a new item after asking; empty text and text already in the list are
// passed over. Nothing is written to the database here.
void TaxesPage::offerNew(QComboBox* combo, const QString& question, const QString& title)
{
    const QString text = combo->currentText().trimmed();
    if (text.isEmpty() || ComboItems::inList(combo))
        return;
    const Dialogs::Button answer = Dialogs::ask(
        {title, question.arg(text), Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No});
    // A refusal puts the user back into the combo with the text selected, ready to be typed over.
    if (answer != Dialogs::Yes) {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        return;
    }
    // One counter serves both combos: a location made first is "new.1" and a group made next is
    // "new.2". They must differ because m_savedKeys maps the keys of both.
    ++m_newItemCount;
    ComboItems::addItem(combo, text, kProvisional + QString::number(m_newItemCount));
    // Choosing the new item runs the combo's change handler, so the page turns to the new location
    // or group without a further call.
    combo->setCurrentIndex(combo->count() - 1);
}

void TaxesPage::cmbtaxlocation_LostFocus()
{
    offerNew(cmbtaxlocation, QStringLiteral("Create new tax location '%1'?"),
             QStringLiteral("Create new location?"));
}

void TaxesPage::cmbtaxgroup_LostFocus()
{
    offerNew(cmbtaxgroup, QStringLiteral("Create new tax group '%1'?"),
             QStringLiteral("Create new group?"));
}

// The removed item's rates leave the list: unsaved ones are never stored, and the save
// soft-deletes the stored ones with the location or group.
void TaxesPage::removeChosen(QComboBox* combo, const QString& cellKey, QStringList& removed,
                             const QString& question, const QString& title)
{
    const int index = combo->currentIndex();
    if (index < 0)
        return;
    const QString key = ComboItems::key(combo, index);
    const Dialogs::Button answer =
        Dialogs::ask({title, question.arg(combo->itemText(index)), Dialogs::Icon::Question,
                      Dialogs::Ok | Dialogs::Cancel, Dialogs::Cancel});
    if (answer != Dialogs::Ok)
        return;
    // A provisional item has no stored row to delete, so dropping it from the page is enough. For
    // a stored one the name is kept too, because the save may have to name it after the item has
    // left the combo.
    if (!isProvisional(key)) {
        removed << key;
        m_removedNames.insert(key, combo->itemText(index));
    }
    Grid& grid = tlstTaxes->grid();
    // Goes backwards so that a removal does not shift rows still to be looked at. The test is on
    // one key alone, so deleting a group takes its rates from every location.
    for (int row = grid.rowCount() - 1; row >= 0; --row) {
        if (grid.text(row, cellKey) == key)
            grid.removeRow(row);
    }
    combo->removeItem(index);
    // Removing the current item can make Qt choose a neighbour; the choice is cleared instead. The
    // empty edit text then gives offerNew nothing to ask about when the focus leaves.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
    combo->setFocus();
    emit changed();
}

void TaxesPage::cmdDelTaxLocation_Click()
{
    removeChosen(cmbtaxlocation, kLocation, m_deletedLocations,
                 QStringLiteral("Are you sure you want to delete tax location '%1'?"),
                 QStringLiteral("Delete Tax Location?"));
}

void TaxesPage::cmdDelTaxGroup_Click()
{
    removeChosen(cmbtaxgroup, kGroup, m_deletedGroups,
                 QStringLiteral("Are you sure you want to delete tax group '%1' from all "
                                "Locations?"),
                 QStringLiteral("Delete Tax Group?"));
}

void TaxesPage::tlstTaxes_CellEdited(int row, int column)
{
    Grid& grid = tlstTaxes->grid();
    // The rate is the one column whose typed text has to be turned into a number; names and
    // accounts stay as entered.
    if (grid.topLevel().column(column).key() == kRate)
        TypedCells::take(grid, row, rateColumn());
    emit changed();
}

void TaxesPage::tlstTaxes_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x,
                                    double y)
{
    if (buttons != Qt::RightButton)
        return;
    EventGuard::run([&] {
        m_pop.clear();
        menus::addItem(m_pop, QStringLiteral("New Tax"), 0, QString(), QString());
        menus::addItem(m_pop, QStringLiteral("Delete Tax"), 0, QStringLiteral("delete"), QString());
        // A rate needs the location and group it belongs to.
        m_pop.setEnabled(NewTax,
                         cmbtaxlocation->currentIndex() >= 0 && cmbtaxgroup->currentIndex() >= 0);
        m_pop.setEnabled(DeleteTax, tlstTaxes->grid().selectedCount() >= 1);
        // The mouse position comes in twips, 1440 to the inch: at 96 pixels to the inch, 1500
        // twips are 100 pixels.
        PopupMenuView::show(m_pop, tlstTaxes->viewport(),
                            QPoint(Twips::toPixels(x), Twips::toPixels(y)));
    });
}

void TaxesPage::taxcommand(int index)
{
    Grid& grid = tlstTaxes->grid();
    if (index == NewTax) {
        const QString location = ComboItems::currentKey(cmbtaxlocation);
        const QString group = ComboItems::currentKey(cmbtaxgroup);
        // The new row could not be stored without both keys, so none is made.
        if (location.isEmpty() || group.isEmpty())
            return;
        const QString name = QStringLiteral("New Tax");
        const int row = grid.addRow(name);
        grid.setValue(row, kTaxName, name);
        // 0.1 is the fraction for 10 %. The row gets no key, which tells savetaxes to insert it,
        // and no account, so notReady asks for one.
        grid.setValue(row, kRate, 0.1);
        grid.setValue(row, kLocation, location);
        grid.setValue(row, kGroup, group);
        emit changed();
    } else if (index == DeleteTax) {
        for (const int row : OptionsLists::selectedLastFirst(grid)) {
            const QString key = grid.text(row, kTaxKey);
            // A rate with a key is stored and has to be marked deleted by the save; one without a
            // key was added here and simply disappears.
            if (!key.isEmpty())
                m_deletedRates << key;
            grid.removeRow(row);
        }
        emit changed();
    }
}

// Called for several steps, of which two matter here: Entries refuses unreadable rates, and
// Questions asks about a changed location. For any other step, or with the location unchanged, the
// answer is true.
bool TaxesPage::check(CheckStep step)
{
    if (step == CheckStep::Entries)
        return TypedCells::readableOrSay(tlstTaxes->grid(), {rateColumn()});
    if (step != CheckStep::Questions ||
        ComboItems::currentKey(cmbtaxlocation) == DBCalls::settings().gLocation)
        return true;
    return Dialogs::ask({QStringLiteral("Confirm Location Change"),
                         QStringLiteral("You have changed tax location for this machine, are you "
                                        "sure you want to save changes?"),
                         Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No}) == Dialogs::Yes;
}

// Gives the inserted key for a provisional one and returns any other key unchanged. If "new.1" was
// inserted as 42, it gives "42", while "7" stays "7". This works only between the inserts in
// savetaxes and the clearing of m_savedKeys.
QString TaxesPage::storedKey(const QString& key) const
{
    return m_savedKeys.value(key, key);
}

void TaxesPage::save()
{
    // Must come first: it fills m_savedKeys, without which a new location would be written to the
    // Location setting under its provisional key.
    savetaxes();
    DBCalls::setsysvar(QStringLiteral("Location"),
                       storedKey(ComboItems::currentKey(cmbtaxlocation)));
}

void TaxesPage::savetaxes()
{
    Db::Connection& conn = DBCalls::gConn();
    // Keys from an earlier attempt must not be mixed with those of this one.
    m_savedKeys.clear();
    m_savedRates.clear();
    // A removed group or location takes its rates with it.
    const struct
    {
        const QStringList& keys;
        QString table;
        QString what;
        QString ratesSql;
    } removals[] = {
        {m_deletedGroups, QStringLiteral("taxgroup"), QStringLiteral("tax group"),
         QStringLiteral("update taxrate set deleted=now(), updated=now() where taxGroupK=? and "
                        "deleted is null")},
        {m_deletedLocations, QStringLiteral("taxlocation"), QStringLiteral("tax location"),
         QStringLiteral("update taxrate set deleted=now(), updated=now() where taxLocationK=? "
                        "and deleted is null")},
    };
    for (const auto& removal : removals) {
        for (const QString& key : removal.keys) {
            Db::goneByName(
                {removal.table, QStringLiteral("k"), key, removal.what, m_removedNames.value(key)},
                [&] {
                    Db::updateRecord(conn,
                                     QStringLiteral("update %1 set deleted=now(), "
                                                    "updated=now() where k=?")
                                         .arg(removal.table),
                                     {key}, removal.what);
                });
            // A location or group may have no rates, so this statement need not find a row. Rates
            // deleted earlier are left alone and keep their time of deletion.
            conn.execute(removal.ratesSql, {key});
        }
    }
    // This update has no test on deleted, so it still matches a rate that the loop above has just
    // marked along with its group or location.
    for (const QString& key : m_deletedRates)
        Db::goneByName(m_loadedRates.value(key).record(), [&] {
            Db::updateRecord(
                conn, QStringLiteral("update taxrate set deleted=now(), updated=now() where k=?"),
                {key}, QStringLiteral("tax rate"));
        });
    // New locations and groups have to be inserted before the rates, whose rows refer to them by
    // the keys returned here. The combos keep the provisional keys until saved runs.
    for (const auto& [combo, table] : {std::pair{cmbtaxlocation, QStringLiteral("taxlocation")},
                                       std::pair{cmbtaxgroup, QStringLiteral("taxgroup")}}) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString key = ComboItems::key(combo, i);
            if (!isProvisional(key))
                continue;
            m_savedKeys.insert(
                key, DBCalls::insertkeyed(
                         QStringLiteral("insert into %1 (db, name) values (?, ?)").arg(table),
                         {DBCalls::gDB(), combo->itemText(i)}, table, false));
        }
    }
    const Grid& grid = tlstTaxes->grid();
    for (int row = 0; row < grid.rowCount(); ++row) {
        // A rate is the fraction its typed text was read as (the check refused any other).
        const double rate = grid.value(row, kRate).toDouble();
        const QString account = grid.text(row, kAccount);
        const QString key = grid.text(row, kTaxKey);
        if (!key.isEmpty()) {
            try {
                // The rate as loaded goes along with the new values, so that a row changed
                // elsewhere in the meantime can be told apart from one edited here.
                TaxRateRecord::save(conn, m_loadedRates.value(key),
                                    {grid.text(row, kTaxName), rate, account});
            } catch (const Db::RecordElsewhereError&) {
                // Changed or deleted meanwhile: the list shows the rates as stored.
                m_showStored = true;
                // Ends the save before further rates or the Location setting are written; the flag
                // takes effect later, in rolledBack.
                throw;
            }
            continue;
        }
        const QString location = storedKey(grid.text(row, kLocation));
        const QString group = storedKey(grid.text(row, kGroup));
        // Never stored under a key that no stored row has.
        if (location.isEmpty() || group.isEmpty() || isProvisional(location) ||
            isProvisional(group))
            continue;
        // Noted by row id and not by index, since saved looks the row up again later. The row
        // itself stays without a key until then, so after a rollback it is inserted anew.
        m_savedRates.insert(
            grid.rowId(row),
            DBCalls::insertkeyed(
                QStringLiteral("insert into taxrate (db, name, rate, taxgroupk, "
                               "taxlocationk, accountk) values (?,?,?,?,?,?)"),
                {DBCalls::gDB(), grid.text(row, kTaxName), rate, group, location, account},
                QStringLiteral("taxrate"), false));
    }
}

// The stored keys take the place of the provisional ones only once they are committed.
void TaxesPage::saved()
{
    Grid& grid = tlstTaxes->grid();
    for (auto [combo, cellKey] :
         {std::pair{cmbtaxlocation, kLocation}, std::pair{cmbtaxgroup, kGroup}}) {
        // Only keys change here, not the choice, so the change handlers have nothing to do.
        const QSignalBlocker quiet(combo);
        for (int i = 0; i < combo->count(); ++i) {
            const QString key = ComboItems::key(combo, i);
            if (const auto found = m_savedKeys.constFind(key); found != m_savedKeys.cend()) {
                // The item keeps its place, text and selection; just the key behind it is
                // replaced, and the grid's rates under the old key follow.
                combo->setItemData(i, *found, ComboItems::KeyRole);
                replaceTlst(grid, cellKey, key, *found);
            }
        }
    }
    for (auto it = m_savedRates.cbegin(); it != m_savedRates.cend(); ++it) {
        const int row = grid.rowOfId(it.key());
        // A row no longer in the grid is passed over.
        if (row >= 0)
            grid.setValue(row, kTaxKey, *it);
    }
    m_savedKeys.clear();
    m_savedRates.clear();
    // Has to follow the exchange of keys, or a new location would be remembered as "new.1". From
    // here on check sees no change of location and asks nothing.
    DBCalls::settings().gLocation = ComboItems::currentKey(cmbtaxlocation);
    // The rates as stored, changes made elsewhere to fields not changed here among them.
    filltaxes();
}

void TaxesPage::rolledBack()
{
    m_savedKeys.clear();
    m_savedRates.clear();
    // Normally the rows stay as edited, so the user can correct something and save again. They are
    // read afresh only after a rate was found changed or deleted elsewhere, where another try from
    // the old state would meet the same conflict.
    if (m_showStored)
        filltaxes();
    m_showStored = false;
}
