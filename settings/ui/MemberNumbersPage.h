// The Member Numbers tab of the options dialog: the settings of the one [member generation] row
// from which new members are offered a membership number, with an example of the number they
// give today.
#pragma once

#include "settings/ui/OptionsPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class MemberNumbersPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit MemberNumbersPage(QWidget* parent = nullptr);

    void loadmembernumbers();
    void savemembernumbers();
    void showexample();

    void load() override { loadmembernumbers(); }
    bool check(CheckStep step) override;
    void save() override { savemembernumbers(); }
    void saved() override { m_hasRow = true; }

    QCheckBox* chkusegen;
    QLineEdit* txtpattern;
    QGroupBox* fnum;
    QLineEdit* txtnum;
    QLineEdit* txtnumformat;
    QCheckBox* Check1;
    QGroupBox* fdate;
    QLineEdit* txtdateformat;
    QLabel* lbleg;

private:
    void txtpattern_Change();
    void field_Change();

    bool m_hasRow = false; // a missing row is made by the save
};
