// A record window's save of the fields the user changed: what another connection changed
// meanwhile in other fields stays, a field changed meanwhile refuses the save by name, a gone
// record refuses it as gone, and money, dates and Null are compared as stored.
#include "platform/db/ChangedFields.h"

#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <QDate>

namespace {

// Each test plays two users of one row: m_loaded is what the window read, elsewhere() writes
// behind its back, and save() then tries the window's edits. contents() shows what the database
// holds afterwards.
class ChangedFieldsTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, since db() is used right after it.
        TalvoraTest::SetUp();
        db().execScript(QStringLiteral(
            "CREATE TABLE places (k TEXT PRIMARY KEY, name TEXT, phone TEXT, fax TEXT, "
            "price REAL, due REAL, deleted REAL);"
            "CREATE TABLE notes (note TEXT);"
            "INSERT INTO places (k, name, phone, fax, price, due) VALUES "
            "('P.1', 'Hall', '555', NULL, 15, 46000.5);"));
        // Read once the row is in, and before a test changes it elsewhere: these are the values a
        // save later holds against the stored ones.
        m_loaded = storedFields(db(), record(), columns());
    }

    // Table, key column and key value find the row; the last two, the kind of record and its name,
    // are the words a refusal uses, as in The location "Hall".
    static Db::EditedRecord record()
    {
        return {QStringLiteral("places"), QStringLiteral("k"), QStringLiteral("P.1"),
                QStringLiteral("location"), QStringLiteral("Hall")};
    }
    // The order matters: edits() pairs these columns by position with its labels and with
    // m_loaded.
    static QStringList columns()
    {
        return {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("fax"),
                QStringLiteral("price"), QStringLiteral("due")};
    }

    // The window's fields as loaded, with the given new values by column.
    std::vector<Db::FieldEdit> edits(const QVariantMap& values) const
    {
        const QStringList labels{QStringLiteral("Name"), QStringLiteral("Phone"),
                                 QStringLiteral("Fax"), QStringLiteral("Price"),
                                 QStringLiteral("Due")};
        std::vector<Db::FieldEdit> fields;
        // A column not in the given values gets its loaded value as the new one too, which makes
        // it unchanged. Given phone 556 alone, phone goes from 555 to 556 and the other four stay
        // equal on both sides.
        for (int i = 0; i < columns().size(); ++i) {
            const QVariant loaded = m_loaded.value(i);
            fields.push_back({columns()[i], labels[i], loaded,
                              values.contains(columns()[i]) ? values[columns()[i]] : loaded});
        }
        return fields;
    }

    // Writes over a second connection to the same database, as another user would, so the test's
    // own connection has no part in the change.
    void elsewhere(const QString& sql)
    {
        Db::Connection second;
        second.open(db().connectionString());
        second.execNative(sql);
    }

    // Puts the row and the number of notes into one text; the fresh row reads
    // Hall|555||15.0|46000.5||0. In SQL a Null joined to text makes the whole text Null, hence the
    // coalesce on columns that may be empty. Price and due have none and must hold a value.
    QString contents()
    {
        return db()
            .scalarNative(QStringLiteral(
                "select coalesce(name,'') || '|' || coalesce(phone,'') || '|' || "
                "coalesce(fax,'') || '|' || price || '|' || due || '|' || coalesce(deleted,'') "
                "|| '|' || (select count(*) from notes) from places"))
            .toString();
    }

    // A save of two statements: a note, then the record's changed fields.
    int save(const QVariantMap& values)
    {
        // When updateChanged throws, commit is never reached and the note must vanish with the
        // rest. The note is there to show that a refusal undoes the whole transaction and not just
        // its own update.
        Db::Transaction transaction(db());
        db().execute(QStringLiteral("insert into notes (note) values ('saved')"));
        const int written = Db::updateChanged(db(), record(), edits(values));
        transaction.commit();
        return written;
    }

    // A test that puts the row back must read this again, or its edits start from old values.
    QVariantList m_loaded;
};

TEST_F(ChangedFieldsTest, OnlyTheChangedFieldsAreWrittenAndAChangeElsewhereStays)
{
    // Writing every field as loaded would put back the empty fax and the price of 15. The 777 and
    // 16.0 expected below show that phone alone was written.
    elsewhere(QStringLiteral("update places set fax='777', price=16 where k='P.1'"));
    EXPECT_EQ(save({{QStringLiteral("phone"), QStringLiteral("556")}}), 1);
    EXPECT_EQ(contents(), QStringLiteral("Hall|556|777|16.0|46000.5||1"));
}

