/*
 * Checks that a set of sequences can be divided among several shards, and that the "index/count"
 * text choosing one is parsed strictly. The shards of each split are gathered and compared with
 * the full list of positions.
 */
#include "eval/protocols/shard.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace votrack {
namespace {

TEST(Shard, ShardsSplitTheSetWithNothingTwiceAndNothingLeft)
{
    for (size_t total : {1u, 7u, 8u}) {
        // Includes more shards than sequences: with 1 sequence and 8 shards, seven shards are
        // empty, which is not an error.
        for (int count : {1, 2, 3, 8}) {
            std::vector<size_t> seen;
            for (int index = 1; index <= count; ++index) {
                const std::vector<size_t> part = ShardPositions(Shard{index, count}, total);
                for (size_t position : part) {
                    EXPECT_EQ(static_cast<int>(position % count), index - 1);
                }
                seen.insert(seen.end(), part.begin(), part.end());
            }
            // Shards are interleaved, so their positions join up out of order. Sorting keeps
            // duplicates, so a position taken twice fails the comparison just like a missing one.
            std::sort(seen.begin(), seen.end());
            std::vector<size_t> all(total);
            for (size_t i = 0; i < total; ++i) {
                all[i] = i;
            }
            EXPECT_EQ(seen, all) << total << " sequences in " << count << " shards";
        }
    }
    // Shard 2 of 3 begins at position 1 and takes every third one: 1, 4, 7.
    EXPECT_EQ(ShardPositions(Shard{2, 3}, 8), (std::vector<size_t>{1, 4, 7}));
}

TEST(Shard, ParsesKOfN)
{
    const Shard shard = ParseShard("2/5");
    EXPECT_EQ(shard.index, 2);
    EXPECT_EQ(shard.count, 5);
    // The index must lie between 1 and the count, and the text must be exactly two numbers with
    // one slash.
    for (const char *bad : {"0/2", "3/2", "2", "1/0", "a/b", "1/2/3", ""}) {
        EXPECT_THROW(ParseShard(bad), UsageError) << bad;
    }
}

} // namespace
} // namespace votrack
