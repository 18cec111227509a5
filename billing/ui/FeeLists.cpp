/*
 * Gives the tabs of the fees window their common list behaviour: building, dropping, typing in
 * place and reading dragged rows. A tab first makes its buttons and list, then connects drops and
 * edits through takeDropsAndEdits, whose handlers run under EventGuard, and lastly sets up the
 * columns. Money goes through typedMoney on its way in and moneyCell or moneyCellOf on its way to
 * a cell, with no amount kept apart from zero. Open edits are found among the viewport's child
 * widgets and ended through the signals of their delegate.
 */
#include "billing/ui/FeeLists.h"

#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "lists/DragSource.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/cDrag.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace FeeLists {
namespace {

// A flag cell as the item library fills it: a Boolean, a number or its text.
bool isTrue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // Text counts as true for "True", "yes" or a number other than zero, such as "-1"; "0",
        // "False" and blank text are false.
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
               (!text.isEmpty() && text.toDouble() != 0);
    }
    return value.toDouble() != 0 || value.toBool();
}

// A price cell read whatever the user's locale: a money value, a number, or its plain text.
Db::Currency priceOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Db::Currency>())
        return value.value<Db::Currency>();
    // Text that cannot be read as money gives zero instead of an error, as does a cell of another
    // type that does not convert to a number.
    if (value.metaType().id() == QMetaType::QString)
        return Db::Currency::fromString(value.toString().trimmed()).value_or(Db::Currency());
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? Db::Currency::fromDouble(number) : Db::Currency();
}

// Keeps the name column as wide as the list's visible area each time that changes size: for a
// list on a tab not shown yet, that is when the tab first shows, after its page has resized.
class NameColumnFitter : public QObject
{
public:
    // The fitter is a child of the list, so it goes when the list goes and its reference does not
    // outlive it.
    explicit NameColumnFitter(GridView& list) : QObject(&list), m_list(list)
    {
        list.viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fitNameColumn(m_list);
        // The event is passed on, as the viewport still has to handle its own resize.
        return false;
    }

private:
    GridView& m_list;
};

} // namespace

QPushButton* addButton(QWidget* panel, const char* name, const QString& caption, const QString& tip)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    return button;
}

GridView* addList(QWidget* panel, const char* name, const QString& tip,
                  std::initializer_list<QPushButton*> buttons)
{
    auto* list = new GridView(panel);
    list->setObjectName(QString::fromLatin1(name));
    list->setToolTip(tip);
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch();
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(row);
    // The stretch of 1 gives the list the height the button row leaves.
    layout->addWidget(list, 1);
    return list;
}

cDrag* takeDropsAndEdits(GridView& list, QWidget* panel,
                         std::function<void(double x, double y)> dropped,
                         std::function<void(int row, int column)> edited)
{
    auto* drag = new cDrag(panel);
    drag->tlist(&list);
    // The panel is the context of these connections, so they end when it is destroyed and the
    // captured drag object is not called after that.
    QObject::connect(
        &list, &GridView::dragOver, panel,
        [drag](const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, double x, double y, GridView::DragPhase state) {
            EventGuard::run(
                [&] { drag->OLEDragOver(data, effect, buttons, modifiers, x, y, state, false); });
        });
    QObject::connect(&list, &GridView::dropped, panel,
                     [dropped](const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                               Qt::KeyboardModifiers, double x,
                               double y) { EventGuard::run([&] { dropped(x, y); }); });
    QObject::connect(&list.grid(), &Grid::cellEdited, panel, [edited](int row, int column) {
        EventGuard::run([&] { edited(row, column); });
    });
    return drag;
}

GridColumn& setNameColumn(GridView& list, const QString& key)
{
    Grid& grid = list.grid();
    ListCode::listStyle(grid, true, false);
    GridLevel& level = grid.topLevel();
    level.setColumnCount(1);
    GridColumn& column = level.column(0);
    column.setKey(key);
    column.style().bold = true;
    ListCode::setHeadColours(level, 0);
    // The column must exist by now, because fitNameColumn does nothing on a level without columns.
    fitNameColumn(list);
    // Each call adds another event filter to the list, so call this once per list.
    new NameColumnFitter(list);
    return column;
}

void fitNameColumn(GridView& list)
{
    GridLevel& level = list.grid().topLevel();
    if (level.columnCount() > 0)
        level.setColumnWidth(0, Twips::fromPixels(list.viewport()->width()));
}

void setMoneyColumn(GridLevel& level, int column)
{
    GridStyle& style = level.column(column).style();
    style.format = QStringLiteral("*Currency*");
    style.edit.kind = GridEditSettings::Text;
    style.edit.start = GridEditSettings::CurrentCell;
}

std::optional<Db::Currency> typedMoney(const QString& text, const QString& place)
{
    // Unreadable text is refused before blank is tested, so a caller that gets no value knows the
    // cell was blank, not wrong.
    const TypedNumbers::TypedAmount typed = TypedNumbers::readAmount(text);
    if (!typed.readable())
        throw talvora::Error(
            TypedNumbers::refusalAt(place, text, TypedNumbers::NumberRule::money()));
    if (typed.status == TypedNumbers::TypedAmount::Status::Blank)
        return std::nullopt;
    return typed.value;
}

QVariant moneyCell(const std::optional<Db::Currency>& amount)
{
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

QVariant moneyCellOf(const Db::Recordset& row, const QString& column)
{
    // A null column stays an empty cell instead of showing as a zero amount.
    return row.isNull(column) ? QVariant() : QVariant::fromValue(row.currencyValue(column));
}

GridView* dragSourceList()
{
    // The cast gives null both when nothing is being dragged and when the source is another kind
    // of object.
    return qobject_cast<GridView*>(DragSource::current());
}

bool isFeeRow(const Grid& list, int row)
{
    return list.text(row, QStringLiteral("is")) == QLatin1String("StockItem") &&
           !isTrue(list.value(row, QStringLiteral("isstock")));
}

DraggedFee draggedFee(const Grid& list, int row)
{
    return {list.text(row, QStringLiteral("id")), list.text(row, QStringLiteral("name")),
            priceOf(list.value(row, QStringLiteral("price")))};
}

QWidget* openEditor(const GridView& list)
{
    // The list's viewport holds no other widgets than its cell editors.
    for (QObject* child : list.viewport()->children()) {
        auto* editor = qobject_cast<QWidget*>(child);
        // An editor that was closed is hidden first and deleted later, so a hidden one no longer
        // counts as open.
        if (editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

QModelIndex editedCell(const GridView& list, const QWidget* editor)
{
    // The editor is a child of the viewport, so its geometry is already in the coordinates indexAt
    // expects.
    return list.indexAt(editor->geometry().center());
}

void completeEdit(GridView& list)
{
    if (QWidget* editor = openEditor(list)) {
        QAbstractItemDelegate* delegate = list.itemDelegateForIndex(editedCell(list, editor));
        // Commit comes before close, since the view reads the typed text out of the editor while
        // it still stands. NoHint keeps the view from opening an editor on a neighbouring cell.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void leaveEdit(GridView& list, QWidget* editor)
{
    // Without commitData before it, closing drops what was typed and the cell keeps its value.
    emit list.itemDelegateForIndex(editedCell(list, editor))
        ->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void sendRefillfees()
{
    WindowFactory::broadcast<PackageListener>([](PackageListener& window) { window.refillfees(); });
}

} // namespace FeeLists
