/*
 * Edits one fee, either new or loaded from the database, and stores it through FeeRecord. The
 * constructor fills the combos, and set_fee then puts in a stored fee or the defaults of a new
 * one. Each edit passes through mark_changed to check_ok, which sets the title and decides whether
 * OK is available. OK checks the total, saves and closes, and a successful save tells the open
 * item libraries to rebuild their trees. While m_loading is set, values put in by the code do not
 * count as edits.
 */
#include "billing/ui/dlgfee.h"

#include "billing/FeeRecord.h"
#include "billing/ui/FixedMoneyFormat.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Dialogs.h"
#include "core/RunTimeError.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/OneRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The parent given here owns the control and deletes it.
template <class Control> Control* named(QWidget* parent, const char* name)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

dlgfee::dlgfee(QWidget* parent) : SavingDialog(parent)
{
    WindowKinds::mark(this, FeeKind);
    setWindowTitle(QStringLiteral("New Fee"));

    txtname = named<QLineEdit>(this, "txtname");
    cmbtype = named<QComboBox>(this, "cmbtype");
    txttotal = named<QLineEdit>(this, "txttotal");
    cmbcategory = named<QComboBox>(this, "cmbcategory");
    cmbtaxgroup = named<QComboBox>(this, "cmbtaxgroup");
    chkIncTax = named<QCheckBox>(this, "chkIncTax");
    chkIncTax->setText(QStringLiteral("Includes Tax"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Fee Description:"), txtname);
    fields->addRow(QStringLiteral("Frequency:"), cmbtype);
    fields->addRow(QStringLiteral("Total:"), txttotal);
    fields->addRow(QStringLiteral("Category:"), cmbcategory);
    fields->addRow(QStringLiteral("Tax Group:"), cmbtaxgroup);
    fields->addRow(QString(), chkIncTax);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttonBar(nullptr, OKButton));

    connect(OKButton, &QPushButton::clicked, this, &dlgfee::OKButton_Click);
    connect(txtname, &QLineEdit::textChanged, this, &dlgfee::mark_changed);
    connect(txttotal, &QLineEdit::textChanged, this, &dlgfee::mark_changed);
    // An empty total is not marked while the user is still typing; OKButton_Click gives the text
    // to parse whatever it is.
    connect(txttotal, &QLineEdit::textChanged, this, [this](const QString& text) {
        TypedBoxes::showReadable(txttotal,
                                 text.trimmed().isEmpty() || FixedMoneyFormat::parse(text));
    });
    for (QComboBox* combo : {cmbtype, cmbcategory, cmbtaxgroup})
        connect(combo, &QComboBox::currentIndexChanged, this, &dlgfee::mark_changed);
    connect(chkIncTax, &QCheckBox::toggled, this, &dlgfee::mark_changed);

    // The combos are filled after their signals are connected, and each fill sets m_loading so
    // that the first selection does not mark the dialog as changed. The flag is then cleared
    // before check_ok, which reads it.
    fill_frequencies();
    refillcategories();
    refilltaxgroups();
    setChanged(false);
    check_ok();
}

void dlgfee::fill_frequencies()
{
    // The codes other subsystems charge by; 3, 4 and 8 are not offered.
    static const std::pair<const char*, const char*> frequencies[] = {
        {"2", "Once Only"},      {"5", "Lesson Fee (each Attendance)"},
        {"6", "By the Day"},     {"7", "Weekly"},
        {"1", "Monthly"},        {"9", "Quarterly"},
        {"10", "Bi - Annually"}, {"11", "Annually"},
    };
    // Adding the first item to an empty combo selects it and raises currentIndexChanged, which
    // mark_changed must ignore.
    const QScopedValueRollback loading(m_loading, true);
    qsizetype longest = 0;
    for (const auto& [code, caption] : frequencies) {
        ComboItems::addItem(cmbtype, QString::fromLatin1(caption), QString::fromLatin1(code));
        // Counted in characters: the lesson fee caption has 28 and is the longest, so the combo
        // keeps room for 28.
        longest = qMax(longest, qsizetype(qstrlen(caption)));
    }
    // The dialog is never narrower than its longest frequency, which would be cut otherwise.
    cmbtype->setMinimumContentsLength(int(longest));
}

void dlgfee::refillcategories()
{
    const QScopedValueRollback loading(m_loading, true);
    cComboData& categories = DataLinks::gItemCategories();
    // Queried again before each fill, so that the combo offers the categories as they now stand in
    // the database.
    categories.Requery();
    DataLinks::fillcombo(cmbcategory, categories.Recordset(), false);
}

void dlgfee::refilltaxgroups()
{
    const QScopedValueRollback loading(m_loading, true);
    cComboData& groups = DataLinks::gTaxGroups();
    groups.Requery();
    DataLinks::fillcombo(cmbtaxgroup, groups.Recordset(), true);
}

// An empty key starts a new fee in the category given; otherwise the stored fee is read and
// categoryKey is ignored. save also calls this to show the stored values again, which discards
// what was typed. The loading flag is restored even when the fee is not found and the error leaves
// the method.
void dlgfee::set_fee(const QString& feeKey, QWidget*, const QString& categoryKey)
{
    const QScopedValueRollback loading(m_loading, true);
    m_key = feeKey;
    if (feeKey.isEmpty()) {
        // Code 2 is Once Only, the proposal for a new fee, whose frequency can still be chosen.
        ComboItems::selectKey(cmbtype, QStringLiteral("2"));
        cmbtype->setEnabled(true);
        ComboItems::selectKey(cmbcategory, categoryKey);
        // Opened with no folder chosen: the first category, rather than a blank that holds OK
        // back with nothing on screen to say so.
        if (cmbcategory->currentIndex() < 0 && cmbcategory->count() > 0)
            cmbcategory->setCurrentIndex(0);
    } else {
        // The record is kept as it was read, because save hands it to FeeRecord together with the
        // new values.
        m_loaded = FeeRecord::load(feeKey);
        if (!m_loaded.isStored())
            throw RunTimeError(3021, QStringLiteral("The fee '%1' is no longer in the database; "
                                                    "refresh the item library and try again.")
                                         .arg(feeKey));
        const FeeRecord::Fee fee = FeeRecord::fee(m_loaded);
        txtname->setText(fee.name);
        // A price that is null in the database is shown as an empty box, which keeps it apart from
        // a price of zero.
        txttotal->setText(m_loaded.value(QStringLiteral("[default sell]")).isNull()
                              ? QString()
                              : FixedMoneyFormat::text(fee.total));
        ComboItems::selectKey(cmbtype, fee.frequency);
        cmbtype->setEnabled(false); // the charging code relies on a fee's frequency
        ComboItems::selectKey(cmbcategory, fee.categoryKey);
        chkIncTax->setChecked(fee.includesTax);
        ComboItems::selectKey(cmbtaxgroup, fee.taxGroupKey);
    }
    // The flag is cleared first because check_ok reads it. check_ok is called directly, since
    // mark_changed returns at once while m_loading is set.
    setChanged(false);
    check_ok();
}

void dlgfee::mark_changed()
{
    // What set_fee and the refills put into the boxes is no change of the user's.
    if (m_loading)
        return;
    // A change made before the dialog is on screen is not counted as the user's, but the title and
    // the OK button are still brought up to date.
    if (isVisible())
        setChanged(true);
    check_ok();
}

// The cases are tested in order of weight: a fee that is gone can no longer be saved whatever was
// typed, then come unsaved changes, then an untouched fee. An empty reason lets OK be used; any
// other text says why it is held back.
void dlgfee::check_ok()
{
    const QString name = txtname->text();
    if (!goneWhy().isEmpty()) {
        setWindowTitle(name);
        Routines::allowCommand(*OKButton, goneWhy());
    } else if (changed()) {
        setWindowTitle(QStringLiteral("* ") + name);
        // A total that is no amount is named when OK is clicked.
        Routines::allowCommand(*OKButton, name.trimmed().isEmpty()
                                              ? QStringLiteral("Type the Fee Description.")
                                          : cmbcategory->count() == 0
                                              ? QStringLiteral("There is no Category to choose: "
                                                               "make a folder in the item library "
                                                               "first.")
                                          : ComboItems::currentKey(cmbcategory).isEmpty()
                                              ? QStringLiteral("Choose a Category.")
                                              : QString());
    } else {
        // Only a new fee without a name is titled New Fee; a stored fee shows its name even when
        // that is blank.
        setWindowTitle(name.isEmpty() && m_key.isEmpty() ? QStringLiteral("New Fee") : name);
        Routines::allowCommand(*OKButton, QStringLiteral("Nothing has been changed."));
    }
}

void dlgfee::OKButton_Click()
{
    if (!OKButton->isEnabled())
        return; // the default button acts on Return
    // Checked before save so that the user gets a message about the Total box and the cursor is
    // put back into it.
    if (!FixedMoneyFormat::parse(txttotal->text())) {
        TypedBoxes::showReadable(txttotal, false);
        Dialogs::inform(QStringLiteral("Total"),
                        FixedMoneyFormat::refusal(QStringLiteral("Total"), txttotal->text()),
                        Dialogs::Icon::Warning);
        txttotal->setFocus();
        return;
    }
    // The dialog closes only when save ran through; after an error it stays open with the boxes
    // still there to correct.
    if (EventGuard::run([this] { save(); }))
        done(QDialog::Accepted);
}

// Repeats the checks on name, category and total, so that a call that does not come through the OK
// button cannot store an incomplete fee. An empty m_key adds a fee; otherwise the loaded record is
// updated.
void dlgfee::save()
{
    const auto total = FixedMoneyFormat::parse(txttotal->text());
    if (txtname->text().trimmed().isEmpty() || ComboItems::currentKey(cmbcategory).isEmpty() ||
        !total)
        throw talvora::Error(QStringLiteral("The fee was not saved: it needs a description, a "
                                            "category and a total such as $12.50."));
    // The values are matched by position, and the three combo keys have the same type, so swapping
    // two of them would still compile and store the wrong keys.
    const FeeRecord::Fee fee{txtname->text(),
                             *total,
                             ComboItems::currentKey(cmbcategory),
                             chkIncTax->isChecked(),
                             ComboItems::currentKey(cmbtaxgroup),
                             ComboItems::currentKey(cmbtype)};
    if (m_key.isEmpty()) {
        m_key = FeeRecord::add(fee);
    } else {
        try {
            FeeRecord::save(m_loaded, fee);
        } catch (const Db::RecordChangedError&) {
            // The stored values replace the typed ones, so the user sees what the fee now holds.
            // The error is passed on afterwards, which keeps OKButton_Click from closing the
            // dialog.
            set_fee(m_key, nullptr, {});
            throw;
        } catch (const Db::RecordGoneError&) {
            // The layer's refusal already names the fee.
            if (FeeRecord::load(m_key).isStored())
                set_fee(m_key, nullptr, {});
            // check_ok comes after showGone, so that the title and the OK button follow the reason
            // that goneWhy then gives.
            showGone(*OKButton, Db::nothingToSaveTo(QStringLiteral("fee")));
            check_ok();
            throw;
        }
    }
    // Reached only when the fee was stored, since each failure above leaves by an exception; the
    // dialog then counts as unchanged and the item libraries are refreshed.
    setChanged(false);
    WindowFactory::broadcast<ItemTreeListener>(
        [](ItemTreeListener& library) { library.updatehierarchy(); });
}

// Names the fee by the text now in the box, which may differ from the stored name, and proposes
// Yes.
RecordFrame::CloseQuestion dlgfee::closeQuestion() const
{
    return {.title = QStringLiteral("Save Changes?"),
            .text = QStringLiteral("Do you wish to save changes to fee ") + txtname->text() +
                    QStringLiteral("?"),
            .icon = Dialogs::Icon::Question,
            .defaultButton = Dialogs::Yes};
}
