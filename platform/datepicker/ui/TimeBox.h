// A time of day typed in numbers, in the box's pattern ("h:mm AP", "HH:mm:ss"). What is typed is
// kept: a text that is no time of day ("13:00 PM", or half typed) stays as typed, shown as wrong,
// and the box keeps the last time it held until the text is one it takes; the window names it
// when it saves. The program never sets the text again while the user types it.
#pragma once

#include <QTime>
#include <QWidget>

class FieldText;
class QLineEdit;

class TimeBox : public QWidget
{
    Q_OBJECT
public:
    explicit TimeBox(QWidget* parent = nullptr);

    // A Qt time pattern; its fields are typed at full width ("h:mm AP" as "hh:mm AP").
    void setDisplayFormat(const QString& pattern);
    QString displayFormat() const { return m_format; }
    // The form of the time in words for a message: "h:mm AM/PM".
    QString form() const;

    QTime time() const { return m_time; }
    // Set by the program; timeTyped() is not raised.
    void setTime(const QTime& time);
    QString text() const;

    enum class Refusal
    {
        Taken,
        NotATime,
        TypingLost // a key typed or pasted had no place in the box
    };
    Refusal refusal() const;
    // The text pasted when a paste had no place in the box (TypingLost); empty otherwise.
    QString lostPaste() const;

    QLineEdit* lineEdit() const;

signals:
    // A time typed by the user that the box takes.
    void timeTyped(const QTime& time);
    // Any edit of the text by the user, a time or not.
    void textEdited();

protected:
    void changeEvent(QEvent* event) override;

private:
    QTime read() const;
    void typed();
    void left();
    void showLook();

    FieldText* m_edit = nullptr;
    QString m_format;
    QString m_pattern;
    QTime m_time;
};
