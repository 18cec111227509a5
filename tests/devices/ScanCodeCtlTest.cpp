// The scan-code list: scans and typed codes select what it holds and enrol what it does not,
// fingerprints the server reports are added, deleting and renaming follow the mode, and each
// group keeps its codes in memory.
#include "devices/ui/scancodectl.h"

#include "core/DBCalls.h"
#include "tests/devices/ScanControlsFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Puts a scan-code list on a host window and feeds it codes by key presses, by scans sent through
// the server, and by direct addotherscan() calls. Results are read from the grid: its visible
// names, selection, current row and the values kept in each row. Scans arrive asynchronously, so
// scan() follows each one with a second line to device HQ.B, whose owner is the marker;
// claimBoth() must therefore run before the first scan(). A codeschanged spy separates real edits
// from mere selecting, loading or switching of groups.
class ScanCodeCtlTest : public ScanControlsFixture
{
protected:
    void SetUp() override
    {
        ScanControlsFixture::SetUp();
        list = new scancodectl(host.get());
        view = list->findChild<GridView*>(QStringLiteral("tlstother"));
    }
    Grid& grid() { return list->list(); }
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            // A carriage return in the text stands for the Return key, which ends a typed code;
            // other characters are sent one by one into the list's buffer.
            if (c == u'\r')
                QTest::keyClick(view, Qt::Key_Return);
            else
                QTest::keyClicks(view, QString(c));
        }
    }
    // Sends the scan and waits until the list has had it: the server's next line to the list's
    // device comes after it.
    void scan(const QString& type, const QString& code)
    {
        server.sendLive(QStringLiteral("HQ.A"), "", type, "", code);
        server.sendLive(QStringLiteral("HQ.B"), "", QStringLiteral("1"), "", QStringLiteral("x"));
        // Cleared for each scan, so that a marker seen for an earlier one cannot end this wait.
        sentToB = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sentToB; }, 3000));
    }
    // A marker on device B: once it took a scan, every earlier line was handled.
    class Marker : public QObject, public ScanOwner
    {
    public:
        explicit Marker(bool& seen) : m_seen(seen) {}
        bool grabcomm(const QString&, const QString&, const QString&, const QString&) override
        {
            // Only the arrival counts, not the content. Returning true takes the scan, so it is
            // not offered on to check-in.
            m_seen = true;
            return true;
        }

    private:
        bool& m_seen;
    };
    // The list claims its device through its own picker, the marker directly at commports. Without
    // an owner on HQ.B the flag would never be set and scan() would fail after its 3 seconds.
    void claimBoth()
    {
        choose(list, QStringLiteral("HQ.A"));
        commports::shared().claimDevice(QStringLiteral("HQ.B"), &marker);
    }
    QList<int> selectedRows()
    {
        QList<int> rows;
        for (int i = 0; i < grid().selectedCount(); ++i)
            rows << grid().selectedRow(i);
        return rows;
    }

    scancodectl* list = nullptr;
    GridView* view = nullptr;
    bool sentToB = false;
    // Holds a reference to sentToB, so it is declared after it.
    Marker marker{sentToB};
};

TEST_F(ScanCodeCtlTest, AListedScanSelectsExactlyItsRowsAndOpensNoDialog)
{
    list->setup(scancodectl::MemberMode);
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("lblcodes"))->text(),
              "Other Scannable Items:");
    EXPECT_EQ(list->group(), "1");
    list->addotherscan("HQ.1", "Blue key tag", "111", false, false);
    list->addotherscan("HQ.2", "Card", "222", false, false);
    list->addotherscan("HQ.3", "Spare card", "222", false, false);
    claimBoth();
    // A row that does not match is selected beforehand, so the test also shows that a scan
    // replaces the old selection instead of adding to it.
    grid().setRowSelected(rowOfData(grid(), "111"), true);

    QSignalSpy changes(list, &ScanCodeList::codeschanged);
    scan(QStringLiteral("1"), QStringLiteral("222"));
    // Two rows share the code 222. They stand next to each other, in rows 1 and 2, so the second
    // is the first match plus one; the last match becomes the current row.
    QList<int> expected{rowOfData(grid(), "222"), rowOfData(grid(), "222") + 1};
    EXPECT_EQ(selectedRows(), expected);
    EXPECT_EQ(grid().text(grid().currentRow(), QStringLiteral("name")), "Spare card");
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(changes.count(), 0);

    // A scan of another device is not the list's.
    EXPECT_FALSE(list->grabcomm(QStringLiteral("HQ.B"), "1", "", "111"));
}

