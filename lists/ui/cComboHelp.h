// Tells a window whether the item chosen in its combo box really changed: combo selection
// events may come more than once for the same item. It also says when the combo loses the
// focus, or Enter is pressed on a typed text that is no item, where a window checks what was
// typed into it (and offers to create it).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;

class cComboHelp : public QObject
{
    Q_OBJECT

public:
    explicit cComboHelp(QObject* parent = nullptr);
    void setCombo(QComboBox* combo);

    // Asked in the combo's selection event. The first choice counts, so does every choice
    // while the window is still hidden (it is loading); a repeat of the last item while the
    // window is shown does not. A blanked combo forgets the last item.
    bool changed();

signals:
    // The focus left the combo (and its line edit) for another control of the program.
    void lostFocus();
    // Enter was pressed on a typed text that matches no item of the list. The key goes no
    // further: it neither picks an item nor presses the window's default button.
    void enteredUnlisted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_lastKey;
    QPointer<QComboBox> m_combo;
    bool m_entering = false;
};
