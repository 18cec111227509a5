// The keys of new rows: the site code and the id, after the purchase orders' "c.", kept in that
// form and unique when rows copied in from elsewhere already hold the keys a new row would get.
#include "core/RowKeys.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/SchemaTest.h"

// Checks that a new row's key is the prefix, the site code, a dot and the row's own id, even when
// that key is already taken. The tests with taken keys read the next id first, insert copied rows
// holding the keys of coming ids, and then add a row of their own. keyInserted keys a row already
// inserted, while insertkeyed does the insert and the keying in one call.
class RowKeysTest : public SchemaTest
{
protected:
    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalarNative(sql, params).toLongLong();
    }
};

TEST_F(RowKeysTest, ANewRowIsKeyedInItsFormAndPastKeysOthersHold)
{
    struct Case
    {
        const char* table;
        const char* insert;
        const char* prefix;
        int taken; // rows copied in holding the keys of the next ids, "taken" of them ahead
    };
    const Case cases[] = {
        {"art", "INSERT INTO art (db, name) VALUES ('HQ', 'Judo')", "", 0},
        {"purch order", "INSERT INTO [purch order] (db) VALUES ('HQ')", "c.", 0},
        {"purch order", "INSERT INTO [purch order] (db) VALUES ('HQ')", "c.", 1},
        {"art", "INSERT INTO art (db, name) VALUES ('HQ', 'Judo')", "", 2},
        {"cancelled classes", "INSERT INTO [cancelled classes] (db) VALUES ('HQ')", "", 3},
    };
    // Rows of earlier cases stay in their tables, so the next id is worked out anew for each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.table).arg(c.taken).toStdString());
        const QString table = QLatin1String(c.table);
        const QString prefix = QLatin1String(c.prefix);
        // As in a database made before its rows keyed themselves on insert.
        db().execNative(QStringLiteral("DROP TRIGGER IF EXISTS \"%1_keyfill\"").arg(table));
        // The id the next insert gets: past every id in use or handed out before.
        const qint64 next = scalar(QStringLiteral("SELECT max(ifnull((SELECT max(id) FROM \"%1\"), "
                                                  "0), ifnull((SELECT seq FROM sqlite_sequence "
                                                  "WHERE name = ? COLLATE NOCASE), 0)) + 1")
                                       .arg(table),
                                   {table});
        // The copied rows use up ids themselves, while their keys name the ids after those. With
        // next 10 and taken 2 they get ids 10 and 11 but hold HQ.12 and HQ.13, so the row inserted
        // below gets id 12 and finds its key held.
        for (int i = 0; i < c.taken; ++i)
            db().execNative(
                QStringLiteral("INSERT INTO \"%1\" (db, k) VALUES ('XX', ?)").arg(table),
                {RowKeys::format(QStringLiteral("HQ"), next + c.taken + i, prefix)});
        db().execNative(QLatin1String(c.insert));
        const qint64 inserted = db().lastIdentity();
        ASSERT_EQ(inserted, next + c.taken);

        const QString key =
            RowKeys::keyInserted(db(), table, inserted, QStringLiteral("HQ"), prefix);

        // Each held key moves the row one id further: in that example from 12 past 13 to 14, with
        // the key HQ.14.
        const qint64 id = inserted + c.taken;
        EXPECT_EQ(key, prefix + QStringLiteral("HQ.") + QString::number(id));
        EXPECT_EQ(
            db().scalarNative(QStringLiteral("SELECT k FROM \"%1\" WHERE id = ?").arg(table), {id})
                .toString(),
            key)
            << "the row's id is the one its key names";
        // count(DISTINCT k) skips Nulls, so 0 means that no row lacks a key as well as that no two
        // rows share one.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) - count(DISTINCT k) FROM \"%1\"").arg(table)),
            0);
        db().execNative(QLatin1String(c.insert));
        EXPECT_GT(db().lastIdentity(), id) << "the id sequence moved on with the row";
        // This row was never keyed, and left in place it would upset the count above when a later
        // case uses the same table.
        db().execNative(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(table),
                        {db().lastIdentity()});
    }
}

TEST_F(RowKeysTest, InsertkeyedGoesPastAKeyACopiedRowHolds)
{
    db().execNative("DROP TRIGGER IF EXISTS [views_keyfill]");
    const qint64 next = scalar("SELECT ifnull(max(id), 0) + 1 FROM views");
    // The copied row gets id next and holds the key of next + 1, the id the row below is given, so
    // that one must end at next + 2.
    db().execNative("INSERT INTO views (db, k, name) VALUES ('XX', ?, 'copied')",
                    {QStringLiteral("HQ.%1").arg(next + 1)});
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into views (db, name) values (?, ?)"),
        {QStringLiteral("HQ"), QStringLiteral("mine")}, QStringLiteral("views"), true);
    EXPECT_EQ(key, QStringLiteral("HQ.%1").arg(next + 2));
    EXPECT_EQ(db().scalarNative("SELECT name FROM views WHERE k = ?", {key}).toString(),
              QStringLiteral("mine"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(RowKeysTest, ARowThatIsNotThereIsNotKeyed)
{
    EXPECT_THROW(RowKeys::keyInserted(db(), QStringLiteral("art"), 987654, QStringLiteral("HQ")),
                 Db::DbError);
    EXPECT_EQ(scalar("SELECT count(*) FROM art WHERE k = 'HQ.987654'"), 0);
}
