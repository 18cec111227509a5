// The fee editor: one fee's name, price, how often it is charged, the item library folder it is
// filed under, its tax group and whether its price includes tax. OK stores the fee and has the
// item library rebuild its tree; closing otherwise asks whether to save what changed.
#pragma once

#include "billing/ui/SavingDialog.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RefreshListeners.h"
#include "platform/db/ChangedFields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class dlgfee : public SavingDialog, public FeeDialog, public CategoryListener
{
    Q_OBJECT
    Q_INTERFACES(FeeDialog CategoryListener)

public:
    explicit dlgfee(QWidget* parent = nullptr);

    // An empty key starts a new fee filed under the category (an [item categories] id).
    void set_fee(const QString& feeKey, QWidget* owner, const QString& categoryKey) override;
    void refillcategories() override;
    void refilltaxgroups();

    // The stored fee's key; empty until a new fee is stored.
    QString feeKey() const { return m_key; }

public slots:
    void OKButton_Click();

protected:
    void save() override;
    CloseQuestion closeQuestion() const override;

private:
    void fill_frequencies();
    void mark_changed();
    void check_ok();

    QString m_key;
    // The fee as stored when the editor was filled: its save writes what differs from it.
    Db::LoadedRecord m_loaded;
    bool m_loading = false;

    QLineEdit* txtname;
    QComboBox* cmbtype;
    QLineEdit* txttotal;
    QComboBox* cmbcategory;
    QComboBox* cmbtaxgroup;
    QCheckBox* chkIncTax;
    QPushButton* OKButton;
};
