// The Sizes page of the member window for real: the size groups with the member's sizes, and
// what the member save writes when a size is chosen, changed or cleared.
#include "members/ui/SizesTab.h"

#include "core/DataLinks.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/members/TableRows.h"

namespace {

// Each test runs on rows that SetUp writes afresh. It opens Ann's window on the Sizes page, edits
// the size column through the grid's model, saves with dosave() and compares the table, read back
// as text, with the expected rows. A live row has Null in deleted. A size given up is stamped with
// the time instead of being removed, so the tests can see both what was added and what was ended.
class SizesTabTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // In place of the delivered scales: Uniforms S, M, L; Belts 1, 2 (3 taken off the scale);
        // Gloves has only a size taken off. Ann wears M, and was a 1 in belts once (stamped).
        Db::Connection& conn = db();
        conn.execNative(QStringLiteral("DELETE FROM sizes"));
        conn.execNative(QStringLiteral("DELETE FROM sizegroups"));
        conn.execNative(QStringLiteral(
            "INSERT INTO sizegroups (db, k, Description) VALUES ('HQ','HQ.g1','Uniforms'),"
            "('HQ','HQ.g2','Belts'), ('HQ','HQ.g3','Gloves')"));
        // The L row goes in before the M row although its listorder is higher, so a drop-down
        // filled in insertion order would read S, L, M and fail the first test.
        conn.execNative(
            QStringLiteral("INSERT INTO sizes (db, k, sizegroup, size, listorder, deleted) VALUES "
                           "('HQ','HQ.s1','HQ.g1','S',1,NULL), ('HQ','HQ.s3','HQ.g1','L',3,NULL),"
                           "('HQ','HQ.s2','HQ.g1','M',2,NULL), ('HQ','HQ.s4','HQ.g2','1',1,NULL),"
                           "('HQ','HQ.s5','HQ.g2','2',2,NULL), ('HQ','HQ.s6','HQ.g2','3',3,45000),"
                           "('HQ','HQ.s7','HQ.g3','One size',1,45000)"));
        // HQ.9 is another member's live belt size. A read that forgot to filter by member would
        // show it as Ann's.
        conn.execNative(QStringLiteral(
            "INSERT INTO [member sizes] (db, k, memberk, sizegroup, sizek, deleted) VALUES "
            "('HQ','HQ.7','HQ.m1','HQ.g1','HQ.s2',NULL), ('HQ','HQ.8','HQ.m1','HQ.g2','HQ.s4',"
            "45500.5), ('HQ','HQ.9','HQ.m2','HQ.g2','HQ.s5',NULL)"));
        // The rows above went straight into the tables, so the shared lists are read again before
        // a window opens.
        DataLinks::reloadlists();
        // The fixed time makes the stamps exact: 45612 is the day number of 16 November 2024, and
        // nine hours are 9/24 = 0.375 of a day.
        Clock::setFixed(QDateTime(QDate(2024, 11, 16), QTime(9, 0))); // serial 45612.375
    }

    frmStudent* annOnSizes()
    {
        frmStudent* ann = open(annKey());
        ann->selecttab(frmStudent::Sizes);
        return ann;
    }
    static Grid& grid(frmStudent* window) { return child<GridView>(window, "tlstsizes")->grid(); }
    // Finds the row by key because the list does not stand in key order: Belts (HQ.g2) is row 0
    // and Uniforms (HQ.g1) row 1. A group that is not listed, such as HQ.g3, gives -1.
    static int rowOfGroup(frmStudent* window, const QString& group)
    {
        Grid& g = grid(window);
        for (int row = 0; row < g.rowCount(); ++row) {
            if (g.text(row, "k") == group)
                return row;
        }
        return -1;
    }
    // A size chosen in the group's drop-down ("" the blank choice), as its editor writes it.
    static void choose(frmStudent* window, const QString& group, const QString& size)
    {
        Grid& g = grid(window);
        g.flushView();
        // Column 2 holds the size. The value written is the size's key, not its text, so M is
        // chosen with "HQ.s2".
        g.itemModel()->setData(g.itemModel()->indexOfRow(rowOfGroup(window, group), 2), size,
                               Qt::EditRole);
    }

    // Ann's rows as key|group|size|deleted, in insertion order; Null shows as "-".
    QStringList stored()
    {
        // Stamped rows are read too, so a test notices when one is altered or lost.
        return TableRows::read(db(), QStringLiteral("SELECT k, sizegroup, sizek, deleted FROM "
                                                    "[member sizes] WHERE memberk='HQ.m1' "
                                                    "ORDER BY id"));
    }
    // The first row added gets HQ.4. This holds only while no other row has been added since
    // SetUp, as the number follows the table's id.
    QString newKey(int rank) const
    {
        // Rows come after the three of the fixture.
        return QStringLiteral("HQ.%1").arg(3 + rank);
    }
};

