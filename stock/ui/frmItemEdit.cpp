/*
 * Edits one stock item, either a single one with its own prices and barcodes or a family with a
 * size group. The constructor builds the window through Form_Load, and set_icon then has to be
 * called to load an item or start a new one. The user's edits go through change, which sets
 * m_changed and updates the buttons and title. While code fills the controls m_loading is true,
 * and change ignores the signals this causes. Closing passes through mayclose, which uses
 * m_changed to decide whether to ask about discarding.
 */
#include "stock/ui/frmItemEdit.h"

#include "billing/ui/FixedMoneyFormat.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/RecordTitle.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/scancodectl.h"
#include "lists/ui/appIcon.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowEditor.h"
#include "platform/grid/ui/GridView.h"
#include "platform/imagebox/ui/ImageBoxView.h"
#include "stock/ItemSizes.h"
#include "stock/StockItemRecord.h"
#include "stock/StockLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const QString kItemTypesTable = QStringLiteral("item types");

template <class Control> Control* itemEditControl(QWidget* parent, const char* name)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A null column becomes an empty string, so text boxes and key lookups need no null check.
QString itemEditText(const Db::RowEditor& row, const char* column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

// An amount that cannot be converted shows as a default Currency in the fixed money form, not as
// an empty box.
QString itemEditMoneyText(const Db::RowEditor& row, const char* column)
{
    const auto amount = Db::Currency::tryFromVariant(row.value(QLatin1String(column)));
    return FixedMoneyFormat::text(amount.value_or(Db::Currency()));
}

} // namespace

frmItemEdit::frmItemEdit(QWidget* parent) : QWidget(parent), RecordFrame(this, lcStock())
{
    WindowKinds::mark(this, StockItemKind);
    Form_Load();
}

// Defined here, where Db::RowEditor is a complete type, as the unique_ptr m_row needs in order to
// delete it.
frmItemEdit::~frmItemEdit() = default;

// --- Building the window ----------------------------------------------------------------------

