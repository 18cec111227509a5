/*
 * Holds the delivered query model against the database schema of a school and against fixed
 * expectations in the tests. The model is parsed once and shared by the tests, and small helpers
 * look up its links and fields and turn them into Jet SQL, which db() then runs. The tests go from
 * the file's bytes and counts through joins, fields and value lists to installation in a reports
 * folder. The operators come last and are compared one by one with a table, through a
 * parameterised test.
 */
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/querypanel/QueryModelCheck.h"
#include "platform/querypanel/QueryModelFile.h"
#include "reports/QueryModelInstall.h"
#include "tests/support/ContractSchoolTest.h"

#include <QDir>
#include <QFile>
#include <QSet>

using QueryPanel::QueryField;
using QueryPanel::QueryLink;
using QueryPanel::QueryModel;

namespace {

// Kept for the whole run, because modelField returns pointers into it and the tests use them after
// the call.
const QueryModel& deliveredModel()
{
    static const QueryModel model =
        QueryPanel::QueryModelFile::parse(QueryModelInstall::deliveredModel());
    return model;
}

// Finds the nth link between two aliases, counting from 0, or nullptr when there are fewer.
const QueryLink* modelLink(const QString& from, const QString& to, int nth = 0)
{
    for (const QueryLink* link : deliveredModel().linksFrom(from)) {
        // The comparison of aliases comes first, so nth is counted down only on a match. With nth
        // = 1 the first match lowers it to 0 and the second is returned.
        if (link->alias2 == to && nth-- == 0)
            return link;
    }
    return nullptr;
}

// Display names are compared exactly, capitals included, and the first match wins; nullptr when no
// field has the name.
const QueryField* modelField(const QString& displayName)
{
    for (const QueryField& field : deliveredModel().fields) {
        if (field.displayName == displayName)
            return &field;
    }
    return nullptr;
}

// "Members.[k] = CompResults.[memberk]": the join condition the model gives a link.
QString joinCondition(const QueryLink& link)
{
    QStringList pairs;
    // The columns of both sides belong together by position, so fields2 needs at least as many
    // entries as fields1. A link over two columns gives two equations joined by AND.
    for (qsizetype i = 0; i < link.fields1.size(); ++i) {
        // jetName brackets an alias only where Jet needs it: Members stays bare,
        // Contract_-_Days_Out becomes [Contract_-_Days_Out]. Whether the column is bracketed is
        // decided by the link's quoteFields.
        auto side = [&](const QString& alias, const QString& field) {
            return Db::jetName(alias) + QLatin1Char('.') +
                   (link.quoteFields ? QLatin1Char('[') + field + QLatin1Char(']') : field);
        };
        pairs << side(link.alias1, link.fields1[i]) + QLatin1String(" = ") +
                     side(link.alias2, link.fields2[i]);
    }
    return pairs.join(QLatin1String(" AND "));
}

// The alias must be one of the model's tables, since the result of findTable is used directly.
QString fromItem(const QString& alias)
{
    return deliveredModel().findTable(alias)->fromItem();
}

} // namespace

class DeliveredModelTest : public ContractSchoolTest
{
protected:
    // The values of the first column of a Jet statement, in order.
    QStringList jetColumn(const QString& sql, const QVariantList& params = {})
    {
        QStringList values;
        // The params fill the question marks of the statement in order.
        auto rs = db().openRecordset(sql, params);
        for (; !rs->eof(); rs->moveNext())
            values << rs->value(0).toString();
        return values;
    }
};

TEST_F(DeliveredModelTest, TheDeliveredFileReadsBackToTheSameBytesAndHangsTogether)
{
    const QByteArray bytes = QueryModelInstall::deliveredModel();
    ASSERT_FALSE(bytes.isEmpty());
    // Parsing and writing must lose nothing: a change in order, spacing or line ends on the way
    // through would show as different bytes.
    EXPECT_EQ(QueryPanel::QueryModelFile::write(deliveredModel()), bytes);
    EXPECT_TRUE(bytes.endsWith("\r\n") && !bytes.endsWith(" \r\n"));
    EXPECT_EQ(QueryPanel::checkQueryModel(deliveredModel()), QStringList());
    const QueryModel& m = deliveredModel();
    EXPECT_EQ(m.version, QStringLiteral("3.5"));
    // Compared as one tuple so that a failure shows all the counts together: operators, tables,
    // fields, field groups, links and root fields. The 30 operators are the rows of the table
    // further down; a change to the delivered model has to be followed here.
    EXPECT_EQ(std::tuple(m.operatCount, m.tableCount, m.fieldCount, m.fieldGroupCount,
                         int(m.links.size()), int(m.rootFields.size())),
              std::tuple(30, 57, 391, 46, 76, 13));
    EXPECT_EQ(QueryModelInstall::deliveredVersion(), QByteArray("1.0/1"));
    // The file writes quotation marks inside a value with a backslash before them. Parsed, the
    // same text reads @f = "Adjustment", as the operator table below expects.
    EXPECT_TRUE(bytes.contains("SQLName=@f = \\\"Adjustment\\\"\r\n"));
}

