/*
 * Turns text into a string for a Code 128 barcode font. encodeCode128 maps each character, or each
 * digit pair in set C, to a symbol value, adds it to the check sum weighted by its position, and
 * writes its font character; encodeCode128C first makes an odd digit string even. No state is kept
 * between calls.
 */
#include "barvolt/Code128.h"

#include <cstring>
#include <new>

namespace barvolt {

namespace {

constexpr unsigned char kStop = 138;

int symbolValue(const char* data, std::size_t at, int start)
{
    // 528 is 11 times the code of '0': "12" gives 490 + 50 - 528 = 12.
    if (start == 105)
        return static_cast<signed char>(10 * data[at] + data[at + 1] - 528);
    const int c = static_cast<signed char>(data[at]);
    return c >= 32 ? c - 32 : c + 64;
}

} // namespace

unsigned char code128FontChar(int value)
{
    const int v = static_cast<signed char>(value);
    switch (v) {
    case 0:
        return 192;
    case 7:
        return 193;
    case 64:
        return 194;
    case 102:
        return 134;
    case 103:
        return 135;
    case 104:
        return 202;
    case 105:
        return 137;
    default:
        break;
    }
    if (v >= 1 && v <= 94)
        return static_cast<unsigned char>(v + 32);
    if (v >= 95)
        return static_cast<unsigned char>(v + 100);
    // Only negative values reach this, 0 having its own case.
    return static_cast<unsigned char>((v + 32) & 0xFF);
}

bool encodeCode128(const char* data, char* out, std::size_t capacity, int start)
{
    const std::size_t length = std::strlen(data);
    const std::size_t step = start == 105 ? 2 : 1;
    const std::size_t symbols = (length + step - 1) / step;
    // Four more bytes for start, check, stop and NUL: 256 bytes hold at most 252 symbols.
    if (symbols + 4 > capacity)
        return false;
    std::size_t n = 0;
    out[n++] = static_cast<char>(code128FontChar(start));
    long sum = start;
    long position = 1;
    for (std::size_t at = 0; at < length; at += step, ++position) {
        const int value = symbolValue(data, at, start);
        out[n++] = static_cast<char>(code128FontChar(value));
        sum += position * value;
    }
    // For "A" in set B the sum is 104 + 1 * 33 = 137, and 137 % 103 gives check value 34.
    out[n++] = static_cast<char>(code128FontChar(static_cast<int>(sum % 103)));
    out[n++] = static_cast<char>(kStop);
    out[n] = '\0';
    return true;
}

bool encodeCode128C(const char* digits, char* out, std::size_t capacity)
{
    const std::size_t length = std::strlen(digits);
    if (length % 2 == 0)
        return encodeCode128(digits, out, capacity, 105);
    // The padded copy: half its length plus four must fit, so a longer copy is not needed.
    if ((length + 1) / 2 + 4 > capacity)
        return false;
    char* padded = new (std::nothrow) char[length + 2];
    if (!padded)
        return false;
    padded[0] = '0';
    // length + 1 brings the NUL along: "123" becomes "0123".
    std::memcpy(padded + 1, digits, length + 1);
    const bool done = encodeCode128(padded, out, capacity, 105);
    delete[] padded;
    return done;
}

} // namespace barvolt
