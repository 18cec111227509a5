// The fees window, "Packages, Discounts and Contract Types": the settings window in which the
// office defines what members can be charged for. One instance at a time, shown modeless over
// the window whose menu opened it; every change is stored at once, so it has no save step.
#pragma once

#include "lists/ui/cLimitWindowSize.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QWidget>

class ContractTypesTab;
class DiscountsTab;
class FeePackagesTab;
class QMenuBar;
class QTabWidget;

class frmFees : public QWidget
{
    Q_OBJECT
public:
    explicit frmFees(QWidget* parent = nullptr);
    ~frmFees() override;

    FeePackagesTab* packages() const { return ppack; }
    DiscountsTab* discounts() const { return pdisc; }
    ContractTypesTab* contractTypes() const { return pContractType; }

    // The buttons of every tab follow the selection of their lists.
    void enablebuttons();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void init_menubar();
    void init_tabs();
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);

    QMenuBar* ctbmenu;
    PopupMenu menubar;
    QTabWidget* tabs;
    FeePackagesTab* ppack;
    DiscountsTab* pdisc;
    ContractTypesTab* pContractType;
    cLimitWindowSize m_limit;
};
