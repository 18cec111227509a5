// The types of holidays and other marked days, each with the colour the month and schedule
// windows mark its days in.
#pragma once

#include <QString>

namespace HolidayTypes {

// The type a holiday is saved with: the listed type by its key, or (with no key) a new type by
// the typed name; either way the colour is stored as the type's. Its key. A listed type gone
// since is refused (Db::RecordGoneError) by the name given.
QString store(const QString& typeKey, const QString& newName, qint32 colour);

} // namespace HolidayTypes