TEST_F(DeliveredModelTest, EveryResultColumnNameIsListedForTemplateAuthors)
{
    // TALVORA_DOCS has to be a string literal from the build, because it is joined to the file
    // name at compile time.
    QFile doc(QStringLiteral(TALVORA_DOCS "/query-panel-fields.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(doc.readAll());
    for (const QueryField& field : deliveredModel().fields) {
        if (field.uir) {
            // The name is searched as a whole table cell, bars included, so that a name which is
            // only part of a longer one does not count as listed.
            EXPECT_TRUE(
                listed.contains(QStringLiteral("| ") + field.displayName + QStringLiteral(" |")))
                << field.displayName.toStdString();
        }
    }
}

TEST_F(DeliveredModelTest, LinksSplitAtTheDashBetweenTwoAliasesAndMayRepeat)
{
    // The target alias contains a dash itself. A link cut at the wrong dash would have another
    // alias2, and modelLink would find nothing.
    const QueryLink* daysOut = modelLink("Members", "Contract_-_Days_Out");
    ASSERT_NE(daysOut, nullptr);
    EXPECT_EQ(joinCondition(*daysOut),
              QStringLiteral("Members.[k] = [Contract_-_Days_Out].[memberk]"));
    // The same target may be listed twice and both entries must survive, since each is a join of
    // its own; removing duplicates would lose one.
    const QStringList links = deliveredModel().findTable("Members")->links;
    EXPECT_EQ(links.count("intro1attend"), 2);
    EXPECT_EQ(links.count("intro2attend"), 2);
    const QueryLink* ratings = modelLink("Student_Art", "Ratings");
    ASSERT_NE(ratings, nullptr);
    // A link over two columns, which must keep its pairs in order: artk with artk, then ratingk
    // with k.
    EXPECT_EQ(joinCondition(*ratings),
              QStringLiteral("Student_Art.[artk] = Ratings.[artk] AND Student_Art.[ratingk] = "
                             "Ratings.[k]"));
}

TEST_F(DeliveredModelTest, JoinsAndListsNameTheColumnsAndTablesTheSchoolHas)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* condition;
    };
    const Case cases[] = {
        {"Members", "Family", "Members.[Family] = Family.[k]"},
        {"Members", "CompResults", "Members.[k] = CompResults.[memberk]"},
        {"item_types_and_sizes", "MonthOrdersAndPayments",
         "item_types_and_sizes.[k] = MonthOrdersAndPayments.[type]"},
    };
    for (const Case& c : cases) {
        const QueryLink* link = modelLink(c.from, c.to);
        ASSERT_NE(link, nullptr) << c.from << "-" << c.to;
        EXPECT_EQ(joinCondition(*link), QLatin1String(c.condition));
    }
    // No value list may read from a table called arts; the school's table is art. The blanks
    // around the word keep longer names that contain it from matching.
    for (const QueryField& field : deliveredModel().fields) {
        for (const QString& line : field.sql)
            EXPECT_FALSE(line.contains(QLatin1String(" arts "))) << field.displayName.toStdString();
    }
    const QueryField* rating = modelField("Rating");
    ASSERT_NE(rating, nullptr);
    // The field reads the key column ratingk, the same one that the two-column link joins to
    // Ratings.[k].
    EXPECT_EQ(rating->tableAlias + '.' + rating->fieldExpr, QStringLiteral("Student_Art.ratingk"));
}

