// The two splitter bars of a purchase order window: its lines beside the notes, and its lines
// over the payments. Each bar's place is kept in the window's layout record as the per cent of
// the room the lines take; until the user moves it, three quarters and 70 per cent.
#pragma once

#include <QObject>
#include <functional>

class QSplitter;
class QWidget;
class cformdefault;

class PoSplits : public QObject
{
    Q_OBJECT

public:
    // Where the bars are kept in the layout record.
    static constexpr int kNotesSlot = 0;
    static constexpr int kPaymentsSlot = 1;

    // The layout record is the window's (none when it has none).
    PoSplits(QWidget* window, QSplitter* notes, QSplitter* payments,
             std::function<cformdefault*()> layout);

    int notesShare() const;
    int paymentsShare() const;
    // Both bars where the user left them last time, else where they start.
    void place();
    // Sizes given before the first layout are lost: the bars are placed again once the window
    // has its size.
    void placeOnFirstShow();

private:
    void keep(int slot, const QSplitter* splitter);

    QWidget* m_window;
    QSplitter* m_notes;
    QSplitter* m_payments;
    std::function<cformdefault*()> m_layout;
    bool m_placed = false;
};
