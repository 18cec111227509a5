// A text box's context menu whose Paste is the box's own: a box that reads a paste whole takes the
// menu's Paste from the line edit, which would insert the clipboard where the cursor stands.
#pragma once

#include <functional>

class QLineEdit;
class QMenu;

namespace PasteMenu {

// `menu` made by `edit` (createStandardContextMenu) runs `paste` for its Paste.
void takeOver(QMenu& menu, QLineEdit& edit, const std::function<void()>& paste);

} // namespace PasteMenu
