// The class-time editor's start-and-end tab: the date of the first class, the optional date of
// the last, and the repeat rule (every n weeks, a week of each month, or every n months on the
// first date's day). A class time with attendance keeps its attended span: the calendars show it
// and refuse a first date after it or a last date before it.
#pragma once

#include <QDate>
#include <QWidget>
#include <optional>
#include <utility>

class DateCalendar;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class ClassDatesTab : public QWidget
{
    Q_OBJECT

public:
    explicit ClassDatesTab(QWidget* parent = nullptr);

    // Both calendars on the day, in the user's date form; the first week of the month chosen.
    void start(const QDate& today);

    QDate firstDate() const;
    bool hasLastDate() const;
    QDate lastDate() const;
    void setFirstDate(const QDate& day);
    // The end box ticked with the day, or cleared with the end date left as it is.
    void setLastDate(bool hasLastDate, const QDate& day);
    void setRepeat(int recurtype, int recurfreq);
    // The rule as stored: false when a count below one is typed, having told the user and put
    // the focus on the box.
    bool repeat(int& recurtype, int& recurfreq);
    // The rule as shown, read without a word to the user; none while its count cannot be read.
    std::optional<std::pair<int, int>> shownRepeat() const;

    // The week-of-month choice names the weekday ("Wed of each month").
    void nameWeekday(const QString& weekdayName);
    // The weekday chosen in the editor: the first date moves to it within its own week, and the
    // week-of-month choice names it.
    void followWeekday(int weekday, const QString& weekdayName);
    // Locks the first date and the rule to the attended span (no attendance: unlocked).
    void lockTo(bool locked, const QDate& firstAttended, const QDate& lastAttended);

signals:
    // The user picked a first date; the editor's weekday follows it.
    void firstDatePicked(const QDate& day);
    void changed();

private:
    QWidget* buildRepeat();
    void firstPicked(const QDate& day);
    void lastPicked();
    void applyDateLimits();
    void applyLockedLimits();

    bool m_locked = false;
    QDate m_firstAttended;
    QDate m_lastAttended;

    DateCalendar* vstart;
    QCheckBox* chkEnd;
    DateCalendar* vend;
    QGroupBox* frmRepeat;
    QRadioButton* optweek;
    QLineEdit* txtweekcount;
    QRadioButton* optweekofmonth;
    QComboBox* cmbfreq;
    QLabel* lblofmonth;
    QRadioButton* optmonth;
    QLineEdit* txtmonths;
};
