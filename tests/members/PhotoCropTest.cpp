// The photo editor's geometry: the refit rule, the rectangle kept at 1 : 1.2, the hit test of
// the mouse against the selection and what a press grabs.
#include "members/PhotoCrop.h"

#include <gtest/gtest.h>

using namespace PhotoCrop;

namespace {
// Gives a rectangle as text, so that a failed comparison shows its corners.
std::string str(const Rect& r)
{
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) +
           "," + std::to_string(r.y2) + ")";
}
// The bounds for the drag tests: 400 wide and 500 high.
const QSize kPicture{400, 500};
} // namespace

TEST(PhotoCrop, RoundingTakesHalvesToTheEvenNumber)
{
    // The pairs 2.5 to 2 and 3.5 to 4 tell this rule from std::round(), which would give 3 and 4.
    // Crop sizes below depend on it.
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},   {3.4999, 3},
                                            {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.6, -3},
                                            {84.5, 84}, {85.5, 86}, {7.0, 7}};
    for (const auto& [value, rounded] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(roundHalfEven(value), rounded);
    }
}

TEST(PhotoCrop, OkFollowsThePhotoShapeAndSmallPicturesGetAFrame)
{
    struct Case
    {
        QSize picture;
        bool ok;
        // Empty when no frame is proposed. It does not follow from ok: 301 x 363 passes and still
        // gets a proposal.
        std::optional<Rect> proposal;
    };
    // The frame takes the full width if width times 1.2 fits the height, otherwise the full
    // height: 301 gives 361.2, so 361; a height of 358 gives 298.33, so 298. The cases 301 x 363
    // and 301 x 364 sit on either side of the tolerance for ok.
    const Case cases[] = {
        {{300, 360}, true, std::nullopt}, // fills the box both ways
        {{301, 363}, true, Rect{0, 0, 301, 361}},
        {{301, 364}, false, Rect{0, 0, 301, 361}},
        {{301, 358}, false, Rect{0, 0, 298, 358}},
        {{360, 300}, false, Rect{0, 0, 250, 300}},
        {{1, 1}, false, std::nullopt}, // too small to take at all
        {{2, 0}, false, std::nullopt},
        // Phone photos: the largest frame of the shape at the top left.
        {{4000, 3000}, false, Rect{0, 0, 2500, 3000}},
        {{3000, 4000}, false, Rect{0, 0, 3000, 3600}},
        {{6000, 4000}, false, Rect{0, 0, 3333, 4000}},
        // Larger than the box both ways: no proposal; 4000 x 4800 has the shape.
        {{8000, 6000}, false, std::nullopt},
        {{4000, 4800}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + " x " +
                     std::to_string(c.picture.height()));
        const Refit fit = refit(c.picture);
        EXPECT_EQ(fit.ok, c.ok);
        EXPECT_EQ(fit.whyNot.isEmpty(), c.ok) << fit.whyNot.toStdString();
        EXPECT_EQ(fit.whyNot.startsWith(QStringLiteral("Load")),
                  c.picture.width() <= 1 || c.picture.height() <= 1)
            << "no picture asks for one; a picture of the wrong shape asks for a crop";
        // Must be an ASSERT: going on after a mismatch could dereference an empty optional below.
        ASSERT_EQ(fit.proposal.has_value(), c.proposal.has_value());
        if (c.proposal) {
            EXPECT_EQ(*fit.proposal, *c.proposal) << str(*fit.proposal);
        }
    }
}

