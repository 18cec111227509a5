// A day typed in numbers in the program's short format, or picked from a calendar. What is typed
// is never turned into another day: a text that is no day of the calendar ("31/02/1985"), a day
// before the box's first day, or a text some of whose typing had no place in the box, stays as
// typed, shown as wrong, and the box keeps the last day it held until the text is one it takes.
// The text is the user's while it is typed: a day it reads is taken without the text being set
// again, and shown in the box's own form once the user leaves it. A paste is typed over the whole
// text, and taken or refused as a whole.
#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class FieldText;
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

    // Invalid only in a box that takes a blank and holds one.
    QDate date() const { return m_date; }
    // An invalid date blanks a box that takes a blank, and is ignored by any other.
    void setDate(const QDate& date);
    QString text() const;
    // Puts a text in the box as if typed, a day or not (a refused text kept elsewhere).
    void setText(const QString& text);
    // Whether the text as it stands is a day that can be kept.
    bool holdsADate() const;

    // A box that may be left blank: its blank text means no day (date() invalid).
    void setBlankAllowed(bool allowed);
    bool blankAllowed() const { return m_blankAllowed; }
    bool isBlank() const;
    // The first day the box takes; a day typed or set before it is shown wrong and refused. The
    // day held is left as it is, so that the user sees what no longer fits.
    void setMinimumDate(const QDate& first);
    void clearMinimumDate() { setMinimumDate(QDate()); }
    QDate minimumDate() const { return m_minimum; }
    // The last day the box takes; a day typed after it is shown wrong and refused, never
    // turned into another.
    void setMaximumDate(const QDate& last);
    QDate maximumDate() const { return m_maximum; }

    // Why the text as it stands is not taken; Taken when it is a day the box takes, or a blank
    // where one is allowed. A day before the year 100 is a day of the calendar that no stored
    // date can be ("05/03/0024" is not 2024).
    enum class Refusal
    {
        Taken,
        NotADay,
        BeforeMinimum,
        AfterMaximum,
        YearNotKept,
        TypingLost // a key typed had no place in the box
    };
    // The first and last days a stored date can be.
    static QDate firstKept() { return QDate(100, 1, 1); }
    static QDate lastKept() { return QDate(9999, 12, 31); }
    Refusal refusal() const;
    // The text pasted when a paste had no place in the box (TypingLost); empty otherwise.
    QString lostPaste() const;
    // The order its fields are typed in, in words: "day/month/year".
    QString order() const;

    QLineEdit* lineEdit() const;

signals:
    // A day typed or picked by the user, or set by the program.
    void dateChanged(const QDate& date);
    // Any edit of the text by the user, a day or not.
    void textEdited();

protected:
    void changeEvent(QEvent* event) override;

private:
    void typed();
    void takeText();
    void left();
    void showLook();
    void popUp();

    FieldText* m_edit = nullptr;
    QToolButton* m_drop = nullptr;
    QString m_pattern;
    QDate m_date;
    QDate m_minimum;
    QDate m_maximum;
    bool m_blankAllowed = false;
};
