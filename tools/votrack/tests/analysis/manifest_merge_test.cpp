/*
 * Checks how manifests of separate runs are merged into one, and what the merged provenance then
 * says about them. A helper builds a minimal manifest for one shard, and the tests vary only the
 * shard label, the commit and the worker count. The first test covers which sets of shards are
 * accepted or refused. The second passes the merged manifest on to the functions that word the
 * warnings about differing builds and contended times.
 */
#include "analysis/manifest.h"

#include "analysis/provenance_text.h"
#include "common/error.h"

#include <gtest/gtest.h>

namespace votrack {
namespace {

// Two workers on four cores is the uncontended default; a test that wants contention raises the
// worker count itself.
Manifest Shard(const std::string &shard, const std::string &sequence, int index, const std::string &commit)
{
    Manifest m;
    m.shard = shard;
    m.trackers = {ManifestTracker{"kcf", "OpenCV KCF", "OpenCV KCF"}};
    ManifestSequence seq;
    seq.name = sequence;
    seq.index = index;
    seq.frames = 10;
    seq.runs = {ManifestRun{sequence, 1, 0}};
    m.sequences = {seq};
    Provenance p;
    p.version = "2.0.0";
    p.commit = commit;
    p.workers = 2;
    p.cores = 4;
    m.provenance = {p};
    return m;
}

// A split merged whole, in any order, whatever else joins it; part of one
// is refused, naming the shard missing and the folders there.
TEST(ManifestMerge, AnIncompleteSplitIsRefused)
{
    const struct {
        const char *name;
        std::vector<std::string> shards; // "" for a whole run
        std::string error;               // empty: merged
    } cases[] = {
        {"the whole split", {"2/3", "1/3", "3/3"}, ""},
        {"one shard twice, with other trackers", {"1/2", "2/2", "2/2"}, ""},
        {"a whole run beside a split", {"", "1/2", "2/2"}, ""},
        {"a shard missing", {"1/3", "3/3"}, "shard 2/3 is missing: the folders hold only 1/3 (d0), 3/3 (d1);"},
        {"two splits, one short", {"1/2", "2/2", "1/3", "2/3"}, "shard 3/3 is missing:"},
        {"a shard of a split alone beside a whole run", {"", "2/2"}, "shard 1/2 is missing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Manifest> manifests;
        std::vector<std::string> dirs;
        for (size_t i = 0; i < c.shards.size(); ++i) {
            // Every input gets a sequence, an index and a folder of its own, so the outcome
            // depends on the shard labels alone: the shard 2/2 given twice arrives as s1 in d1 and
            // s2 in d2.
            manifests.push_back(Shard(c.shards[i], "s" + std::to_string(i), static_cast<int>(i), "abc"));
            dirs.push_back("d" + std::to_string(i));
        }
        try {
            const Manifest merged = MergeManifests(manifests, dirs);
            EXPECT_TRUE(c.error.empty()) << "merged";
            EXPECT_EQ(merged.provenance.size(), c.shards.size());
            // Provenance keeps the order of the inputs, and the merge fills in the folder of each,
            // which the helper left unset.
            EXPECT_EQ(merged.provenance.back().dir, dirs.back());
            EXPECT_EQ(merged.provenance.back().shard, c.shards.back());
        } catch (const Error &e) {
            EXPECT_FALSE(c.error.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(ManifestMerge, BuildsThatDifferAreNamedAndContentionIsMarked)
{
    const Manifest same = MergeManifests({Shard("1/2", "a", 0, "abc"), Shard("2/2", "b", 1, "abc")}, {"x", "y"});
    EXPECT_TRUE(ProvenanceWarnings(same).empty());
    EXPECT_FALSE(TimesContended(same));
    EXPECT_EQ(ContentionNote(same), "");

    // The other commit brings the one build warning, and 9 workers on 4 cores bring the contention
    // note. The first manifest stays at 2 on 4, so the note has to name only shard 2/2 in y.
    Manifest busy = Shard("2/2", "b", 1, "def");
    busy.provenance.front().workers = 9;
    const Manifest mixed = MergeManifests({Shard("1/2", "a", 0, "abc"), busy}, {"x", "y"});
    const std::vector<std::string> warnings = ProvenanceWarnings(mixed);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("libVoTracking 2.0.0 of abc (x); libVoTracking 2.0.0 of def (y)."), std::string::npos)
        << warnings[0];
    EXPECT_TRUE(TimesContended(mixed));
    EXPECT_NE(ContentionNote(mixed).find("(shard 2/2 in y: 9 workers on 4 cores)"), std::string::npos)
        << ContentionNote(mixed);
}

} // namespace
} // namespace votrack
