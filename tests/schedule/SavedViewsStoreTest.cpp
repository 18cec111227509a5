// The schedule window's saved views, without a window: a new view under the user, a view's
// display list replaced, and views renamed all or none; a view gone since is refused.
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "schedule/SavedViews.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/SchemaTest.h"

#include <functional>

class SavedViewsStoreTest : public SchemaTest
{
protected:
    // Both views belong to anna and have an empty updated column. The second one's spec holds a
    // bar itself, so a row of views() cannot be split at its bars.
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execNative("INSERT INTO views (db, k, type, memberk, name, spec) VALUES "
                        "('HQ', 'HQ.v1', 1, 'anna', 'Mornings', 'dHQ.north'), "
                        "('HQ', 'HQ.v2', 1, 'anna', 'Evenings', 'dHQ.south|sHQ.m1')");
    }
    // Each row ends in 1 or 0 for whether updated is filled. Deleted views are listed as well,
    // since deleted is not looked at, and a row with a Null in one of the joined columns would
    // drop out of the text.
    QString views()
    {
        return db()
            .scalarNative("SELECT group_concat(r, ';') FROM (SELECT k || '|' || memberk || '|' || "
                          "name || '|' || spec || '|' || (updated IS NOT NULL) AS r FROM views "
                          "ORDER BY id)")
            .toString();
    }
};

TEST_F(SavedViewsStoreTest, AViewIsAddedReplacedAndRenamed)
{
    const QString key = SavedViews::add("bob", "Kids", "dHQ.north|sHQ.m2");
    EXPECT_EQ(key, QStringLiteral("HQ.3"));
    SavedViews::replace("HQ.v1", "Mornings", "sHQ.m9");
    // Each entry holds the key, the name typed and the name that was shown. The spaces around
    // "Late" are trimmed. A view made a moment ago can be renamed by the key add() returned.
    SavedViews::rename({{"HQ.v2", "  Late  ", "Evenings"}, {key, "Juniors", "Kids"}});
    // Only the replaced view has its updated column filled: adding and renaming leave it empty.
    EXPECT_EQ(views(), QStringLiteral("HQ.v1|anna|Mornings|sHQ.m9|1;"
                                      "HQ.v2|anna|Late|dHQ.south|sHQ.m1|0;"
                                      "HQ.3|bob|Juniors|dHQ.north|sHQ.m2|0"));
}

