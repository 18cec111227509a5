// SHA-256 digest text over the low bytes of a text's UTF-16 units.
#include "core/cmd5.h"

#include <QByteArray>
#include <QCryptographicHash>

QString cmd5::SHA256(const QString& sMessage) const
{
    QByteArray bytes(sMessage.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < sMessage.size(); ++i)
        bytes[i] = static_cast<char>(sMessage.at(i).unicode() & 0xFF);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool cmd5::compareStrings(const QString& strToCompare, const QString& strOriginal) const
{
    return SHA256(strToCompare).compare(strOriginal, Qt::CaseInsensitive) == 0;
}
