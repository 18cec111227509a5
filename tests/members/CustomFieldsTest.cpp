// The school's own member fields without a window: definitions stored as typed, values written
// by update first and inserted only when not empty, Yes/No states, dates kept in one form
// whatever the locale, renames and marks that reach every table, names with apostrophes.
#include "members/customfields.h"

#include "members/customfieldmarks.h"
#include "members/fieldhandler.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "tests/members/OwedRows.h"
#include "tests/support/SchemaTest.h"

#include <QLocale>

namespace {

using namespace customfields;

// Ann (HQ.m1) and Ben (HQ.m2) are seeded with one definition for each field type from 1 to 5, but
// with no values, so a test that needs stored values inserts them itself. Tests fill the grid,
// change it through Grid, call savevalues or fieldhandler, then read the tables back with SQL to
// see what was really written.
class CustomFieldsTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execNative(
            QStringLiteral("INSERT INTO members (db, k, [Given Names], Surname, active) VALUES "
                           "('HQ','HQ.m1','Ann','Lee',1), ('HQ','HQ.m2','Ben','Ode',1)"));
        // Types 1 to 5 are matched to their editors in FieldsAreListedByNameWithTheirEditors:
        // text, date, check box, whole number and drop-down. The names go in out of alphabetical
        // order, so the sorted listing there proves something.
        db().execNative(
            QStringLiteral("INSERT INTO [meta-field] (db, metak, type, name) VALUES "
                           "('HQ','HQ.t',1,'Nickname'), ('HQ','HQ.d',2,'Medical check'), "
                           "('HQ','HQ.y',3,'Allergies checked'), ('HQ','HQ.n',4,'Belt size'), "
                           "('HQ','HQ.l',5,'Shoe brand')"));
        // The mandatory list is not part of the fixture, so it is read again from the newly seeded
        // tables; otherwise marks made by an earlier test could show up here.
        fieldhandler::loadmandatory();
        // The columns must exist before filllist or addfield puts rows in the grid.
        setupcolumns(grid);
    }
    // The row is looked up by name at each use because positions follow the sorted names.
    // ADD_FAILURE does not stop the test, so after a wrong name the caller carries on with -1.
    int rowOf(const QString& name)
    {
        for (int row = 0; row < grid.rowCount(); ++row) {
            if (grid.text(row, kNameKey) == name)
                return row;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    // The member's live values as "field key=value", sorted; "<null>" for a Null value.
    QStringList stored(const QString& member)
    {
        QStringList values;
        // Rows stamped deleted are left out, and ordering by metak puts HQ.d, HQ.l, HQ.n, HQ.t,
        // HQ.y in that order in the expected lists. An empty string shows as "HQ.t=", which keeps
        // it apart from a Null.
        const auto rs = db().openNative(
            QStringLiteral("SELECT metak, value FROM [meta-data] WHERE memberk = ? AND deleted "
                           "IS NULL ORDER BY metak"),
            {member});
        for (; !rs->eof(); rs->moveNext())
            values << rs->value(0).toString() + QLatin1Char('=') +
                          (rs->value(1).isNull() ? QStringLiteral("<null>")
                                                 : rs->value(1).toString());
        return values;
    }
    // Keeps the grid's own order, so comparing with a literal list checks the sorting and that
    // there are no extra rows.
    QStringList listed()
    {
        QStringList names;
        for (int row = 0; row < grid.rowCount(); ++row)
            names << grid.text(row, kNameKey);
        return names;
    }

    Grid grid;
};

TEST_F(CustomFieldsTest, FieldsAreListedByNameWithTheirEditors)
{
    filllist(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(listed(), QStringList({"Allergies checked", "Belt size", "Medical check", "Nickname",
                                     "Shoe brand"}));
    const struct
    {
        const char* name;
        GridEditSettings::Kind kind;
    } cases[] = {{"Nickname", GridEditSettings::Text},
                 {"Medical check", GridEditSettings::Date},
                 {"Allergies checked", GridEditSettings::CheckBox},
                 {"Belt size", GridEditSettings::WholeNumber},
                 {"Shoe brand", GridEditSettings::DropDown}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.cellView(rowOf(QLatin1String(c.name)), kValueColumn).look.editKind, c.kind);
    }
    // The format is a named pattern handed to the grid; the stored form of a date does not depend
    // on it, as the locale test below shows.
    EXPECT_EQ(grid.cellView(rowOf("Medical check"), kValueColumn).look.format, "*Long Date*");
    // Nothing stored: a Yes/No field is undetermined, a text is empty, the rest hold nothing.
    EXPECT_EQ(grid.cell(rowOf("Allergies checked"), kValueColumn).check(), Qt::PartiallyChecked);
    // An empty text is a value, while the number cell has no value at all; hasValue tells the two
    // apart.
    EXPECT_EQ(grid.value(rowOf("Nickname"), kValueKey), QVariant(QString()));
    EXPECT_FALSE(grid.hasValue(rowOf("Belt size"), kValueKey));
}

TEST_F(CustomFieldsTest, SqlValueOfEachKindOfCell)
{
    // With an empty member key the definitions are still listed, which is enough to test single
    // cells.
    filllist(grid, QString());
    const int yesNo = rowOf("Allergies checked");
    const struct
    {
        Qt::CheckState check;
        QVariant expected;
    } checks[] = {{Qt::Checked, "Y"}, {Qt::Unchecked, "N"}, {Qt::PartiallyChecked, "n/a"}};
    // The undetermined state converts to "n/a", not to Null. A save therefore has to leave an
    // unchanged cell alone, or this text would replace what is stored.
    for (const auto& c : checks) {
        grid.cell(yesNo, kValueColumn).setCheck(c.check);
        EXPECT_EQ(sqlvalue(grid, yesNo), c.expected) << int(c.check);
    }
    // One text row takes values of several types, so the conversion is seen to follow the value in
    // the cell: 42 becomes "42" and 9 March 2024 becomes "2024-03-09".
    const int text = rowOf("Nickname");
    const struct
    {
        QVariant cell;
        QVariant expected;
    } values[] = {{QVariant(), QVariant()},
                  {QStringLiteral("Ann's"), QStringLiteral("Ann's")},
                  {QString(), QString()},
                  {42, QStringLiteral("42")},
                  {QDate(2024, 3, 9), QStringLiteral("2024-03-09")}};
    for (const auto& c : values) {
        grid.setValue(text, kValueKey, c.cell);
        const QVariant value = sqlvalue(grid, text);
        // toString() is empty both for no value and for an empty string, so the Null state has to
        // be compared separately to tell the first case from the third.
        EXPECT_EQ(value.isNull(), c.expected.isNull()) << c.cell.toString().toStdString();
        EXPECT_EQ(value.toString(), c.expected.toString());
    }
}

TEST_F(CustomFieldsTest, TheFirstSaveWritesOnlyTheValuesChangedThatAreNotEmpty)
{
    filllist(grid, QStringLiteral("HQ.m1"));
    grid.setValue(rowOf("Belt size"), kValueKey, 4);
    // Set, but to an empty text, and there is no row to update: the insert is skipped, leaving
    // HQ.n=4 as the one row.
    grid.setValue(rowOf("Shoe brand"), kValueKey, QString());
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(stored(QStringLiteral("HQ.m1")), QStringList({"HQ.n=4"}));

    // Emptied later: the rows there are overwritten, and still no row for the others.
    filllist(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(grid.text(rowOf("Belt size"), kValueKey), "4");
    // This field has a row by now, so clearing it updates the value to Null instead of removing
    // the row. Nickname, emptied on the next line, has no row and gets none.
    grid.setValue(rowOf("Belt size"), kValueKey, QVariant());
    grid.setValue(rowOf("Nickname"), kValueKey, QString());
    grid.cell(rowOf("Allergies checked"), kValueColumn).setCheck(Qt::Checked);
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(stored(QStringLiteral("HQ.m1")), QStringList({"HQ.n=<null>", "HQ.y=Y"}));
    // Ben's rows are checked too, because an update that matched on the field alone would reach
    // other members.
    EXPECT_TRUE(stored(QStringLiteral("HQ.m2")).isEmpty());
}

TEST_F(CustomFieldsTest, AnEmptiedTextUpdatesItsRowAndInsertsNone)
{
    db().execNative(QStringLiteral(
        "INSERT INTO [meta-data] (memberk, metak, value) VALUES ('HQ.m1','HQ.t','Annie')"));
    filllist(grid, QStringLiteral("HQ.m1"));
    // An emptied text is stored as an empty string, unlike the number cleared to no value in the
    // test above, which became Null.
    grid.setValue(rowOf("Nickname"), kValueKey, QString());
    // "N" counts as a value: going from undetermined to unticked inserts a row.
    grid.cell(rowOf("Allergies checked"), kValueColumn).setCheck(Qt::Unchecked);
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(stored(QStringLiteral("HQ.m1")), QStringList({"HQ.t=", "HQ.y=N"}));
    // Counts stamped rows as well, which stored() would hide: one updated and one inserted row
    // make two.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM [meta-data]")).toInt(), 2);
}

TEST_F(CustomFieldsTest, AYesNoValueOtherThanYOrNLoadsUndeterminedAndStaysUntilChanged)
{
    // The lower-case 'y' is deliberate: the comparison is case-sensitive, so it matches neither
    // state and loads as undetermined.
    db().execNative(QStringLiteral("INSERT INTO [meta-data] (memberk, metak, value) VALUES "
                                   "('HQ.m1','HQ.y','y'), ('HQ.m2','HQ.y','N')"));
    filllist(grid, QStringLiteral("HQ.m1"));
    const int row = rowOf("Allergies checked");
    EXPECT_EQ(grid.cell(row, kValueColumn).check(), Qt::PartiallyChecked);
    // Saved straight after loading. Writing the cell as it stands would turn 'y' into "n/a".
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(stored(QStringLiteral("HQ.m1")), QStringList({"HQ.y=y"})) << "untouched";
    // Ticking and going back ends in the state that was listed. What counts is the difference from
    // that state, not whether the cell was touched, so 'y' survives again.
    grid.cell(row, kValueColumn).setCheck(Qt::Checked);
    grid.cell(row, kValueColumn).setCheck(Qt::PartiallyChecked);
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(stored(QStringLiteral("HQ.m1")), QStringList({"HQ.y=y"})) << "ticked and back";
    // Unticked does differ from the listed state, so now the odd value is replaced.
    grid.cell(row, kValueColumn).setCheck(Qt::Unchecked);
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(stored(QStringLiteral("HQ.m1")), QStringList({"HQ.y=N"}));
    filllist(grid, QStringLiteral("HQ.m2"));
    EXPECT_EQ(grid.cell(rowOf("Allergies checked"), kValueColumn).check(), Qt::Unchecked);
}

TEST_F(CustomFieldsTest, ADateSavedUnderOneLocaleReadsBackUnderAnother)
{
    // German would write this date as 09.03.2024 and US English as 3/9/2024. With day and month
    // both below 13, a mix-up would give 3 September instead of an error, and the last check would
    // catch it.
    useLocale(QLocale(QLocale::German, QLocale::Germany));
    filllist(grid, QStringLiteral("HQ.m1"));
    grid.setValue(rowOf("Medical check"), kValueKey, QDate(2024, 3, 9));
    savevalues(grid, QStringLiteral("HQ.m1"));
    EXPECT_TRUE(stored(QStringLiteral("HQ.m1")).contains("HQ.d=2024-03-09"));

    useLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    filllist(grid, QStringLiteral("HQ.m1"));
    EXPECT_EQ(grid.value(rowOf("Medical check"), kValueKey), QVariant(QDate(2024, 3, 9)));
}

TEST_F(CustomFieldsTest, ALearningListOffersEachStoredValueOnce)
{
    // No values are stored yet, so the drop-down may have no list or an empty one; both are
    // accepted.
    filllist(grid, QString());
    const GridDropDownList* none = grid.cellView(rowOf("Shoe brand"), kValueColumn).look.list;
    EXPECT_TRUE(!none || none->count() == 0);
    // Kwon appears twice, one value is Null and "Gone" sits in a stamped row. Two choices remain,
    // and they come back sorted although Kwon was inserted first.
    db().execNative(QStringLiteral(
        "INSERT INTO [meta-data] (memberk, metak, value, deleted) VALUES "
        "('HQ.m1','HQ.l','Kwon',NULL), ('HQ.m2','HQ.l','Adidas',NULL), ('HQ.x','HQ.l','Kwon',NULL),"
        "('HQ.y','HQ.l',NULL,NULL), ('HQ.z','HQ.l','Gone',45000)"));
    filllist(grid, QStringLiteral("HQ.m1"));
    const int row = rowOf("Shoe brand");
    const GridDropDownList* choices = grid.cellView(row, kValueColumn).look.list;
    ASSERT_TRUE(choices);
    QStringList offered;
    for (int i = 0; i < choices->count(); ++i)
        offered << choices->item(i).text;
    EXPECT_EQ(offered, QStringList({"Adidas", "Kwon"}));
    EXPECT_EQ(grid.text(row, kValueKey), "Kwon");
    // Typing stays allowed beside the list, which is how a value not yet offered can get in.
    EXPECT_TRUE(grid.cellView(row, kValueColumn).look.typing);
}

// Another window or copy of the program changed the member's values since the list was read:
// a value left as listed is not written back, and one changed here refuses the whole save.
TEST_F(CustomFieldsTest, AValueChangedElsewhereIsKeptOrRefusesTheSaveByName)
{
    // Each case starts from Nickname "Ann" and Belt size "5". The edit made here follows from the
    // columns: typedNickname goes into Nickname, otherwise a date goes into the field named,
    // otherwise Belt size becomes 6.
    const struct
    {
        const char* what;
        const char* meanwhile;     // run elsewhere after the list was read
        const char* typedNickname; // typed here; none: the field named, else Belt size
        const char* field;         // named in the refusal; none: saved
        const char* after;         // Ann's values after the save
    } cases[] = {
        {"another field changed", "UPDATE [meta-data] SET value = '7' WHERE metak = 'HQ.n'",
         "Annie", nullptr, "HQ.n=7|HQ.t=Annie"},
        {"the same field changed", "UPDATE [meta-data] SET value = 'Nan' WHERE metak = 'HQ.t'",
         "Annie", "Nickname", "HQ.n=5|HQ.t=Nan"},
        {"the same field's row deleted", "DELETE FROM [meta-data] WHERE metak = 'HQ.t'", "Annie",
         "Nickname", "HQ.n=5"},
        {"the same field's row stamped deleted",
         "UPDATE [meta-data] SET deleted = 46000 WHERE metak = 'HQ.t'", "Annie", "Nickname",
         "HQ.n=5"},
        {"a value added to a field listed without one",
         "INSERT INTO [meta-data] (memberk, metak, value) VALUES ('HQ.m1', 'HQ.l', 'Kwon')",
         nullptr, nullptr, "HQ.l=Kwon|HQ.n=6|HQ.t=Ann"},
        {"a value added to the field typed here",
         "INSERT INTO [meta-data] (memberk, metak, value) VALUES ('HQ.m1', 'HQ.d', '2024-01-02')",
         nullptr, "Medical check", "HQ.d=2024-01-02|HQ.n=5|HQ.t=Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes stamped rows too, so one case's deletion cannot leak into the next.
        db().execNative(QStringLiteral("DELETE FROM [meta-data]"));
        db().execNative(QStringLiteral("INSERT INTO [meta-data] (memberk, metak, value) VALUES "
                                       "('HQ.m1','HQ.t','Ann'), ('HQ.m1','HQ.n','5')"));
        // The list has to be read before the other connection writes, since a save compares the
        // stored values with those listed here.
        filllist(grid, QStringLiteral("HQ.m1"));
        if (c.typedNickname)
            grid.setValue(rowOf("Nickname"), kValueKey, QString::fromLatin1(c.typedNickname));
        else if (c.field)
            grid.setValue(rowOf(QLatin1String(c.field)), kValueKey, QDate(2024, 3, 9));
        else
            grid.setValue(rowOf("Belt size"), kValueKey, 6);
        {
            // A separate connection stands in for the other program. Its scope ends before the
            // save, so it is gone when savevalues runs.
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(c.meanwhile));
        }
        if (c.field) {
            try {
                savevalues(grid, QStringLiteral("HQ.m1"));
                ADD_FAILURE() << "saved over a change made elsewhere";
            } catch (const ValueChangedError& e) {
                // The refusal carries the field's name on its own as well as inside the message,
                // and the message also names the member.
                EXPECT_EQ(e.field(), QLatin1String(c.field));
                EXPECT_TRUE(e.message().startsWith(
                    QStringLiteral("The member \"Ann Lee\" was changed elsewhere since it was "
                                   "shown here: its custom field \"%1\"")
                        .arg(QLatin1String(c.field))))
                    << e.message().toStdString();
            }
        } else {
            // An accepted save neither throws nor returns anything in its result.
            EXPECT_TRUE(savevalues(grid, QStringLiteral("HQ.m1")).empty());
        }
        // Checked after refusals as well, to show that nothing was written. In the first case Belt
        // size was listed as 5 and became 7 elsewhere; it stays 7 while Nickname becomes Annie.
        EXPECT_EQ(stored(QStringLiteral("HQ.m1")).join(u'|'), QLatin1String(c.after));
    }
}

// Deleted from another computer since the list was read: the rename writes nothing anywhere.
TEST_F(CustomFieldsTest, ARenameOfAFieldDeletedElsewhereIsRefused)
{
    // A mandatory entry gives the rename a second table to reach, so a half-done rename would show
    // in names().
    db().execNative(QStringLiteral("INSERT INTO datamand (field, fieldk) VALUES ('Nickname', "
                                   "'HQ.t')"));
    {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(
            QStringLiteral("UPDATE [meta-field] SET deleted = 45000 WHERE metak = 'HQ.t'"));
    }
    // Reads the definition without filtering on deleted, because the row is stamped by now and
    // would otherwise not be found.
    const auto names = [this] {
        return db()
            .scalarNative(QStringLiteral("SELECT (SELECT name FROM [meta-field] WHERE metak = "
                                         "'HQ.t') || '|' || (SELECT field FROM datamand)"))
            .toString();
    };
    try {
        // The old name is passed along with the key, and it is the one the refusal shows.
        renamefield(QStringLiteral("HQ.t"), QStringLiteral("Nickname"), QStringLiteral("Nick"));
        ADD_FAILURE() << "a deleted field was renamed";
    } catch (const Db::RecordGoneError& e) {
        EXPECT_EQ(e.message(), "The custom field \"Nickname\" was deleted elsewhere since it was "
                               "shown here, so nothing was saved.");
    }
    EXPECT_EQ(names(), QStringLiteral("Nickname|Nickname"));
}

TEST_F(CustomFieldsTest, ANameWithAnApostropheSurvivesEveryCommand)
{
    const QString name = QStringLiteral("Mother's maiden name");
    QString key;
    // The key of the new definition comes back through the last argument, and the row is added to
    // the grid without another filllist.
    addfield(grid, name, Text, key);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(key.startsWith(QStringLiteral("HQ.")));
    EXPECT_EQ(
        db().scalarNative(QStringLiteral("SELECT name FROM [meta-field] WHERE metak = ?"), {key}),
        name);
    const int row = rowOf(name);
    // Besides the visible name, the row holds "k" and "field". The mark commands depend on "k", as
    // the last test shows.
    EXPECT_EQ(grid.text(row, QStringLiteral("k")), key);
    EXPECT_EQ(grid.text(row, QStringLiteral("field")), name);

    // Requested from Ann, then mandatory: every member owes it, under its name.
    fieldhandler::togglerequested(grid, row, true, QStringLiteral("HQ.m1"));
    // An owed row reads as member, field name and source: 1 for a request, 2 for a mandatory
    // field.
    EXPECT_TRUE(owedRows(db()).contains("HQ.m1 Mother's maiden name 1"));
    // The result is optional: true means the field is now mandatory, and no value means nothing
    // was toggled.
    ASSERT_EQ(fieldhandler::togglemandatory(grid, row, false, true, QStringLiteral("HQ.m1")), true);
    EXPECT_TRUE(owedRows(db()).contains("HQ.m2 Mother's maiden name 2"));

    const QString renamed = QStringLiteral("Father's first name");
    renamefield(key, name, renamed);
    EXPECT_EQ(
        db().scalarNative(QStringLiteral("SELECT name FROM [meta-field] WHERE metak = ?"), {key}),
        renamed);
    EXPECT_EQ(
        db().scalarNative(QStringLiteral("SELECT field FROM datamand WHERE fieldk = ?"), {key}),
        renamed);
    // Looks for owed rows of this key still under another name; both Ann's and Ben's must have
    // followed the rename.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM datareq WHERE fieldk = ? "
                                               "AND field <> ?"),
                                {key, renamed})
                  .toInt(),
              0);
    // The list in memory has to be renamed along with the tables, or the two would disagree until
    // the next load.
    EXPECT_EQ(fieldhandler::gMandatory().last().field, renamed);

    fieldhandler::forgetcustom(key);
    EXPECT_FALSE(fieldhandler::isMandatoryCustom(key));
    // Adds the count of all mandatory entries to this key's owed rows, so one zero covers both
    // tables.
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT (SELECT count(*) FROM datamand) + (SELECT "
                                               "count(*) FROM datareq WHERE fieldk = ?)"),
                                {key})
                  .toInt(),
              0);
}

