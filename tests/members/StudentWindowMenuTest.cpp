// The member window's Windows menu opens list windows on the member's enrolment location.

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/support/KindStandIns.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The location each list window opened from the menu was set to.
QStringList& locationsGiven()
{
    // Kept outside the windows, so the locations can be read whatever becomes of the window that
    // was given them.
    static QStringList given;
    return given;
}

// Takes the place of the contracts window and only notes the location. The mark in the constructor
// gives it its kind, as the real window would have.
class LocationRecordingContracts : public QWidget, public KindStandIn<ContractsWindow>
{
public:
    LocationRecordingContracts() { WindowKinds::mark(this, ContractsKind); }
    void setdojang(const QString& location) override { locationsGiven() << location; }
};

class LocationRecordingBrowser : public QWidget, public KindStandIn<MemberListWindow>
{
public:
    LocationRecordingBrowser() { WindowKinds::mark(this, MemberListKind); }
    void setdojang(const QString& location) override { locationsGiven() << location; }
};

// Finds an entry of the Windows menu by its caption, mnemonic included; null if there is none.
QAction* windowsMenuItem(frmStudent* window, const QString& caption)
{
    for (QAction* top : window->findChild<QMenuBar*>(QStringLiteral("ctbmenu"))->actions()) {
        if (top->text() != QStringLiteral("&Windows") || !top->menu())
            continue;
        // Showing the menu sends its aboutToShow signal, so entries filled in at that moment are
        // there to be found. popup returns at once, unlike exec, and the menu is hidden again.
        top->menu()->popup(QPoint(0, 0));
        top->menu()->hide();
        for (QAction* action : top->menu()->actions()) {
            // The text may carry the shortcut after a tab, and only the part before it is
            // compared.
            if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
                return action;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(StudentWindowTest, ListWindowsOpenedFromTheMemberOpenOnTheMembersEnrolmentLocation)
{
    WindowFactory::registerKind(ContractsKind, [] { return new LocationRecordingContracts; });
    WindowFactory::registerKind(MemberListKind, [] { return new LocationRecordingBrowser; });
    // Set before the window opens, since it reads the member's row when it loads.
    db().execNative("UPDATE members SET [enrolment dojang] = 'HQ.d2' WHERE k = 'HQ.m1'");
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);

    for (const char* caption : {"&Contracts...", "Student &Browser..."}) {
        SCOPED_TRACE(caption);
        // Emptied for each entry, so exactly one location must come from this one.
        locationsGiven().clear();
        QAction* item = windowsMenuItem(ann, QLatin1String(caption));
        ASSERT_NE(item, nullptr);
        item->trigger();
        // The key the list windows select their location by, not the name the box shows.
        EXPECT_EQ(locationsGiven(), QStringList{QStringLiteral("HQ.d2")});
    }
    locationsGiven().clear();
}
