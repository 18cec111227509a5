// Storing the scan-code list: a member's other ids with their fingerprints claimed and
// announced, and an item's barcodes.
#include "core/DBCalls.h"
#include "devices/ui/scancodectl.h"
#include "platform/base/WaitClock.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "tests/devices/ScanControlsFixture.h"
#include "tests/support/PendingEvents.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <optional>

namespace {

// Saves a member's codes and looks at what reached the table, the list and the server. A save runs
// in a fixed order: claimFingers() waits for rows the server writes, saveStudent() writes inside
// the caller's transaction, and studentSaved() follows the commit. Waiting costs no real time,
// because the clock is fixed and each pause calls whileWaiting, where a test plays the part of the
// server. Finger announcements are compared only after settleLines(), which makes sure earlier
// lines have arrived.
class ScanCodeStoreTest : public ScanControlsFixture
{
protected:
    void SetUp() override
    {
        ScanControlsFixture::SetUp();
        list = new scancodectl(host.get());
        list->setup(scancodectl::MemberMode);
        // The wait for the server's rows moves this clock on by its pauses, with no real wait;
        // what a test sets happens in each pause.
        WaitClock::setFixed();
        WaitClock::setWhileSleeping([this] {
            ++pauses;
            if (whileWaiting)
                whileWaiting();
        });
    }
    // The member save's three steps around its transaction; false when a finger was not
    // claimed or the writes failed.
    bool save(const QString& member = QStringLiteral("HQ.ann"))
    {
        // Claiming comes before the transaction, because it can wait a long time for a row that
        // somebody else writes, and a failed claim must stop the save before anything is written.
        if (!list->claimFingers(member))
            return false;
        try {
            Db::Transaction tx(DBCalls::gConn());
            list->saveStudent(member);
            tx.commit();
        } catch (const std::exception&) {
            // Leaving the try block without a commit drops the transaction's writes, and returning
            // here skips studentSaved(), so the list is not told that its codes are stored.
            return false;
        }
        // Called only once the commit has succeeded.
        list->studentSaved();
        return true;
    }
    void deleteRow(const QString& data)
    {
        // Emptied first, so that Delete acts on this one row and not on rows left selected by an
        // earlier step.
        list->list().clearSelection();
        list->list().setRowSelected(rowOfData(list->list(), data), true);
        QTest::keyClick(list->findChild<GridView*>(QStringLiteral("tlstother")), Qt::Key_Delete);
    }
    QStringList fingerLines(int from) const
    {
        // Keeps the finger announcements and leaves out register lines and markers.
        return server.allLines().mid(from).filter(QStringLiteral("finger "));
    }
    // Waits for a marker line: every line sent before it has arrived.
    void settleLines()
    {
        cTessory::shared().send2Tessory(QStringLiteral("HQ.A"), QStringLiteral("marker"));
        // The search starts at the position of the last marker, so an older marker line cannot end
        // the wait too soon.
        ASSERT_TRUE(server.waitForLine(QStringLiteral("marker"), 3000, marks));
        marks = sent();
    }
    int rows(const QString& where)
    {
        // The condition goes into the statement as plain SQL, so a quote inside a value has to be
        // doubled by the caller.
        return db().scalarNative("SELECT count(*) FROM [other id] WHERE " + where).toInt();
    }

