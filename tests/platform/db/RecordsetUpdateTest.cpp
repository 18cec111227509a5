// Updatable recordsets: AddNew/Update/Delete written at once, or held until updateBatch(), and
// writes routed through each base table's rowid.
#include "platform/db/Currency.h"
#include "tests/platform/db/RecordsetFixture.h"

using Db::CursorMode;

// Checks writing through a recordset: edits go into a buffer, and update() either stores them at
// once or, in a batch, holds them for updateBatch(). The tests compare two views, the rows the set
// shows and what the database holds, read through scalar(), count() or a set of its own. Triggers
// on the tables log the writes, so a test can also see which statements ran and that none ran
// without need. The join fixture further down adds the question of which table a write belongs to.
// Failures are injected to see that a write is stored whole or not at all.
class RecordsetUpdateTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // datareq and scanned have no declared key, so their rows can be told apart for a write
        // only by rowid. isstock is NOT NULL with a default, which matters when a new row leaves
        // it out.
        script(R"(
            CREATE TABLE [item types] (id INTEGER PRIMARY KEY AUTOINCREMENT,
                db TEXT COLLATE NOCASE, k TEXT COLLATE NOCASE, description TEXT COLLATE NOCASE,
                isstock INTEGER NOT NULL DEFAULT 1, price REAL);
            INSERT INTO [item types] (db, k, description) VALUES ('S', 'S.1', 'Gi'),
                                                                 ('S', 'S.2', 'Belt');

            CREATE TABLE datareq (student TEXT COLLATE NOCASE, field TEXT COLLATE NOCASE,
                src INTEGER);
            INSERT INTO datareq VALUES ('S.1', 'Email', 1), ('S.1', 'Phone', 2);

            CREATE TABLE scanned (k TEXT COLLATE NOCASE, stamp REAL);
            INSERT INTO scanned VALUES ('x', 2), ('y', 1);

            -- Every write the recordset makes, in order.
            CREATE TABLE writes (n INTEGER PRIMARY KEY AUTOINCREMENT, what TEXT, k TEXT);
            CREATE TRIGGER it_ins AFTER INSERT ON [item types]
                BEGIN INSERT INTO writes (what, k) VALUES ('INSERT', NEW.description); END;
            CREATE TRIGGER it_upd AFTER UPDATE ON [item types]
                BEGIN INSERT INTO writes (what, k) VALUES ('UPDATE', NEW.description); END;
            CREATE TRIGGER it_del AFTER DELETE ON [item types]
                BEGIN INSERT INTO writes (what, k) VALUES ('DELETE', OLD.description); END;
            CREATE TRIGGER sc_del AFTER DELETE ON scanned
                BEGIN INSERT INTO writes (what, k) VALUES ('DELETE', OLD.k); END;
        )");
    }

    // The log also holds writes a test makes with execNative(), because triggers do not know who
    // wrote. Tests that mix the two clear the log in between.
    QStringList writes()
    {
        auto rs = open(QStringLiteral("select what || ' ' || k as w from writes order by n"));
        return column(*rs, QStringLiteral("w"));
    }
    // The name goes into the SQL as given, so one with a space has to be passed in brackets.
    qint64 count(const QString& table)
    {
        return scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
    }
};

TEST_F(RecordsetUpdateTest, ReadOnlySetRefusesChanges)
{
    auto rs = open(QStringLiteral("select * from [item types]"));
    const QString refusal =
        QStringLiteral("These rows were read for looking only and cannot be changed here.");
    // addNew(), setValue(), deleteCurrent() and updateBatch() are refused alike, the last one even
    // with nothing pending.
    EXPECT_EQ(raised([&] { rs->addNew(); }), refusal);
    EXPECT_EQ(raised([&] { rs->setValue(QStringLiteral("k"), QStringLiteral("x")); }), refusal);
    EXPECT_EQ(raised([&] { rs->deleteCurrent(); }), refusal);
    EXPECT_EQ(raised([&] { rs->updateBatch(); }), refusal);
    EXPECT_EQ(rs->mode(), CursorMode::ReadOnly);
}

