// The scanner picker: the device chosen takes its scans away from check-in, and every way the
// choice ends (another choice, the release button, disabling, the host closing) gives it back.
#include "devices/ui/ScanAquire.h"

#include "platform/base/Twips.h"
#include "tests/devices/ScanControlsFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Builds a picker on a host window and drives it from both ends: choose() acts as the user at the
// combo, offered() hands a scan straight to commports. A claim is checked in three places that
// must agree: the picker's device(), the owner commports holds, and the register and cancel lines
// the server received. Tests take sent() before an action and look only at lines from that
// position on, so traffic of earlier steps cannot satisfy a check. The base SetUp() has to run
// first, since it provides the host the picker is built on.
class ScanAquireTest : public ScanControlsFixture
{
protected:
    void SetUp() override
    {
        ScanControlsFixture::SetUp();
        picker = new ScanAquire(host.get());
        picker->setup();
    }
    // The scan as check-in would offer it first: true when the picker took it.
    static bool offered(const QString& device, const QString& type, const QString& code)
    {
        // The subject is fixed and differs from every code used here, so a signal's argument shows
        // which of the two it carried.
        return commports::shared().dispatchScan(device, type, QStringLiteral("HQ.subject"), code);
    }

    ScanAquire* picker = nullptr;
};

TEST_F(ScanAquireTest, TheChosenDeviceIsClaimedAndTheOneBeforeGoesBackToCheckIn)
{
    auto* combo = picker->findChild<QComboBox*>(QStringLiteral("cmbscanner"));
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Back door");
    EXPECT_EQ(combo->currentIndex(), -1) << "nothing is claimed until the user chooses";
    EXPECT_FALSE(picker->findChild<QToolButton*>(QStringLiteral("Command1"))->isEnabled());

    const int from = sent();
    choose(picker, QStringLiteral("HQ.A"));
    choose(picker, QStringLiteral("HQ.B"));
    // Waiting for the last expected line first lets the exact comparison below see the whole
    // exchange. The order matters there: HQ.A is cancelled before HQ.B is registered.
    ASSERT_TRUE(told(QStringLiteral("register|HQ.B|register"), from));
    EXPECT_EQ(
        server.allLines().mid(from),
        QStringList({"register|HQ.A|register", "register|HQ.A|cancel", "register|HQ.B|register"}));
    EXPECT_TRUE(picker->findChild<QToolButton*>(QStringLiteral("Command1"))->isEnabled());

    QSignalSpy students(picker, &ScanPicker::studentscan);
    EXPECT_FALSE(offered(QStringLiteral("HQ.A"), QStringLiteral("1"), QStringLiteral("card")));
    EXPECT_EQ(students.count(), 0);

    // A refill keeps the choice.
    db().execNative("INSERT INTO inputdevices (db, k, name, enabled) VALUES ('HQ', 'HQ.C', "
                    "'Annex', 1)");
    // The count going from 2 to 3 shows that the table was read again; the choice has to outlive
    // that.
    picker->refillscanners();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(picker->device(), "HQ.B");
}