TEST_F(SizesTabTest, EveryGroupWithASizeIsListedWithTheMembersSizeChosen)
{
    frmStudent* ann = annOnSizes();
    Grid& g = grid(ann);
    ASSERT_EQ(g.rowCount(), 2) << "Gloves has no size left";
    // The groups are in order of their names; by key, Uniforms would come first.
    EXPECT_EQ(g.text(0, "sizegroup"), QStringLiteral("Belts"));
    EXPECT_EQ(g.text(1, "sizegroup"), QStringLiteral("Uniforms"));
    EXPECT_EQ(g.text(0, "size"), QString()) << "a stamped size is no size";
    EXPECT_EQ(g.text(1, "size"), QStringLiteral("HQ.s2"));
    // oldsize keeps the size as stored, beside the size that the user edits.
    EXPECT_EQ(g.text(1, "oldsize"), QStringLiteral("HQ.s2"));
    // The cell holds the key HQ.s2 but shows the text that the drop-down list has for it.
    EXPECT_EQ(g.cellView(1, 2).text, QStringLiteral("M"));
    const GridDropDownList* list = g.cellView(1, 2).look.list;
    ASSERT_NE(list, nullptr);
    QStringList choices;
    for (int i = 0; i < list->count(); ++i)
        choices << list->item(i).text;
    EXPECT_EQ(choices, (QStringList{"", "S", "M", "L"})) << "in scale order, after no size";
    // Filling the list must not count as an edit.
    EXPECT_FALSE(ann->tabinfo().changed(frmStudent::Sizes));
}

