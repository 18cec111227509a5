// Stand-ins for the windows the member menus work with: a member window with one entry field,
// a grading events window and a month window, each holding a grid, and a transaction window;
// each logs what the menus call on it.
#pragma once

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

class frmStudent : public ListWindow
{
    Q_OBJECT
public:
    frmStudent();
    QString k;
    QLineEdit* surname; // txtSurname
    Q_INVOKABLE QString reuseKey() const { return k; }
    Q_INVOKABLE void set_student(const QString& key, const QString& venue, int tab,
                                 const QString& art);
    Q_INVOKABLE void copystudentdetails(const QString& key);
    Q_INVOKABLE void newresults() { callLog() << "newresults"; }
    Q_INVOKABLE void delselectedresults() { callLog() << "delselectedresults"; }
    Q_INVOKABLE void customchanged(int row)
    {
        callLog() << QStringLiteral("customchanged(%1)").arg(row);
    }
    Q_INVOKABLE void change(int tab) { callLog() << QStringLiteral("change(%1)").arg(tab); }
};

// Logs how a transaction window was set up: its payer and whether it got the source list.
class frmPayment : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE QString reuseKey() const { return QString(); }
    Q_INVOKABLE void setup(const QString& payer, QObject* source, int row,
                           const QString& fixedPayer);
};

class frmEvent : public ListWindow
{
    Q_OBJECT
};

class frmMonth : public ListWindow
{
    Q_OBJECT
public:
    Q_INVOKABLE void uncancelclass(int column, const QString& lessonKey)
    {
        callLog() << QStringLiteral("uncancelclass(%1,%2)").arg(column).arg(lessonKey);
    }
};

} // namespace menutest
