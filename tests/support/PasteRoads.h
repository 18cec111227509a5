// How staff paste what they copied into a box: the paste keys, the context menu's Paste, or a
// drop of a text from another program. The clipboard is left holding the text.
#pragma once

#include <QString>

class QWidget;

namespace PasteRoads {

enum class Road
{
    CtrlV,
    ShiftInsert,
    ContextMenu,
    Drop
};

const char* nameOf(Road road);

// `text` pasted into `target` (the widget that takes the keys and the menu) by `road`.
void paste(QWidget& target, Road road, const QString& text);

} // namespace PasteRoads
