// Blank answers to the main list kinds' interfaces, for test windows that stand in for a kind:
// a stand-in derives from QWidget and KindStandIn<TheKindsInterface>, marks itself or is registered
// for the kind, and overrides only what its test watches.
#pragma once

#include "core/ui/ListWindows.h"
#include "core/ui/WindowKinds.h"

#include <QDate>
#include <QString>

template <class Interface> class KindStandIn;

// The part the member list and the month share.
template <class Interface> class SavedListStandIn : public Interface
{
public:
    void setdojang(const QString&) override {}
    void setart(const QString&) override {}
    QString selectedart() const override { return {}; }
    QString selecteddojang() const override { return {}; }
    cformdefault* defaults() const override { return nullptr; }
    GridView* listView() const override { return nullptr; }
};

template <> class KindStandIn<MemberListWindow> : public SavedListStandIn<MemberListWindow>
{
public:
    bool showsInactive() const override { return false; }
    void setShowsInactive(bool) override {}
    void ShowHide() override {}
};

template <> class KindStandIn<MonthWindow> : public SavedListStandIn<MonthWindow>
{
public:
    QString selectedclass() const override { return {}; }
    void setclass(const QString&) override {}
    void newtimes() override {}
    QDate month() const override { return {}; }
    void setmonth(const QDate&) override {}
    void timeclick() override {}
    void rebuildAttendMatrix() override {}
};

template <> class KindStandIn<EventWindow> : public EventWindow
{
public:
    void setdojang(const QString&) override {}
    void setart(const QString&) override {}
    void inited() override {}
    QString reuseKey() const override { return {}; }
    GridView* listView() const override { return nullptr; }
    void setyear(int) override {}
    void setevent(const QString&) override {}
    void highlightstudent(const QString&) override {}
};

template <> class KindStandIn<ContractsWindow> : public ContractsWindow
{
public:
    void setdojang(const QString&) override {}
    void setart(const QString&) override {}
    GridView* listView() const override { return nullptr; }
};

template <> class KindStandIn<StudentWindow> : public StudentWindow
{
public:
    QString reuseKey() const override { return {}; }
    void set_student(const QString&, const QString&, int&, const QString&) override {}
    void copystudentdetails(const QString&) override {}
};

template <> class KindStandIn<PaymentWindow> : public PaymentWindow
{
public:
    QString reuseKey() const override { return {}; }
    void setup(const QString&, QObject*, int, const QString&) override {}
    void MY_tlstBills_DragDrop(QObject*) override {}
};

template <> class KindStandIn<AccountWindow> : public AccountWindow
{
public:
    QString selectedAccountKey() const override { return {}; }
};
