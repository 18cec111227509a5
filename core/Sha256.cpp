/*
 * Turns text into bytes itself, one per UTF-16 unit, before hashing, and compares digests as
 * hexadecimal text.
 */
#include "core/Sha256.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace Sha256 {

QString digest(const QString& text)
{
    // Left unfilled because the loop writes every byte.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text.at(i).unicode() & 0xFF);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool matches(const QString& text, const QString& storedDigest)
{
    return digest(text).compare(storedDigest, Qt::CaseInsensitive) == 0;
}

} // namespace Sha256
