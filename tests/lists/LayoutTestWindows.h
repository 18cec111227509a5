// Small stand-ins for the member list and month windows: they carry what the layout memory
// and the saved window list call on those windows, and record the calls.
#pragma once

#include "lists/cformdefault.h"

#include <QDateEdit>
#include <QStringList>
#include <QToolBar>
#include <QWidget>
#include <memory>

class Grid;
class GridView;

// In a namespace of their own: other tests of this folder have windows of the same class names.
namespace layouttest {

class LayoutListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LayoutListWindow(QWidget* parent = nullptr);

    Q_INVOKABLE QString selectedart() const { return m_art; }
    Q_INVOKABLE QString selecteddojang() const { return m_dojang; }
    Q_INVOKABLE void setart(const QString& key);
    Q_INVOKABLE void setdojang(const QString& key);
    Q_INVOKABLE cformdefault* defaults() const { return m_defaults.get(); }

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

class frmStudents : public LayoutListWindow
{
    Q_OBJECT
public:
    explicit frmStudents(QWidget* parent = nullptr);

    Q_INVOKABLE void ShowHide();
    QAction* inactive() const { return m_inactive; }
    bool inactiveShown = false; // what the last ShowHide applied

private:
    QToolBar* m_ctb;
    QAction* m_inactive;
};

class frmMonth : public LayoutListWindow
{
    Q_OBJECT
public:
    explicit frmMonth(QWidget* parent = nullptr);

    Q_INVOKABLE QString selectedclass() const { return m_class; }
    Q_INVOKABLE void setclass(const QString& key);
    Q_INVOKABLE void newtimes();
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