void frmItemEdit::Form_Load()
{
    // The rollback restores the flag even if building throws. The refill methods set it again
    // inside this scope, and each puts back the true it found, so loading lasts to the end of
    // Form_Load.
    const QScopedValueRollback loading(m_loading, true);
    appIcon::setWindowIcon(this, QStringLiteral("crate"));

    txtname = itemEditControl<QLineEdit>(this, "txtname");
    cmbcategory = itemEditControl<QComboBox>(this, "cmbcategory");
    cmbtaxgroup = itemEditControl<QComboBox>(this, "cmbtaxgroup");
    chkIncTax = itemEditControl<QCheckBox>(this, "chkIncTax");
    chkIncTax->setText(QStringLiteral("Includes Tax"));
    // The view is tied to m_icon, so code that changes the icon has to call showIcon to have it
    // redrawn.
    dbpic = new ImageBoxView(m_icon, this);
    dbpic->setObjectName(QStringLiteral("dbpic"));
    dbpic->setFixedSize(39, 39);
    dbpic->setToolTip(QStringLiteral("The item's icon: see the Icon and Edit menus."));

    chksize = itemEditControl<QCheckBox>(this, "chksize");
    chksize->setText(QStringLiteral("Multiple sizes"));
    cmbsizegroups = itemEditControl<QComboBox>(this, "cmbsizegroups");

    // The single item's boxes share one parent, so that they can be hidden together when the item
    // has sizes.
    psingle = itemEditControl<QWidget>(this, "psingle");
    txtbuy = itemEditControl<QLineEdit>(psingle, "txtbuy");
    txtsell = itemEditControl<QLineEdit>(psingle, "txtsell");
    txtlevel = itemEditControl<QLineEdit>(psingle, "txtlevel");
    txtreord = itemEditControl<QLineEdit>(psingle, "txtreord");
    // Reorder figures are counts of units.
    const QRegularExpression units(QStringLiteral("\\d{0,7}"));
    // Up to seven digits are accepted, so 9999999 is the largest figure; an empty box is valid
    // too.
    txtlevel->setValidator(new QRegularExpressionValidator(units, txtlevel));
    txtreord->setValidator(new QRegularExpressionValidator(units, txtreord));
    auto* prices = new QFormLayout(psingle);
    prices->setContentsMargins(0, 0, 0, 0);
    prices->addRow(QStringLiteral("Default Buy Price:"), txtbuy);
    prices->addRow(QStringLiteral("Default Sell Price:"), txtsell);
    prices->addRow(QStringLiteral("Reorder Level:"), txtlevel);
    prices->addRow(QStringLiteral("Minimum Reorder:"), txtreord);

    scancodes = new scancodectl(this);
    scancodes->setObjectName(QStringLiteral("scancodes"));

    btnOK = itemEditControl<QPushButton>(this, "btnOK");
    btnOK->setText(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = itemEditControl<QPushButton>(this, "btnCancel");
    btnCancel->setText(QStringLiteral("Cancel"));

    auto* details = new QFormLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtname, 1);
    nameRow->addWidget(dbpic);
    details->addRow(QStringLiteral("Name:"), nameRow);
    details->addRow(QStringLiteral("Category:"), cmbcategory);
    details->addRow(QStringLiteral("Tax Group:"), cmbtaxgroup);
    details->addRow(QString(), chkIncTax);
    details->addRow(QString(), chksize);
    details->addRow(QStringLiteral("Size Group:"), cmbsizegroups);

    auto* left = new QVBoxLayout;
    left->addLayout(details);
    buildSizes(left);
    left->addWidget(psingle);
    left->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* body = new QGridLayout(this);
    body->addLayout(left, 0, 0);
    body->addWidget(scancodes, 0, 1, Qt::AlignTop);
    body->addLayout(buttons, 1, 0, 1, 2);
    // This has to come after the grid layout is made on this window, because buildMenus attaches
    // the bar through layout().
    buildMenus();

    // textEdited fires for the user's typing and not for setText, so loading a value or
    // reformatting a price does not mark the item as changed.
    for (QLineEdit* box : {txtname, txtbuy, txtsell, txtlevel, txtreord})
        connect(box, &QLineEdit::textEdited, this, [this] { EventGuard::run([&] { change(); }); });
    // Here textChanged is wanted, since the title has to follow a name set by code as well.
    connect(txtname, &QLineEdit::textChanged, this, [this] { retitle(); });
    // A price shows in the box's own form once the user leaves it, and refused while it is none.
    for (QLineEdit* box : {txtbuy, txtsell}) {
        // Text that does not parse is left as typed, so the user can correct it instead of losing
        // it.
        connect(box, &QLineEdit::editingFinished, this, [box] {
            if (const auto amount = FixedMoneyFormat::parse(box->text()))
                box->setText(FixedMoneyFormat::text(*amount));
        });
        // A blank price counts as readable, so an empty box is not flagged.
        connect(box, &QLineEdit::textChanged, this, [box](const QString& text) {
            TypedBoxes::showReadable(box, Routines::trimBlanks(text).isEmpty() ||
                                              FixedMoneyFormat::parse(text));
        });
    }
    connect(chkIncTax, &QCheckBox::clicked, this, [this] { EventGuard::run([&] { change(); }); });
    // A combo box also sends this when code moves its index, unlike the tick box's clicked, so
    // filling and loading have to run with m_loading set.
    connect(cmbcategory, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([&] { change(); }); });
    connect(cmbtaxgroup, &QComboBox::currentIndexChanged, this,
            [this] { EventGuard::run([&] { change(); }); });
    connect(chksize, &QCheckBox::clicked, this,
            EventGuard::guarded(this, &frmItemEdit::chksize_Click));
    connect(scancodes, &scancodectl::codeschanged, this,
            [this] { EventGuard::run([&] { change(); }); });
    // A save that fails is shown and logged as the stock library's.
    connect(btnOK, &QPushButton::clicked, this,
            [this] { EventGuard::run(lcStock(), [&] { btnOK_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmItemEdit::btnCancel_Click));

    refillsizegroups();
    refillcategories();
    refilltaxgroups();
    scancodes->setup();
    m_changed = false;
    retitle();
}

void frmItemEdit::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("ctbmenu"));
    // Keeps the menus inside this window on platforms such as macOS, which would otherwise move
    // them to the shared bar at the top of the screen.
    bar->setNativeMenuBar(false);
    QMenu* file = bar->addMenu(QStringLiteral("&Icon"));
    file->setObjectName(QStringLiteral("mnufile"));
    QAction* load = file->addAction(QStringLiteral("&Load from File..."));
    load->setObjectName(QStringLiteral("mnuload"));
    connect(load, &QAction::triggered, this, EventGuard::guarded(this, &frmItemEdit::loadIcon));
    QAction* save = file->addAction(QStringLiteral("&Save to File..."));
    save->setObjectName(QStringLiteral("mnusave"));
    connect(save, &QAction::triggered, this, EventGuard::guarded(this, &frmItemEdit::saveIcon));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuedittop"));
    const std::pair<const char*, IconEdit> commands[] = {{"Cu&t", IconEdit::Cut},
                                                         {"&Copy", IconEdit::Copy},
                                                         {"&Paste", IconEdit::Paste},
                                                         {"C&lear", IconEdit::Clear}};
    // The index numbers the object names in table order: mnuedit0 is Cut, mnuedit3 is Clear.
    // Reordering the table renames the actions.
    int index = 0;
    for (const auto& [caption, command] : commands) {
        QAction* action = edit->addAction(QString::fromLatin1(caption));
        action->setObjectName(QStringLiteral("mnuedit%1").arg(index++));
        // The init-capture copies the structured binding, which a plain capture could not do
        // before C++20, and the copy outlives the loop.
        connect(action, &QAction::triggered, this,
                [this, command = command] { EventGuard::run([&] { editIcon(command); }); });
    }
    layout()->setMenuBar(bar);
}

