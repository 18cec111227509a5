// What the item editor writes through the stock library, without a window: sizes added,
// renamed and removed, an item given up with its barcodes, a family founded, and the reads
// that decide them. A record gone since it was read is refused and nothing is written.
#include "stock/ItemSizes.h"

#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "tests/stock/StockSchool.h"
#include "tests/support/FailingStatements.h"

#include <functional>
#include <tuple>

// The family the school's Gi sizes make up: its first item's key.
const QString kGi = QStringLiteral("HQ.gi.1");

// Each test starts from the rows SetUp lays down: one family of two live items, the first with two
// barcodes and the second with one. Tests change these rows freely and then read them back with
// plain SQL, so a library read is not used to confirm a library write.
class ItemSizesTest : public StockSchool
{
protected:
    void SetUp() override
    {
        // The base goes first because the query and the helpers below already work on its
        // database.
        StockSchool::SetUp();
        m_uniforms = db().scalarNative(QStringLiteral("select k from sizegroups where "
                                                      "Description = 'Uniforms'"))
                         .toString();
        m_folder = folder(QStringLiteral("Sparring"));
        family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), m_folder,
               {QStringLiteral("1"), QStringLiteral("2")});
        // Barcodes on both items let a test tell "those of this item" from "those of the family".
        db().execNative("INSERT INTO [item barcodes] (db, k, item, data) VALUES "
                        "('HQ', 'HQ.bc1', 'HQ.gi.1', '111'), ('HQ', 'HQ.bc2', 'HQ.gi.1', '222'), "
                        "('HQ', 'HQ.bc3', 'HQ.gi.2', '333')");
    }

    // Every row these writes touch, to compare before and after.
    QString stored()
    {
        // The leading letter keeps the tables apart, and short branches are padded with '' because
        // a union needs equal column counts. Sorting by letter and key makes two snapshots
        // comparable as text. Deletion is reduced to yes or no, so a test that cares about the day
        // must read it itself.
        return rowsOf(QStringLiteral(
                          "select 's', k, [size], listorder, deleted is not null from sizes "
                          "union all select 'i', k, ifnull(family, ''), deleted is not null, '' "
                          "from [item types] union all select 'b', k, item, deleted is not "
                          "null, '' from [item barcodes] order by 1, 2"))
            .join(QLatin1Char(';'));
    }
    // A null value comes back as an empty string, so the two can't be told apart here.
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalarNative(sql, params).toString();
    }

    QString m_uniforms;
    int m_folder = 0;
};

TEST_F(ItemSizesTest, SizesAreAddedRenamedAndRemovedInTheirGroup)
{
    const QString added = Stock::addSize(m_uniforms, QStringLiteral("Size 99"), 40);
    // The row is found by its name and the key rebuilt from db and id, so the returned key is
    // checked against the row and not against itself.
    EXPECT_EQ(added, scalar(QStringLiteral("select db || '.' || id from sizes where [size] = "
                                           "'Size 99'")));
    EXPECT_EQ(scalar(QStringLiteral("select sizegroup || '|' || listorder from sizes where k = ?"),
                     {added}),
              m_uniforms + QStringLiteral("|40"));

    // The loaded values repeat what addSize stored above, name and order 40. Both fields change,
    // so the check below sees each of them written.
    Stock::renameSize({.key = added,
                       .loadedName = QStringLiteral("Size 99"),
                       .loadedOrder = 40,
                       .name = QStringLiteral("3XL"),
                       .listOrder = 41});
    EXPECT_EQ(
        scalar(QStringLiteral("select [size] || '|' || listorder from sizes where k = ?"), {added}),
        QStringLiteral("3XL|41"));

    // Removal marks the row and keeps it: the query by key must still find it to answer 1.
    Stock::removeSize(added);
    EXPECT_EQ(scalar(QStringLiteral("select deleted is not null from sizes where k = ?"), {added}),
              QStringLiteral("1"));
}

