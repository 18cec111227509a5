// The texts in which contract types and payment options keep their rules.
#include "billing/StoredNumbers.h"

#include <QStringList>

namespace StoredNumbers {

QString join(std::initializer_list<qint32> numbers, QChar separator)
{
    QStringList parts;
    for (const qint32 number : numbers)
        parts << QString::number(number);
    return parts.join(separator);
}

bool assign(const QString& text, QChar separator, std::initializer_list<qint32*> fields)
{
    // Splitting an empty text gives one empty part, which is no number, so the result is false and
    // the fields stay untouched.
    const QStringList parts = text.split(separator);
    int index = 0;
    for (qint32* field : fields) {
        if (index >= parts.size())
            return false;
        bool ok = false;
        // Blanks around a number are accepted; a number beyond 32 bits counts as unreadable and
        // ends the run there.
        const qint32 number = parts[index++].trimmed().toInt(&ok);
        if (!ok)
            return false;
        *field = number;
    }
    return true;
}

} // namespace StoredNumbers
