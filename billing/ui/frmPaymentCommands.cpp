// The transaction window's commands: what it does when it loads, is activated and closes, OK and
// Cancel, the buttons that hand the money left over to retained credit or to change, "Transaction
// for:", the payer label that takes a member dragged from a member list, and the scanner.
#include "billing/ui/EditorControls.h"
#include "billing/ui/MemberDrops.h"
#include "billing/ui/frmPayment.h"
#include "core/CashDrawer.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/SizePicker.h"
#include "core/ui/TypedBoxes.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/LogCategories.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <functional>

using Db::Currency;

using EditorControls::currencyText;

namespace {

// Hands the events of one control to the window; the hook says whether it took the event.
class EventHook : public QObject
{
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> hook)
        : QObject(watched), m_hook(std::move(hook))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_hook(event); }

private:
    std::function<bool(QEvent*)> m_hook;
};

// Typing over an amount replaces it: the whole text is selected once the box has the focus,
// after a click has placed the cursor.
void selectAllOnFocus(QLineEdit* box)
{
    new EventHook(box, [box](QEvent* event) {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    });
}

} // namespace

frmPayment::~frmPayment() = default;

void frmPayment::wireCommands()
{
    placeScanner();
    layOut();

    frameWindow();
    closeok = false;
    creditavailable = {};
    m_lblinitial->setText(QStringLiteral("0"));
    m_lblPayer->setText(kNonMember);
    m_txtpay->selectAll();
    // Offered once the program drives a cash drawer; it says itself when none is set up.
    QPushButton* drawer = findChild<QPushButton*>(QStringLiteral("cmddrawer"));
    drawer->setVisible(CashDrawer::available());
    findChild<QPushButton*>(QStringLiteral("cmdimport"))->hide();
    // Offered once the stock library is part of the program.
    Routines::offerCommand(*m_cmdshowitems, WindowFactory::has(StockLibraryKind));
    if (m_scanner)
        EventGuard::runLogged(lcPayment(), QStringLiteral("preparing the scanner"),
                              [this] { m_scanner->setup(); });

    selectAllOnFocus(m_txtpay);
    selectAllOnFocus(m_txtcredit);
    new EventHook(findChild<QLabel*>(QStringLiteral("Label3")), [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        EventGuard::run([this] { clearRetainedCredit(); });
        return true;
    });

    m_lblPayer->setAcceptDrops(true);
    new EventHook(m_lblPayer, [this](QEvent* event) {
        // A payer fixed by the opener takes no drop.
        if (!m_lblPayer->isEnabled())
            return false;
        return MemberDrops::filterDrop(event, [this] { lblPayer_DragDrop(); });
    });

    connect(m_chkfor, &QCheckBox::toggled, this,
            [this](bool) { EventGuard::run([this] { chkfor_Click(); }); });
    connect(m_cmdCredit, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmPayment::cmdCredit_Click));
    connect(findChild<QPushButton*>(QStringLiteral("cmdCHANGE")), &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmPayment::clearRetainedCredit));
    connect(m_cmdshowitems, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmPayment::cmdshowitems_Click));
    connect(m_cmdOK, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmPayment::cmdOK_Click));
    connect(m_cmdCancel, &QPushButton::clicked, this,
            EventGuard::guarded(this, &frmPayment::cmdCancel_Click));
    connect(drawer, &QPushButton::clicked, this, [] { EventGuard::run(&CashDrawer::open); });
}

void frmPayment::placeScanner()
{
    m_scanner = ScanPickers::create(this);
    if (m_scanner) {
        m_sa = m_scanner;
        connect(m_scanner, &ScanPicker::studentscan, this,
                EventGuard::guarded(this, &frmPayment::setup_by_studentk));
        connect(m_scanner, &ScanPicker::itemscan, this,
                EventGuard::guarded(this, &frmPayment::new_scanitem));
        // Other codes are neither a member nor an item: they are let go.
    } else {
        // Without the scan devices there is nothing to choose or scan with.
        auto* none = new QComboBox(this);
        Routines::offerCommand(*none, false);
        m_sa = none;
    }
    m_sa->setObjectName(QStringLiteral("sa"));
}

void frmPayment::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EventGuard::run([this] { Form_Activate(); });
}

void frmPayment::Form_Activate()
{
    // Of several windows set to one scanner, the one activated last takes its scans.
    if (m_scanner)
        m_scanner->aquire();
    recalc();
    if (QWidget* picker = sizePicker()) {
        picker->raise();
        picker->activateWindow();
        picker->setFocus();
    }
}

