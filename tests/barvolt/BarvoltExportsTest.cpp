// Barvolt through its exports, on parameter blocks built as an engine builds them: the four
// functions' characters, refusals that leave the result alone, the description lists, the job
// list, and the library's dynamic symbols.
#include "barvolt/barvolt_abi.h"

#include <QProcess>
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The refusal test below copies an error index straight out of the block from byte 2, so that read
// is right just as long as out begins there. A compiler left to align the pointer in out would
// move it further on, and these checks stop the build when that happens.
static_assert(offsetof(BarvoltBlock, out) == 2);
static_assert(offsetof(BarvoltBlock, first) == 26);
static_assert(offsetof(BarvoltParameter, next) == 2);
static_assert(offsetof(BarvoltParameter, value) == 12);

// One call: a block with one parameter (or none), and the buffer it writes into.
struct BarvoltCall
{
    // The block holds the addresses of this member and of buffer, so a call must stay where it was
    // made: a copy would still point into the original.
    BarvoltParameter parameter{};
    BarvoltBlock block{};
    char buffer[BARVOLT_RESULT_SIZE];

    explicit BarvoltCall(bool withParameter = true)
    {
        // The fill shows whether a function wrote at all, since a refused call must leave 'x' in
        // the first byte. It also leaves the buffer without a terminator.
        std::memset(buffer, 'x', sizeof buffer);
        block.out.result = buffer;
        block.first = withParameter ? &parameter : nullptr;
    }
    // Call this after a function has returned BARVOLT_DONE. The loop stops at the NUL that the
    // function wrote, and an untouched buffer has none. The cast matters where char is signed:
    // without it the start character 202 would come out as -54.
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const char* c = buffer; *c; ++c)
            out.push_back(static_cast<unsigned char>(*c));
        return out;
    }
};

// Expected codes are start, data, check, stop. The check is the start value (103 for A, 104 for B,
// 105 for C) plus each data value times its position, modulo 103. "Hello" in set B has the values
// 40, 69, 76, 76, 79: 104 + 40 + 138 + 228 + 304 + 395 = 1209, and 1209 mod 103 is 76, written as
// 76 + 32 = 108.
TEST(BarvoltExports, FunctionsWriteTheFontCharactersOfTheirCodeSet)
{
    const struct
    {
        BarvoltFunction function;
        const char* text;
        // A value is mostly written as itself plus 32, with exceptions that the rows pin down: 0
        // becomes 192, 7 becomes 193, 64 becomes 194, and 99 and 101 become 199 and 201. Set C
        // takes digits in pairs and puts a zero before an odd count, so "12345" is 01, 23, 45 and
        // gives 33, 55, 77.
        std::vector<int> codes;
    } cases[] = {
        {StringToCode128A, "ABC", {135, 65, 66, 67, 192, 138}},
        {StringToCode128B, "abc", {202, 97, 98, 99, 122, 138}},
        {StringToCode128C, "12345", {137, 33, 55, 77, 113, 138}},
        {StringToCode128C, "1234", {137, 44, 66, 114, 138}},
        {StringToCode128C, "7", {137, 193, 41, 138}},
        {StringToCode128C, "99", {137, 199, 201, 138}},
        {StringToCode128B, " ", {202, 192, 33, 138}},
        {StringToCode128B, "'", {202, 193, 40, 138}},
        {StringToCode128B, "`", {202, 194, 97, 138}},
        {StringToCode128B, "Hello", {202, 72, 101, 108, 108, 111, 76 + 32, 138}},
        // A lower-case letter in set A and a control byte in set B keep their computed values.
        {StringToCode128A, "a", {135, 97, 97, 138}},
        {StringToCode128B, "\x01", {202, 97, 98, 138}},
    };
    // The expected text serves as the failure label, because the table has no name column.
    for (const auto& c : cases) {
        BarvoltCall call;
        call.parameter.value.text = c.text;
        EXPECT_EQ(c.function(&call.block), BARVOLT_DONE) << c.text;
        EXPECT_EQ(call.codes(), c.codes) << c.text;
    }

    BarvoltCall zero;
    zero.parameter.value.number = 0;
    EXPECT_EQ(NumberToCode128C(&zero.block), BARVOLT_DONE);
    // Zero is still one pair, 00, and not an empty result. Its value 0 is written as 192, and the
    // check is 105 mod 103 = 2, written as 34.
    EXPECT_EQ(zero.codes(), std::vector<int>({137, 192, 34, 138}));
    BarvoltCall number;
    number.parameter.value.number = 12345;
    EXPECT_EQ(NumberToCode128C(&number.block), BARVOLT_DONE);
    // A number gives the same characters as its digits given as text: compare the "12345" row
    // above.
    EXPECT_EQ(number.codes(), std::vector<int>({137, 33, 55, 77, 113, 138}));
}

