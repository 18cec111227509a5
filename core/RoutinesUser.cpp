/*
 * Passes the user's key through to the current Session, which holds it.
 */
#include "core/RoutinesUser.h"

#include "core/Session.h"

namespace Routines {

const QString& gUser()
{
    return Session::current().user();
}

void setUser(const QString& memberKey)
{
    Session::current().setUser(memberKey);
}

} // namespace Routines
