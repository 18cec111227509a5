// The current user: the member key of whoever logged in, or of the "Instructor" system variable
// when nobody logs in. It keys the user's saved windows and layouts and is written as the staff
// member of new orders.
#pragma once

#include <QString>

namespace Routines {

// Empty until the login or the splash window sets it (DBCalls::setinstructor).
const QString& gUser();
void setUser(const QString& memberKey);

} // namespace Routines