TEST(BarvoltExports, RefusalsLeaveTheResultAloneAndSayWhy)
{
    BarvoltCall empty;
    empty.parameter.value.text = "";
    // Empty text is a success with an empty result: no start, check or stop character is written
    // around nothing.
    EXPECT_EQ(StringToCode128B(&empty.block), BARVOLT_DONE);
    EXPECT_EQ(empty.buffer[0], '\0');

    for (BarvoltFunction function :
         {StringToCode128A, StringToCode128B, StringToCode128C, NumberToCode128C}) {
        BarvoltCall none(false);
        EXPECT_EQ(function(&none.block), BARVOLT_NO_PARAMETER);
        EXPECT_EQ(none.buffer[0], 'x');
        // Without a parameter the block itself stays as it was too, so the result pointer still
        // leads to the caller's buffer. This differs from the errors below, which store an index
        // in out.
        EXPECT_EQ(none.block.out.result, none.buffer);
    }

    // Both strings must outlive the table, which keeps their c_str() pointers. The 600 digits are
    // needed because set C halves them: 300 pairs are still more than the result can hold.
    const std::string longText(300, 'A');
    const std::string longDigits(600, '4');
    const struct
    {
        const char* name;
        BarvoltFunction function;
        const char* text;
        // Read only when text is null; the loop fills one of the two parameter values, never both.
        int32_t number;
        const char* message;
    } refused[] = {
        {"a letter in set C", StringToCode128C, "12a4", 0, "Code128C only accepts numeric data"},
        {"a negative number", NumberToCode128C, nullptr, -5, "Code128C only accepts numeric data"},
        {"300 bytes in set A", StringToCode128A, longText.c_str(), 0, "Code128 data too long"},
        {"600 digits in set C", StringToCode128C, longDigits.c_str(), 0, "Code128 data too long"},
        {"a no-break space in set B", StringToCode128B, "\xA0", 0,
         "Code128 only accepts characters 0 to 127"},
        {"Latin-1 e acute in set B", StringToCode128B, "Caf\xE9", 0,
         "Code128 only accepts characters 0 to 127"},
        {"byte 255 in set A", StringToCode128A, "A\xFF", 0,
         "Code128 only accepts characters 0 to 127"},
        {"byte 128 in set C", StringToCode128C, "12\x80", 0, "Code128C only accepts numeric data"},
    };
    // A byte above 127 gets a different message by set: A and B name the character range, while C
    // reports it as not numeric, like a letter.
    for (const auto& r : refused) {
        BarvoltCall call;
        if (r.text)
            call.parameter.value.text = r.text;
        else
            call.parameter.value.number = r.number;
        EXPECT_EQ(r.function(&call.block), BARVOLT_ERROR) << r.name;
        EXPECT_EQ(call.buffer[0], 'x') << r.name;
        // The message is asked for with the same block that the failed call was given, so the
        // block must not be reused or reset between the two calls.
        EXPECT_STREQ(UFErrorRecovery(&call.block, nullptr), r.message) << r.name;
        // The start value is none of the three indexes. The copy goes through memcpy because byte
        // 2 is not an aligned address for a uint32_t.
        uint32_t word = 0xFFFFFFFF;
        std::memcpy(&word, reinterpret_cast<const char*>(&call.block) + 2, 4);
        // Index 0 is the numeric message, 1 the length message and 2 the character range message.
        // A new message needs its own branch here, or it would be expected at 2.
        const uint32_t index = std::strcmp(r.message, "Code128 data too long") == 0 ? 1u
                               : std::strcmp(r.message, "Code128C only accepts numeric data") == 0
                                   ? 0u
                                   : 2u;
        EXPECT_EQ(word, index) << r.name;
    }

    // The longest text that fits: 252 bytes give 256 with start, check, stop and NUL.
    const std::string fits(252, 'A');
    BarvoltCall full;
    full.parameter.value.text = fits.c_str();
    EXPECT_EQ(StringToCode128A(&full.block), BARVOLT_DONE);
    // codes() leaves out the NUL, so 252 data characters and the three added ones make 255.
    EXPECT_EQ(full.codes().size(), 255u);
}

