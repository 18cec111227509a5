// The text box of a date box: a digit for each place of the date between its separators, typed
// over in place. A date typed from the start of the box is a new date: the old one goes as the
// first key lands. A separator typed inside a field ends that field ("4/3/2015" is the 4th of
// March), and a key the box has no place for (typed past its end, or a letter) is never lost
// quietly: the box knows that what it shows is not all that was typed, until the user types over
// it again.
#pragma once

#include <QLineEdit>

class DateText : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateText(QWidget* parent = nullptr);

    // The mask is set from the box's numeric pattern ("dd/MM/yyyy").
    void setPattern(const QString& pattern);
    // Whether a key typed was left out since the user last started typing; cleared as the
    // program sets a text.
    bool typingLost() const { return m_lost; }
    void forgetLostTyping();

signals:
    // A key typed was left out; the text is as it was.
    void keyLost();
    // The focus left the box, whatever its mask makes of the text (a day typed short is no
    // text the mask calls whole, and ends no edit of its own).
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool isSeparatorAt(qsizetype place) const;
    // Where the separator `c` stands at or after `place`; -1 when none.
    qsizetype separatorFrom(qsizetype place, QChar c) const;

    QString m_pattern;
    bool m_lost = false;
    int m_runEnd = -1; // where the last key typed left the cursor
};
