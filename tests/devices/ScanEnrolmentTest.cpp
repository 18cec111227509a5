// The enrolment dialog believes a code once it leads the reads alone with more than half of at
// least two; until then it shows its confidence in the leader.
#include "devices/ScanReads.h"
#include "devices/ui/dlgaddscan.h"
#include "devices/ui/scancodectl.h"
#include "tests/devices/ScanControlsFixture.h"

#include <QProgressBar>
#include <QSignalSpy>

namespace {

using ScanEnrolmentTest = ScanControlsFixture;

TEST_F(ScanEnrolmentTest, AcceptsTheCodeThatLeadsAloneWithMoreThanHalfTheReads)
{
    struct Case
    {
        QStringList reads;
        const char* accepted; // empty: still open
        int percent;
    };
    const Case cases[] = {
        {{"A"}, "", 50},
        {{"A", "A"}, "A", 0},
        {{"A", "B"}, "", 50},
        {{"A", "B", "A"}, "A", 0},
        {{"A", "B", "C"}, "", 33},
        {{"A", "B", "C", "A"}, "", 50},
        {{"a", "A"}, "", 50},
        {{"B", "A", "A"}, "A", 0},
        // One of eight is 12.5, three of eight 37.5: halves go to the even neighbour.
        {{"A", "B", "C", "D", "E", "F", "G", "H"}, "", 12},
        {{"A", "B", "C", "A", "D", "E", "A", "F"}, "", 38},
        {{"A", "", "B"}, "", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads.join(QLatin1Char(',')).toStdString());
        scancodectl list(host.get());
        list.setup();
        list.setGroup(QStringLiteral("basic"));
        QSignalSpy changes(&list, &ScanCodeList::codeschanged);
        dlgaddscan dialog(&list, host.get());
        EXPECT_EQ(dialog.status(), "Please scan again to verify recording");
        EXPECT_EQ(dialog.confidence()->text(), "0%");
        for (const QString& read : c.reads)
            dialog.addtovalues(read);
        const QString accepted = QString::fromLatin1(c.accepted);
        if (accepted.isEmpty()) {
            EXPECT_EQ(dialog.result(), 0);
            EXPECT_EQ(dialog.status(),
                      QStringLiteral("Confidence is %1% - please scan again").arg(c.percent));
            EXPECT_EQ(dialog.confidence()->value(), c.percent);
            EXPECT_EQ(dialog.confidence()->text(), QStringLiteral("%1%").arg(c.percent));
            EXPECT_EQ(list.list().rowCount(), 0);
            EXPECT_EQ(changes.count(), 0);
        } else {
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
            EXPECT_EQ(shown(list.findChild<GridView*>(QStringLiteral("tlstother"))),
                      QStringList({"New Scan"}));
            const Grid& grid = list.list();
            EXPECT_EQ(grid.currentRow(), 0);
            EXPECT_EQ(grid.text(0, QStringLiteral("data")), accepted);
            EXPECT_EQ(grid.value(0, QStringLiteral("finger")).toBool(), false);
            EXPECT_EQ(changes.count(), 1);
            // Further reads are no longer the dialog's.
            EXPECT_FALSE(
                dialog.grabcomm(QStringLiteral("HQ.A"), QStringLiteral("1"), QString(), accepted));
        }
    }
}

// The dialog closes at the second A, so a tie of two and two is only met in the counting:
// reads A, A, B, B are no verdict, and a further A is.
TEST(ScanReadsTest, ATieOfTheLeadersIsNoVerdictUntilOneLeadsAgain)
{
    ScanReads reads;
    EXPECT_FALSE(reads.add(QStringLiteral("A")).accepted);
    EXPECT_TRUE(reads.add(QStringLiteral("A")).accepted);
    EXPECT_TRUE(reads.add(QStringLiteral("B")).accepted);
    const ScanReads::Verdict tie = reads.add(QStringLiteral("B"));
    EXPECT_FALSE(tie.accepted);
    EXPECT_EQ(tie.percent, 50);
    const ScanReads::Verdict again = reads.add(QStringLiteral("A"));
    EXPECT_TRUE(again.accepted);
    EXPECT_EQ(again.leader, "A");
    EXPECT_EQ(reads.total(), 5);
}

} // namespace
