#include "members/ui/mfixRequested.h"

#include "core/DBCalls.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ListWindows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKind.h"
#include "lists/ListCodePhoto.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCodeCellLooks.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"

namespace mfixRequested {
namespace {

const QString kMemberNumber = QStringLiteral("membernumber");
const QString kLastPhoto = QStringLiteral("lastphoto");
const QString kReq = QStringLiteral("req");

// The look is the state: a number drawn in pure red is a row showing the alert.
bool showsalert(GridStyle& style)
{
    return style.textColour && style.textColour->rgb() == qRgb(255, 0, 0);
}

} // namespace

QString requestedkey(const QString& memberKey)
{
    return memberKey.toCaseFolded();
}

QSet<QString> requestedmembers()
{
    QSet<QString> members;
    const auto rs =
        DBCalls::gConn().openNative(QStringLiteral("select distinct student from datareq"));
    for (; !rs->eof(); rs->moveNext())
        members.insert(requestedkey(rs->value(0).toString()));
    return members;
}

void marklist(Grid& grid, const QString& keyCell, const QSet<QString>& requested)
{
    GridRedrawOff frozen(grid);
    const int rows = grid.rowCount();
    for (int row = 0; row < rows; ++row) {
        // Family and event rows have no key and no photo date: they end in the normal look.
        const QString key = grid.text(row, keyCell);
        const bool alert = (!key.isEmpty() && requested.contains(requestedkey(key))) ||
                           ListCode::photoexpired(grid.value(row, kLastPhoto));
        GridStyle& style = grid.cell(row, kMemberNumber).style();
        if (alert == showsalert(style))
            continue;
        grid.setValue(row, kReq, alert ? 1 : 0);
        ListCode::setrowalert(style, alert);
    }
}

void markrequested()
{
    const QSet<QString> requested = requestedmembers();
    BusyPointer hourglass;
    for (QWidget* window : WindowFactory::loadedInOrder()) {
        // The main lists show members, each kind with its member key in its own cell.
        const WindowTraits& traits = WindowKinds::traitsOf(window);
        auto* list = qobject_cast<MainList*>(window);
        if (!traits.mainList || !list || !list->listView())
            continue;
        marklist(list->listView()->grid(), traits.memberKeyCell, requested);
    }
}

} // namespace mfixRequested
