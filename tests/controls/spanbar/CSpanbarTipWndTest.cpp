// The tip window: its texts, its lines and size, and where it is shown.
#include "controls/spanbar/CSpanbarTipWnd.h"

#include "controls/spanbar/SpanbarScale.h"
#include "tests/controls/spanbar/SpanbarFixture.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints as usual while being
        // counted.
        return false;
    }
};

} // namespace

TEST_F(SpanbarFixture, TipTextsGiveTimesAndLength)
{
    const SpanbarScale scale(barDay());
    const SpanbarTimeFormat tipFormat = clock24NoZero().tipFormat();
    // The length is rounded to whole minutes, an exact half going down: 10:00 to 10:44:31 gives 45
    // m, but 10:44:30 gives 44 m. Whole hours drop the minutes, and a length under an hour keeps a
    // leading space. An end at the next midnight is written 24:00, not 0:00.
    const struct
    {
        QDateTime start, end;
        bool withTimes;
        const char* text;
    } cases[] = {
        {at(8), at(17), true, "8:00 - 17:00\n9 h"},
        {at(22), at(24), true, "22:00 - 24:00\n2 h"},
        {at(10), at(11, 30), false, "1 h 30 m"},
        {at(10), at(10, 45), false, " 45 m"},
        {at(10), at(10, 44, 31), false, " 45 m"},
        {at(10), at(10, 44, 30), false, " 44 m"},
        {at(0), at(24), false, "24 h"},
        {at(9), at(11), false, "2 h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSpanbarInterval interval;
        interval.start = c.start;
        interval.end = c.end;
        EXPECT_EQ(CSpanbarTipWnd::BuildTipText(interval, c.withTimes, tipFormat, scale),
                  QString::fromLatin1(c.text));
    }
}

TEST_F(SpanbarFixture, TipCutsItsTextIntoLinesAndSizesToThem)
{
    QWidget owner;
    CSpanbarTipWnd tip(&owner, true);
    const QFontMetrics metrics(tip.font());
    const int lineHeight = metrics.height() + metrics.leading();

    tip.setText(QStringLiteral("8:00 - 17:00\n9 h"));
    EXPECT_EQ(tip.lines(), QStringList({QStringLiteral("8:00 - 17:00"), QStringLiteral("9 h")}));
    EXPECT_FALSE(tip.isCentred());
    EXPECT_EQ(tip.lineHeight(), lineHeight);
    EXPECT_EQ(tip.width(), 6 + metrics.horizontalAdvance(QStringLiteral("8:00 - 17:00")) + 10 + 5);
    // The closing 5 goes with the true passed to the constructor: plain below is built with false
    // and is only 6 + lineHeight high.
    EXPECT_EQ(tip.height(), 6 + 2 * lineHeight + 5);

    tip.setText(QStringLiteral("2 h"));
    EXPECT_TRUE(tip.isCentred());
    EXPECT_EQ(tip.height(), 6 + lineHeight + 5);

    // A separator line adds its 5 pixels; an empty line still takes its place; a picture line is
    // measured without its mark and number.
    tip.setText(QStringLiteral("a\n\n\r\a01widest line of all"));
    EXPECT_EQ(tip.lines().size(), 3);
    EXPECT_EQ(tip.lines().at(1), QStringLiteral(" "));
    // Three lines, then 5 for the separator and 5 for the constructor's true.
    EXPECT_EQ(tip.height(), 6 + 3 * lineHeight + 5 + 5);
    EXPECT_EQ(tip.width(),
              6 + metrics.horizontalAdvance(QStringLiteral("widest line of all")) + 10 + 5);

    CSpanbarTipWnd plain(&owner, false);
    plain.setText(QStringLiteral("2 h"));
    EXPECT_EQ(plain.height(), 6 + lineHeight);
}

TEST_F(SpanbarFixture, TipIsKeptOnTheScreen)
{
    QWidget owner;
    CSpanbarTipWnd tip(&owner, true);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString text = QStringLiteral("8:00 - 17:00\n9 h");

    tip.ShowAt(100, 120, text);
    EXPECT_EQ(tip.pos(), QPoint(100, 120));
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.shownText(), text);

    // Starting 3 pixels before the last column, the tip is pushed left until its right edge is the
    // screen's; y stays as asked.
    tip.ShowAt(screen.right() - 3, 120, text);
    EXPECT_EQ(tip.geometry().right(), screen.right());
    EXPECT_EQ(tip.y(), 120);

    // At the bottom 20 pixels stay free, unlike at the right edge. The tip asks to start 30 pixels
    // above the bottom, and any height over 11 passes that limit, so two lines are sure to be
    // moved up.
    tip.ShowAt(100, screen.bottom() - 30, text);
    EXPECT_EQ(tip.geometry().bottom(), screen.bottom() - 20);
    EXPECT_EQ(tip.x(), 100);

    tip.Hide();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.shownText().isEmpty());
}

TEST_F(SpanbarFixture, TheSameTipAtTheSamePlaceIsNotPaintedAgain)
{
    QWidget owner;
    CSpanbarTipWnd tip(&owner, true);
    PaintCounter counter;
    tip.installEventFilter(&counter);

    tip.ShowAt(100, 120, QStringLiteral("1 h"));
    // Paints caused by the window's first appearance have to be counted before the snapshot below
    // is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    const int first = counter.paints;
    tip.ShowAt(100, 120, QStringLiteral("1 h"));
    EXPECT_EQ(counter.paints, first);
    // No event loop runs between this call and the check, so the new text must be painted before
    // ShowAt returns.
    tip.ShowAt(100, 120, QStringLiteral("2 h"));
    EXPECT_GT(counter.paints, first);
    // counter is declared after tip and so is destroyed first; it is detached while both still
    // exist.
    tip.removeEventFilter(&counter);
}