// Reads the categories again before filling the box. m_loading is set because filling can move the
// index, which would otherwise mark the item as changed.
void frmItemEdit::refillcategories()
{
    const QScopedValueRollback loading(m_loading, true);
    cComboData& categories = DataLinks::gItemCategories();
    categories.Requery();
    DataLinks::fillcombo(cmbcategory, categories.Recordset(), false);
}

// Guarded like the categories: this box's index signal also leads to change.
void frmItemEdit::refilltaxgroups()
{
    const QScopedValueRollback loading(m_loading, true);
    cComboData& groups = DataLinks::gTaxGroups();
    groups.Requery();
    DataLinks::fillcombo(cmbtaxgroup, groups.Recordset(), true);
}

void frmItemEdit::refillsizegroups()
{
    const QScopedValueRollback loading(m_loading, true);
    cComboData& groups = DataLinks::gSizeGroups();
    groups.Requery();
    DataLinks::fillcombo(cmbsizegroups, groups.Recordset(), false);
}

// --- Loading ----------------------------------------------------------------------------------

bool frmItemEdit::set_icon(const QString& itemKey, const QString& categoryKey)
{
    // Despite its name, this points the whole editor at an item; an empty itemKey starts a new one
    // in categoryKey. It returns false, with the fields not loaded, when another window already
    // has the family.
    m_itemk = itemKey;
    m_row = std::make_unique<Db::RowEditor>(DBCalls::gConn(), kItemTypesTable, itemKey);
    m_row->setRecordName(QStringLiteral("item"));
    m_loaded = itemKey.isEmpty() ? Db::LoadedRecord() : StockItemRecord::load(itemKey);
    if (!itemKey.isEmpty()) {
        // Checked before any field is filled, so a row that has gone ends in this message and not
        // in an editor full of blanks.
        if (!m_row->found())
            throw talvora::Error(QStringLiteral("The stock item %1 is no longer in the "
                                                "database. Refresh the item library and open "
                                                "the item again.")
                                     .arg(itemKey));
        // findfamilywindow comes after this because the family has to be known before its window
        // can be looked for.
        m_family = itemEditText(*m_row, "family");
        // One editor per family: the open one shows the item instead.
        if (findfamilywindow())
            return false;
        loadItem(itemKey);
    } else {
        m_row->addNew();
        m_row->setValue(QStringLiteral("db"), DBCalls::gDB());
        {
            // The preset category and tick are not the user's edits, so they are made under
            // m_loading. The scope ends before chksize_Click, whose call to change has to take
            // effect.
            const QScopedValueRollback loading(m_loading, true);
            ComboItems::selectKey(cmbcategory, categoryKey);
            chksize->setChecked(true); // a new item starts as a family
            m_family.clear();
        }
        // setChecked does not send clicked, so the handler is called directly to bring the size
        // controls in line with the tick.
        chksize_Click();
        change();
    }
    repopulate();
    // Filling the window does not count as an edit of a stored item. A new one keeps its mark,
    // since nothing of it is stored yet.
    if (!itemKey.isEmpty())
        m_changed = false;
    setbuttons();
    retitle();
    return true;
}

