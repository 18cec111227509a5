// The grading event editor: the title, venue, day, start time and length of one grading, and
// its checklist of requirements, which can take requirements dragged from another open editor.
// OK stores it all at once and has the events, month and schedule windows read it again;
// Cancel or Escape stores nothing, asking first when something was typed.
#pragma once

#include "core/ui/RecordWindows.h"
#include "grading/GradingEvent.h"
#include "lists/ui/RecordFrame.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class DurationEdit;
class GridView;
class QComboBox;
class DateBox;
class QLineEdit;
class QPushButton;
class cDrag;
class TimeBox;

class dlgevent : public QWidget, public EventDialog, public RecordFrame
{
    Q_OBJECT
    Q_INTERFACES(EventDialog ReusableWindow UnsavedWork)

public:
    explicit dlgevent(QWidget* parent = nullptr);
    ~dlgevent() override;

    QString reuseKey() const override { return k; }
    // An empty key begins a new event at start (invalid: today at 12:00:00), lasting
    // durationMinutes (0: 60 minutes).
    void set_event(const QString& eventKey, QWidget* owner, const QDateTime& start,
                   int durationMinutes) override;

    // The edit notification every field and the checklist raise.
    void change();
    void enablebuttons();
    bool changed() const { return m_changed; }

    // The checklist (set up once while the dialog loads).
    void init_reqlist(GridView* grid);
    GridView* requirementList() const { return tlstreq; }

protected:
    void closeEvent(QCloseEvent* event) override { closeRecord(event); }
    // Nothing reaches the database but through OK or the close question's Yes.
    bool unsavedChanges() const override { return m_changed && m_event && !m_gone; }
    CloseQuestion closeQuestion() const override;
    // The event and its checklist in one go, then the windows that show it told; a failure or
    // a field OK still wants is said here and keeps the editor.
    bool saveRecord() override;

private:
    void buildControls();
    void wire();
    void Form_Load();
    void setcaption();
    void OKButton_Click();
    // What OK still wants ("Type the Event Title."); empty when the event can be stored.
    QString missingField() const;
    Grading::EventFields fields() const;

    // The checklist: rows, their order and the value cell of each kind.
    void load_reqlist();
    void showWhen();
    // After a save found the event or one of its requirements gone: what is stored shows,
    // and an event gone itself saves nothing more.
    void showStored();
    int add_reqrow(const QString& name, const QString& kind, int width);
    void set_valuecell(int row, const QString& kind);
    void enablereqbuttons();
    void cmdplus_Click();
    void cmdminus_Click();
    void moveRequirement(int step);
    void tlstreq_CellEdited(int row, int column);
    void tlstreq_DragOver(Qt::DropAction* effect);
    void tlstreq_DragDrop();
    QList<Grading::Requirement> checklist() const;

    QString k;
    QPointer<QWidget> m_owner; // held for the caller; nothing here uses it
    std::unique_ptr<Grading::GradingEvent> m_event;
    bool m_changed = false;
    bool m_loading = false;
    bool m_saving = false;
    bool m_gone = false; // the event was deleted or cancelled elsewhere

    QLineEdit* txttitle;
    QComboBox* cmbloc;
    DateBox* mdate;
    TimeBox* dtime;
    DurationEdit* dur;
    GridView* tlstreq;
    QPushButton* cmdplus;
    QPushButton* cmdminus;
    QPushButton* cmdup;
    QPushButton* cmddown;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    cDrag* m_drag;
};
