// One keyed row held for editing: loaded by key, started new, edits pending until save, the key
// of a new row, cancelling, a failed save that writes nothing and keeps the edits, and the
// restore after a caller's transaction took a save back.
#include "platform/db/RowEditor.h"

#include "platform/db/ChangedFields.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "tests/platform/db/RecordsetFixture.h"

class RowEditorTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        script("CREATE TABLE people (db TEXT, id INTEGER PRIMARY KEY AUTOINCREMENT, k TEXT,"
               " name TEXT, born REAL, active INTEGER DEFAULT 1, deleted REAL);"
               "INSERT INTO people (db, k, name, born) VALUES ('HQ', 'HQ.1', 'Ann', 45000);");
    }
    QStringList names()
    {
        return column(*open(QStringLiteral("SELECT name FROM people ORDER BY id")),
                      QStringLiteral("name"));
    }
};

TEST_F(RowEditorTest, LoadsARowByItsKeyAndSavesEditsOnlyWhenAsked)
{
    Db::RowEditor row(db(), QStringLiteral("people"), QStringLiteral("HQ.1"));
    ASSERT_TRUE(row.found());
    EXPECT_FALSE(row.isNew());
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(row.dateValue(QStringLiteral("born")).date(), QDate(2023, 3, 15));
    EXPECT_TRUE(row.boolValue(QStringLiteral("active")));

    row.setValue(QStringLiteral("name"), QStringLiteral("Anne"));
    EXPECT_TRUE(row.pending());
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Anne"));
    EXPECT_EQ(names(), QStringList({"Ann"}));
    EXPECT_EQ(row.save(), QStringLiteral("HQ.1"));
    EXPECT_FALSE(row.pending());
    EXPECT_EQ(names(), QStringList({"Anne"}));

    row.setValue(QStringLiteral("name"), QStringLiteral("Annie"));
    row.cancel();
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Anne"));
    EXPECT_EQ(names(), QStringList({"Anne"}));
}

TEST_F(RowEditorTest, KeysNamingNoRowFindNothingWhateverTheyHold)
{
    for (const QString& key : {QStringLiteral("HQ.9"), QString(), QStringLiteral("x' OR '1'='1")}) {
        SCOPED_TRACE(key.toStdString());
        Db::RowEditor row(db(), QStringLiteral("people"), key);
        EXPECT_FALSE(row.found());
        EXPECT_THROW(row.value(QStringLiteral("name")), Db::DbError);
    }
}

TEST_F(RowEditorTest, ANewRowIsWrittenOnlyBySaveAndGetsItsKey)
{
    Db::RowEditor row(db(), QStringLiteral("people"), QString());
    row.addNew();
    EXPECT_TRUE(row.isNew());
    row.setValue(QStringLiteral("db"), QStringLiteral("HQ"));
    row.setValue(QStringLiteral("name"), QStringLiteral("Bo"));
    EXPECT_EQ(names(), QStringList({"Ann"}));
    const QString key = row.save();
    EXPECT_EQ(key, QStringLiteral("HQ.2"));
    EXPECT_TRUE(row.found());
    EXPECT_FALSE(row.isNew());
    EXPECT_EQ(row.value(QStringLiteral("k")).toString(), key);
    EXPECT_EQ(scalar(QStringLiteral("SELECT k FROM people WHERE name='Bo'")).toString(), key);

    Db::RowEditor dropped(db(), QStringLiteral("people"), QString());
    dropped.addNew();
    dropped.setValue(QStringLiteral("name"), QStringLiteral("Cy"));
    dropped.cancel();
    EXPECT_FALSE(dropped.isNew());
    EXPECT_EQ(names(), QStringList({"Ann", "Bo"}));
}

