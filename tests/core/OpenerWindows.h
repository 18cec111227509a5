// Small record and list windows that stand in for the windows of later subsystems: they keep
// a key, log every call the openers and broadcasts make, and can be told to decline or fail.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "platform/base/Error.h"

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

// Reused by its key k.
class KeyedWindow : public RecordWindow, public ReusableWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow)
public:
    QString k;
    QString reuseKey() const override { return k; }
};

class frmStudent : public KeyedWindow, public StudentWindow
{
    Q_OBJECT
    Q_INTERFACES(StudentWindow)
public:
    static inline bool failLoad = false;
    void set_student(const QString& key, const QString& location, int& tab,
                     const QString& art) override;
};

class frmReport : public KeyedWindow, public ReportWindow
{
    Q_OBJECT
    Q_INTERFACES(ReportWindow)
public:
    static inline bool accept = true;
    QString parentk;
    bool setreport(const QString& key) override;
    void duplicate() override;
    void setparentk(const QString& folderKey) override { parentk = folderKey; }
};

class frmPayment : public RecordWindow, public ReusableWindow, public PaymentWindow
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

class frmEvent : public KeyedWindow, public EventWindow, public DeferredList, public EventList
{
    Q_OBJECT
    Q_INTERFACES(EventWindow DeferredList EventList)
public:
    frmEvent();
    void setevent(const QString& key) override;
    void inited() override;
    void highlightstudent(const QString& memberKey) override;
    void reloadevent() override;
};

class dlgcontractconfig : public KeyedWindow, public ContractConfigDialog
{
    Q_OBJECT
    Q_INTERFACES(ContractConfigDialog)
public:
    dlgcontractconfig();
    QDateEdit* vfrom;
    void setcontractrel(const QString& key) override;
    void addStudents(QObject* list) override;
    void setpayer(QObject* list) override;
};

class frmPurchaseOrder : public KeyedWindow, public PurchaseOrderWindow
{
    Q_OBJECT
    Q_INTERFACES(PurchaseOrderWindow)
public:
    void set_PO(const QString& key, const QString& supplierKey) override;
    void addDropItems(QObject* source) override;
};

class frmItemEdit : public KeyedWindow, public StockItemWindow
{
    Q_OBJECT
    Q_INTERFACES(StockItemWindow)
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
                    public RepopulatingList,
                    public ArtListener,
                    public ArtDetailListener
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList ArtListener ArtDetailListener)
public:
    void repopulate() override { callLog() << "frmStudents.repopulate"; }
    void updateart() override { updateart({}, {}); }
    void updateart(const QString& key, const QString& name) override
    {
        callLog() << QStringLiteral("frmStudents.updateart(%1,%2)").arg(key, name);
    }
};

// A list window with a location combo, cmbdojang.
class LocationWindow : public QWidget
{
    Q_OBJECT
public:
    LocationWindow();
    QComboBox* locations;
};

class frmMonth : public LocationWindow, public MonthList, public ArtListener
{
    Q_OBJECT
    Q_INTERFACES(MonthList ArtListener)
public:
    void reloadstudents() override { callLog() << "frmMonth.reloadstudents"; }
    // Fails: the others must still be called.
    void updateart() override { throw talvora::Error(QStringLiteral("art combo gone")); }
};

class frmContracts : public QWidget, public RepopulatingList
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList)
public:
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

// A window of a kind that answers to nothing.
class frmSched : public LocationWindow
{
    Q_OBJECT
};

} // namespace openertest
