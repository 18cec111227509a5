/*
 * Lets the user edit one contract requirement and store it. setcontractrel() fills the boxes from
 * the stored record and keeps its loaded state in m_loaded, which save() hands back as the
 * condition for writing. Edits run through change(), which sets m_changed; enablebuttons() then
 * decides from m_changed and whyIncomplete() what OK and the signing button allow. Payer and
 * members arrive by drag and drop or from a caller's list, and save() passes on only their keys.
 * After writing, the record is loaded again so that the next save starts from the new state;
 * signing a changed requirement saves it first.
 */
#include "billing/ui/dlgcontractconfig.h"

#include "billing/ContractRequirement.h"
#include "billing/Financials.h"
#include "billing/ui/ContractTypeCombo.h"
#include "billing/ui/MemberDrops.h"
#include "billing/ui/dlgContract.h"
#include "core/Dialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/mLocaleControls.h"
#include "menus/ui/menusRows.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "platform/grid/ui/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

// The order matters: build() makes the widgets that the later calls fill and adjust. No
// requirement is attached yet, so m_contractrelk stays empty until setcontractrel() or a first
// save() gives it a key.
dlgcontractconfig::dlgcontractconfig(QWidget* parent)
    : QDialog(parent), RecordFrame(this, lcContracts())
{
    WindowKinds::mark(this, ContractConfigKind);
    setModal(false);
    // Unsaved edits go with the dialog; the opener makes a new one next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled Contract Config"));
    build();
    appIcon::setWindowIcon(this, QStringLiteral("contracts"));
    loadcontracttypes();
    mLocale::applyDateLocaleTo(this);
    enablebuttons();
}

