/*
 * Keeps the registered check in a function-local static, built on first use, so code may register
 * however early it runs.
 */
#include "core/PromotionCheck.h"

namespace {
std::shared_ptr<PromotionCheck>& registered()
{
    static std::shared_ptr<PromotionCheck> check;
    return check;
}
} // namespace

void PromotionCheck::install(std::shared_ptr<PromotionCheck> check)
{
    registered() = std::move(check);
}

std::shared_ptr<PromotionCheck> PromotionCheck::shared()
{
    return registered();
}
