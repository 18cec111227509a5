/*
 * Pins down the text form of a query model: reading it, writing it back byte for byte, refusing
 * broken text, and finding contradictions inside a model that did parse. One sample text, built by
 * smallModel(), feeds the tests of reading, saving and checking. The two tests of failures take a
 * fresh copy for each case and damage one spot in it, in the bytes for the parser and in the
 * parsed model for the consistency check. Broken text surfaces as QueryModelError, contradictions
 * as a list of sentences. The last test stands apart and looks at how a table is named in SQL.
 */
#include "platform/querypanel/QueryModelFile.h"

#include "platform/querypanel/QueryModelCheck.h"
#include "tests/support/TalvoraTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

using QueryPanel::QueryModel;
using QueryPanel::QueryModelError;
namespace QueryModelFile = QueryPanel::QueryModelFile;

namespace {

// A small model holding every terminator rule: fields with and without value-list SQL, the root
// group ended by an empty line and the last section by its line end; aliases with "-" in them;
// a table linked twice to another; escaped double quotes; bytes above 127.
QByteArray smallModel()
{
    const QStringList lines = {
        "[Main]",
        "Version=3.5",
        "OperatCount=2",
        "TableCount=3",
        "FieldCount=3",
        "CondCount=0",
        "FieldGroups=1",
        "DefaultMainTable=",
        "RootFieldsFirst=1",
        " ",
        "[Operator:1]",
        "Name=isAdjustment",
        "DisplayName=is True",
        "SQLName=@f = \\\"Adjustment\\\"",
        "ValFormat=",
        "ExprType=SameAsField",
        "AppliedTypes=ftString,",
        "ValueKind=vkScalar",
        " ",
        "[Operator:2]",
        "Name=Between",
        "DisplayName=is between",
        "SQLName=@f between '@1' and '@2'",
        "ValFormat=and",
        "ExprType=SameAsField",
        "AppliedTypes=ftString,ftInteger,",
        "ValueKind=vkScalar",
        " ",
        "[Table:1]",
        "DBName=",
        "Name=Members",
        "DisplayName=Members",
        "Alias=Members",
        "Quoted=1",
        "Hints=",
        "DsgnPos=10,20,170,220",
        "Links=Contract_-_Days_Out,intro1attend,intro1attend",
        " ",
        "[Link:Members-Contract_-_Days_Out]",
        "FldName1=k",
        "FldName2=memberk",
        "Operators==",
        "QuoteFields=1",
        "LinkType=Left",
        " ",
        "[Link:Members-intro1attend]",
        "FldName1=IntroDate1",
        "FldName2=When",
        "Operators==",
        "QuoteFields=1",
        "LinkType=Right",
        " ",
        "[Link:Members-intro1attend]",
        "FldName1=k,fld:\"Membership Number\"",
        "FldName2=Member,fld:k",
        "Operators==,=",
        "QuoteFields=0",
        "LinkType=Right",
        " ",
        "[Table:2]",
        "DBName=",
        "Name=Contract - Days Out",
        "DisplayName=Contract - Days Out",
        "Alias=Contract_-_Days_Out",
        "Quoted=1",
        "Hints=",
        "DsgnPos=200,20,170,220",
        "Links=",
        " ",
        "[Table:3]",
        "DBName=",
        "Name=report_attendance",
        "DisplayName=report_attendance",
        "Alias=intro1attend",
        "Quoted=0",
        "Hints=",
        "DsgnPos=390,20,170,220",
        "Links=",
        " ",
        "[Field:1]",
        "ID=10",
        "Kind=kfkData",
        "FieldExpr=Family",
        "DisplayName=Famille \xc3\xa9t\xc3\xa9 \xe2\x82\xac",
        "TableAlias=Members",
        "EditType=4",
        "FieldType=1",
        "FieldSize=50",
        "Quoted=1",
        "UIC=1",
        "UIR=1",
        "Operators=isAdjustment,Between",
        "",
        "[Field:1.SQL]",
        "SELECT Family.k, [fName] & \\\" (\\\" AS name",
        "[Family] LEFT JOIN Members ON Family.k = Members.Family",
        " ",
        "[Field:2]",
        "ID=20",
        "Kind=kfkVirtual",
        "FieldExpr=DateDiff(\\\"yyyy\\\",[DOB],Date())",
        "DisplayName=Member Age",
        "EditType=2",
        "FieldType=3",
        "FieldSize=100",
        "Quoted=0",
        "UIC=1",
        "UIR=0",
        "Operators=Between",
        "Items=Order,\"Mandatory (Missing)\"",
        "Values=1,2",
        " ",
        "[Field:3]",
        "ID=30",
        "Kind=kfkData",
        "FieldExpr=When",
        "DisplayName=Intro 1 Attended",
        "TableAlias=intro1attend",
        "EditType=3",
        "FieldType=6",
        "FieldSize=0",
        "Quoted=1",
        "UIC=1",
        "UIR=1",
        "Operators=",
        "CustomData=datetime",
        " ",
        "[FieldGroup1]",
        "GroupName=Member",
        "Fields=30,10",
        " ",
        "[RootGroup]",
        "Fields=10",
        "",
        "[DBSpecInfo]",
        "ConnectionString=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.kvd"};
    // The text above is UTF-8; the file is the single-byte code page.
    QByteArray bytes;
    for (const QString& line : lines) {
        // The euro sign is the one character here whose byte differs from its code point: U+20AC
        // becomes 0x80, while é, U+00E9, is simply cut to 0xE9. Another character above U+00FF
        // added to the text would lose its high byte without notice, so it needs a mapping of its
        // own.
        for (const QChar c : line)
            bytes += c == QChar(0x20AC) ? char(0x80) : char(c.unicode());
        // The last line gets its CRLF too, and the writer has to reproduce it. The refusal test
        // also relies on this ending when it searches for a text that spans two lines.
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

class QueryModelFileTest : public TalvoraTest
{
};

TEST_F(QueryModelFileTest, WritingWhatWasReadGivesTheSameBytes)
{
    // Comparing bytes instead of models catches what two equal models could hide: the order of
    // keys, the space or empty line between sections, the trailing comma of AppliedTypes. It also
    // makes the writer restore what reading strips, such as the backslashes before quotes and the
    // "fld:" in front of some link fields.
    const QByteArray bytes = smallModel();
    EXPECT_EQ(QueryModelFile::write(QueryModelFile::parse(bytes)), bytes);
}

TEST_F(QueryModelFileTest, ReadsSectionsLinksAndValueListsAsTheFileHoldsThem)
{
    const QueryModel model = QueryModelFile::parse(smallModel());
    // This is the number stated in [Main], kept as read and not counted from the sections; that is
    // why the consistency check can compare such a count with what the model holds.
    EXPECT_EQ(model.operatCount, 2);
    EXPECT_EQ(model.operators[0].sqlName, QStringLiteral("@f = \"Adjustment\""));
    // The list in the file ends in a comma, "ftString,ftInteger,", and that comma must not add a
    // third, empty entry.
    EXPECT_EQ(model.operators[1].appliedTypes, QStringList({"ftString", "ftInteger"}));

    // An ASSERT, since the lines below index into the links and would run past the end of a
    // shorter list.
    ASSERT_EQ(model.links.size(), 3);
    EXPECT_EQ(model.links[0].alias1, QStringLiteral("Members"));
    // The header [Link:Members-Contract_-_Days_Out] has two places to split at a "-". Cutting at
    // the second would give Members-Contract_ and _Days_Out, neither of which is a table alias, so
    // the aliases of the tables decide which reading is right.
    EXPECT_EQ(model.links[0].alias2, QStringLiteral("Contract_-_Days_Out"));
    // Two separate links lead to intro1attend, so the name has to stay in the list twice; the
    // consistency check depends on the repetition as well.
    EXPECT_EQ(model.tables[0].links,
              QStringList({"Contract_-_Days_Out", "intro1attend", "intro1attend"}));
    // The file holds k,fld:"Membership Number": the prefix and the quotes belong to the notation,
    // not to the field name, and are gone after reading.
    EXPECT_EQ(model.links[2].fields1, QStringList({"k", "Membership Number"}));
    EXPECT_EQ(model.links[2].fields2, QStringList({"Member", "k"}));
    EXPECT_FALSE(model.links[2].quoteFields);
    EXPECT_EQ(model.tables[0].dsgnPos, QList<int>({10, 20, 170, 220}));

    const QueryPanel::QueryField& family = model.fields[0];
    EXPECT_EQ(family.displayName, QString::fromUtf8("Famille \xc3\xa9t\xc3\xa9 \xe2\x82\xac"));
    // Each line of the [Field:1.SQL] section stays an entry of its own, so the line breaks survive
    // writing. The escaped quotes are unescaped just as in a key's value.
    EXPECT_EQ(family.sql, QStringList({"SELECT Family.k, [fName] & \" (\" AS name",
                                       "[Family] LEFT JOIN Members ON Family.k = Members.Family"}));
    const QueryPanel::QueryField& age = model.fields[1];
    EXPECT_TRUE(age.isVirtual());
    // The section of this field has no TableAlias line at all, so a missing key must be accepted
    // and leave the text empty.
    EXPECT_TRUE(age.tableAlias.isEmpty());
    EXPECT_EQ(age.fieldExpr, QStringLiteral("DateDiff(\"yyyy\",[DOB],Date())"));
    EXPECT_EQ(age.items, QStringList({"Order", "Mandatory (Missing)"}));
    // "Operators=" with nothing after it has to give an empty list, not a list holding one empty
    // name, which would then count as an offered operator.
    EXPECT_TRUE(model.fields[2].operators.isEmpty());
    EXPECT_EQ(model.fields[2].customData, QStringLiteral("datetime"));
    // The order is the file's own, 30 before 10, and is not sorted by ID.
    EXPECT_EQ(model.groups[0].fields, QList<int>({30, 10}));
    EXPECT_EQ(model.rootFields, QList<int>({10}));
    // The sample must be free of faults before the later test spoils it; otherwise a fault found
    // there could come from the sample itself.
    EXPECT_TRUE(QueryPanel::checkQueryModel(model).isEmpty())
        << QueryPanel::checkQueryModel(model).join('\n').toStdString();
}

TEST_F(QueryModelFileTest, RefusesTextThatIsNoModelSayingWhere)
{
    struct Case
    {
        const char* what;
        QByteArray from, to; // smallModel() with one text replaced
        // A part of the expected message, not all of it, so the wording around it may change.
        const char* message;
    };
    // Each searched text occurs once in the sample, because the replacement below changes every
    // occurrence. Hints is empty in three tables, so its case includes the start of the next line,
    // DsgnPos=10, which only the first table has.
    const Case cases[] = {
        {"a line without a key", "Hints=\r\nDsgnPos=10", "Hints\r\nDsgnPos=10",
         "Line 35 of the query model: \"Hints\" is not a key"},
        {"a number that is none", "ID=20", "ID=twenty", "ID of [Field:2] must be a whole number"},
        {"a link to no table", "[Link:Members-Contract_-_Days_Out]", "[Link:Members-Nowhere]",
         "the link [Link:Members-Nowhere] does not join two tables"},
        {"SQL apart from its field", "[Field:1.SQL]", "[Field:2.SQL]",
         "[Field:2.SQL] does not follow the field"},
        {"a section of no model", "[FieldGroup1]", "[Extras]", "[Extras] is not a section"},
        {"no main section", "[Main]", "[Mainly]", "[Mainly] is not a section"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = smallModel();
        // Without this, a sample that no longer holds the text would be parsed undamaged and
        // reported as broken text that was accepted, which points at the wrong place.
        ASSERT_TRUE(bytes.contains(c.from)) << c.what;
        bytes.replace(c.from, c.to);
        try {
            QueryModelFile::parse(bytes);
            // Reached only when parse() returned. ADD_FAILURE does not leave the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.what << ": read without complaint";
        } catch (const QueryModelError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message)))
                << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST_F(QueryModelFileTest, TheCheckNamesWhatDoesNotHangTogether)
{
    struct Case
    {
        const char* what;
        // Changes the parsed model directly, which reaches contradictions without depending on how
        // the parser would treat the same fault in the text.
        std::function<void(QueryModel&)> spoil;
        const char* fault;
    };
    // One change may cause several faults: giving the third field ID 10 makes a twin and also
    // leaves the group's ID 30 without a field. Removing the last entry of the links list leaves
    // one intro1attend against two such links, so the check has to count repetitions.
    const Case cases[] = {
        {"count", [](QueryModel& m) { m.fieldCount = 4; },
         "[Main] FieldCount is 4, but the model holds 3 fields."},
        {"twin ID", [](QueryModel& m) { m.fields[2].id = 10; }, "The field ID 10 is used twice."},
        {"field table", [](QueryModel& m) { m.fields[2].tableAlias = "intro9attend"; },
         "names the table intro9attend"},
        {"operator", [](QueryModel& m) { m.fields[0].operators << "Near"; },
         "offers the operator Near"},
        {"group", [](QueryModel& m) { m.groups[0].fields << 99; },
         "The group Member names field ID 99"},
        {"root", [](QueryModel& m) { m.rootFields = {77}; }, "The root group names field ID 77"},
        {"link", [](QueryModel& m) { m.links[0].alias2 = "Nobody"; },
         "The link Members-Nobody names Nobody"},
        {"links list", [](QueryModel& m) { m.tables[0].links.removeLast(); },
         "The table Members lists the links"},
    };
    for (const Case& c : cases) {
        QueryModel model = QueryModelFile::parse(smallModel());
        c.spoil(model);
        const QStringList faults = QueryPanel::checkQueryModel(model);
        // All faults are joined and searched, so a case passes when its own fault is among them,
        // whatever else the same change brought up.
        EXPECT_TRUE(faults.join('\n').contains(QLatin1String(c.fault)))
            << c.what << ": " << faults.join('\n').toStdString();
    }
}

TEST_F(QueryModelFileTest, SavedAndLoadedByPathAndAMissingFileIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dbstruct.dbs");
    const QueryModel model = QueryModelFile::parse(smallModel());
    QueryModelFile::save(model, path);
    // Compares whole models, so a field that its equality covers cannot be lost on the way through
    // the disk.
    EXPECT_EQ(QueryModelFile::load(path), model);

    // The directory exists and just the file does not, so the path in the message is the caller's
    // own and can be checked in full.
    const QString missing = dir.filePath("none.dbs");
    try {
        QueryModelFile::load(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const QueryModelError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
}

TEST_F(QueryModelFileTest, TablesAreNamedSoThatSqlTakesThem)
{
    struct Case
    {
        const char* name;
        const char* alias;
        bool quoted;
        const char* from;
    };
    // The name and the alias are bracketed by separate rules. Members is marked quoted, yet its
    // alias stays plain, while Contract_-_Days_Out gets brackets for its "-". Grading Requirements
    // is not marked quoted but contains a space, so the name is bracketed all the same.
    const Case cases[] = {
        {"Members", "Members", true, "[Members] AS Members"},
        {"metadata", "metadata", false, "metadata AS metadata"},
        {"Contract - Days Out", "Contract_-_Days_Out", true,
         "[Contract - Days Out] AS [Contract_-_Days_Out]"},
        {"Grading Requirements", "Grading_Requirements", false,
         "[Grading Requirements] AS Grading_Requirements"},
    };
    for (const Case& c : cases) {
        QueryPanel::QueryTable table;
        table.name = c.name;
        table.alias = c.alias;
        table.quoted = c.quoted;
        EXPECT_EQ(table.fromItem(), QLatin1String(c.from));
    }
}
