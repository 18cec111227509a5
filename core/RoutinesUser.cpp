#include "core/RoutinesUser.h"

namespace Routines {
namespace {
QString& currentUser()
{
    static QString user;
    return user;
}
} // namespace

const QString& gUser()
{
    return currentUser();
}

void setUser(const QString& memberKey)
{
    currentUser() = memberKey;
}

} // namespace Routines