    scancodectl* list = nullptr;
    // Called in each pause of the save's wait for the server's rows.
    std::function<void()> whileWaiting;
    int pauses = 0;
    int marks = 0;
};

TEST_F(ScanCodeStoreTest, StoredIdsAreStampedRenamedAndAddedOnce)
{
    // C1 carries a binary value so that the test can see it cleared on deletion.
    db().execNative("INSERT INTO [other id] (db, k, member, description, data, oledata) VALUES "
                    "('HQ', 'HQ.c1', 'HQ.ann', 'Card', 'C1', X'01'), "
                    "('HQ', 'HQ.c2', 'HQ.ann', 'Tag', 'T1', NULL)");
    // The id is given explicitly because it turns up again in the announcement; having no data,
    // this row is listed under "73".
    db().execNative("INSERT INTO [other id] (id, db, k, member, description) VALUES "
                    "(73, 'HQ', 'HQ.73', 'HQ.ann', 'Right thumb')");
    list->setStudent(QStringLiteral("HQ.ann"));
    const int from = sent();

    deleteRow(QStringLiteral("C1"));
    deleteRow(QStringLiteral("73"));
    // Renamed as the user edits the cell.
    Grid& grid = list->list();
    const int tag = rowOfData(grid, QStringLiteral("T1"));
    grid.setValue(tag, QStringLiteral("name"), QStringLiteral("Blue key tag"));
    emit grid.cellEdited(tag, 1);
    // Name and code both contain a quote, and both have to reach the table unchanged.
    list->addotherscan("", "Ann's spare", "S'1", false);
    list->addotherscan("", "Mistake", "M1", false);
    deleteRow(QStringLiteral("M1"));
    ASSERT_TRUE(save());

    // The stamp is a floating-point value, so it is compared within a small tolerance and not for
    // equality.
    EXPECT_EQ(rows("k = 'HQ.c1' AND abs(deleted - 45611.6041667) < 0.00001 AND oledata IS NULL"),
              1);
    EXPECT_EQ(rows("k = 'HQ.73' AND deleted IS NOT NULL"), 1);
    EXPECT_EQ(rows("data = 'M1'"), 0) << "added and deleted before the save";
    EXPECT_EQ(rows("member = 'HQ.ann' AND description = 'Ann''s spare' AND data = 'S''1' AND "
                   "k = db || '.' || id"),
              1);
    settleLines();
    // Of the three stored or added codes deleted above, only the finger is told to the server.
    EXPECT_EQ(fingerLines(from), QStringList({"finger del|HQ.73"}));

    // Saved again without a reload: nothing is stored or told twice.
    const int again = sent();
    ASSERT_TRUE(save());
    // Four rows: C1, the tag, the finger and the spare. Two of them carry a deletion stamp, which
    // leaves two. A fifth row would mean that the second save had inserted the spare again.
    EXPECT_EQ(rows("member = 'HQ.ann'"), 4);
    EXPECT_EQ(rows("deleted IS NULL AND member = 'HQ.ann'"), 2);
    settleLines();
    EXPECT_TRUE(fingerLines(again).isEmpty());

    // Loading from the table confirms that the rename was stored and not just kept in the grid.
    list->setStudent(QStringLiteral("HQ.ann"));
    EXPECT_EQ(shown(list->findChild<GridView*>(QStringLiteral("tlstother"))),
              QStringList({"Ann's spare", "Blue key tag"}));
}

TEST_F(ScanCodeStoreTest, AStoredIdGoneElsewhereStopsTheSaveWithItsNameAndNothingIsWritten)
{
    const struct
    {
        const char* what;
        const char* data;  // the row the user changes
        bool deleted;      // by the user; else renamed
        // The error has to name the code as it was loaded. In the first case that is "Tag",
        // although the user has already typed "Blue key tag" over it.
        const char* named; // as it was read
    } cases[] = {{"renamed", "T1", false, "Tag"}, {"deleted", "C1", true, "Card"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execNative("DELETE FROM [other id]");
        db().execNative("INSERT INTO [other id] (db, k, member, description, data) VALUES "
                        "('HQ', 'HQ.c1', 'HQ.ann', 'Card', 'C1'), "
                        "('HQ', 'HQ.c2', 'HQ.ann', 'Tag', 'T1')");
        list->setStudent(QStringLiteral("HQ.ann"));
        Grid& grid = list->list();
        if (c.deleted) {
            deleteRow(QLatin1String(c.data));
        } else {
            const int row = rowOfData(grid, QLatin1String(c.data));
            grid.setValue(row, QStringLiteral("name"), QStringLiteral("Blue key tag"));
            emit grid.cellEdited(row, 1);
        }
        // A new code in the same save makes a partial write visible: if its insert survived the
        // error, the comparison at the end would differ.
        list->addotherscan("", "Ann's spare", "S1", false);
        db().execNative("DELETE FROM [other id] WHERE data = ?", {QLatin1String(c.data)});
        // A picture of the remaining rows, taken after the row has gone: "Card|-" in the first
        // case, "Tag|-" in the second, where the dash means not deleted.
        const QString before =
            db().scalarNative("SELECT group_concat(description || '|' || ifnull(deleted, '-')) "
                              "FROM [other id]")
                .toString();

        ASSERT_TRUE(list->claimFingers(QStringLiteral("HQ.ann")));
        // The steps are written out because save() turns every exception into false, and this test
        // needs the error's type and message.
        try {
            Db::Transaction tx(DBCalls::gConn());
            list->saveStudent(QStringLiteral("HQ.ann"));
            tx.commit();
            ADD_FAILURE() << "the save of a gone id went through";
        } catch (const Db::RecordGoneError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("The scan code \"%1\" was deleted elsewhere since it was shown "
                               "here")
                    .arg(QLatin1String(c.named))))
                << e.message().toStdString();
        }
        EXPECT_EQ(db().scalarNative("SELECT group_concat(description || '|' || ifnull(deleted, "
                                    "'-')) FROM [other id]")
                      .toString(),
                  before);
        // The transaction must have ended with its scope, or the next round would run inside it.
        EXPECT_FALSE(DBCalls::gConn().inTransaction());
    }
}

