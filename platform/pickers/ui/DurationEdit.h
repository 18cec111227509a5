// A length of time in whole minutes, kept as its total in seconds: the program reads and writes
// the seconds, the user types the minutes.
#pragma once

#include <QWidget>

class QSpinBox;

class DurationEdit : public QWidget
{
    Q_OBJECT

public:
    explicit DurationEdit(QWidget* parent = nullptr);

    int TotalSeconds() const { return m_seconds; }
    // Set by the program: no change is reported. Negative totals are taken as 0.
    void setTotalSeconds(int seconds);
    QSpinBox* minutesBox() const { return m_minutes; }

signals:
    // The user changed the length.
    void totalSecondsChanged(int seconds);

private:
    QSpinBox* m_minutes;
    int m_seconds = 0;
    bool m_setting = false;
};
