// Stand-ins for the windows the member menus work with: a member window with one entry field,
// a grading events window and a month window, each holding a grid, and a transaction window;
// each logs what the menus call on it.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/RecordWindows.h"
#include "tests/support/KindStandIns.h"

#include <QDate>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class Grid;
class GridView;

// In a namespace of their own: other tests of this folder have windows of the same class names.
namespace menutest {

QStringList& callLog();

// A window with one grid, tlstList.
class ListWindow : public QWidget
{
    Q_OBJECT
public:
    ListWindow();
    GridView* list;
    Grid& grid() const;
};

class frmStudent : public ListWindow,
                   public StudentWindow,
                   public ResultsList,
                   public CustomFieldsWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StudentWindow ResultsList CustomFieldsWindow)
public:
    frmStudent();
    QString k;
    QLineEdit* surname; // txtSurname
    QString reuseKey() const override { return k; }
    void set_student(const QString& key, const QString& venue, int& tab,
                     const QString& art) override;
    void copystudentdetails(const QString& key) override;
    void newresults() override { callLog() << "newresults"; }
    void delselectedresults() override { callLog() << "delselectedresults"; }
    void customchanged(int row) override
    {
        callLog() << QStringLiteral("customchanged(%1)").arg(row);
    }
    void change(int tab) override { callLog() << QStringLiteral("change(%1)").arg(tab); }
};

// Logs how a transaction window was set up: its payer and whether it got the source list.
class frmPayment : public QWidget, public PaymentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow)
public:
    QString reuseKey() const override { return QString(); }
    void setup(const QString& payer, QObject* source, int row, const QString& fixedPayer) override;
    void MY_tlstBills_DragDrop(QObject* source) override;
};

class frmEvent : public ListWindow, public KindStandIn<EventWindow>
{
    Q_OBJECT
public:
    frmEvent() { WindowKinds::mark(this, EventKind); }
};

class frmMonth : public ListWindow, public KindStandIn<MonthWindow>, public ClassRunning
{
    Q_OBJECT
    Q_INTERFACES(ClassRunning)
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
    void uncancelclass(int column, const QString& lessonKey) override
    {
        callLog() << QStringLiteral("uncancelclass(%1,%2)").arg(column).arg(lessonKey);
    }
};

} // namespace menutest
