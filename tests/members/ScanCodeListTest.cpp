// The Other page's scan-code list: a disabled stand-in until the scan devices register theirs;
// with one registered, it is prepared for members, claims its scanner when the window becomes
// active, lets go when the window closes, and its changes mark the Other page.
#include "core/ui/ScanCodeList.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "tests/members/StudentWindowFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>

namespace {
// Logs what the window asks of it.
class ScanListStandIn : public ScanCodeList
{
public:
    static inline QStringList calls;
    using ScanCodeList::ScanCodeList;
    void setup(const QString& kind) override { calls << QStringLiteral("setup ") + kind; }
    void aquire() override { calls << QStringLiteral("aquire"); }
    void releaseDevices() override { calls << QStringLiteral("release"); }
    void setStudent(const QString& memberKey) override
    {
        calls << QStringLiteral("student ") + memberKey;
    }
    // Each step says whether the program's connection held a transaction then.
    static QString held() { return DBCalls::gConn().inTransaction() ? "in" : "out"; }
    bool claimFingers(const QString& memberKey) override
    {
        calls << QStringLiteral("claim %1 %2").arg(memberKey, held());
        return !refuseClaim;
    }
    void saveStudent(const QString& memberKey) override
    {
        calls << QStringLiteral("save %1 %2").arg(memberKey, held());
        if (failSave)
            throw talvora::Error(QStringLiteral("the scan codes could not be written"));
    }
    void studentSaved() override { calls << QStringLiteral("saved ") + held(); }
    static inline bool failSave = false;
    static inline bool refuseClaim = false;
    void userChangedCodes() { emit codeschanged(); }
};
} // namespace

TEST_F(StudentWindowTest, WithoutTheScanDevicesTheListIsThereButDisabled)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    QWidget* list = child<QWidget>(ann, "scancodes");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(qobject_cast<ScanCodeList*>(list), nullptr);
    EXPECT_EQ(qobject_cast<QGroupBox*>(list)->title(), QStringLiteral("Other Scannable Items:"));
}

TEST_F(StudentWindowTest, TheRegisteredScanListIsPreparedClaimsReleasesAndMarksItsPage)
{
    ScanListStandIn::calls.clear();
    ScanCodeLists::registerFactory([](QWidget* parent) { return new ScanListStandIn(parent); });
    QPointer<frmStudent> ann = open(annKey());
    ASSERT_TRUE(ann);
    auto* list = dynamic_cast<ScanListStandIn*>(child<ScanCodeList>(ann, "scancodes"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(ScanListStandIn::calls, QStringList({"setup Student"}));

    QApplication::setActiveWindow(ann);
    EXPECT_TRUE(ann->activated());
    EXPECT_EQ(ScanListStandIn::calls.count(QStringLiteral("aquire")), 1);

    // A change on the list shows and marks the Other page, though it had not been filled.
    EXPECT_FALSE(ann->tabinfo().inited(frmStudent::Other));
    list->userChangedCodes();
    EXPECT_EQ(ann->currentTab(), int(frmStudent::Other));
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Other));
    EXPECT_TRUE(ann->dirty());
    EXPECT_TRUE(ScanListStandIn::calls.contains(QStringLiteral("student ") + annKey()));

    dialogs().answer(Dialogs::No);
    EXPECT_TRUE(ann->close());
    EXPECT_EQ(ScanListStandIn::calls.last(), QStringLiteral("release"));
    settle();
    EXPECT_FALSE(ann);
}

TEST_F(StudentWindowTest, TheScanCodesAreClaimedBeforeTheSaveWrittenInItAndAnnouncedAfter)
{
    ScanCodeLists::registerFactory([](QWidget* parent) { return new ScanListStandIn(parent); });
    struct Case
    {
        const char* name;
        bool refuseClaim;
        bool failSave;
        QStringList steps; // after the claim
        int messages;      // the window's own
    };
    const Case cases[] = {
        // The list told the user why a finger was not claimed: the window writes nothing.
        {"a finger not claimed", true, false, {}, 0},
        {"failing", false, true, {"save in"}, 1},
        {"saving", false, false, {"save in", "saved out"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanListStandIn::calls.clear();
        ScanListStandIn::refuseClaim = c.refuseClaim;
        ScanListStandIn::failSave = c.failSave;
        QPointer<frmStudent> ann = open(annKey());
        ASSERT_TRUE(ann);
        auto* list = dynamic_cast<ScanListStandIn*>(child<ScanCodeList>(ann, "scancodes"));
        list->userChangedCodes();
        ann->findChild<QLineEdit*>(QStringLiteral("txtgiven"))->setText(QStringLiteral("Annette"));
        ScanListStandIn::calls.clear();
        EXPECT_EQ(ann->dosave(), c.steps.contains("saved out"));
        ScanListStandIn::refuseClaim = false;
        ScanListStandIn::failSave = false;
        QStringList expected{"claim " + annKey() + " out"};
        for (const QString& step : c.steps)
            expected << (step.startsWith("save ") ? "save " + annKey() + step.mid(4) : step);
        // The window may claim its scanner again meanwhile; only the save's steps count here.
        EXPECT_EQ(
            ScanListStandIn::calls.filter(QRegularExpression(QStringLiteral("^(claim|save)"))),
            expected);
        EXPECT_EQ(dialogs().messages().size(), c.messages);
        EXPECT_EQ(db().scalarNative("SELECT [Given Names] FROM Members WHERE k = ?", {annKey()})
                      .toString(),
                  c.steps.contains("saved out") ? "Annette" : "Ann");
        EXPECT_TRUE(ann->dirty() != c.steps.contains("saved out")) << "the edits stay unsaved";
        dialogs().answer(Dialogs::No);
        ann->close();
        settle();
        dialogs().clear();
        db().execNative("UPDATE Members SET [Given Names] = 'Ann' WHERE k = ?", {annKey()});
    }
}
