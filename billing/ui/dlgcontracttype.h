// The contract type editor: a type's description, term, start rule, end warning and rollover
// flag, and the list of its payment options, each opened in the payment option editor, which
// saves it. The type itself is saved on OK, or when the user agrees on closing.
#pragma once

#include "billing/cContract.h"
#include "billing/ui/SavingDialog.h"

#include <memory>

class GridView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class dlgcontracttype : public SavingDialog
{
    Q_OBJECT
public:
    explicit dlgcontracttype(QWidget* parent = nullptr);

    // Loads the type with the key, or starts a new one for an empty key.
    void setagreement(const QString& contracttypek);
    // Rebuilds the list of payment options from the database.
    void loadbilloptions();

    const cContract& contractType() const { return *m_type; }
    GridView* optionList() const { return tlstpayoption; }

public slots:
    void cmdOK_Click();
    void cmdaddoption_Click();
    void openOption(int row);

protected:
    bool readyToSave() override;
    QString unsavable() const override;
    // The first box of numbers whose text is refused, named as readyToSave names it (said when
    // `say`); empty when all read.
    QString unreadableNumber(bool say) const;
    void save() override;

private:
    void change();
    void retitle();
    void enablebuttons();
    void showStartRule();
    void startsChosen(int direction);
    void warnTicked(bool ticked);
    void warnDaysChanged(const QString& text);

    std::unique_ptr<cContract> m_type;
    QString m_storedName; // the type's description as it was read

    QLineEdit* txtfee;
    QButtonGroup* OptStarts;
    QButtonGroup* Optcdow;
    QComboBox* cmbcdom;
    QLabel* Label9;
    QComboBox* cmbwhichmonth;
    QLineEdit* txtyears;
    QLineEdit* txtmonths;
    QLineEdit* txtdays;
    QCheckBox* chkWarn;
    QLineEdit* Text8;
    QCheckBox* chkrollover;
    GridView* tlstpayoption;
    QPushButton* cmdaddoption;
    QPushButton* cmddeloption;
    QPushButton* OKButton;
};
