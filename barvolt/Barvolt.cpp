// The exported entry points: the description blocks the engine lists, the print-job records,
// the error messages, and the four functions, each reading its one parameter from the block.
#include "barvolt/Code128.h"
#include "barvolt/barvolt_abi.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Indexed by the BARVOLT_ERROR_ numbers, so the order must match them: 0 not numeric, 1 too long,
// 2 not ASCII.
const char* const kMessages[] = {"Code128C only accepts numeric data", "Code128 data too long",
                                 "Code128 only accepts characters 0 to 127"};

const char* const kTemplates[] = {"StringToCode128A (!)", "StringToCode128B (!)",
                                  "StringToCode128C (!)", "NumberToCode128C (!)", nullptr};
const char* const kExamples[] = {"\tStringToCode128A (string)", "\tStringToCode128B (string)",
                                 "\tStringToCode128C (numericString)",
                                 "\tNumberToCode128C (number)", nullptr};
// The addresses are held as untyped pointers, so the compiler no longer checks that a listed
// function keeps the BarvoltFunction signature.
const BarvoltDefinition kDefinitions[] = {
    {"String StringToCode128A (String)", reinterpret_cast<const void*>(&StringToCode128A), 0},
    {"String StringToCode128B (String)", reinterpret_cast<const void*>(&StringToCode128B), 0},
    {"String StringToCode128C (NumericString)", reinterpret_cast<const void*>(&StringToCode128C),
     0},
    {"String NumberToCode128C (Number)", reinterpret_cast<const void*>(&NumberToCode128C), 0},
    {nullptr, nullptr, 0}};

// The size is that of the packed block: a 2-byte size and a pointer make 10 bytes in a 64-bit
// build, 6 in a 32-bit one.
const BarvoltDescription kDefinitionBlock = {sizeof(BarvoltDescription), kDefinitions};
const BarvoltDescription kTemplateBlock = {sizeof(BarvoltDescription), kTemplates};
const BarvoltDescription kExampleBlock = {sizeof(BarvoltDescription), kExamples};

// A print job the engine announced, newest first.
struct JobRecord
{
    uint32_t id;
    JobRecord* previous;
    JobRecord* next;
    uint32_t word;
};

// Head of the list that owns the records, null when no job is open. UFStartJob allocates them and
// UFEndJob frees them, after which the pointer the engine was given is dead.
JobRecord* gJobs = nullptr;

JobRecord* findJob(uint32_t id)
{
    for (JobRecord* job = gJobs; job; job = job->next)
        if (job->id == id)
            return job;
    return nullptr;
}

// Counts from 1 along the linked elements and gives null when the list is empty or shorter than n.
const BarvoltParameter* parameter(const BarvoltBlock* block, int n)
{
    const BarvoltParameter* element = block->first;
    for (int i = 1; i < n && element; ++i)
        element = element->next;
    return element;
}

int32_t fail(BarvoltBlock* block, uint32_t index)
{
    // The error word shares its storage with the result pointer, so the buffer's address is lost
    // here and nothing can be delivered to this block afterwards.
    block->out.errorWord = index;
    return BARVOLT_ERROR;
}

// Encodes into a buffer of our own first, so that a refusal leaves the caller's untouched.
int32_t deliver(BarvoltBlock* block, const char* encoded, bool fitted)
{
    if (!fitted)
        return fail(block, BARVOLT_ERROR_TOO_LONG);
    // The extra byte copies the NUL. The encoded text comes from a buffer of BARVOLT_RESULT_SIZE
    // bytes, so it fits the caller's.
    std::memcpy(block->out.result, encoded, std::strlen(encoded) + 1);
    return BARVOLT_DONE;
}

