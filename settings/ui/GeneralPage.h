// The General tab of the options dialog: the organisation's name, the default instructor, the
// automatic calls, the update check and how long member photos stay current, and the school's
// arts with whether each is shown.
#pragma once

#include "settings/ui/OptionsPage.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class StylesBox;

class GeneralPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit GeneralPage(QWidget* parent = nullptr);

    void load() override;
    bool check(CheckStep step) override;
    void save() override;
    void saved() override;
    void rolledBack() override;

    // Every member, "Given Surname (number)", ordered by given names, surname and key.
    void loadpeople();
    // The days "Photo Expires" takes from the box: the whole number it begins with; the stored
    // value while the box holds a text the setting cannot keep (the save refuses it).
    qint16 photoDays() const;

    QLineEdit* txtOrgName;
    QComboBox* cmbInstructor;
    QCheckBox* chkCalls;
    QCheckBox* chkUpdates;
    QLineEdit* txtphoto;
    StylesBox* arts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtphoto_LostFocus();
    // The page's settings as it shows them now, {variable, value to store}.
    QList<std::pair<QString, QString>> shownSettings() const;
    void rememberShown();

    // As the page showed them once loaded or saved: a setting still showing its value there is
    // not written, so a setting never stored stays unstored.
    QList<std::pair<QString, QString>> m_shownSettings;
    // The settings as stored when shown, the conditions of their save.
    QVariantList m_readSettings;
    bool m_showStored = false;       // a setting was changed elsewhere: the page shows it as stored
    bool m_instructorChosen = false; // picked in the list, even the one shown from the start
};
