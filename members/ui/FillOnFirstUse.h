// A combo of a long lookup list (the families, the suburbs) filled when it is first reached (the
// focus, a click, the wheel) or when code needs its items, not at every opening of its window:
// reading and making 15,000 items held each opening up for tens of milliseconds at a large school.
// Until then the combo holds what its window put in it (the member's own entry).
#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QEvent;

class FillOnFirstUse : public QObject
{
public:
    // Owned by the combo. `fill` puts the whole list in, keeping what the combo shows.
    FillOnFirstUse(QComboBox* combo, std::function<void()> fill);

    // The items are to be read again at the next use.
    void reset() { m_filled = false; }
    // Fills now unless filled since the last reset.
    void ensure();
    // Fills now, whether filled or not.
    void fillNow();
    bool filled() const { return m_filled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_fill;
    bool m_filled = false;
};
