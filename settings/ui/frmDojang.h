// The location editor: one training location with its details, rooms and classes. One editor
// serves the program; it is opened from the location list, the schedule window and the
// class-time dialog, and after a save it refreshes the windows that list locations. A caller
// that hands over one of its combos gets the missing class or room prepared as a new row and,
// after the save, the new entry chosen in that combo.
#pragma once

#include "core/ui/RecordWindows.h"
#include "core/ui/ReportParameters.h"
#include "lists/ui/RecordFrame.h"
#include "platform/db/ChangedFields.h"
#include "settings/LocationStore.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <vector>

class Grid;
class GridView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmDojang : public QDialog,
                  public DojangWindow,
                  public ReportParameterSource,
                  public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(DojangWindow ReportParameterSource UnsavedWork)

public:
    explicit frmDojang(QWidget* parent = nullptr);

    void set_dojang(const QString& locationKey, QWidget* caller, QComboBox* combo) override;
    void settab(const QString& tab) override;
    // Every row whose field is not Null.
    QString makesqlparam(const QString& kind, const QString& field) const override;

    // Fills an empty state and country, and the postcode, from the suburb's first postcodes row.
    void populateregion(const QString& suburb, const QString& state, const QString& country);
    // A new class row (art "" takes the first art) or room row, its name open for editing.
    int addclass(const QString& name, const QString& artKey);
    int addroom(const QString& name);
    // False when a room or class has no name; that name is then open for editing.
    bool checknames();
    // Stores the location; true when the closing must be refused (no name, and the user kept
    // the window open). A failing save keeps the edits and raises.
    bool savedojang();
    void setchanged();

    QString locationKey() const { return m_key; }
    bool changed() const { return m_changed; }
    Grid& rooms() const;
    Grid& classes() const;
    GridView* roomList() const { return tlstrooms; }
    GridView* classList() const { return tlstclass; }
    // Opens the colour dialog for the row's Color cell.
    void chooseColour(Grid& grid, int row);

    // Columns of the two lists.
    static constexpr int RoomNameColumn = 1;
    static constexpr int RoomColourColumn = 2;
    static constexpr int RentColumn = 3;
    static constexpr int ArtColumn = 1;
    static constexpr int ClassNameColumn = 2;
    static constexpr int ClassColourColumn = 3;
    static constexpr int ClassActiveColumn = 4;

    QTabWidget* tabs;
    QLineEdit* txtname;
    QCheckBox* chkactive;
    QCheckBox* chkdisplay;
    QLineEdit* txtLocation;
    QLineEdit* txtstreet;
    QComboBox* cmbsuburb;
    QComboBox* cmbstates;
    QComboBox* cmbcountry;
    QLineEdit* txtpostcode;
    QLineEdit* txtphone;
    QLineEdit* txtfax;
    QComboBox* cmbInstructor;
    QPushButton* cmdaddroom;
    QPushButton* cmdaddclass;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

    // A blank room or class name keeps every closing back until it is filled.
    bool mayclose() override
    {
        return closesUnasked() || (checknames() && RecordFrame::mayclose());
    }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    bool unsavedChanges() const override { return m_changed && !m_gone; }
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return checknames() && !savedojang(); }
    void recordClosed() override;
    void reject() override;

private:
    void buildControls();
    void Form_Load();
    // The location, its rooms and classes as stored, with no edit pending.
    void showStored();
    void loadDetails();
    void fillclasses();
    void fillrooms();
    // The rows as the lists show them, as the save takes them.
    std::vector<LocationStore::Room> roomRows() const;
    std::vector<LocationStore::Class> classRows() const;
    void addAskedRow();
    void retitle();
    void setColour(Grid& grid, int row, qint32 colour);
    void setRandomColour(Grid& grid, int row);
    void cellEdited(GridView* list, int row, int column);
    void listMouseDown(GridView* list, double x, double y);
    void classEditStarting(int row, int column, bool* cancel);
    void suburbChanged();
    void stateChanged();
    void countryChanged();
    // After a save: the calling dialog's combos, with the new entry chosen.
    void updateCaller(const QString& askedKey);

    QString m_key;
    // The location as stored when the window was filled: its save writes what differs from it.
    Db::LoadedRecord m_loaded;
    // Its rooms and classes as shown and as stored then.
    LocationStore::LoadedRows m_loadedRows;
    bool m_loading = false;
    bool m_changed = false;
    bool m_gone = false; // a save found the location deleted elsewhere
    QPointer<QWidget> m_caller;
    QPointer<QComboBox> m_combo;
    int m_askedRow = -1; // the row id of the row added for the calling combo
    GridView* tlstrooms;
    GridView* tlstclass;
};
