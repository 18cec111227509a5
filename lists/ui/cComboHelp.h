// Tells a window whether the item chosen in its combo box really changed: combo selection
// events may come more than once for the same item.
#pragma once

#include <QPointer>
#include <QString>

class QComboBox;

class cComboHelp
{
public:
    void setCombo(QComboBox* combo);

    // Asked in the combo's selection event. The first choice counts, so does every choice
    // while the window is still hidden (it is loading); a repeat of the last item while the
    // window is shown does not. A blanked combo forgets the last item.
    bool changed();

private:
    QString m_lastKey;
    QPointer<QComboBox> m_combo;
};