TEST(BarvoltExports, DescriptionsListTheFourFunctionsInOrder)
{
    EXPECT_EQ(UFGetVersion(), 0x100);
    EXPECT_EQ(UFInitialize(), 0);
    EXPECT_EQ(UFTerminate(), 0);

    const BarvoltDescription* definitions = UFGetFunctionDefStrings();
    // The size counts the description header, not the list it points to.
    EXPECT_EQ(definitions->size, sizeof(BarvoltDescription));
    const auto* entry = static_cast<const BarvoltDefinition*>(definitions->list);
    const struct
    {
        const char* text;
        const void* function;
    } expected[] = {
        {"String StringToCode128A (String)", reinterpret_cast<const void*>(&StringToCode128A)},
        {"String StringToCode128B (String)", reinterpret_cast<const void*>(&StringToCode128B)},
        {"String StringToCode128C (NumericString)",
         reinterpret_cast<const void*>(&StringToCode128C)},
        {"String NumberToCode128C (Number)", reinterpret_cast<const void*>(&NumberToCode128C)},
    };
    // The loop moves entry along with the expected rows, so afterwards it stands on the record
    // behind the fourth function. That record must be all zero, as it is what ends the list.
    for (const auto& e : expected) {
        EXPECT_STREQ(entry->text, e.text);
        EXPECT_EQ(entry->function, e.function);
        EXPECT_EQ(entry->zero, 0u);
        ++entry;
    }
    EXPECT_EQ(entry->text, nullptr);
    EXPECT_EQ(entry->function, nullptr);
    EXPECT_EQ(entry->zero, 0u);

    // Templates and examples are plain arrays of string pointers ended by a null pointer, unlike
    // the definitions, whose records also carry a function address.
    const auto texts = [](const BarvoltDescription* block) {
        QStringList list;
        for (auto* t = static_cast<const char* const*>(block->list); *t; ++t)
            list << QString::fromLatin1(*t);
        return list;
    };
    EXPECT_EQ(texts(UFGetFunctionTemplates()),
              QStringList({"StringToCode128A (!)", "StringToCode128B (!)", "StringToCode128C (!)",
                           "NumberToCode128C (!)"}));
    EXPECT_EQ(texts(UFGetFunctionExamples()),
              QStringList({"\tStringToCode128A (string)", "\tStringToCode128B (string)",
                           "\tStringToCode128C (numericString)", "\tNumberToCode128C (number)"}));
}

TEST(BarvoltExports, JobsAreRecordedOncePerIdAndEndedFromAnywhereInTheList)
{
    // A record as the library lays it out: id, newer record, older record, a word.
    struct Job
    {
        // The test reads the library's memory through this struct, so order and types must match
        // the library's record. New records go in at the head, which is why previous leads to the
        // newer one and next to the older.
        uint32_t id;
        Job* previous;
        Job* next;
        uint32_t word;
    };
    auto* first = static_cast<Job*>(UFStartJob(71));
    ASSERT_NE(first, nullptr);
    // Starting an id that is already listed hands back its record and adds no second one.
    EXPECT_EQ(UFStartJob(71), first);
    EXPECT_EQ(first->id, 71u);
    EXPECT_EQ(first->previous, nullptr);
    EXPECT_EQ(first->word, 0u);
    auto* second = static_cast<Job*>(UFStartJob(72));
    auto* third = static_cast<Job*>(UFStartJob(73));
    EXPECT_EQ(third->next, second);
    EXPECT_EQ(second->previous, third);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, nullptr);

    UFEndJob(99); // unknown: nothing happens
    EXPECT_EQ(third->next, second);
    // From here on third is not read again, as its record has been ended.
    UFEndJob(73); // the head: the next one heads the list
    EXPECT_EQ(second->previous, nullptr);
    EXPECT_EQ(UFStartJob(72), second);
    UFEndJob(71); // the last
    EXPECT_EQ(second->next, nullptr);
    UFEndJob(72); // the only one: the list is empty
    auto* again = static_cast<Job*>(UFStartJob(72));
    ASSERT_NE(again, nullptr);
    // Any record left over from the steps above would show up here as the older neighbour.
    EXPECT_EQ(again->next, nullptr);
    EXPECT_EQ(again->previous, nullptr);
    // The list belongs to the library and outlasts this test, so the test ends the job it still
    // has open.
    UFEndJob(72);
}

TEST(BarvoltExports, TheLibraryExportsTheThirteenNamesAlone)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(BARVOLT_FILE)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    // A defined symbol is listed as address, type and name. Lines with another number of parts are
    // skipped, among them the empty one after the last line break.
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n'))
        if (const QList<QByteArray> parts = line.simplified().split(' '); parts.size() == 3)
            names << QString::fromLatin1(parts[2]);
    // The expected names are written in the order of this sort, capitals by character code, so a
    // new name must be put in its sorted place.
    names.sort();
    EXPECT_EQ(names, QStringList({"NumberToCode128C", "StringToCode128A", "StringToCode128B",
                                  "StringToCode128C", "UFEndJob", "UFErrorRecovery",
                                  "UFGetFunctionDefStrings", "UFGetFunctionExamples",
                                  "UFGetFunctionTemplates", "UFGetVersion", "UFInitialize",
                                  "UFStartJob", "UFTerminate"}));
}

} // namespace
