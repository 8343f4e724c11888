/*
 * Parses a K/N shard and lists the sequences it covers by stepping N at a time from K - 1.
 */
#include "eval/protocols/shard.h"

#include "common/error.h"
#include "common/text_parse.h"

namespace votrack {

Shard ParseShard(const std::string &text)
{
    const std::vector<std::string> parts = Split(text, '/');
    Shard shard;
    if (parts.size() != 2 || !ParseInt(parts[0], shard.index) || !ParseInt(parts[1], shard.count) || shard.count < 1 ||
        shard.index < 1 || shard.index > shard.count) {
        throw UsageError("--shard expects K/N with 1 <= K <= N, got '" + text + "'");
    }
    return shard;
}

// Shard 2/3 of 8 sequences gives positions 1, 4 and 7; a shard whose index exceeds the total gets
// none.
std::vector<size_t> ShardPositions(const Shard &shard, size_t total)
{
    std::vector<size_t> positions;
    for (size_t i = static_cast<size_t>(shard.index - 1); i < total; i += static_cast<size_t>(shard.count)) {
        positions.push_back(i);
    }
    return positions;
}

} // namespace votrack
