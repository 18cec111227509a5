// The month window's toolbar controls: the class combo, the month picker with its calendar,
// the month steps whose last one loads after a pause, and the inactive and collapse buttons.
#pragma once

#include <QDate>
#include <QObject>

class MainListFrame;
class QAction;
class QComboBox;
class QDateEdit;
class QTimer;

class MonthPicker : public QObject
{
    Q_OBJECT

public:
    // Builds the controls on the window's toolbar.
    explicit MonthPicker(MainListFrame& window);

    QComboBox* classes() const { return m_cmbclasses; }
    QDateEdit* picker() const { return m_vmonth; }
    QTimer* timer() const { return m_tmrUpdateMonth; }
    QAction* inactive() const { return m_inactive; }
    QAction* collapse() const { return m_collapse; }
    QDate date() const;

    // Moves the picker a month back or on for its step button, the day kept where the month
    // has it; false for any other button.
    bool step(QAction* pressed);
    // The day limited to the length of the month (0: December of the year before, 13: January
    // of the year after).
    static int clampDay(int month, int day, int year);

signals:
    // The picker's date is to be acted on now: not while its calendar is down (it acts when the
    // calendar closes), nor during month steps (the last of them settles after a pause).
    void monthChanged();
    // 500 ms after the last month step, the step buttons off meanwhile.
    void stepsSettled();
    void calendarDropped();
    // The class list was opened while it had no class.
    void emptyClassesOpened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dateChanged();
    void settle();

    QComboBox* m_cmbclasses;
    QDateEdit* m_vmonth;
    QTimer* m_tmrUpdateMonth;
    QAction* m_prevmonth;
    QAction* m_nextmonth;
    QAction* m_inactive;
    QAction* m_collapse;
    QObject* m_calendarPopup;
    bool m_droppedDown = false;
};
