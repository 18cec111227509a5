// The text box of a date or time box: a place for each character of its fields between their
// separators, typed over in place. In a date box a run of typing begun at the start of the box is
// a new date: the old one goes as the first key lands; in a time box a run begun in a field types
// over that field alone ("5" typed after a click on the hour of "12:00 PM" is 5:00 PM). A separator
// typed inside a field ends that field ("4/3/2015" is the 4th of March), and another usual date
// separator stands for the box's own ("15-06-2017"). A key the box has no place for (typed past
// its end, or a letter in a field of digits) is never lost quietly: the box knows that what it
// shows is not all that was typed, until the user types over it again. A paste, by any road, is
// typed over the whole text, so that it reads as the same keys typed would and never mixes with
// the text it replaces; one longer than the box's text is refused whole, none of it typed.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class FieldText : public QLineEdit
{
    Q_OBJECT
public:
    explicit FieldText(QWidget* parent = nullptr);

    // The mask is set from the box's pattern in full-width fields ("dd/MM/yyyy", "hh:mm AP");
    // `byField` makes a run begun in a field type over that field alone.
    void setPattern(const QString& pattern, bool byField = false);
    // Whether a key typed or pasted was left out since the user last started typing; cleared as
    // the program sets a text.
    bool typingLost() const { return m_lost; }
    // The text pasted when what was left out came from a paste; empty otherwise.
    QString lostPaste() const { return m_lost ? m_pasted : QString(); }
    void forgetLostTyping();

    // A text its box does not take reads in red, with why in its tip; an empty why shows it in
    // the plain colour.
    void showRefusal(const QColor& plain, const QString& why);

    // A text pasted by the user, typed over the whole text.
    void pasteText(const QString& text);

    // Whether `c` is a letter of a field in a pattern.
    static bool isField(QChar c);
    static bool isFieldAt(const QString& pattern, qsizetype place);

signals:
    // The user changed the text, or a key typed had no place in it: once for a whole paste.
    void edited();
    // The focus left the box, whatever its mask makes of the text (a day typed short is no
    // text the mask calls whole, and ends no edit of its own).
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Types one key where the cursor stands; false when it had no place in the box.
    bool type(QChar key);
    void pasteFrom(QClipboard::Mode mode);
    // Selects the field the cursor stands in or at the end of.
    void selectFieldAt(qsizetype place);
    bool isSeparatorAt(qsizetype place) const;
    // Where the separator `c` stands at or after `place`; -1 when none.
    qsizetype separatorFrom(qsizetype place, QChar c) const;
    // The box's own separator for a usual one it lacks, typed at `place`.
    QChar ownSeparator(QChar key, qsizetype place) const;

    QString m_pattern;
    bool m_byField = false;
    bool m_lost = false;
    bool m_keying = false;
    bool m_pasting = false;
    QString m_pasted;  // the last paste, while its keys are the run typed
    int m_runEnd = -1; // where the last key typed left the cursor
};