TEST_F(RecordsetUpdateTest, HiddenRowidsAreNotFields)
{
    auto rs = open(QStringLiteral("select * from [item types]"), CursorMode::Immediate);
    // An updatable set also reads a rowid for the table it writes to. It shows neither in the
    // count of six columns nor under its internal name.
    EXPECT_EQ(rs->fieldCount(), 6);
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("__rowid_item types")), -1);
}

TEST_F(RecordsetUpdateTest, AddNewInsertsOnlyAssignedColumnsAndReadsTheRowBack)
{
    auto rs = open(QStringLiteral("select * from [item types]"), CursorMode::Immediate);
    rs->addNew();
    EXPECT_TRUE(rs->editing());
    EXPECT_TRUE(rs->isNull(QStringLiteral("isstock"))); // a new buffer is all Null
    rs->setValue(QStringLiteral("db"), QStringLiteral("S"));
    rs->setValue(QStringLiteral("description"), QStringLiteral("Bag"));
    // The insert must name only db and description. Sending the whole buffer would store Null in
    // isstock, which its NOT NULL rule forbids, and the default 1 would not apply.
    rs->update();
    EXPECT_FALSE(rs->editing());
    // The id and the column default are visible at once.
    const qint64 id = rs->longValue(QStringLiteral("id"));
    // Two rows exist already, so the new one gets id 3. The code that follows depends on reading
    // it without a requery.
    EXPECT_EQ(id, 3);
    EXPECT_EQ(rs->longValue(QStringLiteral("isstock")), 1);
    EXPECT_EQ(rs->recordCount(), 3);
    // Then k := db & "." & id on the same row: an UPDATE, no second row.
    rs->setValue(QStringLiteral("k"),
                 rs->text(QStringLiteral("db")) + QLatin1Char('.') + QString::number(id));
    // The set still stands on the new row, and since it is stored by now this is an UPDATE of that
    // row.
    rs->update();
    EXPECT_EQ(count(QStringLiteral("[item types]")), 3);
    EXPECT_EQ(scalar(QStringLiteral("select k from [item types] where id = 3")).toString(),
              QStringLiteral("S.3"));
    EXPECT_EQ(writes(), QStringList({QStringLiteral("INSERT Bag"), QStringLiteral("UPDATE Bag")}));
}

TEST_F(RecordsetUpdateTest, ValuesAreStoredAsTheDatabaseKeepsThem)
{
    auto rs =
        open(QStringLiteral("select * from [item types] where k = 'S.1'"), CursorMode::Immediate);
    // The three values are stored in the database's own forms: false as 0, the date 15 November
    // 2024 as the serial 45611, and the text as text that is not Null.
    rs->setValue(QStringLiteral("isstock"), false);
    rs->setValue(QStringLiteral("price"), QDate(2024, 11, 15));
    rs->setValue(QStringLiteral("description"), QString(""));
    rs->update();
    EXPECT_EQ(scalar(QStringLiteral("select isstock from [item types] where k = 'S.1'")),
              QVariant(qlonglong(0)));
    EXPECT_EQ(scalar(QStringLiteral("select price from [item types] where k = 'S.1'")),
              QVariant(45611.0));
    EXPECT_EQ(scalar(QStringLiteral("select description is not null from [item types] "
                                    "where k = 'S.1'")),
              QVariant(qlonglong(1)));
    EXPECT_FALSE(rs->boolValue(QStringLiteral("isstock")));
    // 125001 ten-thousandths is 12.5001. It is stored as a plain REAL and reads back as the same
    // Currency.
    rs->setValue(QStringLiteral("price"), QVariant::fromValue(Db::Currency::fromRaw(125001)));
    rs->update();
    EXPECT_EQ(scalar(QStringLiteral("select price from [item types] where k = 'S.1'")),
              QVariant(12.5001));
    EXPECT_EQ(rs->currencyValue(QStringLiteral("price")), Db::Currency::fromRaw(125001));
}

