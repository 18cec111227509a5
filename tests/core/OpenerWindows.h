// Small record and list windows that stand in for the windows of later subsystems: they keep
// a key, log every call the openers and broadcasts make, and can be told to decline or fail.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <stdexcept>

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
class KeyedWindow : public RecordWindow
{
    Q_OBJECT
public:
    QString k;
    Q_INVOKABLE QString reuseKey() const { return k; }
};

class frmStudent : public KeyedWindow
{
    Q_OBJECT
public:
    static inline bool failLoad = false;
    Q_INVOKABLE void set_student(const QString& key, const QString& location, int tab,
                                 const QString& art);
};

class frmReport : public KeyedWindow
{
    Q_OBJECT
    Q_PROPERTY(QString parentk MEMBER parentk)
public:
    static inline bool accept = true;
    QString parentk;
    Q_INVOKABLE bool setreport(const QString& key);
    Q_INVOKABLE void duplicate();
};

class frmPayment : public RecordWindow
{
    Q_OBJECT
public:
    QString payerk;
    QString fixedpayerk;
    Q_INVOKABLE QString reuseKey() const;
    Q_INVOKABLE void setup(const QString& payer, openertest::FakeList* source, int row,
                           const QString& fixedPayer);
    Q_INVOKABLE void MY_tlstBills_DragDrop(openertest::FakeList* source);
};

class frmEvent : public KeyedWindow
{
    Q_OBJECT
public:
    frmEvent();
    Q_INVOKABLE void setevent(const QString& key);
    Q_INVOKABLE void inited();
    Q_INVOKABLE void highlightstudent(const QString& memberKey);
    Q_INVOKABLE void reloadevent();
};

class dlgcontractconfig : public KeyedWindow
{
    Q_OBJECT
public:
    dlgcontractconfig();
    QDateEdit* vfrom;
    Q_INVOKABLE void setcontractrel(const QString& key);
    Q_INVOKABLE void addStudents(openertest::FakeList* list);
    Q_INVOKABLE void setpayer(openertest::FakeList* list);
};

class frmPurchaseOrder : public KeyedWindow
{
    Q_OBJECT
public:
    Q_INVOKABLE void set_PO(const QString& key, const QString& supplierKey);
    Q_INVOKABLE void addDropItems(openertest::FakeList* source);
};

class frmItemEdit : public KeyedWindow
{
    Q_OBJECT
public:
    // False: the item's family is open in another editor.
    static inline bool accept = true;
    Q_INVOKABLE bool set_icon(const QString& key, const QString& categoryKey);
    Q_INVOKABLE void selectSize(const QString& key);
};

// One shared location editor, loaded with each location in turn.
class frmDojang : public RecordWindow
{
    Q_OBJECT
public:
    Q_INVOKABLE void set_dojang(const QString& key, QWidget* caller, QComboBox* combo);
};

class dlgfee : public QDialog
{
    Q_OBJECT
public:
    static inline QWidget* parentAtExec = nullptr;
    static inline bool modalAtExec = false;
    Q_INVOKABLE void set_fee(const QString& key, QWidget* owner, const QString& category);
    int exec() override;
};

// List windows for the broadcasts.
class frmStudents : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE void repopulate() { callLog() << "frmStudents.repopulate"; }
    Q_INVOKABLE void updateart(const QString& key = {}, const QString& name = {})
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

class frmMonth : public LocationWindow
{
    Q_OBJECT
public:
    Q_INVOKABLE void reloadstudents() { callLog() << "frmMonth.reloadstudents"; }
    // Fails: the others must still be called.
    Q_INVOKABLE void updateart() { throw std::runtime_error("art combo gone"); }
};

class frmContracts : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE void repopulate() { callLog() << "frmContracts.repopulate"; }
};

// Takes no arguments only: updateartfor passes it over.
class frmOptions : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE void updateart() { callLog() << "frmOptions.updateart"; }
};

class frmAccount : public QWidget
{
    Q_OBJECT
public:
    static inline bool fail = false;
    Q_INVOKABLE void reload_for(const QString& key)
    {
        if (fail)
            throw std::runtime_error("ledger unreadable");
        callLog() << QStringLiteral("frmAccount.reload_for(%1)").arg(key);
    }
};

// A window of a kind that answers to nothing.
class frmSched : public LocationWindow
{
    Q_OBJECT
};

} // namespace openertest
