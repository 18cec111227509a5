// Makes a label behave like a web link: blue and underlined under the mouse, red while pressed,
// and a click opens its address in the desktop's browser.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;

class HyperLink : public QObject
{
    Q_OBJECT
public:
    explicit HyperLink(QObject* parent = nullptr);

    // Keeps the label, the timer that notices the mouse leaving and the address; the label
    // starts black and the timer off. The label's mouse events reach the members below.
    void init(QLabel* label, QTimer* timer, const QString& address);

    // Opens the address with the desktop's browser; only http and https addresses are opened.
    bool Jump() const;

    void MouseDown(int button);
    void MouseUp(int button);
    void MouseMove(int button);

    static QColor black() { return QColor(0, 0, 0); }
    static QColor blue() { return QColor(0, 0, 255); }
    static QColor red() { return QColor(255, 0, 0); }

public slots:
    // Returns the label to black once the mouse pointer has left it.
    void Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor color() const;
    void setColor(const QColor& color);
    void setUnderline(bool on);

    QPointer<QLabel> m_label;
    QPointer<QTimer> m_timer;
    QString m_address;
    bool m_pressedOnLabel = false;
};
