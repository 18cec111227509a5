// What the menu commands ask of the window whose menu was used.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class Grid;
class QWidget;

class CategoryTree
{
public:
    virtual ~CategoryTree() = default;
    // Returns the list row of the new folder.
    virtual int newfolder(int id, const QString& name) = 0;
    virtual void delete_selected() = 0;
};

class PaymentsList
{
public:
    virtual ~PaymentsList() = default;
    virtual void addPayment(const QString& user) = 0;
    virtual void delSelectedPayments() = 0;
};

class ResultsList
{
public:
    virtual ~ResultsList() = default;
    virtual void newresults() = 0;
    virtual void delselectedresults() = 0;
};

class CustomFieldsWindow
{
public:
    virtual ~CustomFieldsWindow() = default;
    virtual void customchanged(int row) = 0;
    // Marks the window's tab as changed, so that it is saved.
    virtual void change(int tab) = 0;
};

class CustomFieldDialog
{
public:
    virtual ~CustomFieldDialog() = default;
    virtual void setList(Grid* fields) = 0;
};

class CancelClassDialog
{
public:
    virtual ~CancelClassDialog() = default;
    virtual void setup(QWidget* month, const QString& title, int column, const QString& lessonKey,
                       const QDate& lessonDate) = 0;
};

Q_DECLARE_INTERFACE(CategoryTree, "org.talvora.CategoryTree")
Q_DECLARE_INTERFACE(PaymentsList, "org.talvora.PaymentsList")
Q_DECLARE_INTERFACE(ResultsList, "org.talvora.ResultsList")
Q_DECLARE_INTERFACE(CustomFieldsWindow, "org.talvora.CustomFieldsWindow")
Q_DECLARE_INTERFACE(CustomFieldDialog, "org.talvora.CustomFieldDialog")
Q_DECLARE_INTERFACE(CancelClassDialog, "org.talvora.CancelClassDialog")
