/*
 * Builds one icon from a named image at the style's large and small sizes and gives it to a
 * window, and on request to the application and the window at the top of the owner chain.
 */
#include "lists/ui/appIcon.h"

#include "lists/IconTheme.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace appIcon {

bool setWindowIcon(QWidget* window, const QString& resourceName, bool alsoOwner)
{
    if (!window || IconTheme::themeIconName(resourceName).isEmpty())
        return false;
    const QStyle* style = window->style();
    QIcon icon;
    icon.addPixmap(IconTheme::pixmap(resourceName, style->pixelMetric(QStyle::PM_LargeIconSize)));
    icon.addPixmap(IconTheme::pixmap(resourceName, style->pixelMetric(QStyle::PM_SmallIconSize)));

    if (alsoOwner) {
        // parentWidget() of a top-level window is its owner, so the loop climbs from window to
        // window until one has no owner.
        QWidget* top = window->window();
        while (QWidget* owner = top->parentWidget())
            top = owner->window();
        top->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
    window->setWindowIcon(icon);
    return true;
}

} // namespace appIcon
