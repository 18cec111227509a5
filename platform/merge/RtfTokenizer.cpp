/*
 * Cuts the bytes into a flat run of tokens in one pass. Each turn of the loop takes at least one
 * byte and ends its token where the next begins, so the tokens cover the source without gap or
 * overlap. Odd escapes become symbols instead of errors; only binary data cut short raises one.
 * Braces are reported but not paired here.
 */
#include "platform/merge/RtfTokenizer.h"

#include "platform/merge/MergeError.h"

namespace Merge {

namespace {

// Comparing the ranges directly keeps the answer independent of the locale, and a byte above 0x7F,
// negative where char is signed, is simply no letter.
bool rtfTokenIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool rtfTokenIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for anything but a hex digit, so callers must test the sign before they calculate with
// it.
int rtfHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<RtfToken> tokenizeRtf(const QByteArray& bytes, const QString& origin)
{
    std::vector<RtfToken> tokens;
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        RtfToken token;
        token.begin = i;
        const char c = bytes[i];
        if (c == '{' || c == '}') {
            token.kind = c == '{' ? RtfToken::GroupOpen : RtfToken::GroupClose;
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i < size && rtfTokenIsLetter(bytes[i])) {
                const qsizetype nameStart = i;
                // A longer run of letters is cut after 32; the letters left over become a text
                // token on the next turn.
                while (i < size && rtfTokenIsLetter(bytes[i]) && i - nameStart < 32)
                    ++i;
                token.kind = RtfToken::Word;
                token.name = bytes.mid(nameStart, i - nameStart);
                // Looks ahead without moving i, so a minus with no digit after it stays in the
                // source as text: \b-x is the word b followed by the text "-x".
                qsizetype digits = i;
                if (digits < size && bytes[digits] == '-')
                    ++digits;
                if (digits < size && rtfTokenIsDigit(bytes[digits])) {
                    const bool negative = bytes[i] == '-';
                    long long value = 0;
                    i = digits;
                    while (i < size && rtfTokenIsDigit(bytes[i])) {
                        // Stops the value growing before it can overflow, at under 10^12, while
                        // the remaining digits are still consumed. The bound below then brings it
                        // into the range of int, leaving out the lowest int so that a parameter
                        // can be negated.
                        if (value < 100000000000LL)
                            value = value * 10 + (bytes[i] - '0');
                        ++i;
                    }
                    token.hasParameter = true;
                    token.parameter =
                        int(qBound(-2147483647LL, negative ? -value : value, 2147483647LL));
                }
                // Just one blank belongs to the word; a second one is text.
                if (i < size && bytes[i] == ' ')
                    ++i;
                // The data starts right after that blank and may hold braces and backslashes, so
                // it is taken by length, unread. \bin0 or a \bin without a number remains an
                // ordinary word.
                if (token.name == "bin" && token.hasParameter && token.parameter > 0) {
                    if (size - i < token.parameter)
                        throw talvora::Error(
                            QStringLiteral("The file \"%1\" ends inside binary picture data: it "
                                           "is damaged. Save it again from your word processor.")
                                .arg(origin),
                            MalformedRtf);
                    token.kind = RtfToken::Binary;
                    token.text = bytes.mid(i, token.parameter);
                    i += token.parameter;
                }
            } else if (i + 2 < size && bytes[i] == '\'' && rtfHexValue(bytes[i + 1]) >= 0 &&
                       rtfHexValue(bytes[i + 2]) >= 0) {
                // \'e9 gives 14 * 16 + 9 = 233. Without two hex digits after it, \' falls to the
                // symbol branch and what follows is read afresh.
                token.kind = RtfToken::Hex;
                token.parameter = rtfHexValue(bytes[i + 1]) * 16 + rtfHexValue(bytes[i + 2]);
                i += 3;
            } else {
                token.kind = RtfToken::Symbol;
                // A backslash before a line end is a paragraph mark.
                token.parameter = i < size ? uchar(bytes[i]) : '\\';
                if (i < size)
                    ++i;
            }
        } else {
            // A run of nothing but line ends yields a token with empty text, yet its byte range
            // still covers them.
            token.kind = RtfToken::Text;
            while (i < size && bytes[i] != '{' && bytes[i] != '}' && bytes[i] != '\\') {
                if (bytes[i] != '\r' && bytes[i] != '\n')
                    token.text.append(bytes[i]);
                ++i;
            }
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

} // namespace Merge
