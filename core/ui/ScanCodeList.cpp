/*
 * Keeps one factory for the whole program and makes lists through it.
 */
#include "core/ui/ScanCodeList.h"

namespace ScanCodeLists {
namespace {
Factory& registered()
{
    // Built on first use, so registering during static initialisation works.
    static Factory factory;
    return factory;
}
} // namespace

void registerFactory(Factory factory)
{
    registered() = std::move(factory);
}

bool available()
{
    return bool(registered());
}

ScanCodeList* create(QWidget* parent)
{
    return registered() ? registered()(parent) : nullptr;
}

} // namespace ScanCodeLists
