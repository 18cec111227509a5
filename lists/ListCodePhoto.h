// Whether a member's last photo is older than the "Photo Expires" setting allows.
#pragma once

#include <QVariant>

namespace ListCode {

// False for no date and for a value that is not a date; otherwise True when the setting is one
// day or more and more days than it have passed from the date to today.
bool photoexpired(const QVariant& date);

} // namespace ListCode
