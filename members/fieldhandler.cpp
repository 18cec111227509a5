#include "members/fieldhandler.h"

#include "core/Session.h"

namespace fieldhandler {
namespace {
struct MemberWindowsState
{
    int defaultTab = 1;
};
} // namespace

int gDefaultTab()
{
    return Session::current().part<MemberWindowsState>().defaultTab;
}

void setDefaultTab(int tab)
{
    Session::current().part<MemberWindowsState>().defaultTab = tab;
}

} // namespace fieldhandler