TEST_F(RowEditorTest, AFailedSaveWritesNothingAndKeepsTheEdits)
{
    // Each statement of the save fails in turn, until the save has no statement left to fail.
    int failed = 0;
    for (int failing = 1; failing < 20; ++failing) {
        SCOPED_TRACE(failing);
        Db::RowEditor row(db(), QStringLiteral("people"), QString());
        row.addNew();
        row.setValue(QStringLiteral("db"), QStringLiteral("HQ"));
        row.setValue(QStringLiteral("name"), QStringLiteral("Di"));
        db().failStatement(failing);
        try {
            row.save();
            db().clearFailure();
            break;
        } catch (const Db::DbError&) {
            ++failed;
        }
        db().clearFailure();
        EXPECT_EQ(names(), QStringList({"Ann"}));
        EXPECT_TRUE(row.isNew());
        EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Di"));
        const QString key = row.save();
        EXPECT_EQ(key, QStringLiteral("HQ.") +
                           scalar(QStringLiteral("SELECT max(id) FROM people")).toString());
        EXPECT_EQ(names(), QStringList({"Ann", "Di"}));
        script("DELETE FROM people WHERE name='Di'");
    }
    EXPECT_GE(failed, 3); // the insert, the key and the commit at least
}

TEST_F(RowEditorTest, ASaveTakenBackByTheCallersTransactionIsForgottenOnRestore)
{
    struct Case
    {
        const char* what;
        QString key; // empty: a new row
    };
    for (const Case& c : {Case{"new row", QString()}, Case{"stored row", QStringLiteral("HQ.1")}}) {
        SCOPED_TRACE(c.what);
        Db::RowEditor row(db(), QStringLiteral("people"), c.key);
        if (c.key.isEmpty()) {
            row.addNew();
            row.setValue(QStringLiteral("db"), QStringLiteral("HQ"));
        }
        row.setValue(QStringLiteral("name"), QStringLiteral("Di"));
        const Db::RowEditor::Snapshot before = row.snapshot();
        {
            Db::Transaction outer(db());
            row.save();
        } // rolled back
        row.restore(before);
        EXPECT_EQ(names(), QStringList({"Ann"}));
        EXPECT_EQ(row.key(), c.key);
        EXPECT_EQ(row.isNew(), c.key.isEmpty());
        EXPECT_TRUE(row.pending());
        EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Di"));
        // The retry writes the row once.
        row.save();
        EXPECT_EQ(names(), c.key.isEmpty() ? QStringList({"Ann", "Di"}) : QStringList({"Di"}));
        script("DELETE FROM people WHERE name='Di' AND k<>'HQ.1'; "
               "UPDATE people SET name='Ann' WHERE k='HQ.1'");
    }
}

// A save taken back, then another desk's change, then the save again: only the edit is written,
// on condition of the value it was made from.
TEST_F(RowEditorTest, ASaveAgainAfterARefusedOneNeverWritesOverAChangeMadeElsewhere)
{
    struct Case
    {
        const char* what;
        const char* elsewhere; // run before the refused save, or after it
        bool beforeRefusal;
        const char* refusedField; // the refusal's field; none: saved
        const char* stored;       // name and born as stored in the end
    };
    const Case cases[] = {
        {"another field, before the refusal", "UPDATE people SET born = 45100", true, nullptr,
         "Di|45100.0"},
        {"another field, after it", "UPDATE people SET born = 45100", false, nullptr, "Di|45100.0"},
        {"the same field", "UPDATE people SET name = 'Bea'", false, "Name", "Bea|45000.0"},
        {"the same field to the same value", "UPDATE people SET name = 'Di'", false, nullptr,
         "Di|45000.0"},
        {"the same field cleared", "UPDATE people SET name = NULL", false, "Name", "|45000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Db::RowEditor row(db(), QStringLiteral("people"), QStringLiteral("HQ.1"));
        row.setFieldLabels({{QStringLiteral("name"), QStringLiteral("Name")}});
        row.setValue(QStringLiteral("name"), QStringLiteral("Di"));
        if (c.beforeRefusal)
            script(c.elsewhere);
        const Db::RowEditor::Snapshot before = row.snapshot();
        {
            Db::Transaction refused(db());
            row.save();
        } // rolled back, as a save of the caller that failed after this part
        row.restore(before);
        if (!c.beforeRefusal)
            script(c.elsewhere);
        // The window sets what it shows again: the untouched date as it was read.
        row.setValue(QStringLiteral("born"), 45000);
        QString refusal;
        try {
            row.save();
        } catch (const Db::RecordChangedError& changed) {
            refusal = changed.field();
        } catch (const Db::RecordElsewhereError& other) {
            refusal = other.message();
        }
        EXPECT_EQ(refusal, QLatin1String(c.refusedField ? c.refusedField : ""));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ifnull(name, '') || '|' || born FROM people "
                                        "WHERE k = 'HQ.1'"))
                      .toString(),
                  QLatin1String(c.stored));
        script("UPDATE people SET name = 'Ann', born = 45000");
    }
}