TEST_F(ScanCodeStoreTest, AReportedFingerIsClaimedForTheMemberWhenTheServersRowAppears)
{
    choose(list, QStringLiteral("HQ.A"));
    list->setStudent(QStringLiteral("HQ.ann"));
    server.sendLive(QStringLiteral("HQ.A"), "", QStringLiteral("4"), "", QStringLiteral("73"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->list().rowCount() == 1; }, 3000));
    // The server records the finger only once the save has looked for it and waits.
    bool stored = false;
    // Stores the row in the first pause only. Since pauses happen only while the save waits, this
    // also proves that it looked once, found nothing and tried again.
    whileWaiting = [&] {
        if (!stored)
            server.storeFinger(databasePath(), QStringLiteral("73"));
        stored = true;
    };
    const int from = sent();
    ASSERT_TRUE(save());
    EXPECT_TRUE(stored) << "the save waited for the server's row";
    // The save fills in the row the server made, found by its id, and keeps its data empty. It
    // does not insert one of its own.
    EXPECT_EQ(rows("id = 73 AND k = 'HQ.73' AND db = 'HQ' AND member = 'HQ.ann' AND "
                   "description = 'Finger ID' AND data IS NULL"),
              1);
    // The key is copied back into the list and the mark for a new finger removed, so that a later
    // save treats the row as stored.
    EXPECT_EQ(list->list().text(0, QStringLiteral("k")), "HQ.73");
    EXPECT_FALSE(list->list().hasValue(0, QStringLiteral("newfinger")));
    settleLines();
    EXPECT_EQ(fingerLines(from), QStringList({"finger add|HQ.73"}));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(ScanCodeStoreTest, AFingerTheServerNeverRecordedStopsTheSaveAndTheUserKnows)
{
    // A row of the server that another finger id must never reach.
    db().execNative("INSERT INTO [other id] (id, description) VALUES (80, 'finger')");
    list->addotherscan("", "Card", "C-1", false);
    list->addotherscan("", "Finger ID", "74", true, true, true);
    // An id that is not a number can match no row. Taken as part of a condition, this text would
    // match every row, including number 80.
    list->addotherscan("", "Finger ID", "0 or 1=1", true, true, true);
    const int from = sent();
    // Only the numeric id is waited for, and only as long as a finger's wait lasts.
    ASSERT_FALSE(save());
    // One finger's full wait, no more. Had the second id been waited for as well, the count would
    // be twice as high.
    EXPECT_EQ(pauses, scancodectl::ClaimWaitMs / scancodectl::ClaimRetryMs);
    EXPECT_EQ(rows("member IS NOT NULL OR k IS NOT NULL"), 0) << "the card was not written either";
    // Both fingers are named in one message, so the user is not stopped once for each.
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message told = dialogs().messages().first();
    EXPECT_EQ(told.title, "Fingerprint Not Stored");
    EXPECT_TRUE(told.text.contains("finger id 74"));
    EXPECT_TRUE(told.text.contains("finger id 0 or 1=1"));
    EXPECT_TRUE(told.text.contains("the member was not saved; your changes are still in the "
                                   "window"));
    EXPECT_EQ(list->list().rowCount(), 3) << "the list keeps what was not saved";
    settleLines();
    EXPECT_TRUE(fingerLines(from).isEmpty());

    // With the fingers that cannot be had taken out, the rest saves.
    dialogs().clear();
    // Removed from the grid directly, which leaves just the card; with no finger left to claim,
    // the save goes through without a wait.
    list->list().removeRow(rowOfData(list->list(), "74"));
    list->list().removeRow(rowOfData(list->list(), "0 or 1=1"));
    ASSERT_TRUE(save());
    EXPECT_EQ(rows("member = 'HQ.ann' AND data = 'C-1'"), 1);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(ScanCodeStoreTest, TheWaitForAFingerBlocksTheProgramUnderTheBusyPointer)
{
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    host->show();
    choose(list, QStringLiteral("HQ.B"));
    list->addotherscan("", "Finger ID", "75", true, true, true);
    // While the save waits, a finger is read on the claimed device and the program's own calls
    // wait on the event loop: none of them runs before the save has ended.
    std::optional<PendingEvents> pending;
    QList<Qt::CursorShape> pointers;
    // Runs in every pause and notes the pointer each time, but sends the finger and queues the
    // calls only in the first one.
    whileWaiting = [&] {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        // Qt returns a null pointer when no override cursor is set; that is noted as an arrow, so
        // a pause without the busy pointer shows up below.
        pointers << (pointer ? pointer->shape() : Qt::ArrowCursor);
        if (!pending) {
            server.sendLive(QStringLiteral("HQ.B"), "", QStringLiteral("4"), "",
                            QStringLiteral("76"));
            pending.emplace();
        }
    };
    EXPECT_FALSE(list->claimFingers(QStringLiteral("HQ.ann")));
    // Also shows that there was at least one pause; without it the pointer list would be empty and
    // the check on it would pass for nothing.
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->ran(), QStringList()) << "ran inside the save";
    EXPECT_EQ(list->list().rowCount(), 1) << "the finger read meanwhile reached the list early";
    EXPECT_EQ(pointers.count(Qt::WaitCursor), pointers.size()) << "busy all the wait";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer is back";
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
        "The scan server has not recorded Finger ID (finger id 75)"));
    EXPECT_EQ(rows("member IS NOT NULL"), 0);

    // Once it has ended they run, and the finger comes.
    EXPECT_TRUE(pending->runAll()) << "afterwards: " << pending->ran().join(' ').toStdString();
    // The finger was only delayed, not lost: number 76 joins number 75, which is still in the list
    // after the failed claim.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->list().rowCount() == 2; }, 3000));
}

