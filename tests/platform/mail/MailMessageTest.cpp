// The text of a message: which addresses may stand in its headers, and subjects in any script
// written as encoded words that read back whole.
#include "platform/mail/MailMessage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(MailMessageTest, OnlyAPlainAddressMayStandInAHeader)
{
    // The refused addresses would either lack a part or let one value become more: the line break
    // would start a Bcc header of its own, and the comma would add a second recipient.
    const struct
    {
        const char* address;
        bool valid;
    } cases[] = {
        {"ann@dojo.example", true},
        {"ann.lee+belts@mail.dojo.example", true},
        {"", false},
        {"ann", false},
        {"@dojo.example", false},
        {"ann@", false},
        {"ann@@dojo.example", false},
        {"ann lee@dojo.example", false},
        {"ann@dojo.example\r\nBcc: all@dojo.example", false},
        {"ann@dojo.example, ben@dojo.example", false},
        {"Ann <ann@dojo.example>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mail::isAddress(QString::fromLatin1(c.address)), c.valid) << c.address;
}

TEST(MailMessageTest, SubjectsOutsideAsciiBecomeEncodedWordsThatReadBackWhole)
{
    const QString subjects[] = {
        QStringLiteral("Welcome letter"),
        QStringLiteral("Gradings \u2014 D\u014dj\u014d news"),
        // Long enough for several words, with characters of four bytes at the joins.
        QString(40, QChar(u'\u00e9')) + QString::fromUtf8("\xf0\x9f\xa5\x8b").repeated(30),
    };
    // The group captures the base64 text, which is decoded below. The anchors refuse a line with
    // anything beside its one encoded word.
    static const QRegularExpression word(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=$"));
    for (const QString& subject : subjects) {
        const QByteArray header = Mail::headerText(subject);
        QByteArray decoded;
        bool ascii = true;
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the
        // comparison without the cast.
        for (const char c : header)
            ascii = ascii && uchar(c) < 0x80;
        EXPECT_TRUE(ascii);
        // Plain ASCII needs no encoding, so a header without an encoded word must be the subject
        // itself.
        if (!header.startsWith("=?")) {
            EXPECT_EQ(QString::fromLatin1(header), subject);
            continue;
        }
        // A long subject is folded, one word to a line. Trimming drops the blank that marks a
        // continuation line and a carriage return left by the split.
        for (const QByteArray& line : header.split('\n')) {
            const QString text = QString::fromLatin1(line.trimmed());
            // RFC 2047 allows an encoded word 75 characters, its 12 of framing included. That
            // leaves 60 of base64, or 45 bytes, so the third subject's 200 bytes need at least
            // five words.
            EXPECT_LE(text.size(), 75) << text.toStdString();
            const auto match = word.match(text);
            ASSERT_TRUE(match.hasMatch()) << text.toStdString();
            const QByteArray bytes = QByteArray::fromBase64(match.captured(1).toLatin1());
            // Each word holds whole characters.
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
            decoded += bytes;
        }
        EXPECT_EQ(QString::fromUtf8(decoded), subject);
    }
}
