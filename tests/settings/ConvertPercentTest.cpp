/*
 * Checks that a percent sign divides the number before it by 100, so "12.5%" gives 0.125, while
 * text without a number gives 0.
 */
#include "settings/convertPercent.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(ConvertPercentTest, APercentSignScalesTheNumberBeforeIt)
{
    const std::pair<const char*, double> cases[] = {
        {"7%", 0.07},  {"7", 7.0}, {"12.5%", 0.125}, {"7.5", 7.5},         {"10 %", 0.1},
        {"abc%", 0.0}, {"", 0.0},  {"5%%", 0.05},    {"0.5% levy", 0.005},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(Settings::convertPercent(QLatin1String(text)), value) << text;
}

} // namespace
