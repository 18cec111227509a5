// What a list's cells draw, read from the painting: a value too long for its cell is cut with
// "…" and only as much of it as shows is drawn, markup and line breaks are drawn as the
// characters they are on one line, and direction marks in a value reorder nothing outside its
// own cell. The value the list holds stays as typed.
#include "platform/base/ShownText.h"
#include "platform/base/Twips.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/PaintedText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

enum PaintColumn
{
    PaintTree,
    PaintName,
    PaintNext,
    PaintColumnCount
};

const QChar kRightToLeftOverride(0x202E);
const QChar kPopIsolate(0x2069);
const QChar kZeroWidthJoiner(0x200D);
const QChar kEllipsis(0x2026);
const QChar kRightToLeftMark(0x200F);

// Direction marks and isolates draw nothing; what is left of a piece is what the eye reads.
QString paintReadable(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!(c.unicode() >= 0x202A && c.unicode() <= 0x202E) &&
            !(c.unicode() >= 0x2066 && c.unicode() <= 0x2069) && c != kRightToLeftMark)
            out += c;
    return out;
}

class GridCellPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<GridView>();
        view->resize(600, 300);
        GridLevel& all = view->grid().allLevels();
        all.setColumnCount(PaintColumnCount);
        all.column(PaintTree).setWidth(300);
        all.column(PaintName).setKey(QStringLiteral("name"));
        all.column(PaintName).setCaption(QStringLiteral("Name"));
        all.column(PaintName).setWidth(1800); // 120 pixels
        all.column(PaintNext).setKey(QStringLiteral("next"));
        all.column(PaintNext).setCaption(QStringLiteral("Next"));
        all.column(PaintNext).setWidth(1800);
    }

    void showNames(const QStringList& names)
    {
        Grid& g = view->grid();
        g.setRedraw(false);
        for (const QString& name : names) {
            const int row = g.addRow(QString());
            g.setValue(row, QStringLiteral("name"), name);
            g.setValue(row, QStringLiteral("next"), QStringLiteral("Next%1").arg(row));
        }
        g.setRedraw(true);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
    }

    QRect cellRect(int row, int column) const
    {
        return view->visualRect(view->grid().itemModel()->indexOfRow(row, column));
    }

    // The pieces of text drawn in the cell, from left to right: those that draw something,
    // whose middle lies in the cell's row and which start between its left edge and the next
    // cell's.
    std::vector<PaintedPiece> piecesIn(const std::vector<PaintedPiece>& all, int row,
                                       int column) const
    {
        const QRect cell = cellRect(row, column);
        std::vector<PaintedPiece> in;
        for (const PaintedPiece& piece : all) {
            const QPointF middle = piece.rect.center();
            if (!paintReadable(piece.text).isEmpty() && middle.y() >= cell.top() &&
                middle.y() <= cell.bottom() && piece.rect.left() >= cell.left() - 1 &&
                piece.rect.left() < cell.right())
                in.push_back(piece);
        }
        std::sort(in.begin(), in.end(), [](const PaintedPiece& a, const PaintedPiece& b) {
            return a.rect.left() < b.rect.left();
        });
        return in;
    }

    std::unique_ptr<GridView> view;
};