TEST_F(ChangedFieldsTest, NothingChangedWritesNoField)
{
    // Phone differs from what was loaded, yet the user did not touch it, so the save is neither
    // refused nor allowed to put 555 back.
    elsewhere(QStringLiteral("update places set phone='999' where k='P.1'"));
    // The same values as loaded, carried as the window carries them.
    EXPECT_EQ(save({{QStringLiteral("price"), QVariant::fromValue(Db::Currency::fromRaw(150000))},
                    {QStringLiteral("due"), QVariant(Db::fromSerial(46000.5))}}),
              0);
    // The last 1 is the note: a save with no field to write still commits its other statement.
    EXPECT_EQ(contents(), QStringLiteral("Hall|999||15.0|46000.5||1"));
}

TEST_F(ChangedFieldsTest, AFieldChangedMeanwhileRefusesTheSaveNamingRecordAndField)
{
    // In the first case the name is edited as well, but phone alone was changed elsewhere, so
    // phone is the field named and the new name must not be written either.
    const struct
    {
        const char* what;
        const char* elsewhere;
        QVariantMap values;
        const char* field;
    } cases[] = {
        {"text",
         "update places set phone='999' where k='P.1'",
         {{QStringLiteral("name"), QStringLiteral("Big Hall")},
          {QStringLiteral("phone"), QStringLiteral("556")}},
         "Phone"},
        {"Null set meanwhile",
         "update places set fax='777' where k='P.1'",
         {{QStringLiteral("fax"), QStringLiteral("778")}},
         "Fax"},
        {"money",
         "update places set price=15.5 where k='P.1'",
         {{QStringLiteral("price"), QVariant::fromValue(Db::Currency::fromRaw(170000))}},
         "Price"},
        {"date",
         "update places set due=46001 where k='P.1'",
         {{QStringLiteral("due"), QVariant(QDate(2026, 1, 1))}},
         "Due"},
        {"cleared meanwhile",
         "update places set phone=NULL where k='P.1'",
         {{QStringLiteral("phone"), QStringLiteral("556")}},
         "Phone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execScript(QStringLiteral("delete from places; delete from notes; insert into places "
                                       "(k, name, phone, fax, price, due) values "
                                       "('P.1', 'Hall', '555', NULL, 15, 46000.5);"));
        // Must stand between the fresh row and the change elsewhere. Read later, it would already
        // hold the other user's value and there would be nothing to refuse.
        m_loaded = storedFields(db(), record(), columns());
        elsewhere(QString::fromLatin1(c.elsewhere));
        // Taken after the change elsewhere, so the comparison at the end proves both that the
        // other user's value survives and that no note was left behind.
        const QString before = contents();
        try {
            save(c.values);
            ADD_FAILURE() << "a field changed meanwhile was overwritten";
        } catch (const Db::RecordChangedError& e) {
            // The field is named by its label on screen, Phone, and not by its column, phone.
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
            EXPECT_TRUE(e.message().contains(QStringLiteral("The location \"Hall\"")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("its %1 ").arg(c.field)))
                << e.message().toStdString();
        }
        EXPECT_EQ(contents(), before);
        // A transaction left open would carry over into the next case.
        EXPECT_EQ(db().transactionLevel(), 0);
    }
}

// Even with no field to write, the save must find that the row is gone; returning 0 would look the
// same as a save where nothing had changed.
TEST_F(ChangedFieldsTest, AGoneRecordIsRefusedAsGoneWhateverChanged)
{
    const struct
    {
        const char* what;
        QVariantMap values;
    } cases[] = {
        {"a field changed", {{QStringLiteral("phone"), QStringLiteral("556")}}},
        {"nothing changed", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        elsewhere(QStringLiteral("delete from places"));
        try {
            save(c.values);
            ADD_FAILURE() << "a save to a deleted record was not refused";
        } catch (const Db::RecordChangedError&) {
            ADD_FAILURE() << "a deleted record was told as changed";
        } catch (const Db::RecordGoneError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("location")))
                << e.message().toStdString();
        }
        EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from notes")).toInt(), 0);
    }
}