TEST_F(ScanCodeCtlTest, AFingerTheServerReportsIsAddedOnceThenSelected)
{
    list->setup(scancodectl::MemberMode);
    claimBoth();
    QSignalSpy changes(list, &ScanCodeList::codeschanged);
    // Type 4 reports a finger by its id. The list takes it at once under a standard name, with no
    // enrolment dialog.
    scan(QStringLiteral("4"), QStringLiteral("73"));
    ASSERT_EQ(shown(view), QStringList({"Finger ID"}));
    EXPECT_EQ(grid().text(0, QStringLiteral("data")), "73");
    EXPECT_TRUE(grid().value(0, QStringLiteral("finger")).toBool());
    // Marks a finger that no save has claimed for a member yet; a finger loaded from the table
    // carries "finger" without this mark.
    EXPECT_TRUE(grid().value(0, QStringLiteral("newfinger")).toBool());
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(changes.count(), 1);

    // With the selection emptied, the second report has to find and select the existing row
    // itself. It adds no row and raises no change.
    grid().clearSelection();
    scan(QStringLiteral("4"), QStringLiteral("73"));
    EXPECT_EQ(shown(view), QStringList({"Finger ID"}));
    EXPECT_EQ(selectedRows(), QList<int>({0}));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ScanCodeCtlTest, AnUnlistedScanIsEnrolledOnTheDevicesNextReadsAndTheDeviceComesBack)
{
    list->setup(scancodectl::MemberMode);
    list->addotherscan("HQ.1", "Old card", "333", false, false);
    claimBoth();
    // Deleted since the load: hidden, and no longer the code's row.
    grid().setRowSelected(0, true);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(shown(view), QStringList());
    // In member mode the row remains in the grid with a "delete" value and is only hidden, so
    // looking up a code has to pass over such rows.
    EXPECT_TRUE(grid().hasValue(0, QStringLiteral("delete")));

    QStringList dialogSaw;
    // The scan that opened the dialog already counts as a read, so the status starts at 50% and
    // the single read sent from here completes the enrolment. While the dialog is open it owns the
    // device, not the list.
    whenEnrolmentOpens([&](dlgaddscan* dialog) {
        dialogSaw << dialog->status();
        EXPECT_EQ(commports::shared().ownerOf(QStringLiteral("HQ.A")), dialog);
        server.sendLive(QStringLiteral("HQ.A"), "", QStringLiteral("1"), "", QStringLiteral("333"));
    });
    const int from = sent();
    scan(QStringLiteral("1"), QStringLiteral("333"));
    ASSERT_EQ(dialogSaw, QStringList({"Confidence is 50% - please scan again"}));
    EXPECT_FALSE(dlgaddscan::isOpen());
    EXPECT_EQ(shown(view), QStringList({"New Scan"}));
    EXPECT_EQ(grid().text(grid().currentRow(), QStringLiteral("data")), "333");
    EXPECT_EQ(commports::shared().ownerOf(QStringLiteral("HQ.A")), list);
    // Searching from one past the mark leaves out the first line sent since, so the register line
    // found belongs to a later step, after which the list is the owner again.
    EXPECT_TRUE(told(QStringLiteral("register|HQ.A|register"), from + 1));

    // Afterwards the list has the device's scans again.
    grid().clearSelection();
    scan(QStringLiteral("1"), QStringLiteral("333"));
    EXPECT_EQ(selectedRows(), QList<int>({grid().currentRow()}));
    EXPECT_FALSE(dlgaddscan::isOpen());
}

TEST_F(ScanCodeCtlTest, ANewCodeWhileTheDialogIsOpenIsIgnoredWithAMessage)
{
    list->setup(scancodectl::MemberMode);
    claimBoth();
    bool closed = false;
    // The dialog is waiting for 999 when a different code, 555, arrives. The callback must also
    // close the dialog, here by Cancel, since nothing else would end this enrolment.
    whenEnrolmentOpens([&](dlgaddscan* dialog) {
        server.sendLive(QStringLiteral("HQ.A"), "", QStringLiteral("1"), "", QStringLiteral("555"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs().messages().isEmpty(); }, 3000));
        dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        closed = true;
    });
    type(QStringLiteral("999\r"));
    // Checked without a wait: the dialog opens and ends within the type() call.
    ASSERT_TRUE(closed);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Scan Ignored");
    EXPECT_EQ(dialogs().messages().first().text,
              "Scanned code ignored, you are already scanning for a different object, please "
              "complete this first then try again");
    EXPECT_EQ(grid().rowCount(), 0) << "Cancel adds nothing";
}

