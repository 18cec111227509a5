// The Taxes tab of the options dialog: tax locations, tax groups and the rates of each group at
// each location with the ledger account each is booked to, and the location whose rates this
// installation's sales are taxed with. Locations and groups made here carry provisional keys
// ("new." and a number) until the save stores them; removals wait for the save too.
#pragma once

#include "platform/db/ChangedFields.h"
#include "platform/popupmenu/PopupMenu.h"
#include "settings/ui/OptionsPage.h"

#include <QHash>
#include <QString>
#include <QStringList>

class GridView;
class QComboBox;
class QGroupBox;
class QPushButton;
class cComboHelp;

class TaxesPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit TaxesPage(QWidget* parent = nullptr);

    enum MenuItem
    {
        NewTax = 1,
        DeleteTax = 2
    };

    void loadtaxes();
    void init_taxlist();
    void filltaxes();
    void showtaxes();
    // The first rate without the ledger account it is booked to; -1 when every rate has one.
    int rateWithoutAccount() const;
    void taxcommand(int index);

    // The handlers of the tab's controls.
    void cmbtaxlocation_Click();
    void cmbtaxgroup_Click();
    void cmbtaxlocation_LostFocus();
    void cmbtaxgroup_LostFocus();
    void cmdDelTaxLocation_Click();
    void cmdDelTaxGroup_Click();

    void load() override;
    bool check(CheckStep step) override;
    void save() override;
    void saved() override;
    void rolledBack() override;
    QString notReady() const override;

    QComboBox* cmbtaxlocation;
    QPushButton* cmdDelTaxLocation;
    QGroupBox* frpLocation;
    QComboBox* cmbtaxgroup;
    QPushButton* cmdDelTaxGroup;
    GridView* tlstTaxes;
    PopupMenu& pop() { return m_pop; }

private:
    void savetaxes();
    // Asks whether to make the typed text a new item; on Yes it is added and chosen.
    void offerNew(QComboBox* combo, const QString& question, const QString& title);
    // Asks, then takes the chosen item out of the combo and its rows out of the list.
    void removeChosen(QComboBox* combo, const QString& cellKey, QStringList& removed,
                      const QString& question, const QString& title);
    // The stored key of a location or group: what the save gave a provisional key.
    QString storedKey(const QString& key) const;
    void tlstTaxes_CellEdited(int row, int column);
    void tlstTaxes_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                             double y);

    cComboHelp* m_locationWatch;
    PopupMenu m_pop;
    int m_newItemCount = 0;
    QStringList m_deletedLocations;
    QStringList m_deletedGroups;
    QStringList m_deletedRates;
    // A removed location's or group's name as the list showed it, for a refusal naming it.
    QHash<QString, QString> m_removedNames;
    bool m_settingLocation = false;
    // What the save in progress gave provisional keys and new rates, applied after the commit.
    QHash<QString, QString> m_savedKeys; // "new.N" -> stored key
    QHash<int, QString> m_savedRates;    // row id -> stored key
    // The stored rates as the page loaded them: a save writes what differs from them.
    QHash<QString, Db::LoadedRecord> m_loadedRates;
    // A rate changed or deleted elsewhere refused the save: the page shows the rates as stored.
    bool m_showStored = false;
};
