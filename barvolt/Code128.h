// The Code 128 encoding behind the exported functions: data to the characters of a Code 128
// barcode font (start, one character a symbol, check, stop).
#pragma once

#include <cstddef>

namespace barvolt {

// The font character of a symbol value, the value taken as a signed 8-bit number.
unsigned char code128FontChar(int value);

// Writes start, data, check and stop characters and a NUL into out (capacity bytes). start is
// 103 (set A), 104 (set B) or 105 (set C, two digits a symbol; the data's length is even).
// False, and nothing written, when the result would not fit.
bool encodeCode128(const char* data, char* out, std::size_t capacity, int start);
// Set C of a digit string, an odd one padded with a leading "0".
bool encodeCode128C(const char* digits, char* out, std::size_t capacity);

} // namespace barvolt