void frmItemEdit::loadItem(const QString& itemKey)
{
    const QScopedValueRollback loading(m_loading, true);
    // A family's shared fields come from a live row of it: the row that founded it may have
    // been given up, and its name and settings are those it had then.
    std::unique_ptr<Db::RowEditor> live;
    // The extra lookup is made just for a family whose opened row is given up. If no live row is
    // found either, the given-up row itself supplies the fields.
    if (!m_family.isEmpty() && !m_row->isNull(QStringLiteral("deleted"))) {
        const QString liveKey = Stock::liveFamilyItem(m_family);
        if (!liveKey.isEmpty())
            live = std::make_unique<Db::RowEditor>(DBCalls::gConn(), kItemTypesTable, liveKey);
    }
    const Db::RowEditor& shared = live ? *live : *m_row;
    txtname->setText(itemEditText(shared, "name"));
    const QByteArray picture = shared.value(QStringLiteral("icon")).toByteArray();
    // A picture that cannot be read is logged, and the rest of the item still loads.
    if (!picture.isEmpty())
        EventGuard::runLogged(lcStock(), QStringLiteral("reading the icon of ") + itemKey,
                              [&] { m_icon.importBytes(picture, ImageBox::StoredFormat); });
    showIcon();
    // Exported from m_icon and not copied from the column, so it reflects what the icon holds
    // after the import, failed or not.
    m_loadedIcon = m_icon.exportBytes(ImageBox::StoredFormat);
    chkIncTax->setChecked(shared.boolValue(QStringLiteral("incTax")));
    // A tax group that is no longer in the list falls back to the first entry.
    if (!ComboItems::selectKey(cmbtaxgroup, itemEditText(shared, "taxgroup")))
        cmbtaxgroup->setCurrentIndex(0);
    // A size group marks a family with sizes: prices and barcodes then do not belong to this one
    // row, so their controls are hidden or disabled.
    if (!shared.isNull(QStringLiteral("sizegroup"))) {
        chksize->setChecked(true);
        ComboItems::selectKey(cmbsizegroups, itemEditText(shared, "sizegroup"));
        psingle->setVisible(false);
        tlstsizes->setEnabled(true);
        scancodes->enabled(false);
    } else {
        // Prices, reorder figures and barcodes come from the opened row and not from the shared
        // one, which may be another item of the family.
        loadSingle(*m_row);
    }
    // A stored item cannot switch between single and sized, so both controls are locked whichever
    // branch ran.
    cmbsizegroups->setEnabled(false);
    chksize->setEnabled(false);
    ComboItems::selectKey(cmbcategory, itemEditText(shared, "parent"));
    // Read back from the controls once all are filled, so it records what the user sees. If the
    // tax group fell back to the first entry, that entry's key is kept here and not the stored
    // one.
    m_shown = {txtname->text(), ComboItems::currentKey(cmbcategory),
               ComboItems::currentKey(cmbtaxgroup), chkIncTax->isChecked()};
    m_changed = false;
}

