// The window of a hover tip: an optional icon and bold title above lines of text, drawn as a
// balloon with a stem towards the pointer (or as a plain box). It watches the mouse over the
// control it belongs to: it shows once the pointer has rested there for the initial time, and
// hides after the visible time, when the pointer leaves, or when a button is pressed.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class BalloonTip : public QWidget
{
    Q_OBJECT

public:
    enum TitleIcon
    {
        NoIcon = 0,
        Information = 1,
        Warning = 2,
        Error = 3
    };

    // The tip belongs to `tool` (and is deleted with it).
    BalloonTip(QWidget* tool, bool balloon, bool centered);

    QWidget* tool() const { return m_tool; }
    bool isBalloon() const { return m_balloon; }

    // A title or text longer or wider than the screen allows shows cut and broken into lines;
    // title() and text() give them whole.
    void setTitle(const QString& title, int icon);
    QString title() const;
    int titleIcon() const { return m_icon; }
    void setText(const QString& text); // lines separated by CR LF
    QString text() const { return m_plainText; }
    // An invalid colour stands for the desktop's tip colours.
    void setColours(const QColor& textColour, const QColor& backColour);
    QColor textColour() const;
    QColor backColour() const;

    // Milliseconds; a negative visible time is the desktop's default.
    void setTimes(int visibleTime, int initialTime);
    int visibleTime() const { return m_visible.interval(); }
    int initialTime() const { return m_initial.interval(); }
    static int defaultVisibleTime();

    // The pointer rests on the tool from now: the initial time starts (again).
    void restartDelay();
    bool isWaiting() const { return m_initial.isActive(); }

public slots:
    // The pointer has rested long enough: the tip shows near it (below the tool when centred)
    // and stays for the visible time. A tip without text never shows.
    void popUp();
    void popDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPainterPath outline() const;
    void placeAt(const QPoint& target);
    void applyPalette();
    QString shownPart(const QString& text, const QFont& font) const;

    QPointer<QWidget> m_tool;
    bool m_balloon;
    bool m_centered;
    bool m_stemUp = true;
    int m_stemX = 0;
    int m_icon = NoIcon;
    QString m_title;
    QString m_plainText;
    QColor m_textColour;
    QColor m_backColour;
    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QLabel* m_textLabel;
    QTimer m_initial;
    QTimer m_visible;
};