int32_t stringFunction(BarvoltBlock* block, int start)
{
    const BarvoltParameter* text = parameter(block, 1);
    if (!text)
        return BARVOLT_NO_PARAMETER;
    // A byte above 127 has no symbol in sets A and B: encoding it would print other data.
    for (const char* c = text->value.text; *c; ++c)
        if (static_cast<unsigned char>(*c) > 127)
            return fail(block, BARVOLT_ERROR_NOT_ASCII);
    char encoded[BARVOLT_RESULT_SIZE] = {};
    // Empty text skips the encoder and delivers the zeroed buffer: an empty result, not a bare
    // start, check and stop.
    const bool fitted = !*text->value.text ||
                        barvolt::encodeCode128(text->value.text, encoded, sizeof encoded, start);
    return deliver(block, encoded, fitted);
}

} // namespace

extern "C" {

int32_t UFInitialize(void)
{
    return 0;
}

int32_t UFTerminate(void)
{
    return 0;
}

uint16_t UFGetVersion(void)
{
    return BARVOLT_INTERFACE_VERSION;
}

const BarvoltDescription* UFGetFunctionDefStrings(void)
{
    return &kDefinitionBlock;
}

const BarvoltDescription* UFGetFunctionTemplates(void)
{
    return &kTemplateBlock;
}

const BarvoltDescription* UFGetFunctionExamples(void)
{
    return &kExampleBlock;
}

void* UFStartJob(uint32_t jobId)
{
    // A repeated id gets the record it already has, so a single UFEndJob closes it.
    if (JobRecord* found = findJob(jobId))
        return found;
    auto* job = new (std::nothrow) JobRecord{jobId, nullptr, gJobs, 0};
    if (!job)
        return nullptr;
    // Without this back link UFEndJob would take the old head for the first record and drop the
    // newer ones from the list.
    if (gJobs)
        gJobs->previous = job;
    gJobs = job;
    return job;
}

void UFEndJob(uint32_t jobId)
{
    JobRecord* job = findJob(jobId);
    if (!job)
        return;
    // No previous record means the job is the head, so gJobs itself moves on.
    if (job->previous)
        job->previous->next = job->next;
    else
        gJobs = job->next;
    if (job->next)
        job->next->previous = job->previous;
    delete job;
}

const char* UFErrorRecovery(BarvoltBlock* block, void*)
{
    // Reads the index that fail() stored; a null block or an index past the table yields message
    // 0.
    const uint16_t index = block ? block->out.errorIndex : 0;
    return index < sizeof kMessages / sizeof kMessages[0] ? kMessages[index] : kMessages[0];
}

int32_t StringToCode128A(BarvoltBlock* block)
{
    return stringFunction(block, 103);
}

int32_t StringToCode128B(BarvoltBlock* block)
{
    return stringFunction(block, 104);
}

int32_t StringToCode128C(BarvoltBlock* block)
{
    const BarvoltParameter* digits = parameter(block, 1);
    if (!digits)
        return BARVOLT_NO_PARAMETER;
    // Checked before encoding, because symbolValue() computes a number from any two characters.
    for (const char* c = digits->value.text; *c; ++c)
        if (*c < '0' || *c > '9')
            return fail(block, BARVOLT_ERROR_NOT_NUMERIC);
    char encoded[BARVOLT_RESULT_SIZE] = {};
    const bool fitted = !*digits->value.text ||
                        barvolt::encodeCode128C(digits->value.text, encoded, sizeof encoded);
    return deliver(block, encoded, fitted);
}

int32_t NumberToCode128C(BarvoltBlock* block)
{
    const BarvoltParameter* number = parameter(block, 1);
    if (!number)
        return BARVOLT_NO_PARAMETER;
    // Set C carries digits only: a minus sign would print a different number.
    if (number->value.number < 0)
        return fail(block, BARVOLT_ERROR_NOT_NUMERIC);
    char digits[32];
    // Only 0 to 2147483647 gets here, ten digits at most. 123 is written as "123", which
    // encodeCode128C pads to the pairs 01 and 23.
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number->value.number));
    char encoded[BARVOLT_RESULT_SIZE] = {};
    return deliver(block, encoded, barvolt::encodeCode128C(digits, encoded, sizeof encoded));
}

} // extern "C"