TEST_F(DeliveredModelTest, EveryTableAndEveryFieldOfTheModelCanBeReadFromTheSchool)
{
    // Collected first and compared once, so that a failure names every absent table and not just
    // the first.
    QStringList missing;
    for (const QueryPanel::QueryTable& table : deliveredModel().tables) {
        // Views count as well as tables, and case is ignored, because SQLite ignores it in names
        // and the model's capitals need not match the schema's.
        const QVariant found = db().scalarNative(
            "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? "
            "COLLATE NOCASE",
            {table.name});
        if (found.isNull())
            missing << table.name;
    }
    EXPECT_EQ(missing, QStringList()) << "tables or views the schema lacks";

    for (const QueryField& field : deliveredModel().fields) {
        QString sql;
        // A virtual field holds an expression instead of a column, so it is selected as it stands,
        // with Members as the source. Other fields are read as alias.[column] from their own
        // table.
        if (field.isVirtual()) {
            if (field.fieldExpr.startsWith(QLatin1String("KVPARAM(")))
                continue; // replaced by the calling window before any report runs
            sql = QStringLiteral("SELECT %1 FROM Members").arg(field.fieldExpr);
        } else {
            sql = QStringLiteral("SELECT %1.[%2] FROM %3")
                      .arg(Db::jetName(field.tableAlias), field.fieldExpr,
                           fromItem(field.tableAlias));
        }
        // Opening the statement is enough, since an unknown column or table fails even when there
        // are no rows. The error is caught for each field, so the loop goes on and reports every
        // bad one.
        try {
            db().openRecordset(sql);
        } catch (const talvora::Error& e) {
            ADD_FAILURE() << field.displayName.toStdString() << " ("
                          << field.tableAlias.toStdString() << "." << field.fieldExpr.toStdString()
                          << "): " << e.what();
        }
    }
}

TEST_F(DeliveredModelTest, EveryValueListRunsOnASchool)
{
    school();
    // Several fields share one value list, so each distinct text runs only once; the size of this
    // set is checked at the end.
    QSet<QString> seen;
    for (const QueryField& field : deliveredModel().fields) {
        const QString sql = field.sql.join(QLatin1Char('\n'));
        if (sql.isEmpty() || seen.contains(sql))
            continue;
        seen.insert(sql);
        try {
            auto rs = db().openRecordset(sql);
            // A value list gives the stored value first and the caption second, as the list tests
            // below read them; further columns are allowed.
            EXPECT_GE(rs->fieldCount(), 2) << field.displayName.toStdString();
        } catch (const talvora::Error& e) {
            ADD_FAILURE() << field.displayName.toStdString() << ": " << e.what();
        }
    }
    // The number of distinct lists in the delivered model. It shows that the loop really met them
    // and has to follow when a list is added or merged.
    EXPECT_EQ(seen.size(), 39);
}

TEST_F(DeliveredModelTest, TheVenueListOrdersNamesWithoutRegardToCase)
{
    for (const char* name : {"b", "A", "c"})
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', ?, ?)",
                        {QStringLiteral("HQ.v") + name, QString::fromLatin1(name)});
    QStringList names;
    auto rs = db().openRecordset(modelField("Venue")->sql.join('\n'));
    for (; !rs->eof(); rs->moveNext()) {
        // The list covers all venues, so only the rows this test inserted, with keys starting
        // HQ.v, are kept.
        if (rs->value(0).toString().startsWith(QLatin1String("HQ.v")))
            names << rs->value(1).toString();
    }
    // The rows have a name and nothing else, so each caption ends after the comma and blank with
    // no further text.
    EXPECT_EQ(names, QStringList({"A, ", "b, ", "c, "}));
}

TEST_F(DeliveredModelTest, TheFamilyListKeepsAFamilyWhoseMemberHasNoGivenName)
{
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.fam', 'Okafor')");
    // Given name is left out and so is NULL. The list must not let that NULL swallow the caption
    // or drop the family.
    db().execNative("INSERT INTO Members (db, k, Surname, Family) VALUES ('HQ', 'HQ.nog', "
                    "'Okafor', 'HQ.fam')");
    QStringList captions;
    auto rs = db().openRecordset(modelField("Family")->sql.join('\n'));
    for (; !rs->eof(); rs->moveNext()) {
        if (rs->value(0).toString() == QLatin1String("HQ.fam"))
            captions << rs->value(1).toString();
    }
    // The brackets would hold the given name and are empty here; the one member is still counted.
    EXPECT_EQ(captions, QStringList({"Okafor () : 1 in family"}));
}

