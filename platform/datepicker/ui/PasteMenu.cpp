#include "platform/datepicker/ui/PasteMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace PasteMenu {

void takeOver(QMenu& menu, QLineEdit& edit, const std::function<void()>& paste)
{
    // The menu's Paste is known by the text the line edit gives it.
    for (QAction* action : menu.actions()) {
        if (!action->text().startsWith(QLineEdit::tr("&Paste")))
            continue;
        QObject::disconnect(action, &QAction::triggered, &edit, nullptr);
        QObject::connect(action, &QAction::triggered, &edit, paste);
    }
}

} // namespace PasteMenu