void dlgcontractconfig::build()
{
    txtDescription = new QLineEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setToolTip(QStringLiteral("'The Smith Family', 'Jane Smith' etc - a "
                                              "descriptive name for this contract requirement"));
    cmbContractType = new QComboBox(this);
    cmbContractType->setObjectName(QStringLiteral("cmbContractType"));
    lblPayer = new QLabel(this);
    lblPayer->setObjectName(QStringLiteral("lblPayer"));
    lblPayer->setFrameShape(QFrame::StyledPanel);
    lblPayer->setToolTip(QStringLiteral("Drag-Drop another person here if they should be billed "
                                        "for this contract."));
    lblPayer->setAcceptDrops(true);
    // A QLabel does nothing with drops itself, so eventFilter() catches them and passes them to
    // MemberDrops. setAcceptDrops() above is still needed for Qt to deliver the drag events at
    // all.
    lblPayer->installEventFilter(this);
    const QDate today = Clock::today();
    vfrom = new DateBox(this);
    vfrom->setObjectName(QStringLiteral("vfrom"));
    vfrom->setAccessibleName(QStringLiteral("Effective from"));
    vfrom->setDate(today);
    chkeffectiveto = new QCheckBox(QStringLiteral("To:"), this);
    chkeffectiveto->setObjectName(QStringLiteral("chkeffectiveto"));
    vto = new DateBox(this);
    vto->setObjectName(QStringLiteral("vto"));
    vto->setAccessibleName(QStringLiteral("Effective to"));
    vto->setDate(today);
    // Matches the unticked To box at the start; chkeffectiveto_Click() keeps the two in step from
    // the first toggle on.
    vto->setEnabled(false);
    lblcoverage = new QLabel(QStringLiteral("Members Covered:"), this);
    lblcoverage->setObjectName(QStringLiteral("lblcoverage"));
    tlstcontractpeople = new GridView(this);
    tlstcontractpeople->setObjectName(QStringLiteral("tlstcontractpeople"));
    tlstcontractpeople->setToolTip(QStringLiteral("Drag-Drop students here to add them, or "
                                                  "select and hit <delete> to remove them."));
    tlstcontractpeople->setHeaderHidden(true);
    tlstcontractpeople->setAcceptsDrops(true);
    // The filter is there for the Delete and Backspace keys; drops on this list come through its
    // dropped signal, connected below.
    tlstcontractpeople->installEventFilter(this);
    // The one column shows the member's name. The member key goes with the row as the value "k",
    // which addStudent() compares and save() reads.
    ListCode::startColumns(tlstcontractpeople->grid(), 1);
    tlstcontractpeople->setLastColumnFillsView(true);
    cmdSignIt = new QPushButton(QStringLiteral("Sign a New Contract"), this);
    cmdSignIt->setObjectName(QStringLiteral("cmdSignIt"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* form = new QGridLayout;
    form->addWidget(caption(QStringLiteral("Description:"), this), 0, 0);
    form->addWidget(txtDescription, 0, 1, 1, 3);
    form->addWidget(caption(QStringLiteral("Contract Type:"), this), 1, 0);
    form->addWidget(cmbContractType, 1, 1, 1, 3);
    form->addWidget(caption(QStringLiteral("Effective from:"), this), 2, 0);
    form->addWidget(vfrom, 2, 1);
    form->addWidget(chkeffectiveto, 2, 2);
    form->addWidget(vto, 2, 3);
    form->addWidget(caption(QStringLiteral("Bill To:"), this), 3, 0);
    form->addWidget(lblPayer, 3, 1, 1, 3);
    auto* coverage = new QVBoxLayout;
    coverage->addWidget(lblcoverage);
    coverage->addWidget(cmdSignIt);
    coverage->addStretch();
    form->addLayout(coverage, 4, 0);
    form->addWidget(tlstcontractpeople, 4, 1, 1, 3);
    form->setRowStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(429, 289);

    // The connections come after the boxes got their first values, so putting in today's dates
    // does not count as an edit.
    connect(txtDescription, &QLineEdit::textChanged, this, [this] { change(); });
    connect(cmbContractType, &QComboBox::currentIndexChanged, this, [this] { change(); });
    connect(vfrom, &DateBox::dateChanged, this, [this] {
        fromChosen();
        change();
    });
    connect(vto, &DateBox::dateChanged, this, [this] { change(); });
    // A text that is no day is an edit too: the dialog asks before it is lost.
    connect(vfrom, &DateBox::textEdited, this, [this] { change(); });
    connect(vto, &DateBox::textEdited, this, [this] { change(); });
    connect(chkeffectiveto, &QCheckBox::toggled, this, [this] { chkeffectiveto_Click(); });
    MemberDrops::acceptInto(tlstcontractpeople);
    // An exception must not leave a Qt slot, so the handlers that add members, save or sign run
    // inside EventGuard.
    connect(tlstcontractpeople, &GridView::dropped, this,
            [this] { EventGuard::run([this] { membersDropped(); }); });
    connect(cmdSignIt, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgcontractconfig::cmdSignIt_Click));
    connect(OKButton, &QPushButton::clicked, this,
            EventGuard::guarded(this, &dlgcontractconfig::OKButton_Click));
    connect(CancelButton, &QPushButton::clicked, this, &dlgcontractconfig::CancelButton_Click);
}

void dlgcontractconfig::loadcontracttypes()
{
    // Without the blocker, filling the combo would reach change() and mark an untouched dialog as
    // edited. Index -1 then leaves no type chosen, so a new requirement does not silently take the
    // first one: whyIncomplete() asks for it.
    const QSignalBlocker blocker(cmbContractType);
    ContractTypeCombo::fill(cmbContractType);
    cmbContractType->setCurrentIndex(-1);
}

void dlgcontractconfig::setstartdate(const QDate& day)
{
    vfrom->setDate(day);
}

// Shows the stored requirement and makes it the base of the next save. Setting the boxes runs
// their handlers, which mark edits, so m_changed is cleared only after everything is filled. When
// nothing is loaded, the boxes stay as they were and m_loaded is empty.
void dlgcontractconfig::setcontractrel(const QString& requirementKey)
{
    m_contractrelk = requirementKey;
    m_loaded = {};
    if (const auto loaded = ContractRequirement::load(requirementKey)) {
        const ContractRequirement::Requirement& r = *loaded;
        m_loaded = r.loaded;
        txtDescription->setText(r.description);
        m_payerKey = r.payer.key;
        lblPayer->setText(menus::memberDisplayName(r.payer.number, r.payer.given, r.payer.surname));
        if (!ComboItems::selectKey(cmbContractType, r.typeKey))
            cmbContractType->setCurrentIndex(-1);
        // Unticking first takes the old lower limit off vto, and the tick comes back only after
        // vfrom is set. Going from a requirement that starts on 1 March to one from 1 to 31
        // January, the tick sets the limit to 1 January, and 31 January then fits.
        chkeffectiveto->setChecked(false);
        vfrom->setDate(r.from);
        if (r.to.isValid()) {
            chkeffectiveto->setChecked(true);
            vto->setDate(r.to);
        }
        Grid& people = tlstcontractpeople->grid();
        GridRedrawOff redrawOff(people);
        people.clear();
        for (const ContractRequirement::Person& member : r.members) {
            const int row = people.addRow(
                menus::memberDisplayName(member.number, member.given, member.surname));
            people.setValue(row, QStringLiteral("k"), member.key);
        }
    }
    m_changed = false;
    enablebuttons();
}

// Like addStudent(), this marks no edit, so OK and the signing button keep their state until
// change() or enablebuttons() runs.
void dlgcontractconfig::addStudents(QObject* sourceList)
{
    Grid* grid = GridView::gridOf(sourceList);
    if (!grid)
        return;
    for (int i = 0; i < grid->selectedCount(); ++i)
        addStudent(*grid, grid->selectedRow(i));
}

void dlgcontractconfig::addStudent(Grid& grid, int row)
{
    const QString member = menus::rowMemberKey(grid, row);
    // A row that stands for no member (a family heading) covers nobody.
    if (member.isEmpty())
        return;
    Grid& people = tlstcontractpeople->grid();
    // A member may stand in the list only once: save() appends one member per row, so a second row
    // with the same key would be passed on twice.
    for (int covered = 0; covered < people.rowCount(); ++covered) {
        if (people.text(covered, QStringLiteral("k")) == member)
            return;
    }
    const int added = people.addRow(menus::rowMemberName(grid, row));
    people.setValue(added, QStringLiteral("k"), member);
}

// Takes the current row and not the selection, since only one member can pay. A row without a
// member key empties m_payerKey, and whyIncomplete() then counts the payer as missing.
void dlgcontractconfig::setpayer(QObject* sourceList)
{
    Grid* grid = GridView::gridOf(sourceList);
    if (!grid || grid->currentRow() < 0)
        return;
    m_payerKey = menus::rowMemberKey(*grid, grid->currentRow());
    lblPayer->setText(menus::rowMemberName(*grid, grid->currentRow()));
    change();
}

// A description of blanks alone counts as none. "Jane Smith" gives the title "Jane Smith Contract
// Requirement".
void dlgcontractconfig::retitle()
{
    const QString description = txtDescription->text().trimmed();
    setWindowTitle(description.isEmpty() ? QStringLiteral("Untitled Contract Requirement")
                                         : description + QStringLiteral(" Contract Requirement"));
}

// m_changed has to be set before enablebuttons(), which reads it for the state of OK and for the
// caption of the signing button.
void dlgcontractconfig::change()
{
    retitle();
    m_changed = true;
    enablebuttons();
}

// Only the first gap is reported, so filling one box brings up the message for the next.
// complete() rests on the same text, and enablebuttons() gives it to both buttons as the reason
// they are off.
QString dlgcontractconfig::whyIncomplete() const
{
    if (txtDescription->text().trimmed().isEmpty())
        return QStringLiteral("Enter the Description.");
    if (ComboItems::currentKey(cmbContractType).isEmpty())
        return QStringLiteral("Choose the Contract Type.");
    if (m_payerKey.isEmpty())
        return QStringLiteral("Drag the member who pays onto Bill To.");
    if (tlstcontractpeople->grid().rowCount() == 0)
        return QStringLiteral("Drag the members it covers onto Members Covered.");
    return {};
}

void dlgcontractconfig::enablebuttons()
{
    const QString missing = whyIncomplete();
    // An empty text allows the button; any other is the reason it is off. OK needs a complete
    // requirement with an edit, signing only a complete one, so just after loading a complete
    // requirement OK is off while signing is open.
    Routines::allowCommand(*OKButton, !missing.isEmpty() ? missing
                                      : m_changed        ? QString()
                                                  : QStringLiteral("Nothing has been changed."));
    Routines::allowCommand(*cmdSignIt, missing);
    cmdSignIt->setText(m_changed ? QStringLiteral("Save and Sign new")
                                 : QStringLiteral("Sign a new Contract"));
}

// With To unticked no limit is set here; chkeffectiveto_Click() takes the start from vfrom when
// the box is ticked.
void dlgcontractconfig::fromChosen()
{
    // While there is an end date it may not come before the start.
    if (chkeffectiveto->isChecked())
        vto->setMinimumDate(vfrom->date());
}

void dlgcontractconfig::chkeffectiveto_Click()
{
    const bool ticked = chkeffectiveto->isChecked();
    vto->setEnabled(ticked);
    QPalette look = vto->palette();
    look.setColor(QPalette::Base, ticked ? QColor(Qt::white) : palette().color(QPalette::Window));
    vto->setPalette(look);
    const QDate from = vfrom->date();
    // An end before the start moves to today or to the start, whichever is later. With a start of
    // 10 March it becomes 10 March if today is 5 March, and 20 March if today is 20 March. This
    // comes before the limit is set, so the new limit does not meet an earlier date.
    if (vto->date() < from) {
        const QDate today = Clock::today();
        vto->setDate(today > from ? today : from);
    }
    if (ticked)
        vto->setMinimumDate(from);
    else
        vto->clearMinimumDate();
    change();
}

// takePayer() is given both the key and the label, so that the two change together. The drag may
// have begun in another window, so the dialog is brought to the front for the user to go on.
void dlgcontractconfig::payerDropped()
{
    MemberDrops::takePayer(m_payerKey, lblPayer);
    raise();
    activateWindow();
    change();
}

// Does for the list the drag came from what addStudents() does for a caller's list, then marks the
// edit and renews the count, which addStudent() leaves to its caller. Members already covered are
// skipped while the rest of the drop still goes in.
void dlgcontractconfig::membersDropped()
{
    if (GridView* source = MemberDrops::source()) {
        Grid& grid = source->grid();
        for (int i = 0; i < grid.selectedCount(); ++i)
            addStudent(grid, grid.selectedRow(i));
    }
    raise();
    activateWindow();
    change();
    refreshCount();
}

void dlgcontractconfig::removeSelected()
{
    Grid& people = tlstcontractpeople->grid();
    // Removing a row renumbers those after it, so the first selected row is asked for anew on each
    // pass. n limits the passes to the rows selected at the start: with three selected at most
    // three go, even if the grid were to select a neighbour after a removal.
    for (int n = people.selectedCount(); n > 0 && people.selectedCount() > 0; --n)
        people.removeRow(people.selectedRow(0));
    change();
    refreshCount();
}

void dlgcontractconfig::refreshCount()
{
    const int count = tlstcontractpeople->grid().rowCount();
    lblcoverage->setText(QString::number(count) +
                         (count == 1 ? QStringLiteral(" Member") : QStringLiteral(" Members")) +
                         QStringLiteral(" Covered:"));
}

bool dlgcontractconfig::save()
{
    // Checked here as well as by the buttons, because saveRecord() also leads here without going
    // through OK.
    if (!complete() || !datesOrSay())
        return false;
    ContractRequirement::Requirement r;
    r.key = m_contractrelk;
    r.loaded = m_loaded;
    r.typeKey = ComboItems::currentKey(cmbContractType);
    r.description = txtDescription->text().trimmed();
    r.payer.key = m_payerKey;
    r.from = vfrom->date();
    // Without the tick r.to stays an invalid QDate, meaning no end; setcontractrel() reads it the
    // same way and leaves To unticked.
    if (chkeffectiveto->isChecked())
        r.to = vto->date();
    const Grid& people = tlstcontractpeople->grid();
    for (int row = 0; row < people.rowCount(); ++row)
        r.members.append({people.text(row, QStringLiteral("k")), {}, {}, {}});
    try {
        // The returned key is kept for the reload below and for signing, which matters for a
        // requirement that had none before. If the call throws, the assignment does not happen and
        // the old key stays.
        m_contractrelk = ContractRequirement::save(r);
    } catch (const talvora::Error& e) {
        if (dynamic_cast<const Db::RecordElsewhereError*>(&e)) {
            // Another try would fail the same way: the requirement as stored now.
            Dialogs::inform(QStringLiteral("Changed Elsewhere"), e.message(),
                            Dialogs::Icon::Warning);
            // The reload replaces the user's edits with the stored values and renews m_loaded, so
            // a later save is measured against what is now shown.
            EventGuard::runLogged(lcBilling(), QStringLiteral("reading the requirement again"),
                                  [this] { setcontractrel(m_contractrelk); });
            return false;
        }
        // Rolled back by now: the requirement is as it was before this save.
        qCWarning(lcBilling).noquote() << "contract requirement not saved:" << e.message();
        Dialogs::inform(QStringLiteral("Changes Not Saved"),
                        QStringLiteral("The contract requirement could not be saved, and "
                                       "nothing of it was written:\n") +
                            e.message() + QStringLiteral("\n\nPlease try again."),
                        Dialogs::Icon::Critical);
        return false;
    }
    // Cleared before the reload, because setcontractrel() does not reach its own reset if reading
    // fails, and the dialog would then ask to save what is already written. enablebuttons() is
    // called again below for the same reason.
    m_changed = false;
    // Saved is saved: a failure to read the requirement again is only logged.
    EventGuard::runLogged(lcBilling(), QStringLiteral("reading the saved requirement again"),
                          [this] { setcontractrel(m_contractrelk); });
    enablebuttons();
    Financials::reloadall();
    return true;
}

void dlgcontractconfig::OKButton_Click()
{
    // A failed save keeps the dialog open. After a good one m_changed is false again, so closing
    // raises no question.
    if (m_changed && OKButton->isEnabled() && !save())
        return;
    close();
}

void dlgcontractconfig::CancelButton_Click()
{
    // Reset before close(), so that unsavedChanges() is false while the close event is handled and
    // Cancel drops the edits without asking.
    m_changed = false;
    close();
}

// QDialog calls this for Escape, which therefore acts as Cancel does and drops the edits.
void dlgcontractconfig::reject()
{
    CancelButton_Click();
}

// The signing dialog gets only the key, so edits have to be stored first or the contract would be
// made from the old values. A failed save therefore ends here, while a complete, unchanged
// requirement goes straight to signing.
void dlgcontractconfig::cmdSignIt_Click()
{
    if (!complete())
        return;
    if (m_changed && !save())
        return;
    dlgContract::sign(m_contractrelk, this);
}

bool dlgcontractconfig::unsavedChanges() const
{
    // enablebuttons() allows OK only for a complete requirement, so its state tells whether the
    // edits could be saved.
    return m_changed && OKButton->isEnabled();
}

RecordFrame::CloseQuestion dlgcontractconfig::closeQuestion() const
{
    return {.text = QStringLiteral("Do you wish to save changes?"),
            .icon = Dialogs::Icon::Question};
}

// Returning true ends the event here. Delete and Backspace are used up, so the list does not act
// on them as well; what neither test takes goes on to QDialog.
bool dlgcontractconfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblPayer && MemberDrops::filterDrop(event, [this] { payerDropped(); }))
        return true;
    if (watched == tlstcontractpeople && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
