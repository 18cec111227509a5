// The small shared progress window: a caption, a bar and a message line, driven by the caller.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

class frmProgress : public QWidget
{
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    QProgressBar* pb() const { return m_pb; }
    QLabel* lblmsg() const { return m_lblmsg; }

    // Sets the bar and the message and draws the window at once, while the work goes on; nothing
    // else of the program runs. Long work inside one handler makes the window modal first, so
    // that the other windows' input waits for it to end.
    Q_INVOKABLE void nextstep(int value, const QString& message);

    // Draws every progress window shown, as it stands: for work that waits on another thread.
    static void drawShown();

private:
    QProgressBar* m_pb;
    QLabel* m_lblmsg;
};
