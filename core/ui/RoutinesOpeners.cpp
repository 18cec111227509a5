#include "core/ui/RoutinesOpeners.h"

#include "core/Session.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/ListWindows.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Clock.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <type_traits>

namespace Routines {
namespace {

using WindowFactory::NewWindow;

// The one location editor of a login; the next login makes its own.
struct SharedDojangEditor
{
    QPointer<QWidget> window;
};

void bringForward(QWidget* window)
{
    window->show();
    mMain::restorewindow(window);
}

// The common road of a record opener: nothing without a factory; the loaded window of the
// kind that shows the record (its reuse key is `key`) comes forward; else a new one gets
// `load` and is shown, unless `load` returns false.
template <class Interface, class Load>
void openRecord(const WindowKind<Interface>& kind, const QString& key, Load load)
{
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (QWidget* open = WindowFactory::findByReuseKey(kind, key)) {
        bringForward(open);
        return;
    }
    NewWindow window(kind);
    if constexpr (std::is_same_v<std::invoke_result_t<Load, Interface&>, bool>) {
        if (!load(*window))
            return;
    } else {
        load(*window);
    }
    window.show();
}

} // namespace

QString paymentReuseKey(const QString& payerKey, const QString& fixedPayerKey)
{
    // Record keys never hold a unit separator.
    return payerKey + QChar(0x1F) + fixedPayerKey;
}

void openreport(const QString& reportKey, bool makeCopy, const QString& folderKey)
{
    // A copy is never a reused window: it is looked up by no key.
    openRecord(ReportKind, makeCopy ? QString() : reportKey, [&](ReportWindow& report) {
        if (!report.setreport(reportKey))
            return false;
        if (makeCopy && !reportKey.isEmpty())
            report.duplicate();
        report.setparentk(folderKey);
        return true;
    });
}

void opensupplier(const QString& supplierKey)
{
    openRecord(SupplierKind, supplierKey,
               [&](SupplierWindow& supplier) { supplier.set_supplier(supplierKey); });
}

void openpurchaseorder(const QString& orderKey, const QString& supplierKey, QObject* droppedFrom)
{
    openRecord(PurchaseOrderKind, orderKey, [&](PurchaseOrderWindow& order) {
        order.set_PO(orderKey, supplierKey);
        if (droppedFrom)
            order.addDropItems(droppedFrom);
    });
}

void openstudent(const QString& memberKey, const QString& artKey)
{
    // No preset location; tab 0 is the window's default tab.
    openRecord(StudentKind, memberKey, [&](StudentWindow& member) {
        int tab = 0;
        member.set_student(memberKey, QString(), tab, artKey);
    });
}

void opendojang(const QString& locationKey, QWidget* caller, QComboBox* combo, const QString& tab)
{
    if (!WindowFactory::has(DojangKind))
        return;
    QPointer<QWidget>& shared = Session::current().part<SharedDojangEditor>().window;
    {
        BusyPointer busy;
        if (!shared || isUnloaded(shared)) {
            NewWindow window(DojangKind);
            window.keep();
            shared = window.get();
        }
        DojangWindow* editor = WindowFactory::offerOf(DojangKind, shared);
        editor->set_dojang(locationKey, caller, combo);
        if (!tab.isEmpty())
            editor->settab(tab);
    }
    // A caller that hands over a combo or a page waits for the editor: it is modal and owned by
    // that caller. The location list keeps working beside it.
    auto* dialog = qobject_cast<QDialog*>(shared.data());
    if (dialog && (combo || !tab.isEmpty())) {
        if (caller && !dialog->isVisible() && dialog->parentWidget() != caller)
            dialog->setParent(caller, dialog->windowFlags() | Qt::Dialog);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->exec();
        return;
    }
    shared->show();
}

void openeventdialog(const QString& eventKey, QWidget* caller)
{
    openRecord(EventDialogKind, eventKey,
               [&](EventDialog& event) { event.set_event(eventKey, caller, QDateTime(), 0); });
}

void openevent(const QString& eventKey, int year, const QString& memberKey)
{
    if (!WindowFactory::has(EventKind))
        return;
    BusyPointer busy;
    QWidget* shown = WindowFactory::findByReuseKey(EventKind, eventKey);
    if (shown) {
        bringForward(shown);
    } else {
        // Shown before the event is chosen: a list window does not fill while it is hidden.
        NewWindow window(EventKind);
        window->setyear(year);
        window.show();
        shown = window.get();
        window->setevent(eventKey);
        window->inited();
    }
    WindowFactory::offerOf(EventKind, shown)->highlightstudent(memberKey);
}

void openfee(const QString& feeKey, QWidget* owner, const QString& categoryKey)
{
    BusyPointer busy;
    ModalDialog::run(FeeKind, owner, [&](FeeDialog& fee) {
        fee.set_fee(feeKey, owner, categoryKey);
        busy.release(); // the modal dialog takes input from here
    });
}

void openstockitem(const QString& itemKey, const QString& categoryKey)
{
    if (!WindowFactory::has(StockItemKind))
        return;
    BusyPointer busy;
    if (QWidget* open = WindowFactory::findByReuseKey(StockItemKind, itemKey)) {
        bringForward(open);
        WindowFactory::offerOf(StockItemKind, open)->selectSize(itemKey);
        return;
    }
    NewWindow window(StockItemKind);
    // False when another editor already shows the item's family; that one came forward.
    if (window->set_icon(itemKey, categoryKey))
        window.show();
}

void openpayment(const QString& payerKey, QObject* sourceList, int sourceRow, QObject* droppedFrom,
                 const QString& fixedPayerKey)
{
    if (!WindowFactory::has(PaymentKind))
        return;
    BusyPointer busy;
    QWidget* target =
        payerKey.isEmpty()
            ? nullptr
            : WindowFactory::findByReuseKey(PaymentKind, paymentReuseKey(payerKey, fixedPayerKey));
    std::optional<NewWindow<PaymentWindow, QWidget>> created;
    if (target) {
        bringForward(target);
    } else {
        created.emplace(PaymentKind);
        target = created->get();
        (*created)->setup(payerKey, sourceList, sourceRow, fixedPayerKey);
        created->show();
    }
    if (droppedFrom)
        WindowFactory::offerOf(PaymentKind, target)->MY_tlstBills_DragDrop(droppedFrom);
}

void opencontractconfig(const QString& requirementKey, QObject* sourceList)
{
    if (!WindowFactory::has(ContractConfigKind))
        return;
    if (!requirementKey.isEmpty()) {
        openRecord(ContractConfigKind, requirementKey,
                   [&](ContractConfigDialog& config) { config.setcontractrel(requirementKey); });
        return;
    }
    NewWindow window(ContractConfigKind);
    window->addStudents(sourceList);
    window->setpayer(sourceList);
    window->setstartdate(Clock::today());
    window.show();
}

} // namespace Routines
