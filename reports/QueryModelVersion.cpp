/*
 * Reads the version of the reports folder's query model and splits version texts into three
 * numbers. A major of 0 is what unreadable text or a missing version file leaves.
 */
#include "reports/QueryModelVersion.h"

#include "platform/base/LogCategories.h"
#include "reports/QueryModelInstall.h"

#include <QFile>
#include <QStringList>
#include <limits>

namespace DataExchange {
namespace {

// Reading stops at the first character that is not a digit, and no digits give 0, so " 12b" gives
// 12.
qint32 leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow: 2147483648 comes back as
        // 2147483647.
        if (value > std::numeric_limits<qint32>::max())
            return std::numeric_limits<qint32>::max();
    }
    return qint32(value);
}

} // namespace

// "3.12/405" gives 3, 12 and 405; "3.1.2/4" has a second dot and is refused.
void parseversion(const QString& text, qint32& major, qint32& minor, qint32& build)
{
    major = 0;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return;
    const QStringList pieces = parts[1].split(QLatin1Char('/'));
    if (pieces.size() != 2)
        return;
    major = leadingNumber(parts[0]);
    minor = leadingNumber(pieces[0]);
    build = leadingNumber(pieces[1]);
}

void structversion(QString& versionText, qint32& major, qint32& minor, qint32& build)
{
    versionText.clear();
    major = 0;
    QFile file(QueryModelInstall::modelPath() + QStringLiteral(".version"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcReports) << "The query model has no version file:" << file.fileName();
        return;
    }
    // Only the first line counts, and its text is handed back even when it does not parse.
    versionText = QString::fromUtf8(file.readLine()).trimmed();
    parseversion(versionText, major, minor, build);
}

} // namespace DataExchange
