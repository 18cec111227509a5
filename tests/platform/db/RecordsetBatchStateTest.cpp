// A batch set written inside a caller's transaction that then rolls back: restoring the state
// taken before the write makes the changes pending again, so the next write stores them all.
#include "platform/db/Transaction.h"
#include "tests/platform/db/RecordsetFixture.h"

using Db::CursorMode;

// Compares two sides of one edit: the rows a batch set shows, read with column(), and the rows in
// the belts table, read with stored(). Edits stay in the set until updateBatch() writes them, so
// the state has to be taken before that call and restored after the rollback. The rollback undoes
// the table alone; restoreBatch() puts the set back beside it.
class RecordsetBatchStateTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        script(R"(
            CREATE TABLE belts (id INTEGER PRIMARY KEY AUTOINCREMENT, k TEXT COLLATE NOCASE,
                name TEXT COLLATE NOCASE);
            INSERT INTO belts (k, name) VALUES ('b1', 'White'), ('b2', 'Yellow'), ('b3', 'Red');
        )");
    }

    std::unique_ptr<Db::Recordset> batch()
    {
        return open(QStringLiteral("select * from belts order by id"), CursorMode::Batch);
    }
    QStringList stored()
    {
        // Reads through a set of its own, so changes still pending in the batch set do not show
        // here.
        auto rs = open(QStringLiteral("select id || ':' || name as r from belts order by id"));
        return column(*rs, QStringLiteral("r"));
    }
};

TEST_F(RecordsetBatchStateTest, RestoredAfterRollbackTheNextWriteStoresEveryChange)
{
    auto rs = batch();
    rs->find(QStringLiteral("k='b2'"));
    rs->setValue(QStringLiteral("name"), QStringLiteral("Gold"));
    rs->update();
    rs->moveFirst();
    rs->find(QStringLiteral("k='b3'"));
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(QStringLiteral("name"), QStringLiteral("Black"));
    rs->update();
    // Taken while the new row has no id yet; the same bookmark reaches the row after the write and
    // again after the restore.
    const qint64 added = rs->bookmark();

    const auto before = rs->batchState();
    {
        Db::Transaction tx(db());
        rs->updateBatch();
        rs->setBookmark(added);
        // Ids 1 to 3 are taken, so the insert gets 4 and the set reads it back.
        EXPECT_EQ(rs->value(QStringLiteral("id")).toLongLong(), 4);
        tx.rollback();
    }
    rs->restoreBatch(*before);
    EXPECT_EQ(stored(), (QStringList{"1:White", "2:Yellow", "3:Red"}));
    rs->setBookmark(added);
    EXPECT_TRUE(rs->isNull(QStringLiteral("id"))); // the id the rollback gave back is gone
    EXPECT_EQ(column(*rs, QStringLiteral("name")),
              (QStringList{"White", "Gold", "Black"})); // the deleted row stays out

    rs->updateBatch();
    // Black gets 4 again, not 5, because the rollback also took back SQLite's AUTOINCREMENT
    // counter.
    EXPECT_EQ(stored(), (QStringList{"1:White", "2:Gold", "4:Black"}));
    // Written once: nothing is pending any more.
    rs->updateBatch();
    // An insert still pending would show here as a second row, 5:Black.
    EXPECT_EQ(stored(), (QStringList{"1:White", "2:Gold", "4:Black"}));
}

TEST_F(RecordsetBatchStateTest, RowsAddedAfterTheStateLeaveTheSetAndCloneFollows)
{
    auto rs = batch();
    const auto before = rs->batchState();
    // Made after the state was taken, yet the clone must lose Blue too, since it shares the rows.
    auto clone = rs->clone();
    rs->addNew();
    rs->setValue(QStringLiteral("name"), QStringLiteral("Blue"));
    rs->update();
    rs->restoreBatch(*before);
    EXPECT_EQ(column(*rs, QStringLiteral("name")), (QStringList{"White", "Yellow", "Red"}));
    EXPECT_EQ(column(*clone, QStringLiteral("name")), (QStringList{"White", "Yellow", "Red"}));
    rs->updateBatch();
    EXPECT_EQ(stored(), (QStringList{"1:White", "2:Yellow", "3:Red"}));
}