// An item's barcodes are saved per group by one savegroup() call, which handles its own
// transaction, so these tests open none. setup() without a mode gives the item behaviour, and a
// group must be set before codes are added.
class ItemBarcodeStoreTest : public ScanControlsFixture
{
protected:
    void SetUp() override
    {
        ScanControlsFixture::SetUp();
        list = new scancodectl(host.get());
        list->setup();
        list->setGroup(QStringLiteral("basic"));
    }
    int barcodes(const QString& where)
    {
        // As with the member's rows, the condition is plain SQL and the caller doubles the quotes.
        return db().scalarNative("SELECT count(*) FROM [item barcodes] WHERE " + where).toInt();
    }
    scancodectl* list = nullptr;
};

TEST_F(ItemBarcodeStoreTest, ASecondSaveUpdatesWhatTheFirstInserted)
{
    list->addotherscan("", "Box label", "4006381333931", false);
    list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi"));
    EXPECT_EQ(barcodes("item = 'HQ.gi' AND description = 'Box label' AND k = db || '.' || id"), 1);
    // The first save writes the new key back into the row. That key is what lets the next save
    // update this barcode and not insert a second one.
    EXPECT_EQ(list->list().text(0, QStringLiteral("k")),
              db().scalarNative("SELECT k FROM [item barcodes]").toString());

    Grid& grid = list->list();
    grid.setValue(0, QStringLiteral("name"), QStringLiteral("Gi's label"));
    emit grid.cellEdited(0, 1);
    list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi"));
    EXPECT_EQ(barcodes("1 = 1"), 1);
    EXPECT_EQ(barcodes("description = 'Gi''s label'"), 1);

    grid.setRowSelected(0, true);
    QTest::keyClick(list->findChild<GridView*>(QStringLiteral("tlstother")), Qt::Key_Delete);
    list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi"));
    // The row is stamped, not removed, although an item's code leaves the list at once; the group
    // must therefore still know about it when it is saved.
    EXPECT_EQ(barcodes("deleted IS NOT NULL"), 1);

    // Saving a group that holds no codes adds nothing and leaves the existing row alone.
    list->savegroup(QStringLiteral("nobody"), QStringLiteral("HQ.gi"));
    EXPECT_EQ(barcodes("1 = 1"), 1);
}

