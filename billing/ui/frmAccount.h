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
#include "lists/ui/MainListFrame.h"
#include "lists/ui/cComboHelp.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>
#include <functional>

class DateBox;
class GridView;
class QComboBox;
class QLabel;
class QToolButton;
class dlgtransfer;

class frmAccount : public MainListFrame,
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
    DateBox* dtpStart() const { return m_dtpStart; }
    QToolButton* cmdtransfer() const { return m_cmdtransfer; }
    GridView* tlstAccount() const { return list(); }
    QLabel* sbPanel() const { return panel(1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void listDropped(const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double x, double y) override;
    void menuClicked(int index) override;
    void menuOpening(int index) override;
    void closed() override;

private:
    void Form_Load();
    void buildbars();
    void cmbaccount_Change();
    void cmbaccount_LostFocus();
    void dtpStart_Change();
    void selectionChanged();
    void retitle();
    // The transfer dialog, preset, over this window.
    void showTransfer(const std::function<void(dlgtransfer&)>& preset);

    cComboData m_accounts;
    cComboHelp m_comboHelp;
    DragPress m_press;

    QComboBox* m_cmbaccount;
    DateBox* m_dtpStart;
    QToolButton* m_cmdtransfer;

    qint32 m_acctype = 0;
    Db::Currency m_balance;
    bool m_loading = true;
    bool m_fitWindow = true; // until the first fill has widened the window to its columns
    bool m_asking = false;   // the new-account dialog is open
};
