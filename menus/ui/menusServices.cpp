#include "menus/ui/menusServices.h"

#include "core/ui/WindowFactory.h"

#include <QHash>
#include <QStringList>

namespace menus {

Services& services()
{
    static Services installed;
    return installed;
}

void resetServices()
{
    services() = Services{};
}

bool commandAvailable(const QString& key)
{
    // Commands that open a window of a kind: any one of the kinds will do.
    static const QHash<QString, QStringList> windows = {
        {QStringLiteral("browse"), {QStringLiteral("frmStudents")}},
        {QStringLiteral("attend"), {QStringLiteral("frmMonth")}},
        {QStringLiteral("event"), {QStringLiteral("frmEvent")}},
        {QStringLiteral("contracts"), {QStringLiteral("frmContracts")}},
        {QStringLiteral("stock"), {QStringLiteral("frmStockLibrary")}},
        {QStringLiteral("account"), {QStringLiteral("frmAccount")}},
        {QStringLiteral("suppliers"), {QStringLiteral("frmSuppliers")}},
        {QStringLiteral("todo"), {QStringLiteral("frmtodo")}},
        {QStringLiteral("sched"), {QStringLiteral("frmSched")}},
        {QStringLiteral("manfees"), {QStringLiteral("frmFees")}},
        {QStringLiteral("reports"), {QStringLiteral("frmReports")}},
        {QStringLiteral("venues"), {QStringLiteral("frmDojangs")}},
        {QStringLiteral("options"), {QStringLiteral("frmOptions")}},
        {QStringLiteral("hlptip"), {QStringLiteral("frmTip")}},
        {QStringLiteral("newsupp"), {QStringLiteral("frmSupplier")}},
        {QStringLiteral("editsupp"), {QStringLiteral("frmSupplier")}},
        {QStringLiteral("newPO"), {QStringLiteral("frmPurchaseOrder")}},
        {QStringLiteral("editPO"), {QStringLiteral("frmPurchaseOrder")}},
        {QStringLiteral("newstock"), {QStringLiteral("frmItemEdit")}},
        {QStringLiteral("newfee"), {QStringLiteral("dlgfee")}},
        {QStringLiteral("edit"), {QStringLiteral("frmItemEdit"), QStringLiteral("dlgfee")}},
        {QStringLiteral("newtrans"), {QStringLiteral("frmPayment")}},
        {QStringLiteral("newreport"), {QStringLiteral("frmReport")}},
        {QStringLiteral("editreport"), {QStringLiteral("frmReport")}},
        {QStringLiteral("dupreport"), {QStringLiteral("frmReport")}},
    };
    const auto it = windows.constFind(key);
    if (it != windows.cend()) {
        for (const QString& kind : *it) {
            if (WindowFactory::has(kind))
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
    return true;
}

} // namespace menus
