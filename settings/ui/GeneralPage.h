// The General tab of the options dialog: the organisation's name, the default instructor, the
// automatic calls, the update check and how long member photos stay current. The school's arts
// list that shares the tab is kept greyed here until it is built.
#pragma once

#include "settings/ui/OptionsPage.h"

#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QLineEdit;

class GeneralPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit GeneralPage(QWidget* parent = nullptr);

    void load() override;
    void save() override;
    void saved() override;

    // Every member, "Given Surname (number)", ordered by given names, surname and key.
    void loadpeople();
    // The days "Photo Expires" takes from the box: its leading number rounded half to even; the
    // stored value when that is outside what the setting can hold.
    qint16 photoDays() const;

    QLineEdit* txtOrgName;
    QComboBox* cmbInstructor;
    QCheckBox* chkCalls;
    QCheckBox* chkUpdates;
    QLineEdit* txtphoto;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtphoto_LostFocus();
};
