// Templates saved in a code page other than 1252 read and merge with their accents intact; one
// in a code page that cannot be decoded is refused with a message naming it.
#include "platform/merge/MergeError.h"
#include "platform/merge/RtfMerge.h"
#include "platform/merge/RtfReader.h"
#include "platform/merge/RtfTemplate.h"

#include <QTextDocument>
#include <gtest/gtest.h>

TEST(RtfCodePages, AccentsOfTheNamedCodePageSurviveReadingAndMerging)
{
    const struct
    {
        const char* name;
        QByteArray rtf;
        QString reads;
    } cases[] = {
        // "Vážený" in code page 1250, the name merged from the rows.
        {"Central European", "{\\rtf1\\ansi\\ansicpg1250 V\\'e1\\'9een\\'fd ",
         QString::fromUtf8("Vážený Dvořák")},
        {"Cyrillic", "{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'ee\\'e1\\'f0\\'fb\\'e9 ",
         QString::fromUtf8("Добрый Dvořák")},
        {"Greek", "{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e3\\'e1\\'f0\\'e7\\'f4\\'DD ",
         QString::fromUtf8("αγαπητέ Dvořák")},
        {"Western, named or not", "{\\rtf1\\ansi \\'c9l\\'e8ve ",
         QString::fromUtf8("Élève Dvořák")},
    };
    Merge::MergeRecords records;
    records.columns = {QStringLiteral("name")};
    records.rows = {{QString::fromUtf8("Dvořák")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf = c.rtf + "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}}}";
        const Merge::MergeOutput merged = Merge::mergeTemplate(
            Merge::RtfTemplate::fromBytes(rtf, QStringLiteral("letter.rtf")), records);
        ASSERT_EQ(merged.documents.size(), 1u);
        EXPECT_EQ(merged.documents[0]->toPlainText(), c.reads);
        // Read again from the merged file, as the word processor's stand-in shows it.
        EXPECT_EQ(Merge::readRtf(merged.rtf, QStringLiteral("merged.rtf"))->toPlainText(), c.reads);
    }
}

TEST(RtfCodePages, ACodePageThatCannotBeDecodedIsRefusedByName)
{
    for (const QByteArray page : {"9999", "932"}) {
        SCOPED_TRACE(page.constData());
        try {
            Merge::RtfTemplate::fromBytes("{\\rtf1\\ansi\\ansicpg" + page + " Dear\\par}",
                                          QStringLiteral("tokyo.rtf"));
            ADD_FAILURE() << "the template was read";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), Merge::UnknownCodePage);
            EXPECT_TRUE(
                e.message().contains(QStringLiteral("\"tokyo.rtf\" is written in code page ") +
                                     QString::fromLatin1(page)))
                << e.message().toStdString();
        }
    }
}
