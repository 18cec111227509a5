// The art editor: an art's name, rating period, icon and logo, its belt ladder (grades with
// their promotion requirements, colours and icons) and its ratings. Nothing reaches the
// database before the save; closing with changes asks whether to save them.
#pragma once

#include "core/ui/ArtEditor.h"
#include "grading/ArtChanges.h"
#include "grading/ArtStore.h"
#include "grading/PendingIcons.h"
#include "lists/ui/RecordFrame.h"
#include "platform/imagebox/ImageBox.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QVariantList>

class ColourPicker;
class Grid;
class GridView;
class ImageBoxView;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class dlgStyles : public QDialog, public ArtEditor, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(ArtEditor)

public:
    explicit dlgStyles(QWidget* parent = nullptr);
    ~dlgStyles() override;

    bool setstyle(const QString& key, bool asCopy) override;

    // Marks the editor changed and sets the buttons.
    void change();
    bool changed() const { return m_changed; }
    // The art's key; empty for an art not stored yet.
    QString artkey() const { return m_artkey; }
    QString iconfile() const { return m_iconfile; }
    const PendingIcons& newicons() const { return m_newicons; }

    Grid& grades() const;
    Grid& ratings() const;

    // Columns of the rating list.
    static constexpr int RatingNameColumn = 2;
    static constexpr int RatingColourColumn = 3;
    static constexpr int RatingCallColumn = 4;

public slots:
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdup_Click();
    void cmddown_Click();
    void cmdradd_Click();
    void cmdrdelete_Click();
    void cmdchangeicon_Click();
    void Command1_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // Stores the art, its ladder, ratings and icons; false when the user stopped it at the logo
    // question (nothing written then). Errors reach the caller with nothing written and the
    // editor still changed.
    virtual bool savestyle();
    void setChanged(bool changed) { m_changed = changed; }
    ImageBox& logo() { return m_logo; }

    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // A name the OK button refuses is not offered for saving.
    bool unsavedChanges() const override;
    CloseQuestion closeQuestion() const override;
    bool saveRecord() override { return savestyle(); }
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void clearArt();
    // The art row's fields, its belts and its ratings; false when the key names no art.
    bool loadArt();
    void loadGrades();
    void loadRatings();
    // Makes the loaded art a new one: no keys on its grades and ratings, its grade icons
    // pending for the new grades.
    void makeCopy();
    void enablebuttons();
    // The editor's art as the save takes it, with what was read and shown of the stored art.
    ArtChanges collect();
    void attachRead(ArtChanges& art) const;
    // After the save: the new icons, the members' ratings and the open windows.
    void announce(const ArtStore::Saved& saved);
    void setgradeicon(const QString& path);
    // Placeholder owner of a grade not stored yet, given once per row.
    QString gradeIconOwner(int row);
    void chooseColour(Grid& grid, int row, bool rating);
    void applyColour(qint32 colour);

    void txtname_Change();
    void tlstBelts_DblClick(int row, int column);
    void tlstBelts_CellEdited(int row, int column);
    void tlstBelts_SelectionChanged();
    void tlstratings_DblClick(int row, int column);
    void articon_DblClick();
    void showArtIcon();
    QSet<int> selectedGradeIds() const;

    QString m_artkey;
    QString m_iconfile;
    bool m_changed = false;
    bool m_loading = false;
    PendingIcons m_newicons;
    ImageBox m_logo;
    int m_placeholders = 0;
    QSet<int> m_gradeSelection;
    // The stored art as read (its fields and its grades' by key) and as the editor showed it once
    // filled: a save writes only what differs from what was shown, on condition that the file
    // still holds what was read.
    QVariantList m_artRead;
    QHash<QString, QVariantList> m_gradesRead;
    ArtChanges m_shown;
    // The row whose colour the picker is choosing: its grid and row id.
    Grid* m_colourGrid = nullptr;
    int m_colourRowId = 0;
    bool m_colourRating = false;

    QLineEdit* txtname;
    QLineEdit* txtrating;
    QLabel* articon;
    ImageBoxView* dbpic;
    QPushButton* cmdchangeicon;
    QPushButton* Command1;
    GridView* tlstBelts;
    GridView* tlstratings;
    QToolButton* cmdAdd;
    QToolButton* cmdDelete;
    QToolButton* cmdup;
    QToolButton* cmddown;
    QToolButton* cmdradd;
    QToolButton* cmdrdelete;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    ColourPicker* clrrating;
};