TEST_F(RecordsetUpdateTest, UpdateWritesOnlyChangedColumnsAndNothingWhenNothingChanged)
{
    auto rs =
        open(QStringLiteral("select * from [item types] where k = 'S.1'"), CursorMode::Immediate);
    // The value equals the stored one, so update() sends no statement and the log stays empty.
    rs->setValue(QStringLiteral("description"), QStringLiteral("Gi"));
    rs->update();
    EXPECT_TRUE(writes().isEmpty());
    // Another program changes price meanwhile; our write of description leaves it alone.
    db().execNative(QStringLiteral("UPDATE [item types] SET price = 9 WHERE k = 'S.1'"));
    // The price change just made fired the update trigger as well; its entry has to go before the
    // next check.
    db().execNative(QStringLiteral("DELETE FROM writes"));
    // Only the case differs. The column compares without case, but the change still counts and is
    // written.
    rs->setValue(QStringLiteral("description"), QStringLiteral("GI"));
    rs->update();
    EXPECT_EQ(writes(), QStringList{QStringLiteral("UPDATE GI")});
    EXPECT_EQ(scalar(QStringLiteral("select price from [item types] where k = 'S.1'")),
              QVariant(9.0));
    EXPECT_EQ(rs->text(QStringLiteral("price")), QStringLiteral("9")); // read back by rowid
}

TEST_F(RecordsetUpdateTest, UpdateOfARowDeletedMeanwhileCannotLocateIt)
{
    auto rs = open(QStringLiteral("select * from [item types]"), CursorMode::Immediate);
    // The set has read both rows and stands on S.1, so it finds out only when it tries to write.
    db().execNative(QStringLiteral("DELETE FROM [item types] WHERE k = 'S.1'"));
    rs->setValue(QStringLiteral("description"), QStringLiteral("Changed"));
    EXPECT_EQ(raised([&] { rs->update(); }),
              QStringLiteral("This record was deleted elsewhere since it was shown here, so "
                             "nothing was saved."));
    EXPECT_TRUE(rs->editing()); // the edit is still there to cancel
    // The buffer outlives a failed update(). Once it is dropped, the set shows the values it read
    // earlier, although the row is no longer stored.
    rs->cancelUpdate();
    EXPECT_EQ(rs->text(QStringLiteral("description")), QStringLiteral("Gi"));
}

TEST_F(RecordsetUpdateTest, CancelUpdateDropsTheBufferAndAPendingNewRow)
{
    auto rs = open(QStringLiteral("select * from [item types]"), CursorMode::Immediate);
    rs->moveLast();
    rs->setValue(QStringLiteral("description"), QStringLiteral("Changed"));
    // Reads on the row being edited return the buffer, before anything is stored.
    EXPECT_EQ(rs->text(QStringLiteral("description")), QStringLiteral("Changed"));
    rs->cancelUpdate();
    EXPECT_EQ(rs->text(QStringLiteral("description")), QStringLiteral("Belt"));
    rs->addNew();
    rs->setValue(QStringLiteral("description"), QStringLiteral("Never"));
    // Cancelling a new row leads back to the row that was current before addNew(), here Belt, and
    // the count is two again.
    rs->cancelUpdate();
    EXPECT_EQ(rs->text(QStringLiteral("description")), QStringLiteral("Belt"));
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("[item types]")), 2);
}

TEST_F(RecordsetUpdateTest, MovingOffAnEditedRowSavesIt)
{
    auto rs = open(QStringLiteral("select * from [item types] order by id"), CursorMode::Immediate);
    rs->setValue(QStringLiteral("price"), 12.5);
    // There is no update() here: the move itself stores the pending edit, so a caller who wants to
    // drop it has to call cancelUpdate() first.
    rs->moveNext();
    EXPECT_EQ(scalar(QStringLiteral("select price from [item types] where k = 'S.1'")),
              QVariant(12.5));
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.2"));
}

