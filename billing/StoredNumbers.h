// The texts in which contract types and payment options keep their rules: whole numbers joined
// by a separator ("1.0.0", "0|1|1|1", "1|2|-1|2|1|1").
#pragma once

#include <QChar>
#include <QString>
#include <initializer_list>

namespace StoredNumbers {

QString join(std::initializer_list<qint32> numbers, QChar separator);

// Splits the text and assigns its parts, in order, to the fields as whole numbers, stopping at
// the first part that is missing or not a whole number: the fields before it are set, the rest
// keep their values. Parts beyond the fields are ignored. True when every field was set.
bool assign(const QString& text, QChar separator, std::initializer_list<qint32*> fields);

} // namespace StoredNumbers
