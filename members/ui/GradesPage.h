// The Grades page of the member window: the member's gradings in the art chosen on the page,
// edited in place and deleted with the Delete key, and the recording of new gradings, by
// entering the member in one of the year's grading events or for today. Everything stays in
// the window's pending set until the member is saved.
#pragma once

#include "members/GradingSet.h"
#include "members/NextLevel.h"

#include <QObject>
#include <memory>

class GridView;
class QComboBox;
class QPushButton;
class QWidget;
class frmStudent;

class GradesPage : public QObject
{
    Q_OBJECT

public:
    // Adds the lists and the "Today" button to the page, around its art and year combos.
    GradesPage(frmStudent& window, QWidget* panel, QComboBox* art, QComboBox* year);
    ~GradesPage() override;

    // The page's first showing for a member: the events list of the first year, the member's
    // rows, the art the window was opened for, and the list.
    void loadgradings();
    // The list's columns for the chosen art, then its rows.
    void fillgradings();
    // The rows of the chosen art, newest first; nothing before the page is loaded.
    void fillgradingrows();
    // The year the events list opens on, then its events.
    void chooseyear();
    // The events of the year shown that are not cancelled.
    void fillevents();
    // Enters the member in the event of the events list's row, once per art and event.
    void tlstevents_DblClick(int row);
    // Records a grading dated today.
    void cmdToday_Click();

    // Writes the rows inside the save's transaction; nothing before the page is loaded.
    void savegradings(const QString& memberKey);
    // What a save that is taken back restores: the rows as they were before it (null before the
    // page is loaded, which restores nothing).
    std::shared_ptr<const GradingSet::Kept> keep() const;
    void restore(const std::shared_ptr<const GradingSet::Kept>& before);

    // The window's rows; null before the page is loaded.
    GradingSet* pending() const { return m_set.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString art() const;
    void cmbArt_Click();
    void tlstgradings_EditEnded(int row, int column);
    void tlstgradings_KeyDown(int key);
    void tlstgradings_MouseDown(Qt::MouseButtons button, double x, double y);
    // Adds a grading of the chosen art at the level that follows the grades within the bound.
    void record(const QString& eventKey, const QDateTime& when, const NextLevel::Bound& bound);
    // Recording needs an art: a grading without one would belong to no ladder.
    void updatebuttons();

    frmStudent& m_window;
    QComboBox* cmbArt;
    QComboBox* cmbyear;
    GridView* tlstgradings = nullptr;
    GridView* tlstevents = nullptr;
    QPushButton* cmdToday = nullptr;
    std::unique_ptr<GradingSet> m_set;
};
