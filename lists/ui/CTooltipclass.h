// CTooltipclass: the tip window itself, one hover tip for one control: its look (balloon or box,
// centred or at the pointer, title icon, colours), its title and text, and how long it waits and
// stays. Create makes the tip window for the control (or reuses it) and hands it the current
// settings; destroy removes it.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class BalloonTip;
class QWidget;

class CTooltipclass : public QObject
{
    Q_OBJECT

public:
    explicit CTooltipclass(QObject* parent = nullptr);
    ~CTooltipclass() override;

    // 1 = balloon; read when the window is made.
    int Style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    // Centred below the control rather than at the pointer; read when the window is made.
    bool Centered() const { return m_centered; }
    void setCentered(bool centered) { m_centered = centered; }

    // Title icon: 0 none, 1 information, 2 warning, 3 error.
    int icon() const { return m_icon; }
    void setIcon(int icon);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Lines separated by CR LF; a live tip shows the new text at once.
    QString TipText() const { return m_text; }
    void setTipText(const QString& text);

    // Invalid colours leave the desktop's tip colours; a live tip takes a new colour at once.
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& colour);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& colour);

    // Milliseconds, 32 bits: how long the tip stays up (-1: the desktop's default) and how long
    // the pointer must rest first. Read by Create.
    int VisibleTime() const { return m_visibleTime; }
    void setVisibleTime(int milliseconds) { m_visibleTime = milliseconds; }
    int DelayTime() const { return m_delayTime; }
    void setDelayTime(int milliseconds) { m_delayTime = milliseconds; }

    // Makes the tip window for `owner` when there is none (or it belongs to another control)
    // and gives it the title, colours, times and text; the pointer's rest starts now.
    void Create(QWidget* owner);
    void destroy();

    BalloonTip* window() const { return m_window; }

private:
    void sendTitle();

    int m_style = 0;
    bool m_centered = false;
    int m_icon = 0;
    QString m_title;
    QString m_text;
    QColor m_foreColor;
    QColor m_backColor;
    int m_visibleTime = 5000;
    int m_delayTime = 100;
    QPointer<BalloonTip> m_window;
};