TEST_F(DeliveredModelTest, TheEventListShowsTheDateAndDescriptionNewestFirst)
{
    // The older event goes in first, so the expected order, October before March, cannot come from
    // the order of insertion.
    db().execNative("INSERT INTO [grading calendar] (db, k, Description, [date and time]) VALUES "
                    "('HQ', 'HQ.g1', 'Spring grading', ?), ('HQ', 'HQ.g2', 'Autumn grading', ?)",
                    {QDate(2026, 3, 7), QDate(2026, 10, 3)});
    auto rs = db().openRecordset(modelField("Event")->sql.join('\n'));
    QStringList rows;
    // All rows are compared without a filter, so the calendar may hold only these two events; that
    // is why this test does not call school().
    for (; !rs->eof(); rs->moveNext())
        rows << rs->value(0).toString() + '|' + rs->value(1).toString();
    // Formatted with the same function as the dates in the list, so the test does not depend on
    // one regional date format.
    const QString spring = Db::jetFormat(QDate(2026, 3, 7), "Short Date").toString();
    const QString autumn = Db::jetFormat(QDate(2026, 10, 3), "Short Date").toString();
    EXPECT_EQ(rows, QStringList({"HQ.g2|" + autumn + " - Autumn grading",
                                 "HQ.g1|" + spring + " - Spring grading"}));
}

TEST_F(DeliveredModelTest, FamilyCompetitionAndStyleJoinsReturnTheirRows)
{
    const auto& s = school();
    db().execNative("INSERT INTO family (db, k, fname) VALUES ('HQ', 'HQ.lee', 'Lee')");
    db().execNative("UPDATE Members SET Family = 'HQ.lee' WHERE k IN (?, ?)", {s.anna, s.ben});
    db().execNative("INSERT INTO compresults (db, k, memberk, competition) VALUES "
                    "('HQ', 'HQ.c1', ?, 'State titles')",
                    {s.anna});
    // The school may already have this style, and its row is then kept as it is.
    db().execNative("INSERT OR IGNORE INTO art (db, k, name) VALUES ('HQ', 'HQ.karate', 'Karate')");

    // Tables and join condition come from the model, so this runs the very join that the link
    // describes. Both members were put into the family above, and their surnames must come back.
    const QString family =
        QStringLiteral("SELECT Members.[Surname] FROM %1 INNER JOIN %2 ON %3 "
                       "WHERE Members.[Family] = 'HQ.lee' ORDER BY Members.[Surname]")
            .arg(fromItem("Members"), fromItem("Family"),
                 joinCondition(*modelLink("Members", "Family")));
    EXPECT_EQ(jetColumn(family), QStringList({"Lee", "Okafor"}));

    // A LEFT JOIN would give a member without results one empty row; the single inserted result
    // must appear in its place.
    const QString competition =
        QStringLiteral("SELECT CompResults.[Competition] FROM %1 LEFT JOIN %2 ON %3 "
                       "WHERE Members.[k] = ?")
            .arg(fromItem("Members"), fromItem("CompResults"),
                 joinCondition(*modelLink("Members", "CompResults")));
    EXPECT_EQ(jetColumn(competition, {s.anna}), QStringList({"State titles"}));

    // The test inserts no grading itself: the one row expected for this member comes from
    // school().
    const QString style = QStringLiteral("SELECT Art.[k] FROM %1 INNER JOIN %2 ON %3 "
                                         "WHERE MemberGradings.[Membership Number] = ?")
                              .arg(fromItem("Art"), fromItem("MemberGradings"),
                                   joinCondition(*modelLink("Art", "MemberGradings")));
    EXPECT_EQ(jetColumn(style, {s.anna}), QStringList({"HQ.karate"}));
}

TEST_F(DeliveredModelTest, ANewReportsFolderGetsTheModelAndAnExistingModelIsKept)
{
    const QString folder = homeFile("reports");
    ASSERT_TRUE(QueryModelInstall::installIfMissing(folder));
    QFile model(folder + "/dbstruct.dbs");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    EXPECT_EQ(model.readAll(), QueryModelInstall::deliveredModel());
    // Closed before the second QFile opens the same path for writing.
    model.close();
    QFile version(folder + "/dbstruct.dbs.version");
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(version.readAll(), QByteArray("1.0/1"));

    QFile own(folder + "/dbstruct.dbs");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("[Main]\r\n");
    own.close();
    // The answer is true although nothing is written this time: it says that the folder has a
    // model, not that one was installed.
    ASSERT_TRUE(QueryModelInstall::installIfMissing(folder));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("[Main]\r\n"));
}

