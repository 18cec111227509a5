/*
 * Builds the supplier window, fills it from one supplier's row, tracks edits and writes them back.
 * set_supplier() reads the row into m_row for the fields and into m_loaded as the baseline for
 * saving; it has to run before a save or revert, since m_row is null until then. Edits reach
 * change(), which sets m_changed, and retitle() turns that flag into the title's star and the
 * state of Save. dosave() inserts through addsupplier() or updates through SupplierRecord::save(),
 * and both paths then read the stored row again. An empty m_k marks a supplier with no stored row
 * yet.
 */
#include "stock/ui/frmSupplier.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/RecordTitle.h"
#include "core/ReportParams.h"
#include "core/RoutinesUtil.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/cDrag.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/RowEditor.h"
#include "platform/db/Transaction.h"
#include "platform/grid/ui/GridView.h"
#include "stock/StockCommands.h"
#include "stock/StockLog.h"
#include "stock/SupplierRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSuppliersTable = QStringLiteral("External Suppliers");

// The seven text boxes and the columns they show.
struct SupplierTextField
{
    QLineEdit* frmSupplier::*box;
    const char* column;
};

// The combo must be made editable before its completer is touched, because a QComboBox that is not
// editable has none. NoInsert keeps a place typed by hand as the box's text without adding it to
// the list.
QComboBox* supplierAddressCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return combo;
}

// A null column reads as an empty string, so a field that was never filled in shows as a blank
// box.
QString supplierText(const Db::RowEditor& row, const char* column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// Leaves an empty window: the widgets exist, but there is no record behind them until
// set_supplier() is called.
frmSupplier::frmSupplier(QWidget* parent) : QWidget(parent), RecordFrame(this, lcStock())
{
    WindowKinds::mark(this, SupplierKind);
    Form_Load();
}

// Defined here and not in the header because the unique_ptr member needs the complete
// Db::RowEditor to delete it, and the header only forward-declares that class.
frmSupplier::~frmSupplier() = default;

// --- Building the window ----------------------------------------------------------------------

void frmSupplier::Form_Load()
{
    appIcon::setWindowIcon(this, QStringLiteral("truck"));
    frameWindow();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);

    pdetails = new QWidget(this);
    pdetails->setObjectName(QStringLiteral("pdetails"));
    buildDetails(pdetails);

    pitems = new QWidget(this);
    pitems->setObjectName(QStringLiteral("pitems"));
    m_items = new GridView(pitems);
    m_items->setObjectName(QStringLiteral("tlstItems"));
    auto* itemsLayout = new QVBoxLayout(pitems);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->addWidget(m_items);

    porders = new QWidget(this);
    porders->setObjectName(QStringLiteral("porders"));
    m_orders = new GridView(porders);
    m_orders->setObjectName(QStringLiteral("tlstOrders"));
    auto* ordersLayout = new QVBoxLayout(porders);
    ordersLayout->setContentsMargins(0, 0, 0, 0);
    ordersLayout->addWidget(m_orders);

    setuptabs();
    refillloccombos();

    m_itemsDrag = new cDrag(this);
    m_itemsDrag->tlist(m_items);
    m_ordersDrag = new cDrag(this);
    m_ordersDrag->tlist(m_orders);
    m_items->setAcceptsDrops(true);
    connect(m_items, &GridView::dragOver, this,
            [this](const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, double x, double y, GridView::DragPhase state) {
                EventGuard::run([&] {
                    m_itemsDrag->OLEDragOver(data, effect, buttons, modifiers, x, y, state);
                });
            });
    // The slot takes nothing from the signal, so the list the drag came from is asked of
    // DragSource.
    connect(m_items, &GridView::dropped, this,
            [this] { EventGuard::run([&] { tlstItems_OLEDragDrop(DragSource::current()); }); });
    // Opening a family is what reads its sizes; fillFamily() returns at once for rows that have
    // nothing waiting to be loaded.
    connect(m_items, &GridView::rowExpanded, this,
            [this](int row) { EventGuard::run([&] { fillFamily(row); }); });
    connect(&m_items->grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run([&] { tlstItems_CellEdited(row, column); });
    });
    // Lets eventFilter() see the list's key presses before the list does.
    m_items->installEventFilter(this);
    wireOrders();
}