TEST_F(ItemSizesTest, AnItemGivenUpTakesItsLiveBarcodesAndNoOthers)
{
    db().execNative("UPDATE [item barcodes] SET deleted = 45000 WHERE k = 'HQ.bc2'");
    // Read back rather than compared with 45000, so the later check doesn't depend on how the
    // column renders the number.
    const QString before =
        scalar(QStringLiteral("select deleted from [item barcodes] where k = 'HQ.bc2'"));
    Stock::giveUpItem(QStringLiteral("HQ.gi.1"));
    // The given-up item is still found by its family, so giving up leaves the family column alone.
    EXPECT_EQ(rowsOf(QStringLiteral("select k, deleted is not null from [item types] where "
                                    "family = 'HQ.gi.1' order by k")),
              QStringList({QStringLiteral("HQ.gi.1|1"), QStringLiteral("HQ.gi.2|0")}));
    EXPECT_EQ(rowsOf(QStringLiteral("select k, deleted is not null from [item barcodes] order "
                                    "by k")),
              QStringList({QStringLiteral("HQ.bc1|1"), QStringLiteral("HQ.bc2|1"),
                           QStringLiteral("HQ.bc3|0")}));
    // The flags above would read the same if HQ.bc2 had been stamped again; only the value shows
    // it was passed over.
    EXPECT_EQ(scalar(QStringLiteral("select deleted from [item barcodes] where k = 'HQ.bc2'")),
              before)
        << "a barcode given up before keeps its day";
}

TEST_F(ItemSizesTest, AFamilyShowsItsFirstLiveItemAndAFoundedFamilyIsNamedByItsItem)
{
    EXPECT_EQ(Stock::liveFamilyItem(kGi), QStringLiteral("HQ.gi.1"));
    Stock::giveUpItem(QStringLiteral("HQ.gi.1"));
    // The family keeps the key HQ.gi.1 even though the item of that key is gone; the answer just
    // moves on to the next live item, and is empty once none is left.
    EXPECT_EQ(Stock::liveFamilyItem(kGi), QStringLiteral("HQ.gi.2"));
    Stock::giveUpItem(QStringLiteral("HQ.gi.2"));
    EXPECT_EQ(Stock::liveFamilyItem(kGi), QString());

    item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .parent = m_folder});
    Stock::foundFamily(QStringLiteral("HQ.belt"));
    EXPECT_EQ(Stock::liveFamilyItem(QStringLiteral("HQ.belt")), QStringLiteral("HQ.belt"));
}

TEST_F(ItemSizesTest, ASizeOtherItemsAreMadeInNamesThemOnce)
{
    const QString size2 = uniformSize(QStringLiteral("2"));
    // HQ.gi.2 is made in size 2, but it belongs to the family asked about and so is left out.
    EXPECT_EQ(Stock::itemsMadeInSize(size2, kGi), QStringList());
    family(QStringLiteral("HQ.pants"), QStringLiteral("Pants"), m_folder, {QStringLiteral("2")});
    // A second family of the same name and size: the list holds names, so the two must give one
    // "Pants".
    family(QStringLiteral("HQ.pants2"), QStringLiteral("Pants"), m_folder, {QStringLiteral("2")});
    item({.k = QStringLiteral("HQ.top"),
          .name = QStringLiteral("Top"),
          .parent = m_folder,
          .size = size2});
    EXPECT_EQ(Stock::itemsMadeInSize(size2, kGi),
              QStringList({QStringLiteral("Pants"), QStringLiteral("Top")}));
    EXPECT_EQ(Stock::itemsMadeInSize(size2, QString()),
              QStringList({QStringLiteral("Gi"), QStringLiteral("Pants"), QStringLiteral("Top")}))
        << "a single item has no family of its own to leave out";
    Stock::giveUpItem(QStringLiteral("HQ.top"));
    EXPECT_EQ(Stock::itemsMadeInSize(size2, kGi), QStringList({QStringLiteral("Pants")}));
}