namespace {

// The operators of the delivered model as they must read, one row each: field type lists as the
// file writes them, each type followed by a comma.
struct DeliveredOperatorRow
{
    // Counts from 1 in the order of the file, so the operator is found at index number - 1.
    int number;
    // Also becomes the name of the test instance, so it must be unique and made only of letters,
    // digits and underscores.
    const char* name;
    const char* displayName;
    // SQL pattern of the operator: @f marks the field, @1 and @2 the values.
    const char* sqlName;
    // Empty except for the two Between operators, which take two values and have "and" here.
    const char* valFormat;
    const char* exprType;
    // An empty text means that the operator lists no field types, as with isMale and isFemale.
    const char* appliedTypes;
    const char* valueKind;
};

// Types for lists, comparisons and ranges. Boolean and memo fields are not among them, and the
// order counts because the lists are compared as text.
constexpr const char* DeliveredTypesS =
    "ftString,ftSmallint,ftInteger,ftWord,ftFloat,ftCurrency,ftBCD,ftDate,ftTime,ftDateTime,"
    "ftAutoInc,ftFixedChar,ftWideString,ftLargeint,";
// The text types, memos included, used by the four operators built on like.
constexpr const char* DeliveredTypesT = "ftString,ftMemo,ftFmtMemo,ftFixedChar,ftWideString,";
// The types of the first list plus ftBoolean, ftMemo and ftFmtMemo, used by the two null tests.
constexpr const char* DeliveredTypesN =
    "ftString,ftSmallint,ftInteger,ftWord,ftBoolean,ftFloat,ftCurrency,ftBCD,ftDate,ftTime,"
    "ftDateTime,ftAutoInc,ftMemo,ftFmtMemo,ftFixedChar,ftWideString,ftLargeint,";

// Rows must stay in number order and every character counts, down to the absent blank in @f >'@1'.
// Display names may repeat: isTrue and isAdjustment both read "is True", so only the name tells
// operators apart. The three Selected Day, Month and Year operators alone have ftInteger as
// expression type, because they compare a part of the date and not the date itself.
const DeliveredOperatorRow DeliveredOperatorRows[] = {
    {1, "InList", R"(is in list)", R"(@f in (@1))", "", "SameAsField", DeliveredTypesS, "vkList"},
    {2, "NotInList", R"(is not in list)", R"(NOT (@f in (@1)))", "", "SameAsField", DeliveredTypesS,
     "vkList"},
    {3, "StartsWith", R"(starts with)", R"(@f like '@1%')", "", "SameAsField", DeliveredTypesT,
     "vkScalar"},
    {4, "NotStartsWith", R"(does not start with)", R"(not(@f like '@1%'))", "", "SameAsField",
     DeliveredTypesT, "vkScalar"},
    {5, "Contains", R"(contains)", R"(@f like '%@1%')", "", "SameAsField", DeliveredTypesT,
     "vkScalar"},
    {6, "NotContains", R"(does not contain)", R"(not(@f like '%@1%'))", "", "SameAsField",
     DeliveredTypesT, "vkScalar"},
    {7, "Between", R"(is between)", R"(@f between '@1' and '@2')", R"(and)", "SameAsField",
     DeliveredTypesS, "vkScalar"},
    {8, "NotBetween", R"(is not between)", R"(NOT (@f between '@1' and '@2'))", R"(and)",
     "SameAsField", DeliveredTypesS, "vkScalar"},
    {9, "Equal", R"(is equal to)", R"(@f = '@1')", "", "SameAsField", DeliveredTypesS, "vkScalar"},
    {10, "NotEqual", R"(is not equal to)", R"(@f <> '@1')", "", "SameAsField", DeliveredTypesS,
     "vkScalar"},
    {11, "LessThan", R"(is less than)", R"(@f < '@1')", "", "SameAsField", DeliveredTypesS,
     "vkScalar"},
    {12, "LessOrEqual", R"(is less than or equal to)", R"(@f <= '@1')", "", "SameAsField",
     DeliveredTypesS, "vkScalar"},
    {13, "GreaterThan", R"(is greater than)", R"(@f >'@1')", "", "SameAsField", DeliveredTypesS,
     "vkScalar"},
    {14, "GreaterOrEqual", R"(is greater than or equal to)", R"(@f >= '@1')", "", "SameAsField",
     DeliveredTypesS, "vkScalar"},
    {15, "IsNull", R"(is null)", R"(@f is null)", "", "SameAsField", DeliveredTypesN, "vkScalar"},
    {16, "IsNotNull", R"(is not null)", R"(@f is not null)", "", "SameAsField", DeliveredTypesN,
     "vkScalar"},
    {17, "IsSelected", R"(Is Selected)", R"(KVPARAM(@f))", "", "SameAsField", "ftAutoInc,",
     "vkScalar"},
    {18, "isTrue", R"(is True)", R"(@f)", "", "SameAsField", "ftBoolean,", "vkScalar"},
    {19, "isFalse", R"(is False)", R"(not @f)", "", "SameAsField", "ftBoolean,", "vkScalar"},
    {20, "isMale", R"(is Male)", R"(@f = 'M')", "", "SameAsField", "", "vkScalar"},
    {21, "isFemale", R"(is Female)", R"(@f = 'F')", "", "SameAsField", "", "vkScalar"},
    {22, "isAdjustment", R"(is True)", R"(@f = "Adjustment")", "", "SameAsField", "ftString,",
     "vkScalar"},
    {23, "isNotAdjustment", R"(is False)", R"(@f <> "Adjustment")", "", "SameAsField", "ftString,",
     "vkScalar"},
    {24, "isToday", R"(isToday)",
     R"(iif(isnull(@f), false, dateserial(year(@f), month(@f), day(@f)) = Date()))", "",
     "SameAsField", "ftDate,ftDateTime,", "vkScalar"},
    {25, "isAfterToday", R"(isAfterToday)", R"(@f > Date())", "", "SameAsField",
     "ftDate,ftDateTime,", "vkScalar"},
    {26, "isBeforeToday", R"(isBeforeToday)", R"(@f < Date())", "", "SameAsField",
     "ftDate,ftDateTime,", "vkScalar"},
    {27, "SubQuery", R"(subquery)", R"(@f in (@1))", "", "SameAsField", "ftAutoInc,", "vkSubQuery"},
    {28, "IsSelectedDay", R"(Is Selected Day)", R"(KVPARAM(Day(@f)))", "", "ftInteger",
     "ftDate,ftDateTime,", "vkScalar"},
    {29, "IsSelectedMonth", R"(Is Selected Month)", R"(KVPARAM(Month(@f)))", "", "ftInteger",
     "ftDate,ftDateTime,", "vkScalar"},
    {30, "IsSelectedYear", R"(Is Selected Year)", R"(KVPARAM(Year(@f)))", "", "ftInteger",
     "ftDate,ftDateTime,", "vkScalar"},
};

} // namespace

