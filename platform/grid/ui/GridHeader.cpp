/*
 * Paints the grid's column captions and turns mouse input into clicks and finished resizes.
 * Caption, picture and style are fetched from the grid for each paint, so the header holds no copy
 * that could go stale. A press records button and section, sectionResized notes a section whose
 * width changes while the button is down, and the release reports from both. paintSection and
 * shownText share textRect, so a text is fitted to the same width it is drawn in.
 */
#include "platform/grid/ui/GridHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

GridHeader::GridHeader(Grid& grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The signal also comes when the program sets a width; testing m_pressed keeps only changes
    // made while a button is held.
    connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (m_pressed)
            m_resizedSection = section;
    });
}

QFont GridHeader::sectionFont(const GridLook& look) const
{
    QFont font = this->font();
    font.setBold(look.bold);
    font.setItalic(look.italic);
    if (look.fontSize > 0)
        font.setPointSizeF(look.fontSize);
    return font;
}

QRect GridHeader::pictureRect(const QRect& section, const Grid::CellView& view) const
{
    Qt::Alignment align = view.look.pictureAlignment;
    if (!view.text.isEmpty() && !(align & Qt::AlignRight))
        align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    return QStyle::alignedRect(layoutDirection(), align, QSize(16, 16),
                               section.adjusted(3, 0, -3, 0));
}

QRect GridHeader::textRect(const QRect& section, const Grid::CellView& view) const
{
    QRect inner = section.adjusted(3, 0, -3, 0);
    if (view.picture.isNull() || view.text.isEmpty())
        return inner;
    // In a section 100 pixels wide a left picture covers 3 to 18, so the text starts at 21.
    const QRect picture = pictureRect(section, view);
    if (view.look.pictureAlignment & Qt::AlignRight)
        inner.setRight(picture.left() - 3);
    else
        inner.setLeft(picture.right() + 3);
    return inner;
}

QString GridHeader::shownText(int logicalIndex) const
{
    const Grid::CellView view = m_grid.headerView(logicalIndex);
    const int width = textRect(QRect(0, 0, sectionSize(logicalIndex), height()), view).width();
    const QFontMetrics metrics(sectionFont(view.look));
    QString text = view.text;
    // The test comes before the replacement, so the last short text is taken unmeasured and left
    // to the elision below.
    for (const QString& shorter : view.look.shortTexts) {
        if (metrics.horizontalAdvance(text) <= width)
            break;
        text = shorter;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const Grid::CellView view = m_grid.headerView(logicalIndex);
    const GridLook& look = view.look;
    painter->save();
    painter->fillRect(rect, look.backColour);
    painter->setPen(look.backColour.darker(140));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (!view.picture.isNull())
        view.picture.paint(painter, pictureRect(rect, view));
    painter->setFont(sectionFont(look));
    painter->setPen(look.textColour);
    painter->drawText(textRect(rect, view), int(look.textAlignment), shownText(logicalIndex));
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_resizedSection = -1;
    m_pressedButton = event->button();
    m_pressedSection = logicalIndexAt(event->position().toPoint());
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt finishes its own resize first, with m_pressed still set, so the size read below is final.
    QHeaderView::mouseReleaseEvent(event);
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_resizedSection >= 0)
        emit resizeFinished(m_resizedSection, sectionSize(m_resizedSection));
    // Dragging the left edge of section 3 resizes section 2; the resized section is then the one
    // reported, not the pressed one.
    const int section = m_resizedSection >= 0 ? m_resizedSection : m_pressedSection;
    m_resizedSection = -1;
    if (section < 0)
        return;
    emit sectionClickedWithKind(section, gridHeaderClick(m_pressedButton, event->modifiers()));
}
