/*
 * Checks that query text is stored as UTF-16, low byte first, behind the mark FF FE, and that
 * reading gives the text back and copes with null, empty, unmarked and cut-off values.
 */
#include "reports/QueryDefCodec.h"

#include <gtest/gtest.h>

TEST(QueryDefCodec, TextIsStoredAsAMarkAndLittleEndianUnits)
{
    // The length is passed because the bytes hold a zero, at which a plain literal would end.
    EXPECT_EQ(reporting::texttobinary(QStringLiteral("A")), QByteArray("\xFF\xFE\x41\x00", 4));
    EXPECT_EQ(reporting::texttobinary(QString()), QByteArray("\xFF\xFE", 2));
    // U+00E9 becomes E9 00 and U+6771 becomes 71 67.
    EXPECT_EQ(reporting::texttobinary(QStringLiteral("\u00e9\u6771")),
              QByteArray("\xFF\xFE\xE9\x00\x71\x67", 6));
}

TEST(QueryDefCodec, TextsComeBackAsTheyWere)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("O'Brien's 'quoted' text"),
        QStringLiteral("\u00c6r\u00f8 \u2013 \u6771\u4eac \U0001F94B"),
        QStringLiteral("line one\r\nline two\ttab"),
    };
    for (const QString& text : texts) {
        const QByteArray stored = reporting::texttobinary(text);
        EXPECT_EQ(reporting::binarytotext(QVariant(stored)), text) << text.toStdString();
    }
}

TEST(QueryDefCodec, NullEmptyAndUnmarkedValuesRead)
{
    EXPECT_EQ(reporting::binarytotext(QVariant()), QString());
    EXPECT_EQ(reporting::binarytotext(QVariant(QByteArray())), QString());
    EXPECT_EQ(reporting::binarytotext(QVariant(QByteArray("\xFF\xFE", 2))), QString());
    // Without the mark, the bytes are still read as little-endian units.
    EXPECT_EQ(reporting::binarytotext(QVariant(QByteArray("h\0i\0", 4))), QStringLiteral("hi"));
    EXPECT_EQ(reporting::binarytotext(QVariant(QByteArray("\xFF\xFEh\0i", 5))), QStringLiteral("h"))
        << "half a code unit at the end is dropped";
}