TEST_F(RecordsetUpdateTest, FilteredAddNewStaysVisibleAndAppearsWhenTheFilterIsCleared)
{
    auto rs = open(QStringLiteral("select * from datareq"), CursorMode::Immediate);
    // The stored rows are Email with src 1 and Phone with src 2. Each meets one half of the
    // filter, so none is visible.
    rs->setFilter(QStringLiteral("field='Phone' and src=1"));
    ASSERT_TRUE(rs->eof());
    // addNew() works although the filtered set stands at its end.
    rs->addNew();
    rs->setValue(QStringLiteral("student"), QStringLiteral("S.1"));
    rs->setValue(QStringLiteral("field"), QStringLiteral("Phone"));
    rs->setValue(QStringLiteral("src"), 1);
    rs->update();
    // The new row meets the filter and becomes the one visible row and the current one.
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->longValue(QStringLiteral("src")), 1);
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_TRUE(rs->find(QStringLiteral("src = 1 ")));
    EXPECT_TRUE(rs->find(QStringLiteral("field = 'Email'")));
    // Stepping off the Email row first matters, since it has src 1 too. From the next row on, the
    // search reaches the added Phone row.
    rs->moveNext();
    EXPECT_TRUE(rs->find(QStringLiteral("src = 1")));
    EXPECT_EQ(rs->text(QStringLiteral("field")), QStringLiteral("Phone"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from datareq where field = 'Phone' and "
                                    "src = 1"))
                  .toLongLong(),
              1);
}

TEST_F(RecordsetUpdateTest, DeletingEachRowInALoopReachesEveryRowWithoutAKey)
{
    auto rs = open(QStringLiteral("select * from scanned order by stamp"), CursorMode::Immediate);
    QStringList handled;
    // The loop relies on deleteCurrent() leaving the set on the spot of the deleted row. If it
    // moved on by itself, moveNext() would then skip a row.
    while (!rs->eof()) {
        handled << rs->text(QStringLiteral("k"));
        rs->deleteCurrent();
        // Between the delete and the move there is no row to read, so the key has to be fetched
        // beforehand.
        EXPECT_FALSE(raised([&] { rs->value(QStringLiteral("k")); }).isEmpty());
        rs->moveNext();
    }
    EXPECT_EQ(handled, QStringList({QStringLiteral("y"), QStringLiteral("x")}));
    EXPECT_EQ(writes(), QStringList({QStringLiteral("DELETE y"), QStringLiteral("DELETE x")}));
    EXPECT_EQ(count(QStringLiteral("scanned")), 0);
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST_F(RecordsetUpdateTest, ACloneLosesTheRowsDeletedThroughTheOriginal)
{
    auto rs = open(QStringLiteral("select * from [item types] order by id"), CursorMode::Immediate);
    // The clone has a position of its own but shares the rows. It stands on the first row, so the
    // delete takes away the row under it; reading raises an error until it moves on to S.2.
    auto other = rs->clone();
    rs->deleteCurrent();
    EXPECT_EQ(other->recordCount(), 1);
    EXPECT_FALSE(raised([&] { other->value(QStringLiteral("k")); }).isEmpty());
    other->moveNext();
    EXPECT_EQ(other->text(QStringLiteral("k")), QStringLiteral("S.2"));
}

TEST_F(RecordsetUpdateTest, ExpressionAndViewColumnsCannotBeWritten)
{
    script("CREATE VIEW stock AS SELECT k, description FROM [item types];");
    // Being in one query with a computed column does not matter to k; the refusal is for twice,
    // which has no column to store into.
    auto rs = open(QStringLiteral("select k, price * 2 as twice from [item types]"),
                   CursorMode::Immediate);
    EXPECT_EQ(raised([&] { rs->setValue(QStringLiteral("twice"), 1); }),
              QStringLiteral("Field 'twice' cannot be updated."));
    auto view = open(QStringLiteral("select * from stock"), CursorMode::Immediate);
    EXPECT_EQ(raised([&] { view->setValue(QStringLiteral("description"), QStringLiteral("x")); }),
              QStringLiteral("Field 'description' cannot be updated."));
    // A view has no row of its own to remove, so the delete is refused too, and the table behind
    // it keeps both rows.
    EXPECT_FALSE(raised([&] { view->deleteCurrent(); }).isEmpty());
    EXPECT_EQ(count(QStringLiteral("[item types]")), 2);
}

TEST_F(RecordsetUpdateTest, TablesOfAnAttachedDatabaseAreNotWritten)
{
    {
        // The block ends the life of this second connection before its file is attached to the one
        // under test.
        Db::Connection other;
        other.open(homeFile(QStringLiteral("other.db")));
        other.execScript(QStringLiteral("CREATE TABLE scanned (k TEXT, stamp REAL);"
                                        "INSERT INTO scanned VALUES ('far', 9);"));
    }
    db().attach(homeFile(QStringLiteral("other.db")), QStringLiteral("other"));
    // Both databases have a table called scanned. A write sent by the bare table name would land
    // in the main one, so columns of the attached table are refused.
    auto rs = open(QStringLiteral("select * from other.scanned"), CursorMode::Immediate);
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("far"));
    EXPECT_EQ(raised([&] { rs->setValue(QStringLiteral("k"), QStringLiteral("near")); }),
              QStringLiteral("Field 'k' cannot be updated."));
    EXPECT_FALSE(raised([&] { rs->deleteCurrent(); }).isEmpty());
    EXPECT_EQ(count(QStringLiteral("scanned")), 2);
    // Naming the main database outright does not make its table read-only. The row with stamp 1 is
    // y, the first in this order.
    auto main =
        open(QStringLiteral("select * from main.scanned order by stamp"), CursorMode::Immediate);
    main->setValue(QStringLiteral("k"), QStringLiteral("z"));
    main->update();
    EXPECT_EQ(scalar(QStringLiteral("select k from scanned where stamp = 1")),
              QVariant(QStringLiteral("z")));
}

