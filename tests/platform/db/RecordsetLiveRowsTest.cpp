// A recordset's own writes keep the rules of a one-record write: a row deleted, stamped deleted
// or cancelled since it was read is refused by name, so is a field it writes that was changed
// meanwhile, and nothing of the write is kept.
#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "tests/platform/db/RecordsetFixture.h"

using Db::CursorMode;

namespace {

// How the row was taken away elsewhere.
struct Elsewhere
{
    // Names the case in the trace of a failed expectation.
    const char* what;
    // Run after the recordset has read its rows, so that the recordset still holds the older
    // state.
    const char* sql;
};

// All three statements pick the row by the title Logo, so Crest stays live. The two stamps leave
// the row in the table, where a write by rowid could still find it; the last one removes it.
const Elsewhere kTakenAway[] = {
    {"stamped deleted", "UPDATE pictures SET deleted = 1 WHERE title = 'Logo'"},
    {"cancelled", "UPDATE pictures SET cancelled = 1 WHERE title = 'Logo'"},
    {"deleted outright", "DELETE FROM pictures WHERE title = 'Logo'"},
};

// What this set does to the row.
enum class Write
{
    // Changes the title, which is also the field that names the record in the message.
    Rename,
    // Writes the same field that one of the cases above stamps elsewhere. That clash must still be
    // reported as a row that is gone, not as a changed field.
    Stamp,
    Remove
};

struct WriteCase
{
    const char* what;
    Write write;
    CursorMode mode;
};

// Combined with the three cases above, these five give fifteen rounds.
const WriteCase kWrites[] = {
    {"rename at once", Write::Rename, CursorMode::Immediate},
    {"rename in a batch", Write::Rename, CursorMode::Batch},
    {"stamp deleted in a batch", Write::Stamp, CursorMode::Batch},
    {"delete at once", Write::Remove, CursorMode::Immediate},
    {"delete in a batch", Write::Remove, CursorMode::Batch},
};

} // namespace

// Sets a recordset's rows against changes made behind its back. The tests open a set, change the
// same rows with script(), and then write through the set, so the order of open and script decides
// what the set believes is stored.
class RecordsetLiveRowsTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // pictures has both a deleted and a cancelled stamp. classtimes has only cancelled, and
        // its row carries a date there from the start, which must not make it count as gone.
        script(R"(
            CREATE TABLE pictures (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT,
                deleted REAL, cancelled REAL);
            INSERT INTO pictures (title) VALUES ('Logo'), ('Crest');
            CREATE TABLE classtimes (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT,
                cancelled REAL);
            INSERT INTO classtimes (title, cancelled) VALUES ('Juniors', 46000);
        )");
    }

    // The stored rows as "title deleted cancelled", in id order.
    QStringList stored()
    {
        // Reads through a recordset of its own, so it shows what the database holds and not the
        // edits pending in the set under test. Null becomes a dash: an untouched row reads "Logo -
        // -".
        auto rs = open(QStringLiteral("select title || ' ' || ifnull(deleted, '-') || ' ' || "
                                      "ifnull(cancelled, '-') as r from pictures order by id"));
        return column(*rs, QStringLiteral("r"));
    }

    // Applies the write to the Logo row and the same to the Crest row, which stays live; in a
    // batch both go in one updateBatch.
    void apply(Db::Recordset& rs, Write write)
    {
        // An immediate write that is refused raises out of this loop, so rows after it are not
        // reached. In a batch the loop only gathers changes.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            switch (write) {
            case Write::Rename:
                rs.setValue(QStringLiteral("title"), rs.text(QStringLiteral("title")) + u'!');
                rs.update();
                break;
            case Write::Stamp:
                rs.setValue(QStringLiteral("deleted"), 5);
                rs.update();
                break;
            case Write::Remove:
                // A delete needs no update() after it, and moveNext() in the loop header then
                // steps off the deleted row.
                rs.deleteCurrent();
                break;
            }
        }
        if (rs.mode() == CursorMode::Batch)
            rs.updateBatch();
    }
};

TEST_F(RecordsetLiveRowsTest, AWriteToARowTakenAwayElsewhereIsRefusedByNameAndWritesNothing)
{
    for (const Elsewhere& elsewhere : kTakenAway) {
        for (const WriteCase& write : kWrites) {
            SCOPED_TRACE(std::string(elsewhere.what) + " / " + write.what);
            // Earlier rounds have renamed, stamped or removed rows, so each round puts both back
            // with fixed ids and no stamps.
            script("DELETE FROM pictures; INSERT INTO pictures (id, title) VALUES (1, 'Logo'), "
                   "(2, 'Crest');");
            // Crest first, so that an immediate write has stored it before Logo is refused.
            auto rs = open(QStringLiteral("select * from pictures order by title"), write.mode);
            rs->setRecordName(QStringLiteral("picture"), QStringLiteral("title"));
            script(elsewhere.sql);
            // Taken after the change made elsewhere, so the comparison covers this set's own write
            // only.
            const QStringList before = stored();
            // Without this flag a round in which nothing is raised would pass, since the message
            // is checked only in the handler.
            bool refused = false;
            try {
                apply(*rs, write.write);
            } catch (const Db::RecordGoneError& gone) {
                refused = true;
                // The name is the title as it was read: "Logo" also in the rename rounds, where
                // the edit already holds "Logo!".
                EXPECT_EQ(gone.message(), QStringLiteral("The picture \"Logo\" was deleted "
                                                         "elsewhere since it was shown here, so "
                                                         "nothing was saved."));
            }
            EXPECT_TRUE(refused);
            // Only the Logo rows are compared here, because an immediate write has already changed
            // Crest. The filter matches part of the text, so a stored "Logo!" would show up as a
            // difference.
            EXPECT_EQ(stored().filter(QStringLiteral("Logo")),
                      before.filter(QStringLiteral("Logo")));
            if (write.mode == CursorMode::Batch) {
                EXPECT_EQ(stored(), before); // the batch is one transaction: Crest too
            }
        }
    }
}

