// What the openers ask of the record windows they create or bring forward. A window kind lists
// the ones it offers among its base classes (and in Q_INTERFACES), so that an opener finds them
// with qobject_cast.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

// A window that shows one record and is brought forward instead of opened twice.
class ReusableWindow
{
public:
    virtual ~ReusableWindow() = default;
    // The key the openers compare: the record's key (frmPayment: paymentReuseKey of its payer
    // and fixed payer).
    virtual QString reuseKey() const = 0;
};

class ReportWindow : public ReusableWindow
{
public:
    // False: the report was not loaded and the window is not to be shown.
    virtual bool setreport(const QString& reportKey) = 0;
    virtual void duplicate() = 0;
    // The folder of the report library the report belongs to.
    virtual void setparentk(const QString& folderKey) = 0;
};

class SupplierWindow : public ReusableWindow
{
public:
    virtual void set_supplier(const QString& supplierKey) = 0;
};

class PurchaseOrderWindow : public ReusableWindow
{
public:
    virtual void set_PO(const QString& orderKey, const QString& supplierKey) = 0;
    // Rows dragged from a list onto the opener.
    virtual void addDropItems(QObject* source) = 0;
};

class StudentWindow : public ReusableWindow
{
public:
    // An empty key loads a blank new member. tab: the page to open on, 0 for the member
    // windows' default page; receives the page opened.
    virtual void set_student(const QString& memberKey, const QString& locationKey, int& tab,
                             const QString& artKey) = 0;
    // The blank window of a new member takes the details of the member of the same family.
    virtual void copystudentdetails(const QString& memberKey) = 0;
};

class DojangWindow
{
public:
    virtual ~DojangWindow() = default;
    // combo: the combo that asked for a location, class or room, refilled by its caller after.
    virtual void set_dojang(const QString& locationKey, QWidget* caller, QComboBox* combo) = 0;
    // The page to show: "Location", "Rooms", ...
    virtual void settab(const QString& tab) = 0;
};

class EventDialog : public ReusableWindow
{
public:
    // An empty key prepares a new event at start (none: no preset) lasting durationMinutes.
    virtual void set_event(const QString& eventKey, QWidget* owner, const QDateTime& start,
                           int durationMinutes) = 0;
};

class FeeDialog
{
public:
    virtual ~FeeDialog() = default;
    virtual void set_fee(const QString& feeKey, QWidget* owner, const QString& categoryKey) = 0;
};

class StockItemWindow : public ReusableWindow
{
public:
    // False when another editor already shows the item's family.
    virtual bool set_icon(const QString& itemKey, const QString& categoryKey) = 0;
    virtual void selectSize(const QString& itemKey) = 0;
};

class PaymentWindow : public ReusableWindow
{
public:
    // sourceRow -1: no row.
    virtual void setup(const QString& payerKey, QObject* sourceList, int sourceRow,
                       const QString& fixedPayerKey) = 0;
    virtual void MY_tlstBills_DragDrop(QObject* source) = 0;
};

class ContractConfigDialog : public ReusableWindow
{
public:
    virtual void setcontractrel(const QString& requirementKey) = 0;
    virtual void addStudents(QObject* sourceList) = 0;
    virtual void setpayer(QObject* sourceList) = 0;
    // The first day of the contract the requirement asks for.
    virtual void setstartdate(const QDate& day) = 0;
};

Q_DECLARE_INTERFACE(ReusableWindow, "org.talvora.ReusableWindow")
Q_DECLARE_INTERFACE(ReportWindow, "org.talvora.ReportWindow")
Q_DECLARE_INTERFACE(SupplierWindow, "org.talvora.SupplierWindow")
Q_DECLARE_INTERFACE(PurchaseOrderWindow, "org.talvora.PurchaseOrderWindow")
Q_DECLARE_INTERFACE(StudentWindow, "org.talvora.StudentWindow")
Q_DECLARE_INTERFACE(DojangWindow, "org.talvora.DojangWindow")
Q_DECLARE_INTERFACE(EventDialog, "org.talvora.EventDialog")
Q_DECLARE_INTERFACE(FeeDialog, "org.talvora.FeeDialog")
Q_DECLARE_INTERFACE(StockItemWindow, "org.talvora.StockItemWindow")
Q_DECLARE_INTERFACE(PaymentWindow, "org.talvora.PaymentWindow")
Q_DECLARE_INTERFACE(ContractConfigDialog, "org.talvora.ContractConfigDialog")