TEST_F(RecordsetUpdateTest, AFailedWriteLeavesTheRowAsItWas)
{
    auto rs = open(QStringLiteral("select * from [item types] order by id"), CursorMode::Immediate);
    // Set after the rows are read, so the statement that fails belongs to update() and not to the
    // query.
    db().failStatement(1);
    rs->setValue(QStringLiteral("description"), QStringLiteral("Lost"));
    EXPECT_EQ(raised([&] { rs->update(); }), QStringLiteral("Injected failure"));
    // A failed write must not leave a transaction open, or later writes would join it unnoticed.
    EXPECT_FALSE(db().inTransaction());
    rs->cancelUpdate();
    EXPECT_EQ(rs->text(QStringLiteral("description")), QStringLiteral("Gi"));
    EXPECT_TRUE(writes().isEmpty());
}

// --- Joins ---------------------------------------------------------------------------------------

class RecordsetJoinTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // Three charges are open and one is done. With the limit 45611.6 used below, only the
        // amounts 10 and 20 are both open and due, and they belong to different contracts.
        script(R"(
            CREATE TABLE contract (k TEXT COLLATE NOCASE, billtok TEXT COLLATE NOCASE);
            CREATE TABLE [contract schedule] (contractk TEXT COLLATE NOCASE, ChargeOn REAL,
                Charged REAL, amount REAL);
            INSERT INTO contract VALUES ('C.1', 'S.1'), ('C.2', 'S.2');
            INSERT INTO [contract schedule] VALUES ('C.1', 45611, NULL, 10), ('C.2', 45600, NULL, 20),
                ('C.1', 45700, NULL, 30), ('C.2', 45500, 45500, 40);
        )");
    }
};

TEST_F(RecordsetJoinTest, WritesGoToTheTableTakenWholeThroughItsRowid)
{
    auto rs = open(
        QStringLiteral("SELECT cs.*, c.billtok FROM [contract schedule] AS cs INNER JOIN contract "
                       "AS c ON cs.contractk = c.k WHERE cs.ChargeOn < 45611.6 AND cs.Charged IS "
                       "NULL ORDER BY cs.amount"),
        CursorMode::Immediate);
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->fieldCount(), 5);
    // The query takes cs whole but only one column of c. The rows of contract are there to be
    // looked up, so billtok is refused.
    EXPECT_EQ(raised([&] { rs->setValue(QStringLiteral("billtok"), QStringLiteral("S.9")); }),
              QStringLiteral("Field 'billtok' cannot be updated."));
    QStringList payers;
    // Once Charged is filled a row no longer fits the WHERE clause, but it stays in the set
    // because the query is not run again. The loop can therefore write as it goes without losing
    // its place.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        payers << rs->text(QStringLiteral("billtok"));
        rs->setValue(QStringLiteral("Charged"), 45611.6);
        rs->update();
    }
    EXPECT_EQ(payers, QStringList({QStringLiteral("S.1"), QStringLiteral("S.2")}));
    auto check = open(QStringLiteral("select amount from [contract schedule] "
                                     "where Charged = 45611.6 order by amount"));
    EXPECT_EQ(column(*check, QStringLiteral("amount")),
              QStringList({QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from contract where billtok = 'S.9'")),
              QVariant(qlonglong(0)));
    // Delete takes the row of the edited table; the lookup table keeps its rows.
    rs->moveFirst();
    // Removes the charge of 10, leaving three of four; its contract stays, as other charges may
    // belong to it.
    rs->deleteCurrent();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from [contract schedule]")),
              QVariant(qlonglong(3)));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from contract")), QVariant(qlonglong(2)));
}

