// The Member Numbers tab of the options dialog: the settings of the one [member generation] row
// from which new members are offered a membership number, with an example of the number they
// give today.
#pragma once

#include "settings/ui/OptionsPage.h"

#include <QVariant>
#include <QVariantList>
#include <memory>

namespace Db {
class Recordset;
}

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
    void saved() override;
    void rolledBack() override;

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

    std::unique_ptr<Db::Recordset> readRow();
    // The settings as the page shows them, in the order of its columns.
    QVariantList shownValues() const;

    bool m_hasRow = false; // a missing row is made by the save
    // The row's values as read and as shown when the page was filled: the conditions of a save
    // and what it counts as edited.
    QVariantList m_read;
    QVariantList m_shown;
    QVariant m_rowid;
    bool m_showStored = false; // changed elsewhere: the page shows the row as stored
};
