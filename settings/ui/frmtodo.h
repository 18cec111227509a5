// The to-do list: the staff's open tasks by due date, those due today or earlier in red, and an
// entry area below to add a task or change the one chosen. Ticking, unticking and deleting in
// the list are written at once.
#pragma once

#include "lists/ui/cLimitWindowSize.h"
#include "platform/db/ChangedFields.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <array>

class DateBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmtodo : public QWidget
{
    Q_OBJECT
public:
    explicit frmtodo(QWidget* parent = nullptr);
    ~frmtodo() override;

    // The open tasks, by due date.
    void todoload();
    // Frames the chosen icon (1 to 4).
    void selectpic(int icon);
    void cmdSave_Click();
    void cmdCancel_Click();
    // Loads the list's current task into the entry area.
    void selectRow();
    // Deletes the current task (Delete or Backspace in the list).
    void deleteCurrent();
    // Starts a new task (the subject box taking the focus while nothing is entered).
    void startNewTask();

    bool editing() const;
    QString editedKey() const { return m_key; }
    int chosenIcon() const { return m_icon; }

    // The columns of the list.
    static constexpr int IconColumn = 1;
    static constexpr int SubjectColumn = 2;
    static constexpr int DueColumn = 3;

    QLabel* lblTitle;
    QTreeWidget* ctList1;
    QLineEdit* txtNewTask;
    DateBox* ctDropDateNewTask;
    QCheckBox* chkNewTask;
    QLineEdit* txtNotes;
    std::array<QLabel*, 4> pictures{};
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Task
    {
        QString key;
        QString subject;
        QDate due;
        QString notes;
        int icon = 1;
        bool completed = false;
    };
    static Task storedTask(const QString& key, const Db::LoadedRecord& loaded);
    void addRow(const Task& task);
    void showRow(QTreeWidgetItem* item, const Task& task);
    void showOverdue(QTreeWidgetItem* item);
    void rowTicked(QTreeWidgetItem* item);
    // A task deleted here, or found gone elsewhere at a save, leaves the list.
    void removeRow(QTreeWidgetItem* item);
    // A task found gone elsewhere at a tick leaves the list; an entry begun for another task
    // stays.
    void removeTask(const QString& key);
    void beginEdit();
    // Save waits for the task's text, and says so in its tip.
    void allowSave();
    void resetEntry();
    void subjectChanged();
    static bool isOverdue(const QDate& due, bool completed);

    QString m_key;
    // The task as stored when it was chosen: its save writes what differs from it.
    Db::LoadedRecord m_loaded;
    int m_icon = 1;
    bool m_filling = false;
    cLimitWindowSize m_limit;
};
