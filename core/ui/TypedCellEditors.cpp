#include "core/ui/TypedCellEditors.h"

#include "core/ui/TypedBoxes.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridDelegate.h"
#include "platform/grid/ui/GridView.h"

#include <QLineEdit>
#include <QList>

namespace TypedCells {

void watchEditors(GridView& view, std::initializer_list<Column> columns)
{
    auto* delegate = qobject_cast<GridDelegate*>(view.itemDelegate());
    if (!delegate)
        return;
    QObject::connect(
        delegate, &GridDelegate::editorOpened, &view,
        [&view, delegate, watched = QList<Column>(columns)](int row, int column, QWidget* editor) {
            auto* line = qobject_cast<QLineEdit*>(editor);
            if (!line || row < 0)
                return;
            const QString key = view.grid().columnLevelOfRow(row).column(column).key();
            for (const Column& typed : watched) {
                if (typed.key.compare(key, Qt::CaseInsensitive) == 0) {
                    // The editor opens on the value as the rule reads it back, never on the
                    // stored form (a rate's fraction, an amount's point in any locale).
                    delegate->setEditorText(line, [rule = typed.rule](const QVariant& value) {
                        return TypedNumbers::editText(value, rule);
                    });
                    TypedBoxes::watch(line, typed.rule);
                    return;
                }
            }
        });
}

} // namespace TypedCells
