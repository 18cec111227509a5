// Small record and list windows that stand in for the windows of later subsystems: they keep
// a key, log every call the openers and broadcasts make, and can be told to decline or fail.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "platform/base/Error.h"
#include "tests/support/KindStandIns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QStringList>
#include <QWidget>

namespace openertest {

// Every call of every window, in order, as "kind.method(args)".
QStringList& callLog();

// A list a window can be handed (stands in for a grid).
class FakeList : public QObject
{
    Q_OBJECT
};

class RecordWindow : public QWidget
{
    Q_OBJECT
protected:
    void log(const QString& text) const;
    void showEvent(QShowEvent* event) override;
};

// A window of a record kind, reused by its key k.
template <class Interface> class Keyed : public RecordWindow, public Interface
{
public:
    QString k;
    QString reuseKey() const override { return k; }
};

class frmStudent : public Keyed<StudentWindow>
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StudentWindow)
public:
    static inline bool failLoad = false;
    void set_student(const QString& key, const QString& location, int& tab,
                     const QString& art) override;
    void copystudentdetails(const QString&) override {}
};

class frmReport : public Keyed<ReportWindow>
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow ReportWindow)
public:
    static inline bool accept = true;
    QString parentk;
    bool setreport(const QString& key) override;
    void duplicate() override;
    void setparentk(const QString& folderKey) override { parentk = folderKey; }
};

class frmPayment : public RecordWindow, public PaymentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow)
public:
    QString payerk;
    QString fixedpayerk;
    QString reuseKey() const override;
    void setup(const QString& payer, QObject* source, int row, const QString& fixedPayer) override;
    void MY_tlstBills_DragDrop(QObject* source) override;
};

class frmEvent : public Keyed<EventWindow>, public EventList
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow DeferredList EventList)
public:
    frmEvent();
    QComboBox* years;
    void setart(const QString&) override {}
    void setdojang(const QString&) override {}
    GridView* listView() const override { return nullptr; }
    void setyear(int year) override;
    void setevent(const QString& key) override;
    void inited() override;
    void highlightstudent(const QString& memberKey) override;
    void reloadevent() override;
};

class dlgcontractconfig : public Keyed<ContractConfigDialog>
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow ContractConfigDialog)
public:
    dlgcontractconfig();
    QDateEdit* vfrom;
    void setcontractrel(const QString& key) override;
    void addStudents(QObject* list) override;
    void setpayer(QObject* list) override;
    void setstartdate(const QDate& day) override { vfrom->setDate(day); }
};

class frmPurchaseOrder : public Keyed<PurchaseOrderWindow>
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PurchaseOrderWindow)
public:
    void set_PO(const QString& key, const QString& supplierKey) override;
    void addDropItems(QObject* source) override;
};

class frmItemEdit : public Keyed<StockItemWindow>
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StockItemWindow)
public:
    // False: the item's family is open in another editor.
    static inline bool accept = true;
    bool set_icon(const QString& key, const QString& categoryKey) override;
    void selectSize(const QString& key) override;
};

// One shared location editor, loaded with each location in turn.
class frmDojang : public RecordWindow, public DojangWindow
{
    Q_OBJECT
    Q_INTERFACES(DojangWindow)
public:
    void set_dojang(const QString& key, QWidget* caller, QComboBox* combo) override;
    void settab(const QString&) override {}
};

class dlgfee : public QDialog, public FeeDialog
{
    Q_OBJECT
    Q_INTERFACES(FeeDialog)
public:
    static inline QWidget* parentAtExec = nullptr;
    static inline bool modalAtExec = false;
    void set_fee(const QString& key, QWidget* owner, const QString& category) override;
    int exec() override;
};

// List windows for the broadcasts.
class frmStudents : public QWidget,
                    public KindStandIn<MemberListWindow>,
                    public RepopulatingList,
                    public ArtListener,
                    public ArtDetailListener
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList ArtListener ArtDetailListener)
public:
    frmStudents() { WindowKinds::mark(this, MemberListKind); }
    void repopulate() override { callLog() << "frmStudents.repopulate"; }
    void updateart() override { updateart({}, {}); }
    void updateart(const QString& key, const QString& name) override
    {
        callLog() << QStringLiteral("frmStudents.updateart(%1,%2)").arg(key, name);
    }
};

// A list window with a location combo.
class LocationWindow : public QWidget, public LocationComboList
{
    Q_OBJECT
    Q_INTERFACES(LocationComboList)
public:
    LocationWindow();
    QComboBox* locationCombo() const override { return locations; }
    QComboBox* locations;
};

class frmMonth : public LocationWindow,
                 public KindStandIn<MonthWindow>,
                 public MonthList,
                 public ArtListener
{
    Q_OBJECT
    Q_INTERFACES(MonthList ArtListener)
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
    void reloadstudents() override { callLog() << "frmMonth.reloadstudents"; }
    // Fails: the others must still be called.
    void updateart() override { throw talvora::Error(QStringLiteral("art combo gone")); }
};

class frmContracts : public QWidget, public KindStandIn<ContractsWindow>, public RepopulatingList
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList)
public:
    frmContracts() { WindowKinds::mark(this, ContractsKind); }
    void repopulate() override { callLog() << "frmContracts.repopulate"; }
};

// Without arguments only: updateartfor passes it over.
class frmOptions : public QWidget, public ArtListener
{
    Q_OBJECT
    Q_INTERFACES(ArtListener)
public:
    void updateart() override { callLog() << "frmOptions.updateart"; }
};

class frmAccount : public QWidget, public AccountListener
{
    Q_OBJECT
    Q_INTERFACES(AccountListener)
public:
    static inline bool fail = false;
    void reload_for(const QString& key) override
    {
        if (fail)
            throw talvora::Error(QStringLiteral("ledger unreadable"));
        callLog() << QStringLiteral("frmAccount.reload_for(%1)").arg(key);
    }
};

// A window with a location combo that offers no LocationComboList.
class frmSched : public QWidget
{
    Q_OBJECT
public:
    frmSched();
    QComboBox* locations;
};

} // namespace openertest