TEST_F(CustomFieldsTest, MakingAFieldMandatoryFlagsMembersWithoutALiveValueRow)
{
    // Ann has a row, empty as it is; Ben's row was stamped with a deleted field's values.
    db().execNative(
        QStringLiteral("INSERT INTO [meta-data] (memberk, metak, value, deleted) VALUES "
                       "('HQ.m1','HQ.t',NULL,NULL), ('HQ.m2','HQ.t','Benny',45000)"));
    filllist(grid, QStringLiteral("HQ.m1"));
    const int row = rowOf("Nickname");
    fieldhandler::togglemandatory(grid, row, false, true, QStringLiteral("HQ.m1"));
    // Having a live row is what counts here, not its content: Ann's Null row keeps her out, while
    // Ben's stamped row does not help him.
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m2 Nickname 2"}));
    EXPECT_TRUE(fieldhandler::isBold(grid, row));
    // The mark in the open list goes by the value shown, so Ann's empty cell is red although she
    // has no owed row.
    EXPECT_TRUE(fieldhandler::isRed(grid, row));

    // The same call turns the field back, taking the entry, the owed rows and both marks with it.
    fieldhandler::togglemandatory(grid, row, false, true, QStringLiteral("HQ.m1"));
    EXPECT_TRUE(owedRows(db()).isEmpty());
    EXPECT_FALSE(fieldhandler::isBold(grid, row));
    EXPECT_FALSE(fieldhandler::isRed(grid, row));
    EXPECT_TRUE(fieldhandler::gMandatory().isEmpty());
}

TEST_F(CustomFieldsTest, ARowWithoutAKeyIsReportedAndFilesNothing)
{
    filllist(grid, QString());
    const int row = rowOf("Nickname");
    // Without "k" the commands cannot tell which field the row belongs to, though its name is
    // still displayed.
    grid.clearValue(row, QStringLiteral("k"));
    fieldhandler::togglerequested(grid, row, true, QStringLiteral("HQ.m1"));
    EXPECT_TRUE(owedRows(db()).isEmpty());
    EXPECT_FALSE(fieldhandler::isRed(grid, row));
    // Asserted, not merely expected, because first() on the next line needs an entry.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().text, "can't happen?");
    EXPECT_EQ(fieldhandler::togglemandatory(grid, row, false, true, QStringLiteral("HQ.m1")),
              std::nullopt);
    EXPECT_TRUE(owedRows(db()).isEmpty());
}

} // namespace
