// The dialog that adds the school's own member fields: a name and a type each. "Add" stores the
// field and lists it in the member window that opened the dialog, and stays open for the next;
// "OK" adds and closes.
#pragma once

#include "core/ui/MenuTargets.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class dlgAddCustomField : public QDialog, public CustomFieldDialog
{
    Q_OBJECT
    Q_INTERFACES(CustomFieldDialog)

public:
    explicit dlgAddCustomField(QWidget* parent = nullptr);

    void setList(Grid* fields) override;

private slots:
    void txtname_Change();
    void cmdAdd_Click();
    void cmdOK_Click();

private:
    void updatebuttons();

    QLineEdit* txtname = nullptr;
    QComboBox* cmbtype = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    Grid* m_list = nullptr;
};