TEST_F(RecordsetJoinTest, BareStarMakesEveryTableWritableButNotASelfJoin)
{
    // A bare star takes both tables whole, so both may be edited. The amount 10 picks a single
    // row, with contract C.1.
    auto rs = open(QStringLiteral("select * from contract c, [contract schedule] s "
                                  "where s.contractk = c.k and s.amount = 10"),
                   CursorMode::Immediate);
    rs->setValue(QStringLiteral("billtok"), QStringLiteral("S.7"));
    rs->setValue(QStringLiteral("amount"), 11);
    // One update() stores both edits, each in the table its field comes from.
    rs->update();
    EXPECT_EQ(scalar(QStringLiteral("select billtok from contract where k = 'C.1'")),
              QVariant(QStringLiteral("S.7")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from [contract schedule] where amount = 11")),
              QVariant(qlonglong(1)));
    // Which of two edited tables would lose a row is not clear: refused.
    EXPECT_EQ(raised([&] { rs->deleteCurrent(); }),
              QStringLiteral("A row of a join cannot be deleted."));
    // With the same table on both sides, one stored row could appear as a and as b with different
    // edits, so the write is refused even with a qualifier.
    auto self = open(QStringLiteral("select * from contract a, contract b where a.k = b.k"),
                     CursorMode::Immediate);
    EXPECT_FALSE(raised([&] {
                     self->setValue(QStringLiteral("a.billtok"), QStringLiteral("x"));
                 }).isEmpty());
}

// --- Batch -----------------------------------------------------------------------------------

TEST_F(RecordsetUpdateTest, BatchHoldsChangesUntilUpdateBatchThenWritesOnlyLaterEdits)
{
    auto rs = open(QStringLiteral("select * from [item types] order by id"), CursorMode::Batch);
    rs->addNew();
    rs->setValue(QStringLiteral("db"), QStringLiteral("S"));
    rs->setValue(QStringLiteral("description"), QStringLiteral("Bag"));
    // In a batch, update() only finishes the edit of this row and keeps it for later; no statement
    // runs.
    rs->update();
    rs->addNew();
    rs->setValue(QStringLiteral("db"), QStringLiteral("S"));
    rs->setValue(QStringLiteral("description"), QStringLiteral("Pads"));
    rs->update();
    EXPECT_TRUE(rs->isNull(QStringLiteral("id"))); // not written yet
    rs->moveFirst();
    // The delete is called last, after both new rows.
    rs->deleteCurrent();             // Gi
    // Two rows read, two added and one deleted leave three.
    EXPECT_EQ(rs->recordCount(), 3); // hidden at once
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("[item types]")), 2);

    rs->updateBatch();
    // The delete is written first although it was called last, so the writes do not follow the
    // order of the calls.
    EXPECT_EQ(writes(), QStringList({QStringLiteral("DELETE Gi"), QStringLiteral("INSERT Bag"),
                                     QStringLiteral("INSERT Pads")}));
    // Both new rows got their ids and defaults; k := db.id for them, then a second batch.
    QStringList ids;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        // Belt has its key S.2 already; only the two new rows have none.
        if (!rs->isNull(QStringLiteral("k")))
            continue;
        ids << rs->text(QStringLiteral("id"));
        EXPECT_EQ(rs->longValue(QStringLiteral("isstock")), 1);
        rs->setValue(QStringLiteral("k"), QStringLiteral("S.") + rs->text(QStringLiteral("id")));
        // The ids from the first batch are used to build the keys, which is why this needs a
        // second one.
        rs->update();
    }
    EXPECT_EQ(ids, QStringList({QStringLiteral("3"), QStringLiteral("4")}));
    db().execNative(QStringLiteral("DELETE FROM writes"));
    // The rows inserted before are now ordinary stored rows: each gets one UPDATE, and neither is
    // inserted again.
    rs->updateBatch();
    EXPECT_EQ(writes(), QStringList({QStringLiteral("UPDATE Bag"), QStringLiteral("UPDATE Pads")}));
    db().execNative(QStringLiteral("DELETE FROM writes"));
    // Nothing has changed since the last batch, so a further call writes nothing and is no error.
    rs->updateBatch();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(k, ',') from (select k from "
                                    "[item types] order by id)")),
              QVariant(QStringLiteral("S.2,S.3,S.4")));
}

