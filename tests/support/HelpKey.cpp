/*
 * Starts the help, makes the control's window active, sends F1 and then searches the top-level
 * widgets for a visible HelpWindow, giving back a sentence about the first check that fails.
 */
#include "tests/support/HelpKey.h"

#include "core/ui/HelpWindow.h"
#include "core/ui/help.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

namespace HelpKey {

QString contentsAfterF1(QWidget* control)
{
    help::inithelp();
    // Set before the first check, so that the help is closed on each early return too.
    const auto closed = qScopeGuard([] { help::closehelp(); });
    QWidget* window = control->window();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return QStringLiteral("the window did not become active");
    QTest::keyClick(control, Qt::Key_F1);
    // Nothing is waited for here: keyClick() delivers the key before it returns, and the guide
    // must be visible by then.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* guide = qobject_cast<HelpWindow*>(top);
        if (!guide || !guide->isVisible())
            continue;
        if (guide->currentTab() != HelpWindow::ContentsTab)
            return QStringLiteral("the guide shows tab %1").arg(guide->currentTab());
        if (guide->currentPage().isEmpty())
            return QStringLiteral("the guide shows no page");
        return {};
    }
    return QStringLiteral("no guide was shown");
}

} // namespace HelpKey