TEST_F(RecordsetLiveRowsTest, LiveRowsAreWrittenAndAnUnnamedRowIsThisRecord)
{
    auto rs = open(QStringLiteral("select * from pictures order by id"), CursorMode::Batch);
    apply(*rs, Write::Rename);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Logo! - -"), QStringLiteral("Crest! - -")}));

    auto again = open(QStringLiteral("select * from pictures order by id"), CursorMode::Immediate);
    // The stamp comes after the set has read its rows and stands on the first one. With no
    // setRecordName() call the message falls back to "This record".
    script("UPDATE pictures SET deleted = 1 WHERE id = 1");
    again->setValue(QStringLiteral("title"), QStringLiteral("Other"));
    EXPECT_EQ(raised([&] { again->update(); }),
              QStringLiteral("This record was deleted elsewhere since it was shown here, so "
                             "nothing was saved."));
}

TEST_F(RecordsetLiveRowsTest, AFieldChangedMeanwhileIsRefusedByNameAndAnotherFieldIsKept)
{
    script("ALTER TABLE pictures ADD COLUMN note TEXT; UPDATE pictures SET note = 'n'");
    for (const CursorMode mode : {CursorMode::Immediate, CursorMode::Batch}) {
        SCOPED_TRACE(mode == CursorMode::Batch ? "batch" : "at once");
        // The first pass leaves "Logo 3" and "later" behind, so the second mode needs the starting
        // values again.
        script("UPDATE pictures SET title = 'Logo', note = 'n' WHERE id = 1");
        auto rs = open(QStringLiteral("select * from pictures where id = 1"), mode);
        rs->setRecordName(QStringLiteral("picture"), QStringLiteral("title"));

        // The same field changed elsewhere: refused, naming it; nothing written.
        script("UPDATE pictures SET note = 'elsewhere' WHERE id = 1");
        rs->setValue(QStringLiteral("note"), QStringLiteral("here"));
        // Nobody else touched the title, yet it must not be stored either: one refused field stops
        // the whole write.
        rs->setValue(QStringLiteral("title"), QStringLiteral("Logo 2"));
        QString refusal;
        try {
            rs->update();
            // An immediate set writes in update(), a batch in updateBatch(), so the handler has to
            // cover both calls.
            if (mode == CursorMode::Batch)
                rs->updateBatch();
        } catch (const Db::RecordChangedError& changed) {
            refusal = changed.message();
            EXPECT_EQ(changed.field(), QStringLiteral("note"));
        }
        EXPECT_EQ(refusal, QStringLiteral("The picture \"Logo\" was changed elsewhere since it "
                                          "was shown here: its note is no longer what was shown, "
                                          "so nothing was saved. It is shown now as it is stored; "
                                          "make your change again if it is still wanted."));
        EXPECT_EQ(stored().first(), QStringLiteral("Logo - -"));
        EXPECT_EQ(scalar(QStringLiteral("select note from pictures where id = 1")),
                  QVariant("elsewhere"));

        // Another field changed elsewhere: the write goes through and keeps it.
        auto again = open(QStringLiteral("select * from pictures where id = 1"), mode);
        // The set read "elsewhere" as the note and now holds a stale value. The result "Logo
        // 3/later" shows that this value was not written back along with the title.
        script("UPDATE pictures SET note = 'later' WHERE id = 1");
        again->setValue(QStringLiteral("title"), QStringLiteral("Logo 3"));
        again->update();
        if (mode == CursorMode::Batch)
            again->updateBatch();
        EXPECT_EQ(scalar(QStringLiteral("select title || '/' || note from pictures where id = 1")),
                  QVariant("Logo 3/later"));
    }
}

TEST_F(RecordsetLiveRowsTest, AClassTimeRunningToItsCancelDateIsStillThere)
{
    // The row already has the cancel date 46000 when it is read, and the write still goes through.
    auto rs = open(QStringLiteral("select * from classtimes"), CursorMode::Immediate);
    rs->setValue(QStringLiteral("title"), QStringLiteral("Juniors 2"));
    rs->update();
    EXPECT_EQ(scalar(QStringLiteral("select title from classtimes")), QVariant("Juniors 2"));
}

TEST_F(RecordsetLiveRowsTest, ANameFieldTheRowsLackIsRefusedAtOnce)
{
    // The set has no title field. The error comes from setRecordName() itself, before any write
    // has been refused and needs the name.
    auto rs = open(QStringLiteral("select id from pictures"), CursorMode::Batch);
    EXPECT_EQ(
        raised([&] { rs->setRecordName(QStringLiteral("picture"), QStringLiteral("title")); }),
        itemNotFound());
}
