// Templates merged with rows: the golden letter, values escaped so that they read back unchanged,
// field names matched to columns, no records, and label sheets with NEXT fields.
#include "platform/merge/RtfMerge.h"

#include "MergeFixtures.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/merge/MergeError.h"
#include "platform/merge/RtfEscape.h"
#include "platform/merge/RtfReader.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using Merge::MergeRecords;
using Merge::mergeTemplate;
using Merge::RtfTemplate;

MergeRecords mergeOneColumn(const QString& column, const QVariant& value)
{
    MergeRecords records;
    records.columns = {column};
    records.rows = {{value}};
    return records;
}

// The instruction goes in as raw RTF, so a case can bring groups and formatting of its own, and a
// backslash meant as text must be doubled. The field is the paragraph's whole content, so the
// merged document's text is the value alone, with nothing left of the old result x.
RtfTemplate mergeOneField(const QByteArray& instruction)
{
    return RtfTemplate::fromBytes("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard "
                                  "{\\field{\\*\\fldinst " +
                                      instruction + "}{\\fldrslt x}}\\par}",
                                  QStringLiteral("one.rtf"));
}

TEST(RtfMerge, WelcomeLetterMatchesTheGoldenFileAndKeepsTheTablesOnce)
{
    const RtfTemplate letter =
        RtfTemplate::fromBytes(mergeFixture("welcome.rtf"), QStringLiteral("welcome.rtf"));
    // Names come back as the template spells them. That street_address differs in case from the
    // column Street Address is settled later, in the merge.
    EXPECT_EQ(letter.fieldNames(), QStringList({"Member_Number", "Given_Names", "street_address"}));

    const Merge::MergeOutput out = mergeTemplate(letter, welcomeMembers());
    // The comparison is byte for byte, so a change in the written RTF, even one that reads the
    // same, needs a new golden file. The counts after it tell which part went wrong: tables
    // written once, the body once per member.
    EXPECT_EQ(out.rtf, mergeFixture("welcome-merged.rtf"));
    EXPECT_EQ(out.rtf.count("{\\fonttbl"), 1);
    EXPECT_EQ(out.rtf.count("{\\colortbl"), 1);
    EXPECT_EQ(out.rtf.count("{\\info"), 1);
    EXPECT_EQ(out.rtf.count("Welcome to the school. We have your address as:\\par"), 3);
    // Section breaks stand between letters and not after the last, so three letters have two.
    EXPECT_EQ(out.rtf.count("\\sect\\sbkpage"), 2);
    EXPECT_FALSE(out.rtf.contains("\\fldinst"));

    // The loop below indexes these four lists, so a wrong count has to stop the test here.
    ASSERT_EQ(out.copies.size(), 3);
    ASSERT_EQ(out.documents.size(), 3u);
    ASSERT_EQ(out.html.size(), 3);
    ASSERT_EQ(out.plain.size(), 3);
    const QStringList names = {"Ana", "Bruno", "Chloé"};
    // Bruno's braces must come through as text and not as an RTF group. Chloé's address is a null
    // value, which merges as empty text.
    const QStringList streets = {"12 Hill St", "4 {Low} Rd", ""};
    for (int i = 0; i < 3; ++i) {
        const QTextDocument& printed = *out.documents[std::size_t(i)];
        const QString text = printed.toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Dear %1,\n").arg(names[i])))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Street\n%1").arg(streets[i])))
            << text.toStdString();
        // The header, with this member's number, stands at the top of each printed page and
        // above the letter an e-mail shows.
        const QString header = QStringLiteral("Member no. M00%1").arg(i + 1);
        for (int page : {0, 1}) {
            const QTextDocument* top =
                Merge::rtfPagePart(printed, Merge::RtfPagePart::Header, page);
            // The next line reads through this pointer, so a page without a header must end the
            // test first.
            ASSERT_TRUE(top);
            EXPECT_EQ(top->toPlainText(), header);
        }
        EXPECT_TRUE(out.plain[i].startsWith(header + QStringLiteral("\nDear %1,").arg(names[i])))
            << out.plain[i].toStdString();
        // The name is compared in its escaped form because the HTML copy holds it as markup.
        EXPECT_TRUE(out.html[i].contains(names[i].toHtmlEscaped())) << i;
        EXPECT_TRUE(out.html[i].contains(header)) << i;
        // A copy is a whole document: the tables, one body, the closing brace.
        EXPECT_EQ(out.copies[i].count("{\\fonttbl"), 1);
        EXPECT_TRUE(out.copies[i].endsWith("}\n"));
    }
}