TEST_F(ItemBarcodeStoreTest, AFailureMidwayLeavesNothingAndTheCodesStayNew)
{
    list->addotherscan("", "First", "111", false);
    list->addotherscan("", "Second", "222", false);
    // Lets the first barcode in and fails on the second, so the save breaks off with one insert
    // already made.
    db().execNative("CREATE TRIGGER barcodefails BEFORE INSERT ON [item barcodes] "
                    "WHEN NEW.data = '222' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi")));
    EXPECT_EQ(barcodes("1 = 1"), 0);
    // savegroup() must end its transaction on the error path too, since the next save uses the
    // same connection.
    EXPECT_FALSE(DBCalls::gConn().inTransaction());
    db().execNative("DROP TRIGGER barcodefails");
    list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi"));
    // Both codes are inserted now. Had the failed attempt left "First" marked as stored, this save
    // would not have inserted it again.
    EXPECT_EQ(barcodes("item = 'HQ.gi'"), 2);
}

TEST_F(ItemBarcodeStoreTest, ABarcodeGoneElsewhereStopsTheSaveWithItsNameAndNothingIsWritten)
{
    list->addotherscan("", "Box label", "4006381333931", false);
    list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi"));
    Grid& grid = list->list();
    grid.setValue(0, QStringLiteral("name"), QStringLiteral("Gi's label"));
    emit grid.cellEdited(0, 1);
    list->addotherscan("", "Sleeve", "111", false);
    // Stands for a deletion made elsewhere: the list still holds the key of a row that no longer
    // exists.
    db().execNative("DELETE FROM [item barcodes]");
    try {
        list->savegroup(QStringLiteral("basic"), QStringLiteral("HQ.gi"));
        ADD_FAILURE() << "the save of a gone barcode went through";
    } catch (const Db::RecordGoneError& e) {
        // The message carries the name last stored, "Box label", and not the new one typed into
        // the cell.
        EXPECT_TRUE(e.message().startsWith(
            QLatin1String("The scan code \"Box label\" was deleted elsewhere since it was shown "
                          "here")))
            << e.message().toStdString();
    }
    // Zero rows means the new "Sleeve" barcode was not kept either, so the save is all or nothing.
    EXPECT_EQ(barcodes("1 = 1"), 0);
    EXPECT_FALSE(DBCalls::gConn().inTransaction());
}

} // namespace
