// Windows that carry a real menu bar for the menu tests: each builds its bar from its kind,
// shows it in a QMenuBar, sends clicks and openings to the shared dispatcher as the program's
// windows do, and logs the calls the dispatcher makes into it.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/ReportParameters.h"
#include "menus/ui/menusBar.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/support/KindStandIns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QStringList>
#include <QWidget>

class Grid;
class GridView;
class QMenu;
class QMenuBar;

namespace bartest {

// Every call into a test window, in order, as "kind.method(args)".
QStringList& callLog();

class BarWindow : public QWidget
{
    Q_OBJECT
public:
    PopupMenu menubar;
    QString art;
    QString location;
    // What the last click answered.
    bool lastAnswer = false;
    QString lastParentKey;
    QString lastKey;

    Grid& grid();
    QMenuBar* bar() const { return m_bar; }

    // Opens a top-level menu of the bar (its InitPopupMenu runs) and closes it again; the
    // menu as it was shown.
    QMenu* openMenu(const QString& key);
    // The actions of an opened menu as "caption" texts (separators "-", headings "-text").
    static QStringList captions(QMenu* menu);
    // Chooses the item with that key through its action in the menu bar.
    void choose(const QString& key);

protected:
    void build(menus::MenuBarKind kind); // from the derived constructor, when the class is known
    // The window's own commands, run when the shared dispatcher answers False.
    virtual void ownCommand(int index) { Q_UNUSED(index); }
    void log(const QString& call) const;

private slots:
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);

private:
    QMenuBar* m_bar = nullptr;
    GridView* m_view = nullptr;
};

// List windows preset by the Windows menu.
class PresetWindow : public BarWindow
{
    Q_OBJECT
public:
    QComboBox* cmbArt;
    PresetWindow();

protected:
    void presetArt(const QString& key);
    void presetDojang(const QString& key);
};

template <class Interface> class Preset : public PresetWindow, public KindStandIn<Interface>
{
public:
    void setart(const QString& key) override { presetArt(key); }
    void setdojang(const QString& key) override { presetDojang(key); }
};

// The member browser runs its reports: it answers their parameters, every one with "(True)".
class frmStudents : public Preset<MemberListWindow>, public ReportParameterSource
{
    Q_OBJECT
    Q_INTERFACES(LocationFilter ReportParameterSource)
public:
    frmStudents();
    QString makesqlparam(const QString&, const QString&) const override
    {
        return QStringLiteral("(True)");
    }
};

class frmContracts : public Preset<ContractsWindow>
{
    Q_OBJECT
    Q_INTERFACES(LocationFilter)
public:
    frmContracts();
};

class frmMonth : public Preset<MonthWindow>
{
    Q_OBJECT
    Q_INTERFACES(LocationFilter AttendanceTimes)
public:
    QDateEdit* vmonth;
    frmMonth();
    void setmonth(const QDate& day) override { vmonth->setDate(day); }
    QDate month() const override { return vmonth->date(); }
    void showSaved(const QString& artKey, const QString& locationKey, const QDate& day,
                   const QString& classKey) override;
    void timeclick() override;
};

class frmEvent : public Preset<EventWindow>
{
    Q_OBJECT
    Q_INTERFACES(LocationFilter DeferredList)
public:
    frmEvent();
    void inited() override;
};

class frmStudent : public BarWindow, public KindStandIn<StudentWindow>
{
    Q_OBJECT
public:
    frmStudent();
};

class frmReports : public BarWindow
{
    Q_OBJECT
public:
    frmReports();
};

class frmSched : public BarWindow, public ScheduleWindow
{
    Q_OBJECT
    Q_INTERFACES(ScheduleWindow)
public:
    frmSched();
    void add_display(const QString& key, const QString& name, const QString& kind) override;
    void reloadsched(bool) override {}
};

class frmStockLibrary : public BarWindow, public CategoryTree
{
    Q_OBJECT
    Q_INTERFACES(CategoryTree)
public:
    frmStockLibrary();
    int newfolder(int id, const QString& name) override;
    void delete_selected() override;

protected:
    void ownCommand(int index) override;
};

class frmSuppliers : public BarWindow
{
    Q_OBJECT
public:
    frmSuppliers();

protected:
    void ownCommand(int index) override;
};

class frmAccount : public BarWindow, public KindStandIn<AccountWindow>
{
    Q_OBJECT
public:
    frmAccount();
};

class frmFees : public BarWindow
{
    Q_OBJECT
public:
    frmFees();
};

class frmtodo : public QWidget
{
    Q_OBJECT
public:
    frmtodo() { WindowKinds::mark(this, TodoKind); }
};

class frmOptions : public QDialog
{
    Q_OBJECT
public:
    frmOptions();
};

// The fee dialog the stock commands open: logs what it was given and closes at once.
class dlgfee : public QDialog, public FeeDialog
{
    Q_OBJECT
    Q_INTERFACES(FeeDialog)
public:
    dlgfee();
    void set_fee(const QString& fee, QWidget* owner, const QString& category) override;
};

// Record windows the stock and supplier commands open.
class frmPurchaseOrder : public QWidget, public PurchaseOrderWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PurchaseOrderWindow)
public:
    QString reuseKey() const override { return QString(); }
    void set_PO(const QString& order, const QString& supplier) override;
    void addDropItems(QObject* source) override;
};

class frmItemEdit : public QWidget, public StockItemWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StockItemWindow)
public:
    QString reuseKey() const override { return QString(); }
    bool set_icon(const QString& item, const QString& category) override;
    void selectSize(const QString& item) override;
};

// Registers a factory for every window above.
void registerWindows();

} // namespace bartest