TEST_F(SavedViewsStoreTest, AViewGoneSinceIsRefusedByNameAndNoViewIsRenamed)
{
    // The row stays in the table and is only marked, so a write that looked for the key alone
    // would still find it.
    db().execNative("UPDATE views SET deleted = 46100 WHERE k = 'HQ.v2'");
    // The refusal names a view by the name the caller passes, for a rename the one just typed
    // ("Dusk"). With an empty name it says "This view".
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"The view \"Evenings\"", [] { SavedViews::replace("HQ.v2", "Evenings", "dHQ.x"); }},
        {"The view \"Dusk\"",
         [] {
             // The first rename is valid and comes before the refused one, so it has to be taken
             // back for the views to stay as they were.
             SavedViews::rename({{"HQ.v1", "Dawn", "Mornings"}, {"HQ.v2", "Dusk", "Evenings"}});
         }},
        {"This view", [] { SavedViews::replace("HQ.gone", {}, "dHQ.x"); }},
    };
    const QString before = views();
    for (const auto& [named, write] : writes) {
        SCOPED_TRACE(named);
        try {
            write();
            ADD_FAILURE() << "a write of a view gone since was taken";
        } catch (const Db::RecordGoneError& e) {
            EXPECT_EQ(e.message(), QLatin1String(named) +
                                       QLatin1String(" was deleted elsewhere since it was shown "
                                                     "here, so nothing was saved."));
        }
        EXPECT_EQ(views(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

// Another desk renamed a view meanwhile: a rename or a deletion of it here is refused by name and
// nothing is written, unless the other desk gave it the very name typed here.
TEST_F(SavedViewsStoreTest, AViewRenamedElsewhereIsNeitherRenamedNorDeletedOverIt)
{
    struct Case
    {
        const char* what;
        const char* elsewhere;
        // A rename carries the typed name and the shown one, and the shown one is what the stored
        // name is checked against. A stored name equal to the typed one is let through too, as in
        // the last case.
        QList<SavedViews::Name> renamed;
        QList<SavedViews::Name> removed;
        const char* refused; // the start of the refusal; none: saved
        const char* stored;
    };
    const Case cases[] = {
        {"renamed here",
         "Zed",
         {{"HQ.v1", "Dawn", "Mornings"}},
         {},
         "The view \"Dawn\"",
         "HQ.v1|anna|Zed|dHQ.north|0"},
        {"deleted here",
         "Zed",
         {},
         {{"HQ.v1", "Mornings", "Mornings"}},
         "The view \"Mornings\"",
         "HQ.v1|anna|Zed|dHQ.north|0"},
        {"renamed here as there",
         "Dawn",
         {{"HQ.v1", "Dawn", "Mornings"}},
         {},
         nullptr,
         "HQ.v1|anna|Dawn|dHQ.north|0"},
    };
    // Also after a save refused for another cause (a trigger stands in for a full disk).
    for (const bool refusedFirst : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (refusedFirst ? ", after a refusal" : ""));
            // Beside a rename of another view, which is taken back with it.
            const QList<SavedViews::Name> renamed =
                c.renamed + QList<SavedViews::Name>{{"HQ.v2", "Late", "Evenings"}};
            if (refusedFirst) {
                // The trigger stops every update of a view, so it must be dropped before the other
                // desk's rename below, which is an update itself.
                db().execNative("CREATE TRIGGER refused BEFORE UPDATE ON views BEGIN SELECT "
                                "RAISE(ABORT, 'database or disk is full'); END");
                EXPECT_THROW(SavedViews::manage(renamed, c.removed), talvora::Error);
                db().execNative("DROP TRIGGER refused");
            }
            // The other desk's rename comes after the failed save, while the lists still hold
            // "Mornings" as the shown name. The second try has to notice the difference just as a
            // first try would.
            db().execNative("UPDATE views SET name = ? WHERE k = 'HQ.v1'",
                            {QLatin1String(c.elsewhere)});
            QString refusal;
            try {
                SavedViews::manage(renamed, c.removed);
            } catch (const Db::RecordChangedError& e) {
                // Only this kind of error is taken as a refusal; another one would leave the test
                // and fail it. An empty text afterwards means that the save went through.
                refusal = e.message();
            }
            if (c.refused) {
                EXPECT_TRUE(
                    refusal.startsWith(QLatin1String(c.refused) +
                                       " was changed elsewhere since it was shown here: its "
                                       "Name is no longer what was shown"))
                    << refusal.toStdString();
            } else {
                EXPECT_EQ(refusal, QString());
            }
            EXPECT_EQ(views().section(u';', 0, 0), QLatin1String(c.stored));
            // The second view was not touched elsewhere, so it becomes "Late" exactly when the
            // whole save is kept.
            EXPECT_EQ(views().section(u';', 1, 1), c.refused
                                                       ? "HQ.v2|anna|Evenings|dHQ.south|sHQ.m1|0"
                                                       : "HQ.v2|anna|Late|dHQ.south|sHQ.m1|0");
            EXPECT_FALSE(db().inTransaction());
            // The views live on through all six rounds, so both names are put back for the next
            // one.
            db().execNative("UPDATE views SET name = 'Mornings', deleted = NULL WHERE k = 'HQ.v1'");
            db().execNative("UPDATE views SET name = 'Evenings' WHERE k = 'HQ.v2'");
        }
}

TEST_F(SavedViewsStoreTest, EachFailingStatementOfARenameOrAnAddLeavesTheViews)
{
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"rename",
         [] {
             SavedViews::rename({{"HQ.v1", "Dawn", "Mornings"}, {"HQ.v2", "Dusk", "Evenings"}});
         }},
        {"add", [] { SavedViews::add("bob", "Kids", "dHQ.north"); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        // Taken anew for each write, because the rename before it went through in the end and
        // stays in the table.
        const QString before = views();
        // The write is repeated with a later statement failing each time, and the views are
        // compared after each failure. At the end it runs undisturbed, so the views must then
        // differ from before.
        const int failed = failEachStatementInTurn(db(), write, [&](int failing) {
            EXPECT_EQ(views(), before) << "statement " << failing;
        });
        EXPECT_GE(failed, 2) << "two statements, each failed once";
        EXPECT_NE(views(), before);
    }
}
