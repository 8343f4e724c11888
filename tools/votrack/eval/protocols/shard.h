// Shards of an evaluation: --shard K/N takes sequences K, K+N, K+2N, ...
// (1-based, in the order found), so N machines or batch-array tasks given
// K = 1..N share a set between them with nothing in common and nothing left
// out; votrack report merges their result folders.
#ifndef VOTRACK_SHARD_H
#define VOTRACK_SHARD_H

#include <cstddef>
#include <string>
#include <vector>

namespace votrack {

struct Shard {
    int index = 1; // K, 1-based
    int count = 1; // N
    bool Whole() const { return count == 1; }
    std::string Describe() const { return std::to_string(index) + "/" + std::to_string(count); }
};

// "K/N" with 1 <= K <= N; throws UsageError naming --shard otherwise.
Shard ParseShard(const std::string &text);

// The positions (0-based) among `total` sequences that fall to the shard.
std::vector<size_t> ShardPositions(const Shard &shard, size_t total);

} // namespace votrack

#endif // VOTRACK_SHARD_H
