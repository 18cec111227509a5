// The digest text: known vectors, the byte formation of characters above U+00FF and U+0000, and
// agreement with the system's sha256sum.
#include "core/Sha256.h"

#include "core/RoutinesHash.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// One row of the known-answer table. The text is a QString because a row may hold a zero unit,
// which would end a plain C string early.
struct Vector
{
    const char* name;
    QString text;
    // Written in lower case, since the comparison is exact: the same digits in upper case would
    // fail.
    const char* digest;
};

} // namespace

TEST(Sha256Test, KnownVectors)
{
    // Padding takes at least nine bytes: 55 + 9 = 64 fills one block, 56 + 9 = 65 spills into a
    // second. A million is 15625 × 64, so there the padding gets a block to itself.
    const Vector vectors[] = {
        {"empty", QString(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", QStringLiteral("abc"),
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two-block FIPS text",
         QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 55 bytes still fit one block with the padding; 56 and 64 need a second.
        {"55 a", QString(55, u'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 a", QString(56, u'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 a", QString(63, u'a'),
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 a", QString(64, u'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"a million a", QString(1000000, u'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Latin-1 characters are their own byte, not UTF-8.
        {"cafe", QStringLiteral("caf\u00e9"),
         "dafd66c0b98965e688be1fc12942c09f0350e6be0685017c3f234e97d0adc92e"},
        // U+20AC keeps only its low byte AC.
        {"euro sign", QStringLiteral("\u20ac"),
         "ee6bb86b44339392bae631c8f61dd8f009243c635adab33c0b20923a2794bf22"},
        // A zero unit is hashed, not taken as the end of the text.
        {"embedded zero", QString::fromUtf16(u"a\u0000b", 3),
         "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
        // Outside the basic plane: two surrogate units, bytes 3D and 00.
        {"surrogate pair", QString::fromUcs4(U"\U0001F600", 1),
         "e7dac261e841e53eb65ac8c2a0e56544df49c46d71e8002d7764f92c66c4c868"},
    };
    for (const Vector& v : vectors) {
        // A mismatch doesn't stop the loop, so the trace tells which row failed.
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Sha256::digest(v.text), QLatin1String(v.digest));
    }
}

// Pins the byte rule from the other side: a UTF-16 unit adds just its low byte. Hashing UTF-8
// instead would change the digest of text beyond ASCII.
TEST(Sha256Test, CharactersWithTheSameLowByteCollide)
{
    using Sha256::digest;
    EXPECT_EQ(digest(QStringLiteral("\u20ac")), digest(QStringLiteral("\u00ac")));
    // U+0141 has low byte 41, the letter A.
    EXPECT_EQ(digest(QStringLiteral("p\u0141ss")), digest(QStringLiteral("pAss")));
    // The length 2 is passed so that the zero unit is kept: byte 61 is compared with bytes 61 00.
    EXPECT_NE(digest(QStringLiteral("a")), digest(QString::fromUtf16(u"a\u0000", 2)));
}

TEST(Sha256Test, DigestIsSixtyFourLowerCaseHexDigits)
{
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    // Checks the form alone, from no input to 200 bytes of FF, which with padding run over four
    // blocks.
    for (const QString& text : {QString(), QStringLiteral("Password1"), QString(200, u'\u00ff')})
        EXPECT_TRUE(form.match(Sha256::digest(text)).hasMatch()) << text.size();
}

// Case is ignored in the digest but counts in the text, and a digest one digit short is no match.
TEST(Sha256Test, MatchesAcceptsEitherLetterCase)
{
    const QString digest = Sha256::digest(QStringLiteral("secret"));
    EXPECT_TRUE(Sha256::matches(QStringLiteral("secret"), digest));
    EXPECT_TRUE(Sha256::matches(QStringLiteral("secret"), digest.toUpper()));
    EXPECT_FALSE(Sha256::matches(QStringLiteral("Secret"), digest));
    EXPECT_FALSE(Sha256::matches(QStringLiteral("secret"), digest.left(63)));
}

// The shared object the login and member windows call gives the very digests stored there.
TEST(Sha256Test, SharedObjectGivesTheStoredDigests)
{
    const QString abc =
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Routines::gHash().SHA256(QStringLiteral("abc")), abc);
    EXPECT_TRUE(Routines::gHash().compareStrings(QStringLiteral("abc"), abc.toUpper()));
    EXPECT_FALSE(Routines::gHash().compareStrings(QStringLiteral("abd"), abc));
}

// Limited to ASCII, where low byte, Latin-1 and UTF-8 agree, so both sides hash the same bytes.
TEST(Sha256Test, AgreesWithSystemSha256sumForAscii)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (tool.isEmpty())
        GTEST_SKIP() << "sha256sum is not installed";
    QString printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += QLatin1Char(c);
    // 55/56 and 119/120 straddle the lengths where padding needs one more block; 63 to 65 straddle
    // a full block.
    for (const int length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 1000}) {
        SCOPED_TRACE(length);
        QString text;
        // Step 7 shares no factor with the 95 printable characters, so all appear before a repeat.
        // The length shifts the start: 55 begins at index 55, 'W'.
        for (int i = 0; i < length; ++i)
            text += printable.at((i * 7 + length) % printable.size());
        QProcess process;
        process.start(tool, {QStringLiteral("-")});
        ASSERT_TRUE(process.waitForStarted(5000));
        process.write(text.toLatin1());
        // The tool reads to the end of its input; left open, the wait below would time out.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(5000));
        // The tool prints a file name after the digest, so just the first 64 characters are kept.
        const QString expected = QString::fromLatin1(process.readAllStandardOutput()).left(64);
        EXPECT_EQ(Sha256::digest(text), expected);
    }
}
