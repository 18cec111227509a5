/*
 * Keeps a tip's settings and passes them to a BalloonTip window while one is alive. Setters store
 * their value first, so they also work before Create, which makes or reuses the window and sends
 * it the stored settings. The window pointer empties itself when the window is deleted with its
 * control, so the setters and destroy test it first.
 */
#include "lists/ui/CTooltipclass.h"

#include "lists/ui/BalloonTip.h"

CTooltipclass::CTooltipclass(QObject* parent) : QObject(parent) {}

CTooltipclass::~CTooltipclass()
{
    destroy();
}

void CTooltipclass::sendTitle()
{
    if (m_window && !m_title.isEmpty() && m_icon != 0)
        m_window->setTitle(m_title, m_icon);
}

void CTooltipclass::setIcon(int icon)
{
    m_icon = icon;
    sendTitle();
}

void CTooltipclass::setTitle(const QString& title)
{
    m_title = title;
    sendTitle();
}

void CTooltipclass::setTipText(const QString& text)
{
    m_text = text;
    if (m_window)
        m_window->setText(text);
}

void CTooltipclass::setForeColor(const QColor& colour)
{
    m_foreColor = colour;
    if (m_window)
        m_window->setColours(m_foreColor, m_window->backColour());
}

void CTooltipclass::setBackColor(const QColor& colour)
{
    m_backColor = colour;
    if (m_window)
        m_window->setColours(m_window->textColour(), m_backColor);
}

void CTooltipclass::Create(QWidget* owner)
{
    if (m_window && m_window->tool() != owner)
        destroy();
    // Style and centring enter through the constructor only, so a window reused for the same owner
    // keeps those it was made with.
    if (!m_window)
        m_window = new BalloonTip(owner, m_style == 1, m_centered);
    if (!m_title.isEmpty() || m_icon != 0)
        m_window->setTitle(m_title, m_icon);
    if (m_foreColor.isValid() || m_backColor.isValid())
        m_window->setColours(m_foreColor.isValid() ? m_foreColor : m_window->textColour(),
                             m_backColor.isValid() ? m_backColor : m_window->backColour());
    m_window->setTimes(m_visibleTime, m_delayTime);
    m_window->setText(m_text);
    m_window->restartDelay();
}

void CTooltipclass::destroy()
{
    if (!m_window)
        return;
    // Emptied before the deferred deletion, so a Create that follows at once makes a new window.
    BalloonTip* window = m_window;
    m_window = nullptr;
    window->popDown();
    window->deleteLater();
}
