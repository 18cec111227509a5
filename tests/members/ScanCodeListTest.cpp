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
    void claimFingers(const QString& memberKey) override
    {
        calls << QStringLiteral("claim %1 %2").arg(memberKey, held());
    }
    void saveStudent(const QString& memberKey) override
    {
        calls << QStringLiteral("save %1 %2").arg(memberKey, held());
        if (failSave)
            throw talvora::Error(QStringLiteral("the scan codes could not be written"));
    }
    void studentSaved() override { calls << QStringLiteral("saved ") + held(); }
    static inline bool failSave = false;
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
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "saving");
        ScanListStandIn::calls.clear();
        ScanListStandIn::failSave = fail;
        QPointer<frmStudent> ann = open(annKey());
        ASSERT_TRUE(ann);
        auto* list = dynamic_cast<ScanListStandIn*>(child<ScanCodeList>(ann, "scancodes"));
        list->userChangedCodes();
        ScanListStandIn::calls.clear();
        EXPECT_EQ(ann->dosave(), !fail);
        ScanListStandIn::failSave = false;
        QStringList expected{"claim " + annKey() + " out", "save " + annKey() + " in"};
        if (!fail)
            expected << "saved out";
        // The window may claim its scanner again meanwhile; only the save's steps count here.
        EXPECT_EQ(
            ScanListStandIn::calls.filter(QRegularExpression(QStringLiteral("^(claim|save)"))),
            expected);
        EXPECT_EQ(dialogs().messages().size(), fail ? 1 : 0);
        dialogs().answer(Dialogs::No);
        ann->close();
        settle();
        dialogs().clear();
    }
}