bool frmPayment::somethingUnsaved() const
{
    const std::optional<Currency> received = TypedNumbers::amount(m_txtpay->text());
    // A box that holds no amount holds something typed.
    if (!received || !TypedNumbers::amount(m_txtcredit->text()) || change > Currency() ||
        *received > Currency())
        return true;
    const Grid& grid = bills();
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QString supplied = grid.text(row, QStringLiteral("supplied"));
        if (grid.text(row, QStringLiteral("k")).isEmpty() || supplyTick(row).value_or(false) ||
            supplied == QLatin1String("Return") || supplied == QLatin1String("Cancel"))
            return true;
    }
    return false;
}

bool frmPayment::unsavedChanges() const
{
    if (closeok)
        return false;
    bool unsaved = false;
    EventGuard::runLogged(lcPayment(), QStringLiteral("looking for unsaved lines"),
                          [&] { unsaved = somethingUnsaved(); });
    return unsaved;
}

bool frmPayment::mayclose()
{
    if (!unsavedChanges())
        return true;
    if (closesUnasked())
        return true;
    EventGuard::runLogged(lcPayment(), QStringLiteral("the totals before closing"),
                          [this] { recalc(); });
    // What was typed is never saved as something else: the transaction can only be dropped,
    // which is said, or kept open to be put right.
    if (const QString refused =
            TypedBoxes::refusal({{m_txtpay, QStringLiteral("Amount Received")},
                                 {m_txtcredit, QStringLiteral("Retained Credit")}});
        !refused.isEmpty())
        return closesWithoutSaving(refused);
    // A transaction that could not be taken is not offered for saving: it goes with the window.
    if (!okAllowed())
        return true;
    if (!RecordFrame::mayclose())
        return false;
    closeok = true;
    return true;
}

RecordFrame::CloseQuestion frmPayment::closeQuestion() const
{
    return {.title = QStringLiteral("Save Transaction?"),
            .text = QStringLiteral("Do you wish to save changes?")};
}

void frmPayment::cmdOK_Click()
{
    recalc();
    if (!amountsReadable() || !okAllowed() || !savetransaction())
        return;
    closeok = true;
    close();
}

void frmPayment::recordClosed()
{
    if (QWidget* picker = sizePicker())
        EventGuard::runLogged(lcPayment(), QStringLiteral("closing the size picker"),
                              [picker] { Routines::unloadForm(picker); });
}

void frmPayment::chkfor_Click()
{
    const bool forMember = m_chkfor->isChecked();
    if (forMember) {
        m_lblPayer->setText(m_payerCaption);
        creditavailable = Billing::creditof(payerk);
        m_txtcredit->setText(savedcredit);
    } else {
        m_payerCaption = m_lblPayer->text();
        m_lblPayer->setText(kNonMember);
        creditavailable = {};
        savedcredit = m_txtcredit->text();
        m_txtcredit->setText(currencyText(Currency()));
    }
    m_txtcredit->setEnabled(forMember);
    m_cmdCredit->setEnabled(forMember);
    m_lblinitial->setText(currencyText(creditavailable));
    checkok();
}

void frmPayment::cmdCredit_Click()
{
    recalc();
    m_txtcredit->setFocus();
    // All the money left over, cents included, so that no change is left to give.
    const std::optional<Currency> received = TypedNumbers::amount(m_txtpay->text());
    if (!received)
        return;
    const Currency remainder = (*received + creditavailable - allocated).roundCents();
    m_txtcredit->setText(TypedNumbers::plainText(remainder));
}

void frmPayment::clearRetainedCredit()
{
    m_txtcredit->setText(currencyText(Currency()));
    recalc();
}

void frmPayment::cmdCancel_Click()
{
    closeok = true;
    close();
}

void frmPayment::cmdshowitems_Click()
{
    const QList<QWidget*> open = WindowFactory::loadedOfKind(StockLibraryKind);
    QWidget* library = open.isEmpty() ? WindowFactory::create(StockLibraryKind) : open.first();
    if (!library)
        return;
    library->show();
    // Left minimised, it would stay out of sight however often it is asked for.
    mMain::restorewindow(library);
}

void frmPayment::lblPayer_DragDrop()
{
    // The payer only: the member's bills come with a drop on the bill list.
    if (GridView* from = MemberDrops::source())
        payerfromlist(from->grid());
}

QWidget* frmPayment::sizePicker() const
{
    for (QWidget* picker : WindowFactory::loadedOfKind(SizePickerKind)) {
        const SizePickerWindow* working = WindowFactory::offerOf(SizePickerKind, picker);
        if (picker->isVisible() && working->owner() == this)
            return picker;
    }
    return nullptr;
}