TEST_F(ChangedFieldsTest, ValuesCompareAsStored)
{
    // Raw money counts ten-thousandths, so 150000 is 15 and 150100 is 15.01. Null equals empty
    // text but not zero, and true equals both 1 and -1.
    const struct
    {
        const char* what;
        QVariant a;
        QVariant b;
        bool same;
    } cases[] = {
        {"money and REAL", QVariant::fromValue(Db::Currency::fromRaw(150000)), QVariant(15.0),
         true},
        {"money and whole number", QVariant::fromValue(Db::Currency::fromRaw(150000)),
         QVariant(qlonglong(15)), true},
        {"a cent apart", QVariant::fromValue(Db::Currency::fromRaw(150100)), QVariant(15.0), false},
        {"date and serial", QVariant(QDate(2025, 12, 8)),
         QVariant(Db::toSerial(QDate(2025, 12, 8))), true},
        {"Null and empty text", QVariant(), QVariant(QString()), true},
        {"Null and text", QVariant(), QVariant(QStringLiteral("a")), false},
        {"Null and zero", QVariant(), QVariant(0), false},
        {"key as text and as number", QVariant(QStringLiteral("12")), QVariant(qlonglong(12)),
         true},
        {"text and number", QVariant(QStringLiteral("12a")), QVariant(qlonglong(12)), false},
        {"texts by case", QVariant(QStringLiteral("Hall")), QVariant(QStringLiteral("hall")),
         false},
        {"true and 1", QVariant(true), QVariant(qlonglong(1)), true},
        {"true and -1", QVariant(true), QVariant(qlonglong(-1)), true},
        {"false and -1", QVariant(false), QVariant(qlonglong(-1)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Db::sameStored(c.a, c.b), c.same);
        // Asked both ways round, since the answer must not depend on which side holds the stored
        // value.
        EXPECT_EQ(Db::sameStored(c.b, c.a), c.same);
    }
}

// A window that shows a stored Null as 0, or a tick box whose file holds -1: only the fields
// changed since they were shown are written, each on condition it is as stored.
TEST_F(ChangedFieldsTest, AFieldLeftAsShownIsNotWrittenAndATickBoxMatchesAnyTrue)
{
    db().execScript(QStringLiteral("CREATE TABLE rooms (k TEXT PRIMARY KEY, room TEXT, rent REAL, "
                                   "open INTEGER, deleted REAL);"
                                   "INSERT INTO rooms VALUES ('R.1', 'Mat', NULL, -1, NULL);"));
    const Db::EditedRecord room{QStringLiteral("rooms"), QStringLiteral("k"), QStringLiteral("R.1"),
                                QStringLiteral("room"), QStringLiteral("Mat")};
    const QVariantList stored = storedFields(
        db(), room, {QStringLiteral("room"), QStringLiteral("rent"), QStringLiteral("open")});
    // What the window displays for the stored Mat, Null and -1. Null and 0.0 do not compare as the
    // same, so without this list the untouched rent would count as edited.
    const QVariantList shown{QStringLiteral("Mat"), 0.0, true};
    // Rent always goes from its stored Null to 0.0, and open starts from true although the row
    // holds -1, so its check against the row must accept any true value.
    const auto fields = [&](const QString& name, bool open) {
        return std::vector<Db::FieldEdit>{
            {QStringLiteral("room"), QStringLiteral("Name"), stored[0], name},
            {QStringLiteral("rent"), QStringLiteral("Rent"), stored[1], 0.0},
            {QStringLiteral("open"), QStringLiteral("Open"), true, open}};
    };
    // Null is spelled out as null, to tell it from a rent of 0.
    const auto row = [this] {
        return db()
            .scalarNative(QStringLiteral("select room || '|' || ifnull(rent, 'null') || '|' || "
                                         "open from rooms"))
            .toString();
    };
    EXPECT_EQ(Db::editedFields(fields(QStringLiteral("Mat"), true), shown).size(), 0u);
    // The two fields written are room and open; rent still equals what was shown and is left out.
    EXPECT_EQ(Db::updateEdited(db(), room, fields(QStringLiteral("Big Mat"), false), shown), 2);
    EXPECT_EQ(row(), QStringLiteral("Big Mat|null|0")) << "the rent shown as 0 stays Null";

    db().execNative(QStringLiteral("delete from rooms"));
    try {
        // Nothing differs from what was shown, and the missing row is refused all the same.
        Db::updateEdited(db(), room, fields(QStringLiteral("Mat"), true), shown);
        ADD_FAILURE() << "a save to a deleted record was not refused";
    } catch (const Db::RecordGoneError& e) {
        // The name in the message comes from the record as described above, Mat, though the row
        // was called Big Mat by the time it was deleted.
        EXPECT_EQ(e.message(), QStringLiteral("The room \"Mat\" was deleted elsewhere since it was "
                                              "shown here, so nothing was saved."));
    }
}

} // namespace
