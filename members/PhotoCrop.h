// The geometry of the photo editor: when a picture may be taken as a member's photo, the frame
// proposed for it, and the crop rectangle the mouse draws, which keeps the photo's 1 : 1.2
// shape whichever corner moves. Everything is in image pixels.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

namespace PhotoCrop {

// A rectangle by its corners; x1 = -1 stands for no selection.
struct Rect
{
    int x1 = -1;
    int y1 = -1;
    int x2 = -1;
    int y2 = -1;

    bool none() const { return x1 < 0; }
    // A press and release without moving leaves a point: nothing to crop to.
    bool empty() const { return none() || x1 == x2 || y1 == y2; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The size of the editor's picture box in twips, which the proposal compares with the
// picture's pixels.
inline constexpr QSize BoxTwips{3975, 4770};

// Nearest whole number, halves to the even one.
int roundHalfEven(double value);

// Corners x1 <= x2 and y1 <= y2.
Rect normalised(Rect rect);

// Where a point lies against the selection: nothing, a corner by the quadrant of the 3-pixel
// border it falls in, or inside (move).
enum Hit
{
    HitNone = 0,
    HitTopRight = 2,
    HitBottomRight = 4,
    HitBottomLeft = 6,
    HitTopLeft = 8,
    HitMove = 9
};
Hit hittest(const Rect& selection, int x, int y);

// Shrinks a normalised rectangle to the photo shape along the edge at the moving corner (the
// corner at the moving point), the other corner staying put; edges past the picture are first
// brought back inside it.
Rect proportional(Rect rect, int px, int py, QSize picture);

// After every change of the picture: whether it may be taken as the photo, and the frame
// proposed when the box is larger than the picture.
struct Refit
{
    bool ok = false;
    QString whyNot; // when not ok: what the user must do first
    std::optional<Rect> proposal;
};
Refit refit(QSize picture, QSize box = BoxTwips);

// The mouse on the picture: a press grabs a corner, moves the selection or starts a new one;
// moves then redraw it.
class Selection
{
public:
    enum Mode
    {
        Idle = 0,
        Resizing = 1,
        Moving = 10
    };

    const Rect& rect() const { return m_rect; }
    void set(const Rect& rect) { m_rect = rect; }
    void clear() { m_rect = Rect(); }
    Mode mode() const { return m_mode; }
    QPoint anchor() const { return m_anchor; }

    // Left button only; true when the selection changed.
    bool press(int x, int y);
    // While a press lasts: true when the selection changed.
    bool move(int x, int y, QSize picture);
    void release() { m_mode = Idle; }

private:
    Rect m_rect;
    Rect m_saved;
    QPoint m_anchor;
    Mode m_mode = Idle;
};

} // namespace PhotoCrop
