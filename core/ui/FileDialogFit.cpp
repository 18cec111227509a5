#include "core/ui/FileDialogFit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace FileDialogFit {
namespace {

// Room for a name beside the size, a long type and a date, and for a filter of a dozen patterns.
constexpr QSize kRoomy{900, 540};
// Set once the chooser is fitted: shown again, it keeps the size the user gave it.
constexpr char kFitted[] = "talvoraFitted";

} // namespace

void fitColumnsAndFilters(QFileDialog& dialog)
{
    if (dialog.property(kFitted).toBool())
        return;
    dialog.setProperty(kFitted, true);
    dialog.resize(dialog.size().expandedTo(dialog.sizeHint()).expandedTo(kRoomy));
    // The filters are the program's own words, not data: they take the room the chooser has.
    if (auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        filters->setMaximumWidth(dialog.width());
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace FileDialogFit
