/*
 * Shows a balloon over the list cell under the mouse, with text that depends on the kind of row
 * and the column. Each move goes through mouseover, which finds the cell, returns at once if its
 * tip is already up, and otherwise either fills the one shared tip and shows it or takes it down.
 * The last row and column are the state that ties these steps together: they name the cell whose
 * tip is up, and are both -1 when there is none.
 */
#include "lists/ui/cToolTip.h"

#include "core/Log.h"
#include "core/ui/WindowKind.h"
#include "lists/ListCodePhoto.h"
#include "lists/RowTips.h"
#include "lists/ui/BalloonTip.h"
#include "lists/ui/CTooltipclass.h"
#include "platform/base/Error.h"
#include "platform/grid/ui/GridView.h"

namespace {
// A cell value read as a number; false for no value or text that is no number.
bool numberOf(const QVariant& value, double* number)
{
    // The validity test comes first so that a missing value is told apart from a real 0. When
    // false is returned, the number must not be relied on.
    if (!value.isValid() || value.isNull())
        return false;
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok;
}
} // namespace

cToolTip::cToolTip(QObject* parent) : QObject(parent), m_tip(new CTooltipclass(this))
{
    m_tip->setStyle(1);
    m_tip->setIcon(BalloonTip::Warning);
    m_tip->setVisibleTime(-1);
}

cToolTip::~cToolTip()
{
    destroy();
}

void cToolTip::setup(QWidget* window)
{
    m_window = window;
}

const WindowTraits& cToolTip::windowTraits(const GridView& grid) const
{
    // The window given to setup decides; until there is one, or once it is destroyed, the list
    // itself is used to find the traits.
    return WindowKinds::traitsOf(m_window ? static_cast<const QObject*>(m_window.data()) : &grid);
}

QString cToolTip::title() const
{
    return m_tip->title();
}

void cToolTip::setTitle(const QString& title)
{
    m_tip->setTitle(title);
}

QString cToolTip::TipText() const
{
    return m_tip->TipText();
}

void cToolTip::setTipText(const QString& text)
{
    m_tip->setTipText(text);
}

void cToolTip::Create(QWidget* owner)
{
    // Every cell gets a tip window of its own.
    if (m_lastcol != -1 && m_lastrow != -1)
        m_tip->destroy();
    m_tip->Create(owner);
}

void cToolTip::destroy()
{
    m_tip->destroy();
    m_lastcol = -1;
    m_lastrow = -1;
}

void cToolTip::showtip(GridView& grid, int row, int column)
{
    // Create reads the last cell to know whether an old tip must go, so the new cell is stored
    // only afterwards.
    Create(&grid);
    m_lastrow = row;
    m_lastcol = column;
}

void cToolTip::mouseover(GridView& view, double x, double y, const QString& keyColumn)
{
    try {
        const GridHit hit = view.hitTest(x, y);
        // Only the cells of rows have tips; the header row never does.
        if (hit.code < GridHit::Cell || hit.code > GridHit::CellText || hit.row < 0) {
            destroy();
            return;
        }
        const int column = hit.column;
        const int row = hit.row;
        // Without this, each small move inside a cell would build the tip anew. A cell without a
        // tip is not remembered, so it is examined again at each move.
        if (column == m_lastcol && row == m_lastrow)
            return;
        Grid& grid = view.grid();
        const WindowTraits& traits = windowTraits(view);
        const QString rowKind = grid.text(row, QStringLiteral("is"));

        if (rowKind == QLatin1String("Student")) {
            const int nameColumn = traits.nameColumn;
            double alertColumn = 0;
            if (column == nameColumn) {
                const bool outOfDate =
                    ListCode::photoexpired(grid.value(row, QStringLiteral("lastphoto")));
                // A missing or non-numeric "req" counts as not required. With a photo in date,
                // "req" of 0 gives no tip and "req" of 1 gives one.
                double requested = 0;
                const bool required =
                    numberOf(grid.value(row, QStringLiteral("req")), &requested) && requested > 0;
                if (!outOfDate && !required) {
                    destroy();
                    return;
                }
                const QString text = RowTips::memberInfoText(grid.text(row, keyColumn), outOfDate);
                if (text.isEmpty()) {
                    destroy();
                    return;
                }
                m_tip->setTitle(
                    RowTips::memberInfoTitle(grid.text(row, QStringLiteral("firstname")),
                                             grid.text(row, QStringLiteral("lastname"))));
                m_tip->setTipText(text);
                // The tip object is shared by all kinds of tip, so title, text and time are each
                // set again before showing; otherwise those of the last tip would stay.
                m_tip->setVisibleTime(RowTips::kMemberInfoVisibleTime);
                showtip(view, row, column);
                return;
            }
            // The cell holds the number of the column that carries the alert: with 4 stored, only
            // column 4 of that row shows the tip.
            if (grid.hasValue(row, QStringLiteral("needsaction")) &&
                numberOf(grid.value(row, QStringLiteral("needsaction")), &alertColumn) &&
                alertColumn == column) {
                m_tip->setTitle(RowTips::contractAlertTitle());
                m_tip->setTipText(RowTips::contractAlertText(grid.text(row, keyColumn)));
                m_tip->setVisibleTime(RowTips::kContractAlertVisibleTime);
                showtip(view, row, column);
                return;
            }
        } else if (rowKind == QLatin1String("Order")) {
            // The price tip belongs to order rows alone, and the column that has it is taken from
            // the window's traits.
            if (column == traits.priceColumn) {
                const QVariant price = grid.value(row, QStringLiteral("price"));
                m_tip->setTitle(RowTips::priceTitle(price));
                m_tip->setTipText(
                    RowTips::priceText(grid.value(row, QStringLiteral("taxes")), price));
                m_tip->setVisibleTime(RowTips::kPriceVisibleTime);
                showtip(view, row, column);
                return;
            }
        }
        // Reached by any cell that has no tip of its own, so the tip of the cell just left does
        // not linger.
        destroy();
    } catch (const talvora::Error& e) {
        // A missing cell or a failed query leaves things as they are.
        qCInfo(lcErrors).noquote() << "row tip not shown:" << e.message();
    }
}
