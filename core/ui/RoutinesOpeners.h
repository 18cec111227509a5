// Opening record windows: each opener brings forward the loaded window that already shows the
// record, found through its reuse key (ReusableWindow), or makes a new one through the window
// factories, loads the record into it and shows it. An opener whose window kind has no
// factory does nothing. The kinds are in core/ui/WindowKinds.h, what each must offer in
// core/ui/RecordWindows.h and ListWindows.h; errors of the windows' procedures reach the caller.
#pragma once

#include <QString>

class QComboBox;
class QObject;
class QWidget;

namespace Routines {

// The reuse key of a transaction window: its payer and its fixed payer (a grading entry key)
// must both match.
QString paymentReuseKey(const QString& payerKey, const QString& fixedPayerKey);

// frmReport (ReportWindow): setreport(key) -> bool, duplicate() for a copy, setparentk(folderKey).
// A copy is never a reused window.
void openreport(const QString& reportKey, bool makeCopy, const QString& folderKey);
// frmSupplier (SupplierWindow): set_supplier(key).
void opensupplier(const QString& supplierKey);
// frmPurchaseOrder (PurchaseOrderWindow): set_PO(key, supplierKey), then addDropItems(grid) on a
// new window when rows were dropped from a grid.
void openpurchaseorder(const QString& orderKey, const QString& supplierKey, QObject* droppedFrom);
// frmStudent (StudentWindow): set_student(key, "", 0, artKey); an empty key always makes a new
// window.
void openstudent(const QString& memberKey, const QString& artKey);
// frmDojang (DojangWindow), one shared window: set_dojang(key, caller, combo), then settab(tab)
// unless the tab is empty. With a combo or a tab an editor that is a dialog runs modally over
// the caller and this returns once it has closed; otherwise it is shown and this returns.
void opendojang(const QString& locationKey, QWidget* caller, QComboBox* combo = nullptr,
                const QString& tab = {});
// dlgevent (EventDialog): set_event(key, caller, no start, 0).
void openeventdialog(const QString& eventKey, QWidget* caller);
// frmEvent (EventWindow): a new window gets setyear(year), is shown, then setevent(key) and
// inited(); either window then highlightstudent(memberKey).
void openevent(const QString& eventKey, int year, const QString& memberKey);
// dlgfee (a QDialog and FeeDialog), always new: set_fee(key, owner, categoryKey), then shown
// modally over the owner; returns when it has closed.
void openfee(const QString& feeKey, QWidget* owner, const QString& categoryKey);
// frmItemEdit (StockItemWindow): set_icon(key, categoryKey) -> bool on a new window;
// selectSize(key) on a reused one.
void openstockitem(const QString& itemKey, const QString& categoryKey);
// frmPayment (PaymentWindow), reused when payer and fixed payer both match: setup(payerKey,
// sourceList, sourceRow, fixedPayerKey) on a new window; on either, MY_tlstBills_DragDrop(grid)
// when rows were dropped from a grid. sourceRow -1: no row.
void openpayment(const QString& payerKey, QObject* sourceList, int sourceRow, QObject* droppedFrom,
                 const QString& fixedPayerKey);
// dlgcontractconfig (ContractConfigDialog): setcontractrel(key); for a new requirement
// addStudents(sourceList), setpayer(sourceList) and setstartdate(today).
void opencontractconfig(const QString& requirementKey, QObject* sourceList);

} // namespace Routines
