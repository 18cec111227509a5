// The fee editor's total, shown in one fixed form whatever the user's locale ("$1,200.50",
// "($5.00)"), and read back strictly: what the box shows, or a plain amount typed over it.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <optional>

namespace FixedMoneyFormat {

QString text(Db::Currency amount);
// Money as TypedNumbers reads it, written the way this box shows it: "$", commas between groups
// of three, a point before the cents. No value for blank or anything else.
std::optional<Db::Currency> parse(const QString& text);
// What to tell the user of a box of this form whose text parse refuses, naming it by caption.
QString refusal(const QString& caption, const QString& text);

} // namespace FixedMoneyFormat