// Expects m_itemk to be the key of the given row, since the barcodes are looked up by it. Barcodes
// marked deleted are left out.
void frmItemEdit::loadSingle(const Db::RowEditor& row)
{
    chksize->setChecked(false);
    txtbuy->setText(itemEditMoneyText(row, "default buy"));
    txtsell->setText(itemEditMoneyText(row, "default sell"));
    txtlevel->setText(itemEditText(row, "reorderlevel"));
    txtreord->setText(itemEditText(row, "minimumreorder"));
    psingle->setVisible(true);
    tlstsizes->setEnabled(false);
    scancodes->setGroup(m_itemk);
    const auto codes = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [item barcodes] where item = ? and deleted is null"),
        {m_itemk});
    scancodes->fillotherscan(*codes);
    scancodes->enabled(true);
}

void frmItemEdit::showIcon()
{
    dbpic->refresh();
}

// --- Change tracking --------------------------------------------------------------------------

void frmItemEdit::change(std::optional<bool> scanEnabled)
{
    // Signals caused by filling the controls stop here.
    if (m_loading)
        return;
    // Set before the two calls below, because retitle reads it to add the asterisk.
    m_changed = true;
    setbuttons(scanEnabled);
    retitle();
}

void frmItemEdit::retitle()
{
    setWindowTitle(RecordTitle::partOrNew(txtname->text(), QStringLiteral("Stock Item")) +
                   (m_changed ? QStringLiteral("*") : QString()));
}

// Runs on the user's click, and from set_icon for a new item. It swaps between the size list and
// the single price boxes and counts as a change.
void frmItemEdit::chksize_Click()
{
    const bool sizes = chksize->isChecked();
    // A stored item keeps its size group.
    cmbsizegroups->setEnabled(sizes && m_itemk.isEmpty());
    tlstsizes->setEnabled(sizes);
    psingle->setVisible(!sizes);
    selectSize(m_itemk);
    change();
}

// --- Closing ----------------------------------------------------------------------------------

void frmItemEdit::btnOK_Click()
{
    if (!btnOK->isEnabled())
        return; // the default button acts on Return
    // When dosave returns false the window stays open with the user's entries still in it.
    if (dosave())
        close();
}

void frmItemEdit::btnCancel_Click()
{
    // Cleared before close, so that mayclose does not ask about edits the user has just given up.
    m_changed = false;
    close();
}

bool frmItemEdit::mayclose()
{
    if (closesUnasked())
        return true;
    // A gone item has nothing to save to, so there is nothing to ask about.
    if (m_changed && !m_gone && !cansave()) {
        return Dialogs::ask(
                   {QStringLiteral("Discard Changes"),
                    QStringLiteral("Discard changes to ") + txtname->text() + QStringLiteral(" ?"),
                    Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel}) == Dialogs::Ok;
    }
    return RecordFrame::mayclose();
}

RecordFrame::CloseQuestion frmItemEdit::closeQuestion() const
{
    return {.text = saveChangesTo(txtname->text() + QStringLiteral(" ?")),
            .icon = Dialogs::Icon::Question};
}

// Gives back the scanner devices that changeEvent claims while the window is in use.
void frmItemEdit::recordClosed()
{
    scancodes->releaseDevices();
}

void frmItemEdit::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The scanner is claimed on each activation, so the editor the user turns to asks for it. A
    // failure goes to the log, as it should not stop the user from working in the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EventGuard::runLogged(lcStock(), QStringLiteral("claiming the item editor's scanner"),
                              [this] { scancodes->aquire(); });
}
