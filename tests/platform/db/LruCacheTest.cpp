/*
 * Fills small caches of ints and checks by size and lookup which entry a full cache gives up, and
 * that inserting a key again leaves one entry with the newer value.
 */
#include "platform/db/LruCache.h"

#include <gtest/gtest.h>

TEST(LruCacheTest, AFullCacheDropsTheEntryUsedLeastRecently)
{
    Db::LruCache<int> cache(3);
    cache.insert(QStringLiteral("a"), 1);
    cache.insert(QStringLiteral("b"), 2);
    cache.insert(QStringLiteral("c"), 3);
    ASSERT_NE(cache.find(QStringLiteral("a")), nullptr); // a is now the most recent
    cache.insert(QStringLiteral("d"), 4);

    // Before d went in, the order of use was b, c, a.
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find(QStringLiteral("b")), nullptr);
    EXPECT_EQ(*cache.find(QStringLiteral("a")), 1);
    EXPECT_EQ(*cache.find(QStringLiteral("c")), 3);
    EXPECT_EQ(*cache.find(QStringLiteral("d")), 4);
}

TEST(LruCacheTest, TakeRemovesAndInsertReplaces)
{
    Db::LruCache<int> cache(2);
    cache.insert(QStringLiteral("a"), 1);
    cache.insert(QStringLiteral("a"), 5);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.take(QStringLiteral("a")), 5);
    // Taking an absent key gives nullopt.
    EXPECT_EQ(cache.take(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(cache.size(), 0u);
}
