#include "platform/grid/ui/GridHeader.h"

#include "platform/grid/Grid.h"

#include <QMouseEvent>
#include <QPainter>

GridHeader::GridHeader(Grid& grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (m_pressed)
            m_resizedSection = section;
    });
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
    QRect inner = rect.adjusted(3, 0, -3, 0);
    if (!view.picture.isNull()) {
        const QSize size(16, 16);
        const Qt::Alignment align = look.pictureAlignment;
        QRect pictureRect = QStyle::alignedRect(layoutDirection(), align, size, inner);
        view.picture.paint(painter, pictureRect);
        if ((align & Qt::AlignLeft) && !view.text.isEmpty())
            inner.setLeft(pictureRect.right() + 3);
    }
    QFont font = painter->font();
    font.setBold(look.bold);
    font.setItalic(look.italic);
    if (look.fontSize > 0)
        font.setPointSizeF(look.fontSize);
    painter->setFont(font);
    painter->setPen(look.textColour);
    const QString text =
        painter->fontMetrics().elidedText(view.text, Qt::ElideRight, inner.width());
    painter->drawText(inner, int(look.textAlignment), text);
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
    QHeaderView::mouseReleaseEvent(event);
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_resizedSection >= 0)
        emit resizeFinished(m_resizedSection, sectionSize(m_resizedSection));
    const int section = m_resizedSection >= 0 ? m_resizedSection : m_pressedSection;
    m_resizedSection = -1;
    if (section < 0)
        return;
    emit sectionClickedWithKind(section, gridHeaderClick(m_pressedButton, event->modifiers()));
}
