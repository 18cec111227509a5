/*
 * Shows one row per size group with a drop-down of sizes and keeps the choice until the member is
 * saved. fill() builds the groups, adds a blank choice to each and then loads the member's stored
 * sizes. rows() hands out the chosen size beside the old one, and saved() makes them equal once
 * the save has committed.
 */
#include "members/ui/SizesTab.h"

#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "lists/ui/ListCodeBills.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kGroup = QStringLiteral("k");
const QString kSize = QStringLiteral("size");
const QString kOldSize = QStringLiteral("oldsize");
// The column whose cells hold the drop-down lists.
constexpr int kSizeColumn = 2;

// A blank first choice, so that a size chosen by mistake can be taken back.
void offerNoSize(Grid& grid)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        GridDropDownList& list = grid.cell(row, kSizeColumn).style().edit.list();
        // The list is copied, cleared and rebuilt so that the blank item comes first and the
        // others keep their order, pictures and keys: S, M, L becomes blank, S, M, L.
        QList<GridDropDownList::Item> items;
        for (int i = 0; i < list.count(); ++i)
            items << list.item(i);
        list.clear();
        list.addItem(QString(), QIcon(), QString());
        for (const GridDropDownList::Item& item : items)
            list.addItem(item.key, item.picture, item.text);
    }
}

} // namespace

SizesTab::SizesTab(QWidget* page, std::function<void()> changed)
    : QObject(page), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("sizesTab"));
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("This Persons Default Sizes:"), page);
    tlstsizes = new GridView(page);
    tlstsizes->setObjectName(QStringLiteral("tlstsizes"));
    caption->setBuddy(tlstsizes);
    layout->addWidget(caption);
    layout->addWidget(tlstsizes);
    connect(&tlstsizes->grid(), &Grid::cellEdited, this,
            [this] { EventGuard::run([&] { m_changed(); }); });
}

void SizesTab::fill(const QString& memberKey)
{
    Grid& grid = tlstsizes->grid();
    ListCode::fillSizes(grid);
    // Follows fillSizes, which has to supply the lists this extends.
    offerNoSize(grid);
    // A new member has no stored sizes, but the groups are already there to choose from.
    if (memberKey.isEmpty())
        return;
    const auto stored = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [Member sizes] where memberk=? and deleted is null"),
        {memberKey});
    ListCode::loadMemberSizes(grid, *stored);
}

QList<MemberSizes::Row> SizesTab::rows() const
{
    const Grid& grid = tlstsizes->grid();
    QList<MemberSizes::Row> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows << MemberSizes::Row{grid.text(row, kGroup), grid.text(row, kSize),
                                 grid.text(row, kOldSize)};
    return rows;
}

// Without this copy the next rows() would still report the size from before the save as the old
// one.
void SizesTab::saved()
{
    Grid& grid = tlstsizes->grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        grid.setValue(row, kOldSize, grid.text(row, kSize));
}
