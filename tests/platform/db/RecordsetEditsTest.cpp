// Edits anywhere in a large updatable set: what the set shows afterwards is what the database
// holds, in this object and in a clone, and reopening the same text reuses its statements.
#include "platform/db/Transaction.h"
#include "tests/platform/db/RecordsetFixture.h"

#include <sqlite3.h>

using Db::CursorMode;

// Runs the same edits in Immediate and Batch mode on 200 rows, then compares the set and its
// clone, field by field, with the query opened afresh. A second fixture looks at the statements
// SQLite holds prepared on the connection, to see that opening a text again reuses them and still
// follows a changed table. In Batch mode the changes must be written with updateBatch() before the
// comparison, or the fresh set would read the old rows.
class RecordsetEditsTest : public RecordsetFixture, public testing::WithParamInterface<CursorMode>
{
protected:
    static constexpr int kRows = 200;

    void SetUp() override
    {
        RecordsetFixture::SetUp();
        script("CREATE TABLE belts (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "name TEXT COLLATE NOCASE, grade INTEGER DEFAULT 7)");
        // One transaction around the inserts spares a commit for each row. The rows are b0 to b199
        // with ids 1 to 200.
        Db::Transaction tx(db());
        for (int i = 0; i < kRows; ++i)
            db().execNative(QStringLiteral("INSERT INTO belts (name) VALUES (?)"),
                            {QStringLiteral("b%1").arg(i)});
        tx.commit();
    }

    // Every field of every visible row, as text.
    static QStringList rows(Db::Recordset& rs)
    {
        QStringList out;
        // Leaves the set at its end, so a caller that needs its position must take a bookmark
        // first.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.value(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_P(RecordsetEditsTest, EditedInTheMiddleReadsAsTheSameTextReopened)
{
    const QString sql = QStringLiteral("select * from belts order by id");
    auto rs = open(sql, GetParam());
    auto clone = rs->clone();
    for (int i = 0; i < kRows / 4; ++i)
        rs->moveNext();

    // Each round uses four rows. The first edits b50, deletes b51 and b53 on either side of b52,
    // and ends on b54. From round 37 on the walk passes b199 and goes on through the rows added by
    // earlier rounds.
    for (int i = 0; i < kRows / 5; ++i) {
        const qint64 mark = rs->bookmark();
        const int position = rs->absolutePosition();
        rs->setValue(QStringLiteral("name"), QStringLiteral("edited %1").arg(i));
        rs->update();
        rs->moveNext();
        rs->moveNext();
        const QString following = rs->text(QStringLiteral("name"));
        rs->movePrevious();
        rs->deleteCurrent();
        // The set stays on the deleted row, which has no position among the visible ones; moving
        // either way from it must land on the nearest row left.
        EXPECT_EQ(rs->absolutePosition(), 0);
        rs->moveNext();
        ASSERT_EQ(rs->text(QStringLiteral("name")), following) << "after delete " << i;
        rs->moveNext();
        rs->deleteCurrent();
        rs->movePrevious();
        ASSERT_EQ(rs->text(QStringLiteral("name")), following) << "back over delete " << i;

        rs->addNew();
        rs->setValue(QStringLiteral("name"), QStringLiteral("added %1").arg(i));
        rs->update();
        // An added row goes to the end of the set, whatever row was current.
        EXPECT_EQ(rs->absolutePosition(), rs->recordCount());

        rs->setBookmark(mark);
        ASSERT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("edited %1").arg(i));
        // The deletes and the added row all lie behind the marked row, so its position is
        // unchanged.
        EXPECT_EQ(rs->absolutePosition(), position);
        rs->moveNext();
        rs->moveNext();
    }
    // Then most rows leave, so that the set drops its deleted rows on the way.
    int n = 0;
    // The rounds leave 200 + 40 - 80 = 160 rows. Keeping the first of every five leaves 32, below
    // the 50 checked further down.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (n++ % 5 != 0)
            rs->deleteCurrent();
    }
    if (GetParam() == CursorMode::Batch)
        rs->updateBatch();

