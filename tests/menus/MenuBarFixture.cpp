/*
 * Puts the process-wide state behind the menu bars (window kinds, startup hooks, services, icons
 * and call log) into a known form before each test, and closes windows and drops registrations
 * after it.
 */
#include "tests/menus/MenuBarFixture.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/help.h"
#include "lists/IconTheme.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void MenuBarFixture::SetUp()
{
    SchemaTest::SetUp();
    WindowFactory::reset();
    bartest::registerWindows();
    StartupHooks::reset();
    menus::resetServices();
    menus::gIconCount() = IconTheme::fillStandardIcons(menus::gIcons());
    bartest::callLog().clear();
}

void MenuBarFixture::TearDown()
{
    help::closehelp();
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (w && !w->parentWidget())
            delete w.data(); // its own windows and menus go with it
    }
    // Carries out deletions queued with deleteLater() now, before the registrations and the base
    // fixture they may rely on are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowFactory::reset();
    StartupHooks::reset();
    menus::resetServices();
    SchemaTest::TearDown();
}