TEST_F(ItemSizesTest, AMemberIsOfferedTheFamilysItemInTheSizeRecordedAsTheirs)
{
    // Four values fill three rows because ?1, the size group, is used in each. The sizes are 2 for
    // HQ.m1, 1 for HQ.m2 and 5 for HQ.m3.
    db().execNative("INSERT INTO [member sizes] (db, k, memberk, sizegroup, sizek, deleted) "
                    "VALUES ('HQ', 'HQ.ms1', 'HQ.m1', ?1, ?2, NULL), "
                    "('HQ', 'HQ.ms2', 'HQ.m2', ?1, ?3, 45000), "
                    "('HQ', 'HQ.ms3', 'HQ.m3', ?1, ?4, NULL)",
                    {m_uniforms, uniformSize(QStringLiteral("2")), uniformSize(QStringLiteral("1")),
                     uniformSize(QStringLiteral("5"))});
    struct Case
    {
        const char* member;
        const char* item;
    };
    // HQ.m2's size 1 is one the family does have, as HQ.gi.1, so only the deleted record explains
    // the empty answer. HQ.m3 is the reverse: a live record, but no item to match.
    const Case cases[] = {
        {"HQ.m1", "HQ.gi.2"}, // size 2 recorded
        {"HQ.m2", ""},        // the record was given up
        {"HQ.m3", ""},        // the family is not made in size 5
        {"HQ.m4", ""},        // no size recorded
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stock::memberSizeItem(kGi, QLatin1String(c.member)), QLatin1String(c.item))
            << c.member;
    // The member's size record stays live here, so the item's own deletion is what empties the
    // answer.
    Stock::giveUpItem(QStringLiteral("HQ.gi.2"));
    EXPECT_EQ(Stock::memberSizeItem(kGi, QStringLiteral("HQ.m1")), QString())
        << "an item given up is not offered";
}

TEST_F(ItemSizesTest, ARecordGoneSinceItWasReadIsRefusedAndNothingIsWritten)
{
    // A rename, a save of the record's fields, names the record as a record window does.
    const Db::EditedRecord size{{}, {}, {}, QStringLiteral("size"), {}};
    // Each entry holds a label for the trace, the message expected and the write. The keys used
    // match no row the fixture inserts.
    const std::tuple<const char*, QString, std::function<void()>> writes[] = {
        {"rename", Db::recordGoneMessage(size),
         [] {
             Stock::renameSize({.key = QStringLiteral("HQ.nosize"),
                                .loadedName = QStringLiteral("S"),
                                .loadedOrder = 1,
                                .name = QStringLiteral("M"),
                                .listOrder = 1});
         }},
        {"remove", Db::recordGoneMessage(QStringLiteral("size")),
         [] { Stock::removeSize(QStringLiteral("HQ.nosize")); }},
        {"give up", Db::recordGoneMessage(QStringLiteral("item")),
         [] { Stock::giveUpItem(QStringLiteral("HQ.noitem")); }},
        {"found", Db::recordGoneMessage(QStringLiteral("item")),
         [] { Stock::foundFamily(QStringLiteral("HQ.noitem")); }},
    };
    // One snapshot serves all the writes, since none of them may change anything.
    const QString before = stored();
    for (const auto& [what, message, write] : writes) {
        SCOPED_TRACE(what);
        try {
            write();
            // Reached only when the write returns without throwing, which is itself the failure.
            ADD_FAILURE() << "the write of no record was taken";
        } catch (const Db::DbError& e) {
            // Only part of the text has to match, so the error may carry more around the message.
            EXPECT_TRUE(e.message().contains(message)) << e.message().toStdString();
        }
        EXPECT_EQ(stored(), before);
        // A refusal must also close its transaction, or the next write in the loop would start
        // inside it.
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(ItemSizesTest, EachFailingStatementOfAWriteLeavesEverythingAsStored)
{
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"add size", [&] { Stock::addSize(m_uniforms, QStringLiteral("Size 99"), 40); }},
        {"give up", [] { Stock::giveUpItem(QStringLiteral("HQ.gi.1")); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        // Taken anew for each write, because the one before has gone through by the end of its
        // turn and changed the rows.
        const QString before = stored();
        // The callback runs after a failure and checks that statements which had already succeeded
        // were undone with it.
        const int failed = failEachStatementInTurn(db(), write, [&](int failing) {
            EXPECT_EQ(stored(), before) << "statement " << failing;
        });
        // With fewer than two failures, no statement would have followed an earlier one, and the
        // undoing would not have been tried.
        EXPECT_GE(failed, 2) << "two statements, each of which failed once";
        // Shows that the write does change the snapshot once nothing fails, so the equal snapshots
        // above mean something.
        EXPECT_NE(stored(), before);
    }
}