    auto reopened = open(sql);
    const QStringList expected = rows(*reopened);
    EXPECT_LT(expected.size(), kRows / 4);
    EXPECT_EQ(rs->recordCount(), expected.size());
    // The added rows were given only a name, so the set must also have taken their id and the
    // default grade 7 from the database to match.
    EXPECT_EQ(rows(*rs), expected);
    EXPECT_EQ(clone->recordCount(), expected.size());
    EXPECT_EQ(rows(*clone), expected);
}

TEST_P(RecordsetEditsTest, BookmarkOfADeletedRowIsRefused)
{
    auto rs = open(QStringLiteral("select * from belts"), GetParam());
    rs->moveLast();
    const qint64 last = rs->bookmark();
    rs->deleteCurrent();
    // Deleting the last row does not move the set: it reaches the end only with the next move, and
    // moving back from there finds b198.
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(raised([&] { rs->setBookmark(last); }),
              QStringLiteral("The bookmark is not in the recordset."));
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    rs->movePrevious();
    EXPECT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("b%1").arg(kRows - 2));
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordsetEditsTest,
                         testing::Values(CursorMode::Immediate, CursorMode::Batch));

class RecordsetReopenTest : public RecordsetFixture
{
protected:
    // The statements the connection holds prepared whose text contains `part`.
    QList<sqlite3_stmt*> prepared(const QString& part)
    {
        QList<sqlite3_stmt*> found;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db().handle(), nullptr); s;
             s = sqlite3_next_stmt(db().handle(), s)) {
            // sqlite3_sql() gives the text with its ? still in place, so the value bound does not
            // affect the match.
            if (QString::fromUtf8(sqlite3_sql(s)).contains(part, Qt::CaseInsensitive))
                found << s;
        }
        return found;
    }
};

TEST_F(RecordsetReopenTest, ReopeningTheSameTextPreparesNothingAgain)
{
    script("CREATE TABLE ranks (id INTEGER PRIMARY KEY, title TEXT); "
           "INSERT INTO ranks VALUES (1, 'White'), (2, 'Yellow');");
    const QString sql = QStringLiteral("select * from ranks where id > ?");
    // The set is dropped at once, yet its statements must stay prepared for the next opening.
    open(sql, CursorMode::Immediate, {0});
    const QList<sqlite3_stmt*> query = prepared(QStringLiteral("ranks WHERE id >"));
    const QList<sqlite3_stmt*> expansion = prepared(QStringLiteral("LIMIT 0"));
    ASSERT_EQ(query.size(), 1);
    ASSERT_EQ(expansion.size(), 1);

    // Binding 1 in place of 0 leaves only Yellow, so the reused statement must run with the new
    // value and not give the earlier rows.
    auto again = open(sql, CursorMode::Immediate, {1});
    EXPECT_EQ(prepared(QStringLiteral("ranks WHERE id >")), query);
    EXPECT_EQ(prepared(QStringLiteral("LIMIT 0")), expansion);
    EXPECT_EQ(column(*again, QStringLiteral("title")), QStringList{QStringLiteral("Yellow")});
}

TEST_F(RecordsetReopenTest, AKeptStatementFollowsAChangedTable)
{
    script("CREATE TABLE ranks (id INTEGER PRIMARY KEY, title TEXT); "
           "INSERT INTO ranks VALUES (1, 'White');");
    const QString sql = QStringLiteral("select * from ranks");
    // Leaves a statement prepared while the table has two columns; the same text must give three
    // after the ALTER TABLE.
    EXPECT_EQ(open(sql, CursorMode::Immediate)->fieldCount(), 2);
    script("ALTER TABLE ranks ADD COLUMN colour TEXT DEFAULT 'white'");
    auto rs = open(sql, CursorMode::Immediate);
    ASSERT_EQ(rs->fieldCount(), 3);
    EXPECT_EQ(rs->text(QStringLiteral("colour")), QStringLiteral("white"));
    // The new column must be writable through the set as well as readable.
    rs->setValue(QStringLiteral("colour"), QStringLiteral("snow"));
    rs->update();
    EXPECT_EQ(scalar(QStringLiteral("select colour from ranks")), QStringLiteral("snow"));
}