TEST_F(ScanCodeCtlTest, TypedCodesSelectTheirRowOrAreConfirmedByTypingTwiceMore)
{
    list->setup();
    list->setGroup(QStringLiteral("basic"));
    list->addotherscan("", "Card", "111", false, false);
    list->addotherscan("", "Tag", "222", false, false);
    grid().setRowSelected(rowOfData(grid(), "111"), true);
    QSignalSpy changes(list, &ScanCodeList::codeschanged);

    // A typed code moves only the current row. The selection stays on 111, unlike after a scan,
    // which selects the matching rows.
    type(QStringLiteral("222\r"));
    EXPECT_EQ(grid().currentRow(), rowOfData(grid(), "222"));
    EXPECT_EQ(selectedRows(), QList<int>({rowOfData(grid(), "111")}));
    EXPECT_EQ(changes.count(), 0);

    QStringList steps;
    // Typing 777 into the list only opens the dialog; it does not count as a read there. So the
    // code is typed three times in all, and the status starts one step earlier than after a scan.
    whenEnrolmentOpens([&](dlgaddscan* dialog) {
        steps << dialog->status();
        EXPECT_EQ(commports::shared().ownerOf(QStringLiteral("HQ.A")), nullptr);
        QTest::keyClicks(dialog, QStringLiteral("777"));
        QTest::keyClick(dialog, Qt::Key_Return);
        steps << dialog->status();
        QTest::keyClicks(dialog, QStringLiteral("777"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    type(QStringLiteral("777\r"));
    EXPECT_EQ(steps, QStringList({"Please scan again to verify recording",
                                  "Confidence is 50% - please scan again"}));
    EXPECT_FALSE(dlgaddscan::isOpen());
    // The new row takes its place by name, between Card and Tag, and not at the end.
    EXPECT_EQ(shown(view), QStringList({"Card", "New Scan", "Tag"}));
    EXPECT_EQ(grid().text(grid().currentRow(), QStringLiteral("data")), "777");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ScanCodeCtlTest, DeleteWithoutASelectionOnlyEmptiesTheTypedBuffer)
{
    list->setup();
    list->setGroup(QStringLiteral("basic"));
    list->addotherscan("", "Short", "3", false, false);
    list->addotherscan("", "Long", "123", false, false);
    QSignalSpy changes(list, &ScanCodeList::codeschanged);
    // The codes are chosen to reveal the buffer. If Delete empties it, the later "3" finds Short;
    // had "12" stayed, the list would look up "123" and land on Long.
    type(QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Delete);
    type(QStringLiteral("3\r"));
    EXPECT_EQ(grid().text(grid().currentRow(), QStringLiteral("data")), "3");
    // With no row selected, Delete must leave both codes in place.
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(dlgaddscan::isOpen());
}

TEST_F(ScanCodeCtlTest, ACodeTypedAfterItsRowWasDeletedIsEnrolledAgain)
{
    for (const QString& mode : {scancodectl::MemberMode, scancodectl::ItemMode}) {
        SCOPED_TRACE(mode.toStdString());
        // Each mode gets a fresh list, so the hidden row of the member round cannot influence the
        // item round.
        auto* own = new scancodectl(host.get());
        own->setup(mode);
        own->setGroup(QStringLiteral("basic"));
        own->addotherscan("", "Card", "111", false, false);
        QSignalSpy changes(own, &ScanCodeList::codeschanged);
        own->list().setRowSelected(0, true);
        auto* ownView = own->findChild<GridView*>(QStringLiteral("tlstother"));
        QTest::keyClick(ownView, Qt::Key_Delete);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(shown(ownView), QStringList());
        // A member's row stays, hidden, for the save; an item's code goes from the list.
        EXPECT_EQ(own->list().rowCount(), mode == scancodectl::MemberMode ? 1 : 0);

        bool opened = false;
        // Opening is proof enough that 111 was not found, even where its hidden row still exists.
        // Rejecting ends the enrolment without adding a code.
        whenEnrolmentOpens([&](dlgaddscan* dialog) {
            opened = true;
            dialog->reject();
        });
        QTest::keyClicks(ownView, QStringLiteral("111"));
        QTest::keyClick(ownView, Qt::Key_Return);
        EXPECT_TRUE(opened);
        delete own;
    }
}

TEST_F(ScanCodeCtlTest, GroupsKeepTheirCodesInMemory)
{
    list->setup();
    QSignalSpy changes(list, &ScanCodeList::codeschanged);
    list->setGroup(QStringLiteral("S"));
    list->addotherscan("", "First", "s1", false, false);
    list->addotherscan("", "Second", "s2", false, false);
    list->addotherscan("", "Third", "s3", false, false);
    grid().setRowSelected(rowOfData(grid(), "s1"), true);
    // Backspace deletes the selected row just as Delete does.
    QTest::keyClick(view, Qt::Key_Backspace);
    list->setGroup(QStringLiteral("M"));
    EXPECT_EQ(shown(view), QStringList());
    list->addotherscan("", "Medium", "m1", false, false);
    // Codes are numbered within their group: M starts at 1 although S has already given out three
    // numbers.
    EXPECT_EQ(grid().value(0, QStringLiteral("uid")).toInt(), 1);

    choose(list, QStringLiteral("HQ.A"));
    const int from = sent();
    // An empty group gives up the device, disables the list and empties the view, yet group() goes
    // on naming the last real group.
    list->setGroup(QString());
    ASSERT_TRUE(told(QStringLiteral("register|HQ.A|cancel"), from));
    EXPECT_FALSE(list->enabled());
    EXPECT_EQ(shown(view), QStringList());
    EXPECT_EQ(list->group(), "M");

    // A renamed cell names its code in the group.
    list->setGroup(QStringLiteral("S"));
    const int changesBefore = int(changes.count());
    EXPECT_EQ(shown(view), QStringList({"Second", "Third"}));
    const int third = rowOfData(grid(), "s3");
    // s3 keeps number 3 after s1 was deleted. Numbers are not closed up, so an edited row still
    // leads to its own code.
    EXPECT_EQ(grid().value(third, QStringLiteral("uid")).toInt(), 3);
    grid().setValue(third, QStringLiteral("name"), QStringLiteral("Blue key tag"));
    // Setting the value stands for the user's typing; this signal is what tells the list to carry
    // the new name into the group's stored codes.
    emit grid().cellEdited(third, 1);
    EXPECT_EQ(changes.count(), changesBefore + 1);
    // Going to another group and back refills the grid from memory, which shows that the rename
    // reached the group and not just the visible cell. The new name also moves the row ahead of
    // Second.
    list->setGroup(QStringLiteral("M"));
    list->setGroup(QStringLiteral("S"));
    EXPECT_EQ(shown(view), QStringList({"Blue key tag", "Second"}));
    EXPECT_EQ(changes.count(), changesBefore + 1) << "showing a group is no change";
}

TEST_F(ScanCodeCtlTest, AMembersStoredIdsAreListedByDescriptionWithoutAnEvent)
{
    list->setup(scancodectl::MemberMode);
    QSignalSpy changes(list, &ScanCodeList::codeschanged);
    list->setStudent(QStringLiteral("HQ.nobody"));
    EXPECT_EQ(shown(view), QStringList());

    // The lost card has a deletion stamp and the last row belongs to another member; neither may
    // show up for HQ.ann.
    db().execNative("INSERT INTO [other id] (db, k, member, description, data, deleted) VALUES "
                    "('HQ', 'HQ.1', 'HQ.ann', 'Tag', 'T1', NULL), "
                    "('HQ', 'HQ.2', 'HQ.ann', 'Card', 'C1', NULL), "
                    "('HQ', 'HQ.3', 'HQ.ann', 'Lost card', 'C0', 45000), "
                    "('HQ', 'HQ.4', 'HQ.ben', 'Card', 'B1', NULL)");
    db().execNative("INSERT INTO [other id] (db, k, member, description, data) VALUES "
                    "('HQ', 'HQ.5', 'HQ.ann', 'Right thumb', NULL)");
    // A stored fingerprint has no data, so the list shows its row id in that place. The database
    // assigns the id, hence it is read back here.
    const QString thumbId =
        db().scalarNative("SELECT id FROM [other id] WHERE k = 'HQ.5'").toString();
    list->setStudent(QStringLiteral("HQ.ann"));
    EXPECT_EQ(shown(view), QStringList({"Card", "Right thumb", "Tag"}));
    const int thumb = rowOfData(grid(), thumbId);
    ASSERT_GE(thumb, 0);
    EXPECT_TRUE(grid().value(thumb, QStringLiteral("finger")).toBool());
    // Without this mark the next save does not try to claim the finger again.
    EXPECT_FALSE(grid().hasValue(thumb, QStringLiteral("newfinger")));
    EXPECT_EQ(grid().text(thumb, QStringLiteral("k")), "HQ.5");
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
