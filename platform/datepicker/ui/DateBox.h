// A day typed in numbers in the program's short format, or picked from a calendar. What is typed
// is never turned into another day: a text that is no day of the calendar ("31/02/1985") stays
// as typed, shown as wrong, and the box keeps the last day it held until the text is one.
#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class DateBox : public QWidget
{
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // A Qt date pattern; its fields are typed as two-digit days and months and four-digit
    // years ("d MMM yyyy" is typed as "dd MM yyyy").
    void setDisplayFormat(const QString& pattern);
    QString displayFormat() const { return m_pattern; }

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    QString text() const;
    // Whether the text as it stands is a day.
    bool holdsADate() const;

    QLineEdit* lineEdit() const { return m_edit; }

signals:
    // A day typed or picked by the user, or set by the program.
    void dateChanged(const QDate& date);
    // Any edit of the text by the user, a day or not.
    void textEdited();

protected:
    void changeEvent(QEvent* event) override;

private:
    void typed();
    void showLook();
    void popUp();

    QLineEdit* m_edit = nullptr;
    QToolButton* m_drop = nullptr;
    QString m_pattern;
    QDate m_date;
};
