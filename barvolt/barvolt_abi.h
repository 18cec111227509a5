/* The calling interface of Barvolt, the Code 128 function library that report engines load:
 * the parameter block and elements a function call reads, the description blocks, and the
 * exported entry points. Fields are packed on 2-byte boundaries at fixed offsets; address fields
 * are pointer-wide, so a 32-bit build has 4-byte addresses and a 64-bit build keeps the same
 * offsets with 8-byte ones. */
#ifndef BARVOLT_ABI_H
#define BARVOLT_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version UFGetVersion reports. */
#define BARVOLT_INTERFACE_VERSION 0x100
/* The size of the result buffer a caller hands every function; longer output is refused. */
#define BARVOLT_RESULT_SIZE 256

/* Results of the four functions. */
#define BARVOLT_DONE 0
#define BARVOLT_NO_PARAMETER 6
#define BARVOLT_ERROR (-1)

/* Error indexes UFErrorRecovery turns into messages. */
#define BARVOLT_ERROR_NOT_NUMERIC 0
#define BARVOLT_ERROR_TOO_LONG 1
#define BARVOLT_ERROR_NOT_ASCII 2

#pragma pack(push, 2)

typedef struct BarvoltParameter
{
    uint16_t reserved0;
    struct BarvoltParameter* next; /* offset 2: null after the last */
    char reserved1[12 - 2 - sizeof(void*)];
    union {
        const char* text; /* a String parameter: NUL-terminated 8-bit text */
        int32_t number;   /* the Number parameter of NumberToCode128C */
    } value;              /* offset 12 */
} BarvoltParameter;

typedef struct BarvoltBlock
{
    uint16_t reserved0;
    union {
        char* result;        /* the result buffer, BARVOLT_RESULT_SIZE bytes */
        uint32_t errorWord;  /* after a failure: the error index as a 32-bit value */
        uint16_t errorIndex; /* what UFErrorRecovery reads */
    } out;                   /* offset 2 */
    char reserved1[26 - 2 - sizeof(void*)];
    BarvoltParameter* first; /* offset 26: null for a call without parameters */
} BarvoltBlock;

/* What the three description entry points return: the block's own size and its list. */
typedef struct BarvoltDescription
{
    uint16_t size;
    const void* list;
} BarvoltDescription;

/* One entry of the definition list; an all-zero entry ends it. */
typedef struct BarvoltDefinition
{
    const char* text;
    const void* function;
    uint32_t zero;
} BarvoltDefinition;

#pragma pack(pop)

typedef int32_t (*BarvoltFunction)(BarvoltBlock* block);

#if defined(_WIN32)
#define BARVOLT_EXPORT __declspec(dllexport)
#else
#define BARVOLT_EXPORT __attribute__((visibility("default")))
#endif

BARVOLT_EXPORT int32_t UFInitialize(void);
BARVOLT_EXPORT int32_t UFTerminate(void);
BARVOLT_EXPORT uint16_t UFGetVersion(void);
BARVOLT_EXPORT const BarvoltDescription* UFGetFunctionDefStrings(void);
BARVOLT_EXPORT const BarvoltDescription* UFGetFunctionTemplates(void);
BARVOLT_EXPORT const BarvoltDescription* UFGetFunctionExamples(void);
/* The job's record (one per id); null when no memory was to be had. */
BARVOLT_EXPORT void* UFStartJob(uint32_t jobId);
BARVOLT_EXPORT void UFEndJob(uint32_t jobId);
BARVOLT_EXPORT const char* UFErrorRecovery(BarvoltBlock* block, void* unused);
BARVOLT_EXPORT int32_t StringToCode128A(BarvoltBlock* block);
BARVOLT_EXPORT int32_t StringToCode128B(BarvoltBlock* block);
BARVOLT_EXPORT int32_t StringToCode128C(BarvoltBlock* block);
BARVOLT_EXPORT int32_t NumberToCode128C(BarvoltBlock* block);

#ifdef __cplusplus
}
#endif

#endif
