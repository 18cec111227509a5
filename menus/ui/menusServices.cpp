/*
 * Holds the functions that other subsystems install for the shared menus and tells whether a
 * command can run. Installers and callers work on one shared Services object. commandAvailable
 * looks a key up among the window commands first, then among those that need a service.
 */
#include "menus/ui/menusServices.h"

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"

#include <QHash>
#include <QList>

namespace menus {

Services& services()
{
    // Created on first use, so it exists however early an installer asks for it.
    static Services installed;
    return installed;
}

void resetServices()
{
    // Assigning an empty set clears the functions in place; references obtained earlier stay
    // valid.
    services() = Services{};
}

bool commandAvailable(const QString& key)
{
    // Commands that open a window of a kind: any one of the kinds will do.
    static const QHash<QString, QList<const WindowKindBase*>> windows = {
        {QStringLiteral("browse"), {&MemberListKind}},
        {QStringLiteral("attend"), {&MonthKind}},
        {QStringLiteral("event"), {&EventKind}},
        {QStringLiteral("contracts"), {&ContractsKind}},
        {QStringLiteral("stock"), {&StockLibraryKind}},
        {QStringLiteral("account"), {&AccountKind}},
        {QStringLiteral("suppliers"), {&SuppliersKind}},
        {QStringLiteral("todo"), {&TodoKind}},
        {QStringLiteral("sched"), {&ScheduleKind}},
        {QStringLiteral("manfees"), {&FeesKind}},
        {QStringLiteral("reports"), {&ReportsKind}},
        {QStringLiteral("venues"), {&DojangsKind}},
        {QStringLiteral("options"), {&OptionsKind}},
        {QStringLiteral("hlptip"), {&TipKind}},
        {QStringLiteral("newsupp"), {&SupplierKind}},
        {QStringLiteral("editsupp"), {&SupplierKind}},
        {QStringLiteral("newPO"), {&PurchaseOrderKind}},
        {QStringLiteral("editPO"), {&PurchaseOrderKind}},
        {QStringLiteral("newstock"), {&StockItemKind}},
        {QStringLiteral("newfee"), {&FeeKind}},
        {QStringLiteral("edit"), {&StockItemKind, &FeeKind}},
        {QStringLiteral("newtrans"), {&PaymentKind}},
        {QStringLiteral("newreport"), {&ReportKind}},
        {QStringLiteral("editreport"), {&ReportKind}},
        {QStringLiteral("dupreport"), {&ReportKind}},
    };
    // The table is built once, but the factories are queried at each call, so a window kind
    // registered later is noticed.
    const auto it = windows.constFind(key);
    if (it != windows.cend()) {
        // "edit" lists two kinds and is available as soon as either the stock item or the fee
        // window has a factory.
        for (const WindowKindBase* kind : *it) {
            if (WindowFactory::has(*kind))
                return true;
        }
        return false;
    }
    const Services& s = services();
    if (key == QLatin1String("printlist"))
        return bool(s.printlist);
    if (key == QLatin1String("importreports"))
        return bool(s.importreports);
    if (key == QLatin1String("exportreports"))
        return bool(s.exportreports);
    if (key == QLatin1String("restorequerymodel"))
        return bool(s.restorequerymodel);
    // Unlisted keys count as available, so a new command that depends on a window or service must
    // be added above or it will appear enabled without it.
    return true;
}

} // namespace menus
