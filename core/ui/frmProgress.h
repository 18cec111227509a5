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

    // Sets the bar and the message, then lets the window repaint. Only paint and timer events
    // run: the callers may hold a transaction, so no user input is taken meanwhile.
    Q_INVOKABLE void nextstep(int value, const QString& message);

private:
    QProgressBar* m_pb;
    QLabel* m_lblmsg;
};
