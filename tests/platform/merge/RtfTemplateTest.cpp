// Templates that cannot be merged are refused with a message that says what to do; the tokens of
// a template keep the bytes they were read from.
#include "platform/merge/RtfTemplate.h"

#include "MergeFixtures.h"
#include "platform/merge/MergeError.h"

#include <QTemporaryDir>

namespace {

// Every case carries the same file name, so the code of the error can come from the bytes alone
// and not from the .doc ending.
TEST(RtfTemplate, RefusesWhatCannotBeMerged)
{
    QByteArray doc = QByteArray::fromHex("d0cf11e0a1b11ae1");
    // Nothing but zeros follows the opening bytes, so the refusal does not depend on a readable
    // document behind them.
    doc.append(512, '\0');
    // The two brace cases fail in opposite ways: a group left open at the end, and a closing brace
    // too many. In the last, \bin40 announces 40 bytes where four are left, "abc}", so the length
    // has to be checked against the input before it is used.
    const struct
    {
        QByteArray bytes;
        int code;
        const char* says;
    } cases[] = {
        {doc, Merge::BinaryDocTemplate, "save it as Rich Text Format (.rtf)"},
        {"Dear member,", Merge::NotRtf, "is not a Rich Text Format"},
        {"{\\rtf1\\ansi {\\b open}", Merge::MalformedRtf, "braces"},
        {"{\\rtf1\\ansi}}", Merge::MalformedRtf, "braces"},
        {"{\\rtf1\\ansi \\bin40 abc}", Merge::MalformedRtf, "binary"},
    };
    for (const auto& c : cases) {
        try {
            Merge::RtfTemplate::fromBytes(c.bytes, QStringLiteral("letter.doc"));
            // Does not end the test, so the cases after an accepted one still run.
            ADD_FAILURE() << "accepted: " << c.says;
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), c.code) << c.says;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"letter.doc\""))) << e.what();
        }
    }
}

// The origin is the bare file name, without the directory it was read from; it is what the
// messages quote.
TEST(RtfTemplate, ReadsAFileAndNamesAMissingOne)
{
    const Merge::RtfTemplate letter = Merge::RtfTemplate::readFile(mergeFixturePath("welcome.rtf"));
    EXPECT_EQ(letter.origin(), QStringLiteral("welcome.rtf"));
    EXPECT_EQ(letter.fieldNames().size(), 3);

    // A new, empty directory makes certain that the file does not exist.
    QTemporaryDir dir;
    try {
        Merge::RtfTemplate::readFile(dir.filePath(QStringLiteral("gone.rtf")));
        FAIL() << "a missing file was read";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.code(), Merge::TemplateMissing);
        EXPECT_TRUE(e.message().contains(QStringLiteral("gone.rtf"))) << e.what();
    }
}

// Cuts a text with every kind of token into pieces and puts it together again from their offsets.
TEST(RtfTemplate, TokensKeepTheirBytes)
{
    const QByteArray rtf = "{\\rtf1\\b0 x\\'e9\\fs-4\\u-8565?\\bin3 {}\\\\}}\r\n";
    const auto tokens = Merge::tokenizeRtf(rtf, QStringLiteral("t.rtf"));
    QByteArray joined;
    QStringList kinds;
    for (const auto& t : tokens) {
        // begin and end are offsets into the input, with end one past the last byte. The joined
        // pieces equal the input only if the tokens neither overlap nor leave a gap; the space
        // that ends \b0 therefore belongs to that token.
        joined.append(rtf.mid(t.begin, t.end - t.begin));
        // Written as kind, colon, name and parameter, so \fs-4 becomes "2:fs-4" and a token
        // without name or parameter ends at the colon.
        kinds.append(QString::number(t.kind) + ":" + QString::fromLatin1(t.name) +
                     (t.hasParameter ? QString::number(t.parameter) : QString()));
    }
    EXPECT_EQ(joined, rtf);
    using T = Merge::RtfToken;
    // After \bin3 has taken its three bytes, "{}\", the rest is "\}" and "}": an escaped brace,
    // kind 3, and then the close of the group.
    EXPECT_EQ(kinds, QStringList({QString::number(T::GroupOpen) + ":", "2:rtf1", "2:b0",
                                  "5:", "4:", "2:fs-4", "2:u-8565", "5:", "6:bin3",
                                  "3:", QString::number(T::GroupClose) + ":", "5:"}));
    // The byte of \'e9 is kept in parameter although hasParameter is false, as the bare "4:" above
    // shows.
    EXPECT_EQ(tokens[4].parameter, 0xe9);
    EXPECT_EQ(tokens[8].text, QByteArray("{}\\"));
    // The closing line break is a token, so its bytes are kept, but it has no text to show.
    EXPECT_TRUE(tokens.back().text.isEmpty());
}

} // namespace
