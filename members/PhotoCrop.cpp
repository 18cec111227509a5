/*
 * Does the geometry of cutting a photo out of a picture: a selection rectangle is drawn, resized
 * or moved while its height is held to 1.2 times its width. Selection::press uses hittest to
 * choose between these and notes an anchor; Selection::move then works the rectangle out afresh
 * from that anchor and passes it through proportional. refit judges a whole picture and may
 * propose a first frame.
 */
#include "members/PhotoCrop.h"

#include "core/ChunkFile.h"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <utility>

namespace PhotoCrop {

int roundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return int(floor) + 1;
    if (fraction < 0.5)
        return int(floor);
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::fmod(floor, 2.0) == 0.0 ? int(floor) : int(floor) + 1;
}

Rect normalised(Rect rect)
{
    if (rect.x1 > rect.x2)
        std::swap(rect.x1, rect.x2);
    if (rect.y1 > rect.y2)
        std::swap(rect.y1, rect.y2);
    return rect;
}

Hit hittest(const Rect& s, int x, int y)
{
    if (s.none())
        return HitNone;
    if (x < s.x1 - 3 || x > s.x2 + 3 || y < s.y1 - 3 || y > s.y2 + 3)
        return HitNone;
    // More than 3 inside every edge means moving, so a selection 7 or less in width or height can
    // only be resized.
    if (x > s.x1 + 3 && x < s.x2 - 3 && y > s.y1 + 3 && y < s.y2 - 3)
        return HitMove;
    // What remains is the band along the edges. It has no handles for the sides: each point counts
    // for the corner of its quarter, and the middle goes to the left or top.
    const double middleX = s.x1 + (s.x2 - s.x1) / 2.0;
    const double middleY = s.y1 + (s.y2 - s.y1) / 2.0;
    if (x <= middleX)
        return y <= middleY ? HitTopLeft : HitBottomLeft;
    return y <= middleY ? HitTopRight : HitBottomRight;
}

Rect proportional(Rect r, int px, int py, QSize picture)
{
    const double width = r.x2 - r.x1;
    const double height = r.y2 - r.y1;
    const bool tooWide = width * 1.2 > height;
    // Tells which edge follows the pointer, so that the opposite one stays put. It must be read
    // before the clipping, which could shift the edge off the pointer.
    const bool left = r.x1 == px;
    const bool top = r.y1 == py;

    r.x1 = std::max(r.x1, 0);
    r.y1 = std::max(r.y1, 0);
    r.x2 = std::min(r.x2, picture.width());
    r.y2 = std::min(r.y2, picture.height());

    // The side that is too long is cut back: a 100 by 60 drag to the lower right has room for a
    // width of 60 / 1.2, so x2 becomes x1 + 50.
    if (tooWide) {
        if (left)
            r.x1 = roundHalfEven(r.x2 - height / 1.2);
        else
            r.x2 = roundHalfEven(r.x1 + height / 1.2);
    } else {
        if (top)
            r.y1 = roundHalfEven(r.y2 - width * 1.2);
        else
            r.y2 = roundHalfEven(r.y1 + width * 1.2);
    }
    return r;
}

Refit refit(QSize picture, QSize box)
{
    Refit result;
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 1 || h <= 1) {
        result.whyNot = QStringLiteral("Load or acquire a picture first.");
        return result;
    }
    // A picture smaller than the box (its twips against the picture's pixels) is shown zoomed
    // to fill it one way; a frame of the photo's shape, as large as the picture allows, is
    // proposed the other way. The picture itself keeps its pixels.
    if (box.height() > h || box.width() > w) {
        const double zoom = std::min(double(box.height()) / h, double(box.width()) / w);
        // A picture 50 wide and 100 high in a box of 100 by 120 zooms by 1.2 to a width of 60;
        // width is left over, so the frame is 50 by 60. The 2 lets a near fit pass without a
        // proposal.
        if (box.width() - 2 > w * zoom)
            result.proposal = Rect{0, 0, w, roundHalfEven(w * 1.2)};
        else if (box.height() - 2 > h * zoom)
            result.proposal = Rect{0, 0, roundHalfEven(h / 1.2), h};
    }
    result.ok = chunkfile::isphotoshape(h, w);
    if (!result.ok)
        result.whyNot = QStringLiteral("The picture is not the shape of a photo: select the part "
                                       "to keep and Crop it.");
    return result;
}

// Grabbing a corner anchors the opposite one. True means that the rectangle was replaced, which
// only a press outside it does.
bool Selection::press(int x, int y)
{
    const Rect& s = m_rect;
    switch (hittest(s, x, y)) {
    case HitNone:
        m_anchor = QPoint(x, y);
        m_mode = Resizing;
        m_rect = Rect{x, y, x, y};
        return true;
    case HitTopRight:
        m_anchor = QPoint(s.x1, s.y2);
        break;
    case HitBottomRight:
        m_anchor = QPoint(s.x1, s.y1);
        break;
    case HitBottomLeft:
        m_anchor = QPoint(s.x2, s.y1);
        break;
    case HitTopLeft:
        m_anchor = QPoint(s.x2, s.y2);
        break;
    case HitMove:
        m_anchor = QPoint(x, y);
        m_mode = Moving;
        // The shift is added to this copy on each move, so rounding and clipping do not pile up
        // during a drag.
        m_saved = m_rect;
        return false;
    }
    m_mode = Resizing;
    return false;
}

bool Selection::move(int x, int y, QSize picture)
{
    switch (m_mode) {
    case Resizing:
        // Normalising lets the pointer cross the anchor and pull the rectangle out on its other
        // side.
        m_rect = proportional(normalised(Rect{m_anchor.x(), m_anchor.y(), x, y}), x, y, picture);
        return true;
    case Moving: {
        const int dx = x - m_anchor.x();
        const int dy = y - m_anchor.y();
        const Rect shifted =
            normalised(Rect{m_saved.x1 + dx, m_saved.y1 + dy, m_saved.x2 + dx, m_saved.y2 + dy});
        // Naming the lower right corner as the pointer makes proportional adjust the right or
        // bottom edge.
        m_rect = proportional(shifted, shifted.x2, shifted.y2, picture);
        return true;
    }
    case Idle:
        break;
    }
    return false;
}

} // namespace PhotoCrop
