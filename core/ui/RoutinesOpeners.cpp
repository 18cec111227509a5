#include "core/ui/RoutinesOpeners.h"

#include "core/RunTimeError.h"
#include "core/Session.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/ListWindows.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/WindowFactory.h"
#include "platform/base/Clock.h"

#include <QComboBox>
#include <QDialog>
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
void openRecord(const QString& kind, const QString& key, Load load)
{
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (QWidget* open = WindowFactory::findByReuseKey(kind, key)) {
        bringForward(open);
        return;
    }
    NewWindow window(kind);
    Interface& record = window.as<Interface>();
    if constexpr (std::is_same_v<std::invoke_result_t<Load, Interface&>, bool>) {
        if (!load(record))
            return;
    } else {
        load(record);
    }
    window.show();
}

QWidget* requireChild(QWidget* window, const char* name)
{
    auto* child = window->findChild<QWidget*>(QLatin1String(name));
    if (!child)
        throw RunTimeError(438, QStringLiteral("Object doesn't support this property or method "
                                               "(%1.%2)")
                                    .arg(WindowFactory::kindOf(window), QLatin1String(name)));
    return child;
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
    openRecord<ReportWindow>(QStringLiteral("frmReport"), makeCopy ? QString() : reportKey,
                             [&](ReportWindow& report) {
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
    openRecord<SupplierWindow>(
        QStringLiteral("frmSupplier"), supplierKey,
        [&](SupplierWindow& supplier) { supplier.set_supplier(supplierKey); });
}

void openpurchaseorder(const QString& orderKey, const QString& supplierKey, QObject* droppedFrom)
{
    openRecord<PurchaseOrderWindow>(QStringLiteral("frmPurchaseOrder"), orderKey,
                                    [&](PurchaseOrderWindow& order) {
                                        order.set_PO(orderKey, supplierKey);
                                        if (droppedFrom)
                                            order.addDropItems(droppedFrom);
                                    });
}

void openstudent(const QString& memberKey, const QString& artKey)
{
    // No preset location; tab 0 is the window's default tab.
    openRecord<StudentWindow>(QStringLiteral("frmStudent"), memberKey, [&](StudentWindow& member) {
        int tab = 0;
        member.set_student(memberKey, QString(), tab, artKey);
    });
}

void opendojang(const QString& locationKey, QWidget* caller)
{
    const QString kind = QStringLiteral("frmDojang");
    if (!WindowFactory::has(kind))
        return;
    QPointer<QWidget>& shared = Session::current().part<SharedDojangEditor>().window;
    BusyPointer busy;
    if (!shared || isUnloaded(shared)) {
        NewWindow window(kind);
        window.keep();
        shared = window.get();
    }
    WindowFactory::require<DojangWindow>(shared).set_dojang(locationKey, caller, nullptr);
    shared->show();
}

void openeventdialog(const QString& eventKey, QWidget* caller)
{
    openRecord<EventDialog>(QStringLiteral("dlgevent"), eventKey, [&](EventDialog& event) {
        event.set_event(eventKey, caller, QDateTime(), 0);
    });
}

void openevent(const QString& eventKey, int year, const QString& memberKey)
{
    const QString kind = QStringLiteral("frmEvent");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    QWidget* shown = WindowFactory::findByReuseKey(kind, eventKey);
    if (shown) {
        bringForward(shown);
    } else {
        // Shown before the event is chosen: a list window does not fill while it is hidden.
        NewWindow window(kind);
        auto* years = qobject_cast<QComboBox*>(requireChild(window.get(), "cmbyear"));
        if (years)
            ComboItems::selectKey(years, QString::number(year));
        window.show();
        shown = window.get();
        WindowFactory::require<EventWindow>(shown).setevent(eventKey);
        WindowFactory::require<DeferredList>(shown).inited();
    }
    WindowFactory::require<EventWindow>(shown).highlightstudent(memberKey);
}

void openfee(const QString& feeKey, QWidget* owner, const QString& categoryKey)
{
    BusyPointer busy;
    ModalDialog::run(QStringLiteral("dlgfee"), owner, [&](QDialog* dialog) {
        WindowFactory::require<FeeDialog>(dialog).set_fee(feeKey, owner, categoryKey);
        busy.release(); // the modal dialog takes input from here
    });
}

void openstockitem(const QString& itemKey, const QString& categoryKey)
{
    const QString kind = QStringLiteral("frmItemEdit");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (QWidget* open = WindowFactory::findByReuseKey(kind, itemKey)) {
        bringForward(open);
        WindowFactory::require<StockItemWindow>(open).selectSize(itemKey);
        return;
    }
    NewWindow window(kind);
    // False when another editor already shows the item's family; that one came forward.
    if (window.as<StockItemWindow>().set_icon(itemKey, categoryKey))
        window.show();
}

void openpayment(const QString& payerKey, QObject* sourceList, int sourceRow, QObject* droppedFrom,
                 const QString& fixedPayerKey)
{
    const QString kind = QStringLiteral("frmPayment");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    QWidget* target =
        payerKey.isEmpty()
            ? nullptr
            : WindowFactory::findByReuseKey(kind, paymentReuseKey(payerKey, fixedPayerKey));
    std::optional<NewWindow> created;
    if (target) {
        bringForward(target);
    } else {
        created.emplace(kind);
        target = created->get();
        created->as<PaymentWindow>().setup(payerKey, sourceList, sourceRow, fixedPayerKey);
        created->show();
    }
    if (droppedFrom)
        WindowFactory::require<PaymentWindow>(target).MY_tlstBills_DragDrop(droppedFrom);
}

void opencontractconfig(const QString& requirementKey, QObject* sourceList)
{
    const QString kind = QStringLiteral("dlgcontractconfig");
    if (!WindowFactory::has(kind))
        return;
    if (!requirementKey.isEmpty()) {
        openRecord<ContractConfigDialog>(kind, requirementKey, [&](ContractConfigDialog& config) {
            config.setcontractrel(requirementKey);
        });
        return;
    }
    NewWindow window(kind);
    auto& config = window.as<ContractConfigDialog>();
    config.addStudents(sourceList);
    config.setpayer(sourceList);
    QWidget* from = requireChild(window.get(), "vfrom");
    if (!from->setProperty("date", Clock::today()))
        throw RunTimeError(438, QStringLiteral("Object doesn't support this property or method "
                                               "(vfrom.date)"));
    window.show();
}

} // namespace Routines
