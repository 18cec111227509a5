/*
 * Keeps one opener for the whole process in a function-local static, which is therefore built
 * before its first use.
 */
#include "core/CashDrawer.h"

namespace CashDrawer {
namespace {
Opener& installedOpener()
{
    static Opener opener;
    return opener;
}
} // namespace

void setOpener(Opener opener)
{
    installedOpener() = std::move(opener);
}

bool available()
{
    return bool(installedOpener());
}

void open()
{
    if (const Opener& opener = installedOpener())
        opener();
}

} // namespace CashDrawer
