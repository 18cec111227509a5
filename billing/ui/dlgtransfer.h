// Funds Transfer: an amount from one ledger account to another, into an account from outside,
// or out of an account to outside. The rows of one transfer are written together or not at
// all; the account windows on the accounts concerned reload afterwards.
#pragma once

#include "platform/db/Currency.h"

#include <QDialog>
#include <QString>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgtransfer : public QDialog
{
    Q_OBJECT
public:
    explicit dlgtransfer(QWidget* parent = nullptr);

    // The presets of an account window, each running the dialog's change rules.
    void setSourceAccount(const QString& accountKey);
    void setDestinationAccount(const QString& accountKey);
    void setSourceExternal();
    void setDestinationExternal();

    bool okEnabled() const { return whyNotOk().isEmpty(); }
    // What keeps OK disabled, naming the box; empty when the transfer may be made.
    QString whyNotOk() const;

    QRadioButton* optsrcacc() const { return m_optsrcacc; }
    QRadioButton* optsrcext() const { return m_optsrcext; }
    QRadioButton* optdestacc() const { return m_optdestacc; }
    QRadioButton* optdestext() const { return m_optdestext; }
    QComboBox* cmbacc1() const { return m_cmbacc1; }
    QComboBox* cmbacc2() const { return m_cmbacc2; }
    QComboBox* cmbsrc1() const { return m_cmbsrc1; }
    QComboBox* cmbdest1() const { return m_cmbdest1; }
    QLineEdit* txtamt() const { return m_txtamt; }
    QLineEdit* txtDescription() const { return m_txtDescription; }
    QCalendarWidget* mdate() const { return m_mdate; }
    QPushButton* OKButton() const { return m_OKButton; }

public slots:
    void OKButton_Click();

private:
    void Form_Load();
    void cmbacc1_Change();
    void cmbacc2_Change();
    void cmbsrc1_Change();
    void cmbdest1_Change();
    void optsrcext_Click();
    void optdestext_Click();
    void checkok();
    // The rows of the transfer in one transaction; false (the user told, nothing kept) when
    // a row cannot be written.
    bool post(Db::Currency amount);

    QGroupBox* m_frfrom;
    QRadioButton* m_optsrcacc;
    QComboBox* m_cmbacc1;
    QRadioButton* m_optsrcext;
    QComboBox* m_cmbsrc1;
    QGroupBox* m_frto;
    QRadioButton* m_optdestacc;
    QComboBox* m_cmbacc2;
    QRadioButton* m_optdestext;
    QComboBox* m_cmbdest1;
    QLineEdit* m_txtamt;
    QCalendarWidget* m_mdate;
    QLineEdit* m_txtDescription;
    QPushButton* m_OKButton;
    QPushButton* m_CancelButton;
};