// A window that cannot show a stored value as it is (a Null shown as a default, a text cut to
// its box) writes it only when the user changed what it shows.
TEST_F(RowEditorTest, AColumnLeftAsShownIsNeverWrittenWhateverItShowed)
{
    const QString whole(100000, u'x');
    db().execNative("UPDATE people SET name = ?, active = NULL", {whole});
    const auto stored = [this] {
        return scalar(QStringLiteral("SELECT length(name) || '|' || ifnull(active, 'null') FROM "
                                     "people"))
            .toString();
    };
    Db::RowEditor row(db(), QStringLiteral("people"), QStringLiteral("HQ.1"));
    // What the window shows: the start of the name, and the tick box ticked for Null.
    const auto setsShown = [&](const QString& name, bool active) {
        row.setValue(QStringLiteral("name"), name);
        row.setValue(QStringLiteral("active"), active);
    };
    row.noteShown([&] { setsShown(whole.left(32767), true); });
    EXPECT_FALSE(row.pending()) << "noting sets nothing";

    setsShown(whole.left(32767), true);
    row.setValue(QStringLiteral("born"), 45100);
    row.save();
    EXPECT_EQ(stored(), "100000|null") << "left as shown";

    setsShown(whole.left(32767), false);
    row.save();
    EXPECT_EQ(stored(), "100000|0") << "the tick taken off";
    setsShown(whole.left(32767), true);
    row.save();
    EXPECT_EQ(stored(), "100000|1") << "ticked again: what it showed since the save is the edit";
    setsShown(QStringLiteral("Ann"), true);
    row.save();
    EXPECT_EQ(stored(), "3|1");
}

TEST_F(RowEditorTest, ARowGoneSinceItWasReadIsRefusedByNameAndLeftAsStored)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* stored; // the row's name and stamp once refused
    } cases[] = {
        {"deleted outright", "DELETE FROM people WHERE k = 'HQ.1'", ""},
        {"stamped deleted", "UPDATE people SET deleted = 46000 WHERE k = 'HQ.1'", "Ann|46000.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script("DELETE FROM people; INSERT INTO people (db, k, name) VALUES ('HQ', 'HQ.1', "
               "'Ann');");
        Db::RowEditor row(db(), QStringLiteral("people"), QStringLiteral("HQ.1"));
        row.setRecordName(QStringLiteral("supplier"), {QStringLiteral("name")});
        row.setValue(QStringLiteral("name"), QStringLiteral("Di"));
        EXPECT_TRUE(row.goneRefusal().isEmpty());
        {
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(c.elsewhere));
        }
        try {
            row.save();
            ADD_FAILURE() << "a gone row was saved";
        } catch (const Db::RecordGoneError& e) {
            // Named as it was read, not as typed since.
            EXPECT_EQ(e.message(),
                      QStringLiteral("The supplier \"Ann\" was deleted elsewhere "
                                     "since it was shown here, so nothing was saved."));
        }
        const QString refusal = row.goneRefusal();
        EXPECT_TRUE(refusal.startsWith(QLatin1String("The supplier \"Ann\" was deleted")));
        // A later save is refused alike, whatever the editor holds, and writes nothing.
        try {
            row.save();
            ADD_FAILURE() << "a gone row was saved the second time";
        } catch (const Db::RecordGoneError& e) {
            EXPECT_EQ(e.message(), refusal);
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(name || '|' || coalesce(deleted, "
                                        "'')) FROM people"))
                      .toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(db().transactionLevel(), 0);
    }
}
