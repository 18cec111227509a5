// Splits RTF bytes into tokens, each knowing the bytes it was read from, so that a writer can
// give back whatever it leaves alone byte for byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace Merge {

struct RtfToken
{
    enum Kind
    {
        GroupOpen,
        GroupClose,
        Word,   // \name or \nameN, the one space that ends it included in the bytes
        Symbol, // \ and one character that is not a letter: \\ \{ \} \~ \- \_ \* ...
        Hex,    // \'hh
        Text,   // plain bytes; carriage returns and line feeds are left out of `text`
        Binary  // \binN and the N bytes after it
    };

    Kind kind = Text;
    qsizetype begin = 0; // the bytes [begin, end) of the source
    qsizetype end = 0;
    QByteArray name; // Word: the letters
    bool hasParameter = false;
    int parameter = 0; // Word: N; Hex: the byte; Symbol: the character
    QByteArray text;   // Text: the bytes; Binary: the data
};

// Raises MalformedRtf when a \bin asks for more bytes than follow.
std::vector<RtfToken> tokenizeRtf(const QByteArray& bytes, const QString& origin);

} // namespace Merge