TEST(RtfMerge, ValueKeepsTheFormattingOfTheFieldResult)
{
    const RtfTemplate letter =
        RtfTemplate::fromBytes(mergeFixture("welcome.rtf"), QStringLiteral("welcome.rtf"));
    const Merge::MergeOutput out = mergeTemplate(letter, welcomeMembers());
    // The value takes the place of the text inside the field's result group, so the bold and the
    // colour set there stay around it.
    EXPECT_TRUE(out.copies[0].contains("Dear {\\b\\cf2 Ana},")) << out.copies[0].toStdString();
    // After a find the cursor stands at the end of the match, and charFormat describes the
    // character before it, here the last letter of Ana.
    QTextCursor cursor = out.documents[0]->find(QStringLiteral("Ana"));
    ASSERT_FALSE(cursor.isNull());
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST(RtfMerge, ValuesAreEscapedAndReadBackUnchanged)
{
    // RTF writes a character as a signed 16-bit number, followed by a substitute for readers that
    // know no Unicode. The euro sign, 8364, fits as it is. The last case is U+1F94B, a surrogate
    // pair: D83E is 55358, less 65536 gives -10178, and DD4B is 56651, which gives -8885.
    const struct
    {
        QString value;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("{"), "\\{"},
        {QStringLiteral("}"), "\\}"},
        {QStringLiteral("\\"), "\\\\"},
        {QStringLiteral("é"), "\\u233?"},
        {QStringLiteral("€"), "\\u8364?"},
        {QStringLiteral("O'Brien"), "O'Brien"},
        {QStringLiteral("12 Hill St\nNorthcote"), "12 Hill St\\line Northcote"},
        {QStringLiteral("a\r\nb"), "a\\line b"},
        {QStringLiteral("Fee\t$5"), "Fee\\tab $5"},
        {QString::fromUtf8("\xF0\x9F\xA5\x8B"), "\\u-10178?\\u-8885?"},
    };
    const RtfTemplate one = mergeOneField("MERGEFIELD Value");
    for (const auto& c : cases) {
        EXPECT_EQ(Merge::rtfEscaped(c.value), c.written) << c.value.toStdString();
        const Merge::MergeOutput out = mergeTemplate(one, mergeOneColumn("Value", c.value));
        ASSERT_EQ(out.documents.size(), 1u);
        // The raw text keeps the line separator that \line reads back as, so the test turns it
        // into a newline itself. Nothing else is converted on the way, and a wrongly read
        // character would show.
        QString read = out.documents[0]->toRawText();
        read.replace(QChar::LineSeparator, QLatin1Char('\n'));
        // Both CR LF and a lone LF are written as one \line, so a CR LF cannot come back as two
        // characters and is expected as a newline.
        QString expected = c.value;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(read, expected) << c.value.toStdString();
    }
}

TEST(RtfMerge, FieldsMatchColumnsWhateverTheCaseWithUnderscoresForBlanks)
{
    // The second instruction carries a formatting switch, which must not become part of the name.
    // The last is split over groups with bold starting inside the name, as a word processor may
    // save it; joined, its text is MERGEFIELD Member_Email.
    const struct
    {
        QByteArray instruction;
        QString column;
    } cases[] = {
        {"MERGEFIELD Member_Email", QStringLiteral("Member Email")},
        {"MERGEFIELD MEMBER_email \\\\* MERGEFORMAT", QStringLiteral("Member Email")},
        {"MERGEFIELD \"Member Email\"", QStringLiteral("member email")},
        {"mergefield Member_Email", QStringLiteral("Member_Email")},
        {"{ MERGE}{FIELD  Mem}{\\b ber_Em}ail", QStringLiteral("Member Email")},
    };
    for (const auto& c : cases) {
        const Merge::MergeOutput out =
            mergeTemplate(mergeOneField(c.instruction), mergeOneColumn(c.column, "ana@x.org"));
        ASSERT_EQ(out.documents.size(), 1u) << c.instruction.toStdString();
        EXPECT_EQ(out.documents[0]->toPlainText(), QStringLiteral("ana@x.org"))
            << c.instruction.toStdString();
    }
}

