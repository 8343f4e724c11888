/*
 * Decides what becomes of the partial results that interrupted evaluations left in the output
 * folder. PrepareOutput compares each leftover's manifest with the planned one through
 * ManifestDifference, counts the finished runs of those that match with RunDone, and takes over
 * the fullest. Removal comes last, after the choice and after the error for a failed resume, so a
 * refused --resume deletes nothing.
 */
#include "eval/eval_resume.h"

#include "analysis/result_files.h"
#include "common/error.h"
#include "common/staged_folder.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Joins the keys in manifest order, so "ours,kcf" and "kcf,ours" count as different tracker lists.
std::string TrackerKeys(const Manifest &m)
{
    std::string keys;
    for (const ManifestTracker &t : m.trackers) {
        keys += (keys.empty() ? "" : ",") + t.key;
    }
    return keys;
}

// Compares pairwise in order, so the same sequences listed differently do not match. Sizes are
// compared before the elements, which keeps the indexing of b in range.
bool SameSequences(const Manifest &a, const Manifest &b)
{
    if (a.sequences.size() != b.sequences.size()) {
        return false;
    }
    for (size_t i = 0; i < a.sequences.size(); ++i) {
        const ManifestSequence &x = a.sequences[i], &y = b.sequences[i];
        if (x.name != y.name || x.dir != y.dir || x.index != y.index || x.frames != y.frames || x.width != y.width ||
            x.height != y.height || x.runs.size() != y.runs.size()) {
            return false;
        }
        for (size_t r = 0; r < x.runs.size(); ++r) {
            if (x.runs[r].name != y.runs[r].name || x.runs[r].firstFrame != y.runs[r].firstFrame ||
                x.runs[r].start != y.runs[r].start) {
                return false;
            }
        }
    }
    return true;
}

// A run counts only if both files exist for every planned tracker: with four trackers, seven of
// the eight files still mean it is run again. The files are not opened, and a failed lookup counts
// as missing.
bool RunDone(const fs::path &stage, const Manifest &planned, const std::string &run)
{
    for (const ManifestTracker &t : planned.trackers) {
        const fs::path dir = stage / kResultsFolder / t.key;
        std::error_code ec;
        if (!fs::is_regular_file(dir / (run + ".txt"), ec) || !fs::is_regular_file(dir / (run + ".csv"), ec)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Checks run from the broadest difference to the narrowest and the first one found is returned, so
// the message names a single cause.
std::string ManifestDifference(const Manifest &earlier, const Manifest &planned)
{
    if (earlier.command != planned.command) {
        return "it was votrack " + earlier.command + ", this is votrack " + planned.command;
    }
    if (earlier.protocol != planned.protocol) {
        return "it ran protocol " + ProtocolName(earlier.protocol) + ", this run " + ProtocolName(planned.protocol);
    }
    if (TrackerKeys(earlier) != TrackerKeys(planned)) {
        return "it ran trackers " + TrackerKeys(earlier) + ", this run " + TrackerKeys(planned);
    }
    if (earlier.shard != planned.shard) {
        return "it ran shard '" + earlier.shard + "', this run '" + planned.shard + "'";
    }
    if (earlier.switches != planned.switches) {
        return "it ran switches " + earlier.switches + ", this run " + planned.switches;
    }
    if (earlier.starts != planned.starts || earlier.scale != planned.scale || earlier.notes != planned.notes) {
        return "it ran other --starts, --scale, --seed or detection options";
    }
    // The key lists matched above, so the same index names the same tracker in both manifests; a
    // label can still differ under an equal key.
    for (size_t t = 0; t < earlier.trackers.size(); ++t) {
        if (earlier.trackers[t].label != planned.trackers[t].label) {
            return "its tracker " + earlier.trackers[t].key + " was " + earlier.trackers[t].label;
        }
    }
    if (!SameSequences(earlier, planned)) {
        return "it ran other sequences or frames";
    }
    // Guards the front() call on the earlier manifest below. The planned manifest must have at
    // least one provenance entry, as its front() is taken unchecked.
    if (earlier.provenance.empty()) {
        return "it was made by an older votrack";
    }
    const std::string was = BuildName(earlier.provenance.front()), is = BuildName(planned.provenance.front());
    if (was != is) {
        return "it was made by " + was + ", this is " + is;
    }
    return "";
}

ResumePoint PrepareOutput(const std::string &outDir, bool resume, const Manifest &planned,
                          const std::vector<std::string> &runs)
{
    ResumePoint point;
    // Sized to the runs even when starting afresh, so callers can index it by run in every case.
    point.done.assign(runs.size(), false);
    std::error_code ec;
    if (!fs::is_directory(outDir, ec)) {
        return point;
    }
    const std::vector<std::string> stale = StagedFolder::Stale(outDir);
    if (resume) {
        std::string why;
        size_t best = 0;
        for (const std::string &stage : stale) {
            std::string difference;
            try {
                difference = ManifestDifference(LoadManifest(stage), planned);
            } catch (const Error &e) {
                // A manifest that cannot be loaded is treated as a mismatch with the error as its
                // reason, so one bad folder does not stop the search.
                difference = e.what();
            }
            if (!difference.empty()) {
                // Only the first mismatch is kept for the error message.
                why = why.empty() ? stage + ": " + difference : why;
                continue;
            }
            std::vector<bool> done(runs.size());
            size_t count = 0;
            for (size_t i = 0; i < runs.size(); ++i) {
                done[i] = RunDone(stage, planned, runs[i]);
                count += done[i] ? 1 : 0;
            }
            // The empty-stage test lets a match with no finished run be taken. With matches of 3,
            // 5 and 5 finished runs, the second replaces the first and the third does not, as a
            // tie keeps the earlier one.
            if (point.stage.empty() || count > best) {
                point = ResumePoint{stage, done};
                best = count;
            }
        }
        // Thrown only if no leftover matched; once one does, the mismatched others are removed
        // below.
        if (point.stage.empty() && !why.empty()) {
            throw Error("--resume: the partial results in " + why +
                        "; run without --resume to start afresh (which removes them)");
        }
        if (point.stage.empty()) {
            std::fprintf(stderr, "votrack: --resume: no partial results in %s; every run starts afresh\n",
                         outDir.c_str());
        } else {
            std::fprintf(stderr, "votrack: resuming from %s: %zu of %zu runs complete\n", point.stage.c_str(), best,
                         runs.size());
        }
    }
    // Without --resume the chosen stage is empty, so no leftover is spared.
    for (const std::string &stage : stale) {
        if (stage == point.stage) {
            continue;
        }
        fs::remove_all(stage, ec);
        std::fprintf(stderr, "votrack: removed %s, the partial results of an interrupted run%s\n", stage.c_str(),
                     resume ? "" : " (--resume goes on from such results)");
    }
    return point;
}

} // namespace votrack
