// Create New Account: the name and type of a new ledger account. It writes nothing itself: OK
// and Cancel hand the outcome to the account window that asked, which stores the account or
// returns to its combo; the close box leaves the window as it was.
#pragma once

#include <QDialog>
#include <QString>

class frmAccount;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class dlgAccountCreate : public QDialog
{
    Q_OBJECT
public:
    explicit dlgAccountCreate(QWidget* parent = nullptr);

    // Proposes the name and shows the dialog modally over the owner; returns once it closed.
    static void specify(frmAccount* owner, const QString& name);

    void load(frmAccount* owner, const QString& name);

    QLineEdit* txtname() const { return m_txtname; }
    QComboBox* cmbtype() const { return m_cmbtype; }
    QPushButton* OKButton() const { return m_OKButton; }
    QPushButton* CancelButton() const { return m_CancelButton; }

public slots:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    // Escape is Cancel; the close box is not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void txtname_Change();

    frmAccount* m_owner = nullptr;
    QLineEdit* m_txtname;
    QComboBox* m_cmbtype;
    QPushButton* m_OKButton;
    QPushButton* m_CancelButton;
};
