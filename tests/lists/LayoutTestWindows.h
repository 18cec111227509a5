// Small stand-ins for the member list and month windows: they carry what the layout memory
// and the saved window list call on those windows, and record the calls.
#pragma once

#include "core/ui/ListWindows.h"
#include "lists/cformdefault.h"
#include "lists/ui/RestorableWindows.h"

#include <QDateEdit>
#include <QStringList>
#include <QToolBar>
#include <QWidget>
#include <memory>

class Grid;
class GridView;

// In a namespace of their own: other tests of this folder have windows of the same class names.
namespace layouttest {

class LayoutListWindow : public QWidget, public RestorableList, public LocationFilter
{
    Q_OBJECT
    Q_INTERFACES(RestorableList LocationFilter)
public:
    explicit LayoutListWindow(QWidget* parent = nullptr);

    QString selectedart() const override { return m_art; }
    QString selecteddojang() const override { return m_dojang; }
    void setart(const QString& key) override;
    void setdojang(const QString& key) override;
    cformdefault* defaults() const override { return m_defaults.get(); }

    GridView* tlstMonth() const { return m_list; }
    Grid& grid() const;
    // Rows with first and last names; returns "first last" of the top rows in list order.
    void addMember(const QString& first, const QString& last, const QString& grade);
    QStringList shownOrder() const;

    QStringList calls; // the window methods called, in order

protected:
    // The part of Form_Load that needs the window's final class: the layout copy, the stored
    // size and the column widths and sort keys of the list.
    void load();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    GridView* m_list;
    std::shared_ptr<cformdefault> m_defaults;
    QString m_art;
    QString m_dojang;
};

class frmStudents : public LayoutListWindow, public RestorableMemberList
{
    Q_OBJECT
    Q_INTERFACES(RestorableMemberList)
public:
    explicit frmStudents(QWidget* parent = nullptr);

    void ShowHide() override;
    QAction* inactive() const { return m_inactive; }
    bool inactiveShown = false; // what the last ShowHide applied

private:
    QToolBar* m_ctb;
    QAction* m_inactive;
};

class frmMonth : public LayoutListWindow, public RestorableMonth
{
    Q_OBJECT
    Q_INTERFACES(RestorableMonth)
public:
    explicit frmMonth(QWidget* parent = nullptr);

    QString selectedclass() const override { return m_class; }
    void setclass(const QString& key) override;
    void newtimes() override;
    QDateEdit* vmonth() const { return m_vmonth; }

private:
    QDateEdit* m_vmonth;
    QString m_class;
};

// A main window kind the saved window list leaves out.
class frmContracts : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace layouttest