void frmSupplier::buildDetails(QWidget* panel)
{
    // Takes the member pointer by reference, so one call creates the box, stores it in its member
    // and hands it to the form row. textEdited fires for typing but not for setText(), so filling
    // these boxes from the row does not count as a change.
    const auto text = [&](QLineEdit*& box, const char* name) {
        box = new QLineEdit(panel);
        box->setObjectName(QLatin1String(name));
        connect(box, &QLineEdit::textEdited, this, [this] { EventGuard::run([&] { change(); }); });
        return box;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), text(txtname, "txtname"));
    form->addRow(QStringLiteral("Phone:"), text(txthomephone, "txthomephone"));
    form->addRow(QStringLiteral("Fax:"), text(txtbusphone, "txtbusphone"));
    form->addRow(QStringLiteral("Mobile:"), text(txtmobphone, "txtmobphone"));
    form->addRow(QStringLiteral("Email:"), text(txtemail, "txtemail"));

    auto* address = new QGroupBox(QStringLiteral("Address"), panel);
    address->setObjectName(QStringLiteral("fraAddress"));
    auto* addressForm = new QFormLayout(address);
    addressForm->addRow(QStringLiteral("Street:"), text(txtstreet, "txtstreet"));
    cmbsuburb = supplierAddressCombo(address, "cmbsuburb");
    cmbstates = supplierAddressCombo(address, "cmbstates");
    cmbcountry = supplierAddressCombo(address, "cmbcountry");
    addressForm->addRow(QStringLiteral("Suburb:"), cmbsuburb);
    addressForm->addRow(QStringLiteral("State:"), cmbstates);
    addressForm->addRow(QStringLiteral("Country:"), cmbcountry);
    addressForm->addRow(QStringLiteral("Postal Code:"), text(txtpostcode, "txtpostcode"));
    // Unlike textEdited, currentTextChanged also fires when code sets the text, which is why
    // addresschanged() has to tell loading apart from a user's choice.
    for (QComboBox* combo : {cmbsuburb, cmbstates, cmbcountry})
        connect(combo, &QComboBox::currentTextChanged, this,
                [this] { EventGuard::run([&] { addresschanged(); }); });

    chkactive = new QCheckBox(QStringLiteral("Active"), panel);
    chkactive->setObjectName(QStringLiteral("chkactive"));
    // clicked is not emitted by setChecked(), so loadFields() can set the box without marking a
    // change.
    connect(chkactive, &QCheckBox::clicked, this, [this] { EventGuard::run([&] { change(); }); });

    cmdOK = new QPushButton(QStringLiteral("Save"), panel);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Revert"), panel);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmSupplier::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmSupplier::cmdCancel_Click));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkactive);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addWidget(address);
    column->addLayout(buttons);
    column->addStretch(1);
}

// QTabWidget::clear() takes the pages out without deleting them, so the same three widgets can be
// added again.
void frmSupplier::setuptabs()
{
    m_tabs->clear();
    m_tabs->addTab(pdetails, IconTheme::icon(QStringLiteral("truck")), QStringLiteral("&Details"));
    addStoredTabs();
    m_tabs->setCurrentWidget(pdetails);
}

// Adds the two tabs that need a stored supplier. The indexOf() tests make a repeated call
// harmless: a page that is already there is not added twice.
void frmSupplier::addStoredTabs()
{
    if (m_tabs->indexOf(pitems) < 0)
        m_tabs->addTab(pitems, IconTheme::icon(QStringLiteral("crate")),
                       QStringLiteral("&Stock Items"));
    if (m_tabs->indexOf(porders) < 0)
        m_tabs->addTab(porders, IconTheme::icon(QStringLiteral("popenpo")),
                       QStringLiteral("&Purchase Orders"));
}

void frmSupplier::refillloccombos()
{
    DataLinks::fillcombodata(cmbsuburb, DataLinks::gSuburbs(), QStringLiteral("suburb"),
                             QStringLiteral("suburb"), false);
    DataLinks::fillcombodata(cmbstates, DataLinks::gStates(), QStringLiteral("state"),
                             QStringLiteral("state"), false);
    DataLinks::fillcombodata(cmbcountry, DataLinks::gCountries(), QStringLiteral("country"),
                             QStringLiteral("country"), false);
}

// --- Loading ----------------------------------------------------------------------------------

void frmSupplier::set_supplier(const QString& supplierKey)
{
    m_k = supplierKey;
    refillloccombos();
    m_row = std::make_unique<Db::RowEditor>(DBCalls::gConn(), kSuppliersTable, supplierKey);
    m_row->setRecordName(QStringLiteral("supplier"));
    if (supplierKey.isEmpty()) {
        startNewRow();
        // The pages are taken out but not destroyed. A new supplier has no key to list items or
        // orders by, and addStoredTabs() puts the pages back after the first save.
        m_tabs->removeTab(m_tabs->indexOf(porders));
        m_tabs->removeTab(m_tabs->indexOf(pitems));
    } else if (!m_row->found()) {
        throw talvora::Error(QStringLiteral("The supplier %1 is no longer in the database. Refresh "
                                            "the supplier list and open the supplier again.")
                                 .arg(supplierKey));
    }
    // A second copy of the stored values beside m_row: m_row fills the fields and serves inserting
    // and reverting, while this one is what SupplierRecord::save() is given to compare with.
    m_loaded = SupplierRecord::load(supplierKey);
    loadFields();
    if (!supplierKey.isEmpty()) {
        // The columns must be set up first, since repopulate_items() returns without doing
        // anything until items_init() has run.
        items_init();
        repopulate_items();
        orders_init();
        repopulate_orders();
    }
    // Cleared last, because refilling the combos in a window already on screen can run
    // addresschanged() and set the flag.
    m_changed = false;
    retitle();
}

