// Small stand-ins for the member list and month windows: they carry what the layout memory
// and the saved window list call on those windows, and record the calls.
#pragma once

#include "core/ui/ListWindows.h"
#include "lists/cformdefault.h"
#include "tests/support/KindStandIns.h"

#include <QDateEdit>
#include <QStringList>
#include <QToolBar>
#include <QWidget>
#include <memory>

class Grid;
class GridView;

// In a namespace of their own: other tests of this folder have windows of the same class names.
namespace layouttest {

// What both kinds share: the list, its layout record and the art and location chosen.
class LayoutListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutListWindow(QWidget* parent = nullptr);

    GridView* tlstMonth() const { return m_list; }
    Grid& grid() const;
    // Rows with first and last names; returns "first last" of the top rows in list order.
    void addMember(const QString& first, const QString& last, const QString& grade);
    QStringList shownOrder() const;

    QStringList calls; // the window methods called, in order
    // The restore's steps fail on this window.
    bool failing = false;

protected:
    // The part of Form_Load that needs the window's final class: the layout copy, the stored
    // size and the column widths and sort keys of the list.
    void load();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    void storeArt(const QString& key);
    void storeDojang(const QString& key);

    GridView* m_list;
    std::shared_ptr<cformdefault> m_defaults;
    QString m_art;
    QString m_dojang;
};

// The saved list's part of a kind's interface.
template <class Interface> class LayoutKind : public LayoutListWindow, public Interface
{
public:
    using LayoutListWindow::LayoutListWindow;
    QString selectedart() const override { return m_art; }
    QString selecteddojang() const override { return m_dojang; }
    void setart(const QString& key) override { storeArt(key); }
    void setdojang(const QString& key) override { storeDojang(key); }
    cformdefault* defaults() const override { return m_defaults.get(); }
    GridView* listView() const override { return m_list; }
};

class frmStudents : public LayoutKind<MemberListWindow>
{
    Q_OBJECT
    Q_INTERFACES(RestorableList LocationFilter RestorableMemberList)
public:
    explicit frmStudents(QWidget* parent = nullptr);

    bool showsInactive() const override;
    void setShowsInactive(bool shown) override;
    void ShowHide() override;
    QAction* inactive() const { return m_inactive; }
    bool inactiveShown = false; // what the last ShowHide applied

private:
    QToolBar* m_ctb;
    QAction* m_inactive;
};

class frmMonth : public LayoutKind<MonthWindow>
{
    Q_OBJECT
    Q_INTERFACES(RestorableList LocationFilter RestorableMonth)
public:
    explicit frmMonth(QWidget* parent = nullptr);

    QString selectedclass() const override { return m_class; }
    void setclass(const QString& key) override;
    void newtimes() override;
    QDate month() const override { return m_vmonth->date(); }
    void setmonth(const QDate& day) override { m_vmonth->setDate(day); }
    // As the window's own choices would come one by one.
    void showSaved(const QString& artKey, const QString& locationKey, const QDate& day,
                   const QString& classKey) override
    {
        setart(artKey);
        setdojang(locationKey);
        setmonth(day);
        newtimes();
        setclass(classKey);
    }
    void timeclick() override {}
    void rebuildAttendMatrix() override {}
    QDateEdit* vmonth() const { return m_vmonth; }

private:
    QDateEdit* m_vmonth;
    QString m_class;
};

// A main window kind the saved window list leaves out.
class frmContracts : public QWidget, public KindStandIn<ContractsWindow>
{
    Q_OBJECT
public:
    explicit frmContracts(QWidget* parent = nullptr) : QWidget(parent)
    {
        WindowKinds::mark(this, ContractsKind);
    }
};

} // namespace layouttest