TEST(PhotoCrop, TheRectangleShrinksToTheShapeAtTheMovingCorner)
{
    struct Case
    {
        const char* what;
        Rect drawn; // anchor corner first, the mouse second
        Rect expected;
    };
    // Whichever side is too long for the shape gives way. The first is 100 wide, so its height
    // becomes 120 and the bottom 130. The second is 90 high, so its width becomes 75 and the right
    // edge 85. Heights of 3 and 9 give widths of 2.5 and 7.5, rounded to 2 and 8. For the tall one
    // past the left edge, the unclamped width of 70 gives a height of 84, hence the bottom at 134.
    const Case cases[] = {
        {"tall: the bottom edge moves", {10, 10, 110, 200}, {10, 10, 110, 130}},
        {"wide: the right edge moves", {10, 10, 210, 100}, {10, 10, 85, 100}},
        {"up and left: the top edge moves", {110, 200, 10, 10}, {10, 80, 110, 200}},
        {"up and left, wide: the left edge moves", {210, 100, 10, 10}, {135, 10, 210, 100}},
        {"down and left, wide", {210, 10, 10, 100}, {135, 10, 210, 100}},
        {"up and right, tall", {10, 200, 110, 10}, {10, 80, 110, 200}},
        {"exactly the shape stays", {0, 0, 100, 120}, {0, 0, 100, 120}},
        {"half a pixel goes to the even side", {10, 10, 200, 13}, {10, 10, 12, 13}},
        {"and up to the even side", {10, 10, 200, 19}, {10, 10, 18, 19}},
        // Past the left edge: clamped to 0, then the width before the clamp decides.
        {"past the left edge, wide", {50, 50, -20, 100}, {8, 50, 50, 100}},
        {"past the left edge, tall", {50, 50, -20, 200}, {0, 50, 50, 134}},
        {"past the top edge, wide", {50, 50, 200, -30}, {50, 0, 117, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // normalised() sorts the corners and so loses which one the mouse holds; the mouse
        // position is passed along to tell which edges may move.
        const Rect r = proportional(normalised(c.drawn), c.drawn.x2, c.drawn.y2, kPicture);
        EXPECT_EQ(r, c.expected) << str(r);
    }
}

TEST(PhotoCrop, HitTestFindsCornersByQuadrantInsideTheBandAndMovesInside)
{
    const Rect s{10, 10, 110, 130};
    // The band reaches three pixels to either side of an edge: 7 and 13 hit, 6 misses and 14 is
    // already inside. In the band the quadrant around the centre (60, 70) picks the corner, and
    // the middle lines count to the left and to the top.
    const std::tuple<int, int, Hit> cases[] = {
        {112, 12, HitTopRight},   {7, 7, HitTopLeft},      {113, 133, HitBottomRight},
        {10, 130, HitBottomLeft}, {60, 70, HitMove},       {14, 14, HitMove},
        {13, 70, HitTopLeft},     {13, 71, HitBottomLeft}, // the middle line counts to the top
        {60, 10, HitTopLeft},     {61, 10, HitTopRight},   {6, 70, HitNone},
        {114, 70, HitNone},       {200, 200, HitNone},
    };
    for (const auto& [x, y, hit] : cases) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(hittest(s, x, y), hit);
    }
    EXPECT_EQ(hittest(Rect(), 0, 0), HitNone) << "no selection";
}

TEST(PhotoCrop, APressGrabsTheOppositeCornerMovesOrStartsAfresh)
{
    const Rect s{10, 10, 110, 130};
    struct Case
    {
        QPoint press;
        Selection::Mode mode;
        // For a resize this is the exact corner opposite the one grabbed, not a point offset by
        // the mouse; for a move it is the press itself.
        QPoint anchor;
        Rect after; // the selection right after the press
    };
    // A press at (112, 12) takes the top-right corner and so holds (10, 130). One at (200, 200)
    // misses the selection and replaces it with a point there.
    const Case cases[] = {
        {{112, 12}, Selection::Resizing, {10, 130}, s},
        {{8, 8}, Selection::Resizing, {110, 130}, s},
        {{8, 128}, Selection::Resizing, {110, 10}, s},
        {{108, 128}, Selection::Resizing, {10, 10}, s},
        {{60, 70}, Selection::Moving, {60, 70}, s},
        {{200, 200}, Selection::Resizing, {200, 200}, {200, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.press.x()) + "," + std::to_string(c.press.y()));
        Selection selection;
        selection.set(s);
        selection.press(c.press.x(), c.press.y());
        EXPECT_EQ(selection.mode(), c.mode);
        EXPECT_EQ(selection.anchor(), c.anchor);
        EXPECT_EQ(selection.rect(), c.after) << str(selection.rect());
    }
}

TEST(PhotoCrop, DraggingResizesFromTheAnchorAndMovingKeepsTheSize)
{
    Selection selection;
    selection.set({10, 10, 110, 130});
    // The top-right corner dragged further out: the anchor (10, 130) stays.
    selection.press(112, 12);
    // From the anchor the mouse spans 150 by 130. The height decides: 130 / 1.2 is 108.33, so the
    // width is 108 and the right edge 118.
    selection.move(160, 0, kPicture);
    EXPECT_EQ(selection.rect(), (Rect{10, 0, 118, 130})) << str(selection.rect());
    selection.release();
    EXPECT_FALSE(selection.move(300, 300, kPicture)) << "no drag after the release";

    selection.set({10, 10, 110, 130});
    selection.press(60, 70);
    selection.move(90, 100, kPicture);
    EXPECT_EQ(selection.rect(), (Rect{40, 40, 140, 160})) << str(selection.rect());
    // Measured from the press at (60, 70), this is 5 right and 2 down of the original selection,
    // so steps don't add up.
    selection.move(65, 72, kPicture);
    EXPECT_EQ(selection.rect(), (Rect{15, 12, 115, 132})) << str(selection.rect());

    // A press and release without moving leaves a point: nothing to crop to.
    Selection point;
    // With no selection set, a press starts one of zero size at (30, 30). It therefore exists, so
    // none() is false, while empty() is true; code that crops has to ask empty().
    point.press(30, 30);
    point.release();
    EXPECT_FALSE(point.rect().none());
    EXPECT_TRUE(point.rect().empty());
}
