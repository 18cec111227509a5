#include "core/ui/RoutinesOpeners.h"

#include "core/RunTimeError.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/FormCalls.h"
#include "core/ui/HandoverWindow.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/WindowFactory.h"
#include "platform/base/Clock.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace Routines {
namespace {

using FormCalls::call;
using FormCalls::object;

// A window made by an opener: unless it is shown (or kept), it goes again when the opener
// leaves, so that a declined or failed load leaves no hidden window behind for later reuse
// tests to find.
class NewWindow
{
public:
    explicit NewWindow(const QString& kind) : m_window(WindowFactory::create(kind))
    {
        if (!m_window)
            throw RunTimeError(91, QStringLiteral("Object variable not set (%1)").arg(kind));
    }
    ~NewWindow()
    {
        if (!m_kept && m_window && !isUnloaded(m_window))
            delete m_window.data();
    }
    NewWindow(const NewWindow&) = delete;
    NewWindow& operator=(const NewWindow&) = delete;

    QWidget* get() const { return m_window; }
    void keep() { m_kept = true; }
    void show()
    {
        keep();
        m_window->show();
    }

private:
    QPointer<QWidget> m_window;
    bool m_kept = false;
};

QWidget* findByKey(const QString& kind, const QString& key)
{
    if (key.isEmpty())
        return nullptr;
    for (QWidget* w : WindowFactory::loadedOfKind(kind)) {
        if (call(w, "reuseKey").toString() == key)
            return w;
    }
    return nullptr;
}

void bringForward(QWidget* window)
{
    window->show();
    mMain::restorewindow(window);
}

// Brings forward the loaded window of the kind that shows the record; false when none does.
bool broughtForward(const QString& kind, const QString& key)
{
    QWidget* open = findByKey(kind, key);
    if (open)
        bringForward(open);
    return open != nullptr;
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
    const QString kind = QStringLiteral("frmReport");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (!makeCopy && broughtForward(kind, reportKey))
        return;
    NewWindow window(kind);
    if (!call(window.get(), "setreport", {reportKey}).toBool())
        return;
    if (makeCopy && !reportKey.isEmpty())
        call(window.get(), "duplicate");
    FormCalls::setMember(window.get(), "parentk", folderKey);
    window.show();
}

void opensupplier(const QString& supplierKey)
{
    const QString kind = QStringLiteral("frmSupplier");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (broughtForward(kind, supplierKey))
        return;
    NewWindow window(kind);
    call(window.get(), "set_supplier", {supplierKey});
    window.show();
}

void openpurchaseorder(const QString& orderKey, const QString& supplierKey, QObject* droppedFrom)
{
    const QString kind = QStringLiteral("frmPurchaseOrder");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (broughtForward(kind, orderKey))
        return;
    NewWindow window(kind);
    call(window.get(), "set_PO", {orderKey, supplierKey});
    if (droppedFrom)
        call(window.get(), "addDropItems", {object(droppedFrom)});
    window.show();
}

void openstudent(const QString& memberKey, const QString& artKey)
{
    const QString kind = QStringLiteral("frmStudent");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (broughtForward(kind, memberKey))
        return;
    NewWindow window(kind);
    // No preset location; tab 0 is the window's default tab.
    call(window.get(), "set_student", {memberKey, QString(), 0, artKey});
    window.show();
}

void opendojang(const QString& locationKey, QWidget* caller)
{
    const QString kind = QStringLiteral("frmDojang");
    if (!WindowFactory::has(kind))
        return;
    static QPointer<QWidget> shared;
    BusyPointer busy;
    if (!shared || isUnloaded(shared)) {
        NewWindow window(kind);
        window.keep();
        shared = window.get();
    }
    call(shared, "set_dojang", {locationKey, object(caller), object(nullptr)});
    shared->show();
}

void openeventdialog(const QString& eventKey, QWidget* caller)
{
    const QString kind = QStringLiteral("dlgevent");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (broughtForward(kind, eventKey))
        return;
    NewWindow window(kind);
    call(window.get(), "set_event", {eventKey, object(caller), 0, 0});
    window.show();
}

void openevent(const QString& eventKey, int year, const QString& memberKey)
{
    const QString kind = QStringLiteral("frmEvent");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    QWidget* shown = findByKey(kind, eventKey);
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
        call(shown, "setevent", {eventKey});
        call(shown, "inited");
    }
    call(shown, "highlightstudent", {memberKey});
}

void openfee(const QString& feeKey, QWidget* owner, const QString& categoryKey)
{
    BusyPointer busy;
    ModalDialog::run(QStringLiteral("dlgfee"), owner, [&](QDialog* dialog) {
        call(dialog, "set_fee", {feeKey, object(owner), categoryKey});
        busy.release(); // the modal dialog takes input from here
    });
}

void openstockitem(const QString& itemKey, const QString& categoryKey)
{
    const QString kind = QStringLiteral("frmItemEdit");
    if (!WindowFactory::has(kind))
        return;
    BusyPointer busy;
    if (QWidget* open = findByKey(kind, itemKey)) {
        bringForward(open);
        call(open, "selectSize", {itemKey});
        return;
    }
    NewWindow window(kind);
    // False when another editor already shows the item's family; that one came forward.
    if (call(window.get(), "set_icon", {itemKey, categoryKey}).toBool())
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
        payerKey.isEmpty() ? nullptr : findByKey(kind, paymentReuseKey(payerKey, fixedPayerKey));
    std::optional<NewWindow> created;
    if (target) {
        bringForward(target);
    } else {
        created.emplace(kind);
        target = created->get();
        call(target, "setup", {payerKey, object(sourceList), sourceRow, fixedPayerKey});
        created->show();
    }
    if (droppedFrom)
        call(target, "MY_tlstBills_DragDrop", {object(droppedFrom)});
}

void opencontractconfig(const QString& requirementKey, QObject* sourceList)
{
    const QString kind = QStringLiteral("dlgcontractconfig");
    if (!WindowFactory::has(kind))
        return;
    if (!requirementKey.isEmpty()) {
        BusyPointer busy;
        if (broughtForward(kind, requirementKey))
            return;
        NewWindow window(kind);
        call(window.get(), "setcontractrel", {requirementKey});
        window.show();
        return;
    }
    NewWindow window(kind);
    call(window.get(), "addStudents", {object(sourceList)});
    call(window.get(), "setpayer", {object(sourceList)});
    QWidget* from = requireChild(window.get(), "vfrom");
    if (!from->setProperty("date", Clock::today()))
        throw RunTimeError(438, QStringLiteral("Object doesn't support this property or method "
                                               "(vfrom.date)"));
    window.show();
}

} // namespace Routines
