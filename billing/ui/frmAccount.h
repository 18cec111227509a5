// The ledger account window: one account at a time, chosen in its combo, its rows from a start
// date under an opening balance with the running balance, and the account's balance in the
// status bar. With the combo blank it lists the rows that belong to no account. A name typed
// there that is no account offers to create one; the "Transfer" button opens the transfer
// dialog, and dragged onto another account window proposes a transfer between the two.
#pragma once

#include "core/cComboData.h"
#include "core/ui/AccountWindows.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/ReportParameters.h"
#include "lists/DragPress.h"
#include "lists/ui/cComboHelp.h"
#include "lists/ui/cLimitWindowSize.h"
#include "platform/db/Currency.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>

class GridView;
class Grid;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class cDrag;
class dlgtransfer;

class frmAccount : public QWidget,
                   public AccountListener,
                   public DeferredList,
                   public RepopulatingList,
                   public ReportParameterSource,
                   public AccountWindow
{
    Q_OBJECT
    Q_INTERFACES(AccountListener DeferredList RepopulatingList ReportParameterSource AccountWindow)

public:
    explicit frmAccount(QWidget* parent = nullptr);
    ~frmAccount() override;

    // "Asset", "Finance", ...; "" for a number that is no account type.
    static QString accTypeStr(qint32 type);

    // The new-account dialog has closed: with ok the account is stored and chosen; without,
    // the typed name is selected again for correcting.
    void newAccount(bool ok, const QString& name, qint32 acctype);
    void inited() override;
    void reload_for(const QString& accountKey) override;
    void repopulate() override;
    QString makesqlparam(const QString& name, const QString& field) const override;
    QString selectedAccountKey() const override;

    // The sum of the chosen account's rows before the day (the rows of no account when none
    // is chosen); 0 when there are none.
    Db::Currency sumbefore(const QDate& day) const;
    Db::Currency balance() const { return m_balance; }
    QDate startDate() const;
    void setStartDate(const QDate& day);

    // How the transfer dialog is shown once preset; by default modally over this window.
    using TransferShower = std::function<void(dlgtransfer&)>;
    static void setTransferShower(TransferShower shower);
    // How the button's drag runs once its source is set; by default a drag of the text
    // "account" that blocks until the drop.
    using DragRunner = std::function<void(frmAccount&)>;
    static void setDragRunner(DragRunner runner);

    // The "Transfer" button's mouse, in twips of the button.
    void cmdtransfer_MouseDown(Qt::MouseButtons buttons, float x, float y);
    void cmdtransfer_MouseMove(Qt::MouseButtons buttons, float x, float y);
    void cmdtransfer_MouseUp(Qt::MouseButton button, float x, float y);
    // Something was dropped on the list: only a "Transfer" button proposes a transfer.
    void tlstAccount_OLEDragDrop();

    QComboBox* cmbaccount() const { return m_cmbaccount; }
    QDateEdit* dtpStart() const { return m_dtpStart; }
    QToolButton* cmdtransfer() const { return m_cmdtransfer; }
    GridView* tlstAccount() const { return m_list; }
    Grid& grid() const;
    QLabel* sbPanel() const { return m_sbBalance; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void buildbars();
    void menubar_Click(int index);
    void menubar_InitPopupMenu(int index);
    // A click on the status bar offers the window's menus.
    void sb_PanelClick();
    void cmbaccount_Change();
    void cmbaccount_LostFocus();
    void dtpStart_Change();
    void selectionChanged();
    void retitle();
    // The transfer dialog, preset, over this window.
    void showTransfer(const std::function<void(dlgtransfer&)>& preset);

    cComboData m_accounts;
    cComboHelp m_comboHelp;
    cLimitWindowSize m_limit;
    PopupMenu m_menubar;
    DragPress m_press;
    cDrag* m_drag;

    QWidget* m_cbar;
    QMenuBar* m_ctbmenu;
    QToolBar* m_ctb;
    QComboBox* m_cmbaccount;
    QDateEdit* m_dtpStart;
    QToolButton* m_cmdtransfer;
    GridView* m_list;
    QStatusBar* m_sb;
    QLabel* m_sbBalance;

    qint32 m_acctype = 0;
    Db::Currency m_balance;
    bool m_loading = true;
    bool m_asking = false; // the new-account dialog is open
};