TEST_F(SizesTabTest, TheSaveWritesOnlyTheGroupsWhoseSizeChanged)
{
    // Ann's two rows: the live HQ.7 first, then the stamped HQ.8, which none of the cases may
    // touch.
    const QStringList before = stored();
    const struct
    {
        const char* why;
        const char* group;
        const char* size;
        // %1 takes the key of the new row, which is known only after the save.
        QStringList added;    // rows after the fixture's, in order
        QStringList replaced; // the fixture's rows as they end
    } cases[] = {
        {"a first choice in a group", "HQ.g2", "HQ.s5", {"%1|HQ.g2|HQ.s5|-"}, before},
        {"a change stamps the live row",
         "HQ.g1",
         "HQ.s3",
         {"%1|HQ.g1|HQ.s3|-"},
         {"HQ.7|HQ.g1|HQ.s2|45612.375", before.at(1)}},
        {"clearing only stamps", "HQ.g1", "", {}, {"HQ.7|HQ.g1|HQ.s2|45612.375", before.at(1)}},
        {"the same size again", "HQ.g1", "HQ.s2", {}, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        frmStudent* ann = annOnSizes();
        choose(ann, QLatin1String(c.group), QLatin1String(c.size));
        // This holds for the last case too, where the same size is written again. The page counts
        // as changed, and it is the save that finds nothing to write.
        ASSERT_TRUE(ann->tabinfo().changed(frmStudent::Sizes));
        ASSERT_TRUE(ann->dosave());
        QStringList expected = c.replaced;
        // The key is built from the highest id instead of newKey(), because rows deleted after
        // earlier cases may have used up numbers.
        const qint64 last =
            db().scalarNative(QStringLiteral("SELECT max(id) FROM [member sizes]")).toLongLong();
        for (const QString& row : c.added)
            expected << row.arg(QStringLiteral("HQ.%1").arg(last));
        EXPECT_EQ(stored(), expected);
        // After a save oldsize must follow the new size, or the next save would compare with a
        // size no longer stored.
        EXPECT_EQ(grid(ann).text(rowOfGroup(ann, QLatin1String(c.group)), "oldsize"),
                  QLatin1String(c.size));

        // Back to the fixture for the next case.
        ann->close();
        settle();
        // The fixture's rows have ids 1 to 3, so this removes just what the case added. HQ.7 is
        // the one fixture row that a case stamps, so clearing its stamp completes the reset.
        db().execNative(QStringLiteral("DELETE FROM [member sizes] WHERE id > 3"));
        db().execNative(QStringLiteral("UPDATE [member sizes] SET deleted=NULL WHERE k='HQ.7'"));
        ASSERT_EQ(stored(), before);
    }
}

TEST_F(SizesTabTest, ASizeChosenSavedAndClearedEndsWithNoLiveRowAndKeepsEarlierStamps)
{
    frmStudent* ann = annOnSizes();
    choose(ann, QStringLiteral("HQ.g2"), QStringLiteral("HQ.s5"));
    ASSERT_TRUE(ann->dosave());
    const QString inserted = stored().last().section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(inserted, newKey(1)) << "keyed db.id by the save";

    // 5400 seconds are 1.5 hours, or 0.0625 of a day, so the second stamp is 45612.375 + 0.0625 =
    // 45612.4375.
    Clock::advance(5400);
    // Clearing in the same window works only if the first save made HQ.s5 the old size.
    choose(ann, QStringLiteral("HQ.g2"), QString());
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(stored(), (QStringList{"HQ.7|HQ.g1|HQ.s2|-", "HQ.8|HQ.g2|HQ.s4|45500.5",
                                     inserted + QStringLiteral("|HQ.g2|HQ.s5|45612.4375")}));
}

TEST_F(SizesTabTest, ASaveWithoutASizeChangeWritesNoSizeRow)
{
    frmStudent* ann = annOnSizes();
    choose(ann, QStringLiteral("HQ.g1"), QStringLiteral("HQ.s1"));
    // Back to the stored size: the group was edited twice but ends where it began.
    choose(ann, QStringLiteral("HQ.g1"), QStringLiteral("HQ.s2"));
    const QStringList before = stored();
    // With this trigger an insert fails the save, so a true result shows that none was tried. The
    // comparison after it rules out a stamp.
    db().execNative(
        QStringLiteral("CREATE TEMP TRIGGER sizes_written AFTER INSERT ON [member sizes] BEGIN "
                       "SELECT RAISE(ABORT, 'a size row was written'); END"));
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(stored(), before);
}

TEST_F(SizesTabTest, AFailingSizeStatementTakesBackTheWholeSave)
{
    frmStudent* ann = annOnSizes();
    choose(ann, QStringLiteral("HQ.g1"), QStringLiteral("HQ.s3"));
    choose(ann, QStringLiteral("HQ.g2"), QStringLiteral("HQ.s5"));
    const QStringList before = stored();
    // The second insert fails: the first group's stamp and insert go back with it.
    db().execNative(QStringLiteral(
        "CREATE TEMP TRIGGER no_belts BEFORE INSERT ON [member sizes] WHEN NEW.sizegroup = "
        "'HQ.g2' BEGIN SELECT RAISE(ABORT, 'belts are out'); END"));
    // Drops earlier messages, so the count below is of the failed save alone.
    dialogs().clear();
    EXPECT_FALSE(ann->dosave());
    EXPECT_EQ(stored(), before);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().at(0).text.contains(QStringLiteral("sizes")));
    // Had oldsize moved on to HQ.s3, the retry below would see no difference and skip the group.
    EXPECT_EQ(grid(ann).text(rowOfGroup(ann, QStringLiteral("HQ.g1")), "oldsize"),
              QStringLiteral("HQ.s2"))
        << "the list still holds what is stored";
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Sizes));

    db().execNative(QStringLiteral("DROP TRIGGER no_belts"));
    // The retry uses the choices still in the window; nothing is chosen again.
    ASSERT_TRUE(ann->dosave());
    // One new row for each group. Stamping HQ.7 changes a row but adds none.
    EXPECT_EQ(stored().size(), before.size() + 2);
}

} // namespace
