/*
 * One factory serves the whole process, and each create() calls it anew; the block belongs to the
 * caller.
 */
#include "core/LedgerBlock.h"

#include "platform/base/Error.h"

namespace {
LedgerBlock::Factory& factory()
{
    // Built at first use, so it is ready however early setFactory() is called.
    static LedgerBlock::Factory registered;
    return registered;
}
} // namespace

void LedgerBlock::setFactory(Factory made)
{
    factory() = std::move(made);
}

std::unique_ptr<LedgerBlock> LedgerBlock::create()
{
    if (!factory())
        throw talvora::Error(QStringLiteral("Charges cannot be booked: the ledger is not available "
                                            "in this program."));
    return factory()();
}