TEST_F(ScanAquireTest, ScansOfTheChosenDeviceRaiseTheirKindsEvent)
{
    choose(picker, QStringLiteral("HQ.B"));
    QSignalSpy students(picker, &ScanPicker::studentscan);
    QSignalSpy items(picker, &ScanPicker::itemscan);
    QSignalSpy others(picker, &ScanPicker::otherscan);

    // Through the server and the background window's link.
    server.sendLive(QStringLiteral("HQ.B"), "", QStringLiteral("2"), QStringLiteral("HQ.gi"),
                    QStringLiteral("4006381333931"));
    // The scan arrives through a socket, so the event loop must run before the signal can be
    // counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items.count() == 1; }, 3000));
    EXPECT_EQ(items.takeFirst().at(0).toString(), "HQ.gi");

    struct Case
    {
        const char* type;
        QSignalSpy* raised;
        const char* argument;
    };
    // "01" counts as "1", so a leading zero makes no difference. Students and items hand on the
    // subject; an unknown or empty type falls to otherscan, which hands on the code.
    const Case cases[] = {
        {"1", &students, "HQ.subject"}, {"01", &students, "HQ.subject"},
        {"2", &items, "HQ.subject"},    {"4", &others, "code"},
        {"x", &others, "code"},         {"", &others, "code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Summing the three spies shows that one scan raises one signal in total, not one per
        // kind. The sum is taken anew each round because takeLast() below removes an entry.
        const int before = int(students.count() + items.count() + others.count());
        EXPECT_TRUE(
            offered(QStringLiteral("HQ.B"), QString::fromLatin1(c.type), QStringLiteral("code")));
        ASSERT_EQ(students.count() + items.count() + others.count(), before + 1);
        EXPECT_EQ(c.raised->takeLast().at(0).toString(), QString::fromLatin1(c.argument));
    }
}

TEST_F(ScanAquireTest, ReleasingOrDisablingGivesTheDeviceUp)
{
    auto* release = picker->findChild<QToolButton*>(QStringLiteral("Command1"));
    QSignalSpy items(picker, &ScanPicker::itemscan);

    choose(picker, QStringLiteral("HQ.B"));
    // This is the one scan the picker may take in the whole test; the item count stays at 1
    // through every later step.
    EXPECT_TRUE(offered(QStringLiteral("HQ.B"), QStringLiteral("2"), QStringLiteral("c")));
    int from = sent();
    release->click();
    ASSERT_TRUE(told(QStringLiteral("register|HQ.B|cancel"), from));
    EXPECT_EQ(picker->device(), "");
    EXPECT_FALSE(release->isEnabled());
    EXPECT_FALSE(offered(QStringLiteral("HQ.B"), QStringLiteral("2"), QStringLiteral("c")));
    EXPECT_EQ(items.count(), 1);

    choose(picker, QStringLiteral("HQ.B"));
    from = sent();
    // Enabling a picker that is already enabled still gives up the claim, so callers must expect
    // the user to choose again.
    picker->enabled(true);
    ASSERT_TRUE(told(QStringLiteral("register|HQ.B|cancel"), from));
    EXPECT_EQ(picker->device(), "") << "an enable starts with no device chosen";
    EXPECT_TRUE(picker->enabled());
    EXPECT_FALSE(offered(QStringLiteral("HQ.B"), QStringLiteral("2"), QStringLiteral("c")));

    picker->enabled(false);
    EXPECT_FALSE(picker->enabled());
    EXPECT_FALSE(picker->findChild<QLabel*>(QStringLiteral("lbl"))->isEnabled());
    EXPECT_FALSE(picker->findChild<QComboBox*>(QStringLiteral("cmbscanner"))->isEnabled());
    EXPECT_EQ(items.count(), 1);
}

TEST_F(ScanAquireTest, AClosedHostsPickerIsNeverOfferedAScan)
{
    choose(picker, QStringLiteral("HQ.A"));
    EXPECT_EQ(commports::shared().ownerOf(QStringLiteral("HQ.A")), picker);
    const int from = sent();
    // The picker goes with its host, so the pointer must not be followed after this line; the
    // remaining checks ask commports only.
    host.reset();
    ASSERT_TRUE(told(QStringLiteral("register|HQ.A|cancel"), from));
    EXPECT_EQ(commports::shared().ownerOf(QStringLiteral("HQ.A")), nullptr);
    EXPECT_FALSE(offered(QStringLiteral("HQ.A"), QStringLiteral("1"), QStringLiteral("card")));
}

TEST_F(ScanAquireTest, TheComboAndReleaseButtonFollowTheWidth)
{
    host->resize(Twips::toPixels(6000), Twips::toPixels(600));
    // Qt holds back resize events for a hidden widget, so the host must be visible for the layout
    // to follow the new width.
    host->show();
    picker->resize(Twips::toPixels(5000), Twips::toPixels(330));
    auto* combo = picker->findChild<QComboBox*>(QStringLiteral("cmbscanner"));
    auto* release = picker->findChild<QToolButton*>(QStringLiteral("Command1"));
    EXPECT_EQ(combo->x(), Twips::toPixels(660));
    // In twips the combo is 5000 - 1041 = 3959 wide and the button starts at 5000 - 396 = 4604.
    // The tolerance of one pixel covers lengths that are rounded to pixels separately.
    EXPECT_NEAR(combo->width(), Twips::toPixels(5000) - Twips::toPixels(1041), 1);
    EXPECT_NEAR(release->x(), Twips::toPixels(5000) - Twips::toPixels(396), 1);
}

} // namespace