// Used for a new supplier and again when one is reverted. These values go into the row before
// loadFields() reads it, so the Active box of a new supplier starts ticked.
void frmSupplier::startNewRow()
{
    m_row->addNew();
    m_row->setValue(QStringLiteral("db"), DBCalls::gDB());
    m_row->setValue(QStringLiteral("active"), true);
}

// Every field from the row as it stands (a new supplier's are blank).
void frmSupplier::loadFields()
{
    // While this is set, the combos' change signals are ignored. Without it, setting the suburb
    // would start a postcode lookup and mark a supplier as changed that was merely opened.
    m_loading = true;
    txtname->setText(supplierText(*m_row, "name"));
    txthomephone->setText(supplierText(*m_row, "phone"));
    // Despite its name this box holds the fax number, here and in both ways of saving.
    txtbusphone->setText(supplierText(*m_row, "fax"));
    txtmobphone->setText(supplierText(*m_row, "mobile"));
    txtemail->setText(supplierText(*m_row, "email"));
    txtstreet->setText(supplierText(*m_row, "street address"));
    ComboItems::setText(cmbsuburb, supplierText(*m_row, "suburb"));
    ComboItems::setText(cmbstates, supplierText(*m_row, "state"));
    ComboItems::setText(cmbcountry, supplierText(*m_row, "country"));
    txtpostcode->setText(supplierText(*m_row, "postcode"));
    chkactive->setChecked(m_row->boolValue(QStringLiteral("active")));
    m_loading = false;
}

// --- Change tracking --------------------------------------------------------------------------

void frmSupplier::change()
{
    if (m_loading)
        return;
    m_changed = true;
    retitle();
}

// Sets the title and passes the reason Save is refused, or an empty text when there is none. The
// tests run in order: with no change the reason is that nothing has been changed, even if the name
// is blank; with a change and a name of three spaces, trimming leaves nothing and the name is
// asked for.
void frmSupplier::retitle()
{
    setWindowTitle(RecordTitle::partOrNew(txtname->text(), QStringLiteral("Supplier")) +
                   (m_changed ? QStringLiteral("*") : QString()));
    // Returns early so that the lines below cannot allow Save again when the user types into a
    // window whose supplier is gone.
    if (m_gone) {
        const QString why = QStringLiteral("This supplier was deleted elsewhere, so there is "
                                           "nothing to save to or revert to.");
        Routines::allowCommand(*cmdOK, why);
        Routines::allowCommand(*cmdCancel, why);
        return;
    }
    Routines::allowCommand(*cmdOK, !m_changed ? QStringLiteral("Nothing has been changed.")
                                   : Routines::trimBlanks(txtname->text()).isEmpty()
                                       ? QStringLiteral("Type the supplier's Name.")
                                       : QString());
}

void frmSupplier::addresschanged()
{
    // m_loading covers loadFields(). The visibility test covers combos filled while the window is
    // still being built or opened, when m_loading is not set.
    if (m_loading || !isVisible())
        return;
    DataLinks::lookuppostcode(cmbstates, cmbcountry, txtpostcode, ComboItems::text(cmbsuburb));
    change();
}

// --- Saving, reverting, closing ----------------------------------------------------------------

bool frmSupplier::dosave()
{
    // After a successful insert, showStored() replaces m_row with an editor on the stored row, so
    // the next save takes the update path below.
    if (m_row->isNew())
        return addsupplier();
    Db::Connection& conn = DBCalls::gConn();
    try {
        // The postcode and the supplier are written in one transaction, and the commit is reached
        // only when both writes have succeeded.
        Db::Transaction tx(conn);
        Routines::savepostcode(conn, ComboItems::text(cmbsuburb), ComboItems::text(cmbstates),
                               ComboItems::text(cmbcountry), txtpostcode->text());
        SupplierRecord::save(conn, m_loaded,
                             {txtname->text(), txthomephone->text(), txtbusphone->text(),
                              txtmobphone->text(), txtemail->text(), txtstreet->text(),
                              ComboItems::text(cmbsuburb), ComboItems::text(cmbstates),
                              ComboItems::text(cmbcountry), txtpostcode->text(),
                              chkactive->isChecked()});
        tx.commit();
    } catch (const Db::RecordChangedError&) {
        // The transaction object is already gone here, since leaving the try block destroys it, so
        // the reload runs outside it. The typed values give way to the stored ones, m_loaded
        // becomes the new baseline, and the error goes on to the caller.
        showStored();
        throw;
    } catch (const Db::RecordGoneError&) {
        showGone();
        throw;
    }
    shownAfterSave();
    return true;
}