TEST_F(GridCellPaintTest, EachValueIsDrawnAsItsOwnCharactersOnOneLineInsideItsCell)
{
    const QString oneMegabyte = QStringLiteral("Megan ") + QString(1 << 20, QLatin1Char('x'));
    const struct
    {
        QString value;
        bool cut;
        QString readsAs; // the start of what is drawn, the marks that draw nothing left out
    } cases[] = {
        {QStringLiteral("Murphy"), false, QStringLiteral("Murphy")},
        {QStringLiteral("<b>Ann</b>"), false, QStringLiteral("<b>Ann</b>")},
        {QStringLiteral("<img src=\"/dev/zero\"> Andrew"), true, QStringLiteral("<img src")},
        {QStringLiteral("{\\b x} &amp;"), false, QStringLiteral("{\\b x} &amp;")},
        {QStringLiteral("Line one\nline two"), false, QStringLiteral("Line one line two")},
        {QStringLiteral("One\r\ntwo\u2029three\u2028four five six"), true,
         QStringLiteral("One  two three ")},
        {QStringLiteral("Tab\there"), false, QStringLiteral("Tab here")},
        {QStringLiteral("Ann") + kZeroWidthJoiner + QStringLiteral("Lee"), false,
         QStringLiteral("Ann") + kZeroWidthJoiner + QStringLiteral("Lee")},
        {QStringLiteral("Murphy") + kRightToLeftOverride + QStringLiteral("John"), false,
         QStringLiteral("Murphy")},
        {QStringLiteral("Murphy") + kRightToLeftOverride +
             QStringLiteral("Johnathan Fitzgerald-Smythe"),
         true, QStringLiteral("Murphy")},
        {QStringLiteral("Ann") + kPopIsolate + kRightToLeftOverride +
             QStringLiteral("Lee Fitzgerald-Smythe the third"),
         true, QStringLiteral("Ann")},
        {oneMegabyte, true, QStringLiteral("Megan xxx")},
        // A cut keeps the start of what shows, whatever the marks in the value say of its
        // direction, and marks that show nothing take no room.
        {kRightToLeftMark + QStringLiteral("Montgomery-Fitzwilliam Worthington"), true,
         QStringLiteral("Montgomery")},
        {QStringLiteral("Pemberton-Smythe Worthington of Riverbend") + kRightToLeftMark, true,
         QStringLiteral("Pemberton")},
        {QStringLiteral("Pemberton-Smythe Worthington") + kRightToLeftMark +
             QStringLiteral(" of Riverbend"),
         true, QStringLiteral("Pemberton")},
        {QString(2000, kRightToLeftMark) + QStringLiteral("Ann"), false, QStringLiteral("Ann")},
    };
    QStringList values;
    for (const auto& c : cases)
        values << c.value;
    showNames(values);
    const std::vector<PaintedPiece> painted = PaintedText::of(*view->viewport());

    for (int row = 0; row < int(std::size(cases)); ++row) {
        const auto& c = cases[row];
        const QString name = c.value.left(40).toHtmlEscaped();
        SCOPED_TRACE(name.toStdString());
        const QRect cell = cellRect(row, PaintName);
        const std::vector<PaintedPiece> pieces = piecesIn(painted, row, PaintName);
        ASSERT_FALSE(pieces.empty());
        QString drawn;
        qsizetype characters = 0;
        for (const PaintedPiece& piece : pieces) {
            drawn += paintReadable(piece.text);
            characters += piece.text.size();
            // One line, and nothing of it beyond the cell's edges.
            EXPECT_NEAR(piece.rect.center().y(), pieces.front().rect.center().y(), 1.0);
            const QRectF seen = piece.clip.isNull() ? piece.rect : piece.rect & piece.clip;
            EXPECT_GE(seen.left(), cell.left() - 0.5);
            EXPECT_LE(seen.right(), cell.right() + 1.5);
        }
        // A cut value ends in "…", drawn once and last, to the right of all of it.
        const QString last = paintReadable(pieces.back().text);
        const QChar rightmost = pieces.back().rightToLeft ? last.front() : last.back();
        EXPECT_EQ(rightmost == kEllipsis, c.cut) << drawn.toStdString();
        EXPECT_EQ(drawn.count(kEllipsis), c.cut ? 1 : 0) << drawn.toStdString();
        EXPECT_TRUE(drawn.startsWith(c.readsAs)) << drawn.toStdString();
        // Only what the cell can show is drawn, however long the value.
        EXPECT_LT(characters, 400);
        // The next cell's text stands at its own place, in order.
        const std::vector<PaintedPiece> next = piecesIn(painted, row, PaintNext);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(paintReadable(next.front().text), QStringLiteral("Next%1").arg(row));
        EXPECT_GE(next.front().rect.left(), cellRect(row, PaintNext).left());
        // The list still holds the value as typed.
        GridItemModel* model = view->grid().itemModel();
        EXPECT_EQ(model->data(model->indexOfRow(row, PaintName)).toString(), c.value);
    }
}

TEST_F(GridCellPaintTest, ALongValueIsWholeInItsTipHitAcrossItsCellAndFittedNoWiderThanTheScreen)
{
    const QString longName = QStringLiteral("Bold & <Brave> ") + QString(300, QLatin1Char('y')) +
                             kRightToLeftOverride + QStringLiteral("end");
    const QString oneMegabyte(1 << 20, QLatin1Char('z'));
    showNames({longName, QStringLiteral("Ann"), oneMegabyte});

    const QRect cut = cellRect(0, PaintName);
    QHelpEvent tip(QEvent::ToolTip, cut.center(), view->viewport()->mapToGlobal(cut.center()));
    QApplication::sendEvent(view->viewport(), &tip);
    // Past what a tip holds, the tip is the value cut as every tip is, in lines that fit the
    // screen; the record shows it whole.
    const QString unbroken = QToolTip::text().remove(QLatin1Char('\n'));
    EXPECT_EQ(unbroken, ShownText::tip(longName));
    EXPECT_TRUE(unbroken.startsWith(longName.left(200)));
    QToolTip::hideText();

    // Near a cell's right edge: the text of a cut value, the blank after a short one.
    const auto hitNearTheEnd = [this](int row) {
        const QRect cell = cellRect(row, PaintName);
        const QPoint at =
            view->viewport()->mapTo(view.get(), cell.topRight() + QPoint(-8, cell.height() / 2));
        return view->hitTest(Twips::fromPixels(at.x()), Twips::fromPixels(at.y())).code;
    };
    EXPECT_EQ(hitNearTheEnd(0), GridHit::CellText);
    EXPECT_EQ(hitNearTheEnd(1), GridHit::Cell);
    EXPECT_EQ(hitNearTheEnd(2), GridHit::CellText);

    // Fitting the column to its values stops at the screen's width.
    const int screenWidth = view->screen()->availableGeometry().width();
    EXPECT_GT(view->contentWidth(PaintName), screenWidth / 2);
    EXPECT_LE(view->contentWidth(PaintName), screenWidth + 20);
}

} // namespace