TEST(RtfMerge, AFieldThatNamesNoColumnStopsTheMergeNamingIt)
{
    // The message has to quote the field as the template writes it, underscore included, and name
    // the file, so that the user can find the place to correct.
    try {
        mergeTemplate(mergeOneField("MERGEFIELD Nick_Name"),
                      mergeOneColumn("Member Email", "a@b.c"));
        FAIL() << "an unknown field merged";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.code(), Merge::UnknownField);
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"Nick_Name\""))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("one.rtf"))) << e.what();
    }
}

TEST(RtfMerge, NoRecordsGiveNoDocument)
{
    // The columns stay and the rows go, so the empty result comes from having no records and not
    // from fields that match nothing.
    MergeRecords none = welcomeMembers();
    none.rows.clear();
    const Merge::MergeOutput out = mergeTemplate(
        RtfTemplate::fromBytes(mergeFixture("welcome.rtf"), QStringLiteral("welcome.rtf")), none);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(out.rtf.isEmpty());
    EXPECT_TRUE(out.documents.empty());
}

TEST(RtfMerge, RowsOfARecordsetMergeAsTheyRead)
{
    // Declared before the connection, the directory is destroyed after it, so the database file's
    // folder outlasts its use.
    QTemporaryDir dir;
    Db::Connection db;
    db.open(dir.filePath(QStringLiteral("merge.db")));
    const auto rows = db.openNative(
        QStringLiteral("SELECT 'Ana' AS [Given Names], 45000.0 AS Fee, NULL AS Nick UNION ALL "
                       "SELECT 'Bruno', 12.5, 'B'"),
        {});
    const MergeRecords records = MergeRecords::fromRecordset(*rows);
    EXPECT_EQ(records.columns, QStringList({"Given Names", "Fee", "Nick"}));
    // These fields have no result group, unlike those of mergeOneField, and must still take their
    // values.
    const Merge::MergeOutput out =
        mergeTemplate(RtfTemplate::fromBytes("{\\rtf1\\ansi "
                                             "{\\field{\\*\\fldinst MERGEFIELD Given_Names}}:"
                                             "{\\field{\\*\\fldinst MERGEFIELD fee}}:"
                                             "{\\field{\\*\\fldinst MERGEFIELD Nick}}}",
                                             QStringLiteral("fees.rtf")),
                      records);
    ASSERT_EQ(out.documents.size(), 2u);
    // The fee 45000.0 merges without its zero fraction, while 12.5 keeps its own. The NULL leaves
    // nothing after the second colon.
    EXPECT_EQ(out.documents[0]->toPlainText(), QStringLiteral("Ana:45000:"));
    EXPECT_EQ(out.documents[1]->toPlainText(), QStringLiteral("Bruno:12.5:B"));
}

TEST(RtfMerge, NextFieldsPutSeveralRecordsOnOneSheet)
{
    // A NEXT field moves on to the following record within the same sheet. The first label has
    // none before it, as the sheet already starts on a record, so two NEXT fields make three
    // labels.
    const RtfTemplate labels = RtfTemplate::fromBytes(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard "
        "{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt N}}\\par "
        "{\\field{\\*\\fldinst NEXT}{\\fldrslt }}{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt "
        "N}}\\par "
        "{\\field{\\*\\fldinst NEXT}{\\fldrslt }}{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt "
        "N}}\\par}",
        QStringLiteral("labels.rtf"));
    MergeRecords records;
    records.columns = {QStringLiteral("Name")};
    for (const char* name : {"Ana", "Bruno", "Chloé", "Dev"})
        records.rows.append({QString::fromUtf8(name)});
    const Merge::MergeOutput out = mergeTemplate(labels, records);
    // Four records at three to a sheet fill one sheet and begin another.
    ASSERT_EQ(out.documents.size(), 2u);
    EXPECT_EQ(out.documents[0]->toPlainText(), QStringLiteral("Ana\nBruno\nChloé"));
    // When the records run out, the labels left on the sheet merge as blank. They neither repeat
    // Dev nor drop their paragraphs.
    EXPECT_EQ(out.documents[1]->toPlainText(), QStringLiteral("Dev\n\n"));
    EXPECT_EQ(out.rtf.count("\\sect"), 1);
}

} // namespace