TEST_F(RecordsetUpdateTest, FailedBatchRollsBackAndKeepsThePendingChanges)
{
    auto rs = open(QStringLiteral("select * from [item types] order by id"), CursorMode::Batch);
    rs->setValue(QStringLiteral("price"), 7);
    rs->moveNext(); // marks the first row
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(QStringLiteral("description"), QStringLiteral("Bag"));
    rs->update();
    db().failStatement(3); // UPDATE, DELETE, then the INSERT fails
    EXPECT_EQ(raised([&] { rs->updateBatch(); }), QStringLiteral("Injected failure"));
    EXPECT_FALSE(db().inTransaction());
    // The triggers logged the first two writes within the same transaction, so an empty log shows
    // that those were undone with it.
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("[item types]")), 2);
    // The added row is still waiting and has not been given an id.
    EXPECT_TRUE(rs->isNull(QStringLiteral("id")));

    // The injected failure is used up. The same three changes are sent again without being entered
    // anew.
    rs->updateBatch();
    EXPECT_EQ(writes(), QStringList({QStringLiteral("UPDATE Gi"), QStringLiteral("DELETE Belt"),
                                     QStringLiteral("INSERT Bag")}));
    EXPECT_EQ(rs->longValue(QStringLiteral("id")), 3);
}

TEST_F(RecordsetUpdateTest, BatchInsideAnOpenTransactionNestsAndFollowsItsRollback)
{
    auto rs = open(QStringLiteral("select * from [item types]"), CursorMode::Batch);
    db().beginTrans();
    rs->addNew();
    rs->setValue(QStringLiteral("description"), QStringLiteral("Bag"));
    // There is no update() before this call: updateBatch() takes in the open edit as well.
    rs->updateBatch();
    // The batch runs inside the caller's transaction and closes only its own level, so the outer
    // one is still open and has the last word.
    EXPECT_EQ(db().transactionLevel(), 1);
    EXPECT_EQ(count(QStringLiteral("[item types]")), 3); // a recordset sees its transaction
    // The outer rollback takes back the batch too, although updateBatch() had succeeded.
    db().rollbackTrans();
    EXPECT_EQ(count(QStringLiteral("[item types]")), 2);
}

TEST_F(RecordsetUpdateTest, BatchDeleteOfANewRowWritesNothingAndRequeryWaitsForPendingChanges)
{
    auto rs = open(QStringLiteral("select * from [item types]"), CursorMode::Batch);
    rs->addNew();
    rs->setValue(QStringLiteral("description"), QStringLiteral("Temp"));
    rs->update();
    // The row exists only in the set, so deleting it just forgets it. The log at the end has
    // neither an INSERT nor a DELETE for it.
    rs->deleteCurrent();
    EXPECT_EQ(rs->recordCount(), 2);
    rs->moveFirst();
    rs->setValue(QStringLiteral("price"), 3);
    rs->update();
    // Reading the rows again would lose the price change still held here, so requery() is refused
    // until updateBatch() has stored it.
    EXPECT_FALSE(raised([&] { rs->requery(); }).isEmpty());
    rs->updateBatch();
    EXPECT_EQ(writes(), QStringList{QStringLiteral("UPDATE Gi")});
    rs->requery();
    EXPECT_EQ(rs->recordCount(), 2);
}