// WithParamInterface adds the parameter to a fixture that already has a base class of its own;
// each row of the table becomes a separate test.
class DeliveredOperatorTest : public TalvoraTest,
                              public ::testing::WithParamInterface<DeliveredOperatorRow>
{
};

TEST_P(DeliveredOperatorTest, ReadsAsTheOperatorTableGivesIt)
{
    const DeliveredOperatorRow& row = GetParam();
    const QueryModel& model = deliveredModel();
    // Ends this test before the index below could run past the end of a shorter operator list.
    ASSERT_GE(model.operators.size(), row.number);
    const QueryPanel::QueryOperator& op = model.operators[row.number - 1];
    // Rebuilds the form of the table, with a comma after each type including the last, so that
    // types and their order are checked in one comparison.
    QString types;
    for (const QString& type : op.appliedTypes)
        types += type + QLatin1Char(',');
    EXPECT_EQ(op.name, QLatin1String(row.name));
    EXPECT_EQ(op.displayName, QLatin1String(row.displayName));
    EXPECT_EQ(op.sqlName, QLatin1String(row.sqlName));
    EXPECT_EQ(op.valFormat, QLatin1String(row.valFormat));
    EXPECT_EQ(op.exprType, QLatin1String(row.exprType));
    EXPECT_EQ(types, QLatin1String(row.appliedTypes));
    EXPECT_EQ(op.valueKind, QLatin1String(row.valueKind));
}

INSTANTIATE_TEST_SUITE_P(EachRow, DeliveredOperatorTest, ::testing::ValuesIn(DeliveredOperatorRows),
                         [](const ::testing::TestParamInfo<DeliveredOperatorRow>& info) {
                             // Names each instance after its operator, such as InList, so that a
                             // failure shows the operator and not a running index.
                             return std::string(info.param.name);
                         });
