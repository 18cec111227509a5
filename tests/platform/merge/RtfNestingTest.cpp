// RTF nested as deeply as the readers take, and one level more: the deepest is read, shown and
// merged on a thread with a small stack, the next is refused with a message naming the file.
#include "platform/merge/MergeError.h"
#include "platform/merge/RtfMerge.h"
#include "platform/merge/RtfReader.h"
#include "platform/merge/RtfTemplate.h"
#include "tests/support/SmallStack.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The document's group and `levels` - 1 groups inside it, a merge field in the innermost.
QByteArray rtfNested(int levels)
{
    return "{\\rtf1\\ansi " + QByteArray("{").repeated(levels - 1) +
           "{\\field{\\*\\fldinst MERGEFIELD name}{\\fldrslt x}}" +
           QByteArray("}").repeated(levels - 1) + "}";
}

} // namespace

TEST(RtfNesting, GroupsAtTheLimitAreReadAndMergedAndOneLevelMoreIsRefused)
{
    // The field and its instruction are two levels below the innermost group.
    const int levels = Merge::MaxRtfNesting - 2;
    Merge::MergeRecords records;
    records.columns = {QStringLiteral("name")};
    records.rows = {{QStringLiteral("Ana")}};
    QString shown, merged;
    testsupport::runOnSmallStack([&] {
        shown = Merge::readRtf(rtfNested(levels), QStringLiteral("deep.rtf"))->toPlainText();
        const Merge::MergeOutput out = Merge::mergeTemplate(
            Merge::RtfTemplate::fromBytes(rtfNested(levels), QStringLiteral("deep.rtf")), records);
        merged = out.documents.empty() ? QString() : out.documents[0]->toPlainText();
    });
    EXPECT_EQ(shown, "x");
    EXPECT_EQ(merged, "Ana");
    for (const int tooMany : {levels + 1, 50000}) {
        SCOPED_TRACE(tooMany);
        try {
            testsupport::runOnSmallStack([&] {
                Merge::RtfTemplate::fromBytes(rtfNested(tooMany), QStringLiteral("deep.rtf"));
            });
            ADD_FAILURE() << "the file was read";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), Merge::MalformedRtf);
            EXPECT_TRUE(e.message().contains("\"deep.rtf\" nests its groups too deeply"))
                << e.message().toStdString();
        }
    }
}
