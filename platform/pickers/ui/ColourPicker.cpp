/*
 * Shows a stored colour as a swatch on a tool button and lets a click replace it. A click runs
 * choose(), which asks the chooser shared by the pickers, or the colour dialog when none is set.
 * The signal goes out only from there, after the value and swatch are updated.
 */
#include "platform/pickers/ui/ColourPicker.h"

#include <QColorDialog>
#include <QPixmap>

namespace {

ColourPicker::Chooser& chooser()
{
    static ColourPicker::Chooser shared;
    return shared;
}

} // namespace

ColourPicker::ColourPicker(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(28, 14));
    showColour();
    connect(this, &QToolButton::clicked, this, &ColourPicker::choose);
}

void ColourPicker::setColour(qint32 stored)
{
    // Drops the top byte, which fromColor() never sets, so the comparison in choose() works: -1 is
    // kept as 0xffffff.
    m_colour = stored & 0xffffff;
    showColour();
}

QColor ColourPicker::toColor(qint32 stored)
{
    // 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(stored & 0xff, (stored >> 8) & 0xff, (stored >> 16) & 0xff);
}

qint32 ColourPicker::fromColor(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

void ColourPicker::setChooser(Chooser choose)
{
    chooser() = std::move(choose);
}

void ColourPicker::choose()
{
    const QColor current = toColor(m_colour);
    const std::optional<QColor> chosen =
        chooser() ? chooser()(current, this) : [&]() -> std::optional<QColor> {
        const QColor picked = QColorDialog::getColor(current, this);
        return picked.isValid() ? std::optional<QColor>(picked) : std::nullopt;
    }();
    if (!chosen || !chosen->isValid())
        return;
    const qint32 stored = fromColor(*chosen);
    if (stored == m_colour)
        return;
    m_colour = stored;
    showColour();
    emit colourChanged(m_colour);
}

void ColourPicker::showColour()
{
    QPixmap swatch(iconSize());
    swatch.fill(toColor(m_colour));
    setIcon(QIcon(swatch));
}