// Saved is saved: a failure to read the supplier again is only logged.
void frmSupplier::shownAfterSave()
{
    EventGuard::runLogged(lcStock(), QStringLiteral("reading the saved supplier again"),
                          [this] { showStored(); });
    // Repeated from showStored() because that call may have failed before reaching its own reset,
    // and the committed values would then still count as unsaved.
    m_changed = false;
    retitle();
}

// A new supplier: its row is added with every field.
bool frmSupplier::addsupplier()
{
    Db::Connection& conn = DBCalls::gConn();
    // Taken before any field is written, so a failed insert can put the row back as it was. The
    // boxes keep what was typed and Save can be tried again.
    const Db::RowEditor::Snapshot before = m_row->snapshot();
    try {
        Db::Transaction tx(conn);
        Routines::savepostcode(conn, ComboItems::text(cmbsuburb), ComboItems::text(cmbstates),
                               ComboItems::text(cmbcountry), txtpostcode->text());
        const auto set = [&](const char* column, const QString& value) {
            m_row->setValue(QLatin1String(column), value);
        };
        set("name", txtname->text());
        set("phone", txthomephone->text());
        set("fax", txtbusphone->text());
        set("mobile", txtmobphone->text());
        set("email", txtemail->text());
        set("street address", txtstreet->text());
        set("suburb", ComboItems::text(cmbsuburb));
        set("state", ComboItems::text(cmbstates));
        set("country", ComboItems::text(cmbcountry));
        set("postcode", txtpostcode->text());
        m_row->setValue(QStringLiteral("active"), chkactive->isChecked());
        const QString key = m_row->save();
        tx.commit();
        // Set only after the commit. If anything above throws, m_k stays empty and the window
        // still counts as a new supplier for reverting and for report parameters.
        m_k = key;
    } catch (...) {
        // Every kind of exception has to pass here, because the row must be restored whatever went
        // wrong.
        m_row->restore(before);
        throw;
    }
    shownAfterSave();
    return true;
}

// The supplier as stored now: a save after this one writes only what is changed from it.
void frmSupplier::showStored()
{
    m_row = std::make_unique<Db::RowEditor>(DBCalls::gConn(), kSuppliersTable, m_k);
    m_loaded = SupplierRecord::load(m_k);
    // If the row is not there any more, the fields keep what they show instead of being blanked.
    if (m_row->found())
        loadFields();
    m_changed = false;
    retitle();
}

// m_row still holds the row as it was read earlier, so the fields go back to those values and the
// typed ones are dropped. Once m_gone is set, unsavedChanges() answers false even after more
// typing.
void frmSupplier::showGone()
{
    if (m_row->found())
        loadFields();
    m_gone = true;
    m_changed = false;
    retitle();
}

void frmSupplier::cmdOK_Click()
{
    // Noted before saving, because afterwards m_row no longer says that the supplier was new.
    // Missing tabs are the sign of a first save.
    const bool first = m_tabs->indexOf(pitems) < 0;
    if (!dosave())
        return;
    // Supplier lists that are open but hidden are not filled again here.
    for (QWidget* list : WindowFactory::loadedOfKind(SuppliersKind))
        if (list->isVisible())
            WindowFactory::ifOffered<RepopulatingList>(list,
                                                       [](RepopulatingList& l) { l.repopulate(); });
    retitle();
    // Does what set_supplier() does for a stored supplier, now that m_k has a key to query by.
    if (first) {
        addStoredTabs();
        items_init();
        repopulate_items();
        orders_init();
        repopulate_orders();
    }
}

void frmSupplier::cmdCancel_Click()
{
    // Every field goes back to what is stored; a new supplier keeps a fresh row to save into.
    m_row->cancel();
    // A new row is needed before loadFields(), which would otherwise find no active value to tick
    // the box from.
    if (m_k.isEmpty())
        startNewRow();
    loadFields();
    m_changed = false;
    retitle();
}

QString frmSupplier::makesqlparam(const QString& kind, const QString& name) const
{
    // The kind is matched without regard to case, so "vendor" works too. A supplier without a key
    // answers with none() because there is no value to put in the list.
    if (kind.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0)
        return m_k.isEmpty() ? ReportParams::none() : ReportParams::in(name, QStringList{m_k});
    // Compares the column with itself: for the name supplier the result is ((supplier) =
    // (supplier)), which is true for each row where that column is not null.
    return QStringLiteral("((") + name + QStringLiteral(") = (") + name + QStringLiteral("))");
}

RecordFrame::CloseQuestion frmSupplier::closeQuestion() const
{
    return {.text = saveChangesTo(txtname->text() + QStringLiteral(" ?"))};
}
