// eval.json, written beside results/: what a run evaluated (the protocol,
// the trackers, the sequences with their folders, runs and attributes), so
// that votrack report can score the result files later, and merge the
// folders of several shards, without the options of the run.
#ifndef VOTRACK_MANIFEST_H
#define VOTRACK_MANIFEST_H

#include "analysis/protocol.h"

#include <string>
#include <vector>

namespace votrack {

constexpr const char *kManifestName = "eval.json";
constexpr const char *kResultsFolder = "results";

struct ManifestTracker {
    std::string key;   // folder name under results/, and the key of its colour
    std::string name;  // in tables
    std::string label; // in legends: the library's names its configuration
};

struct ManifestRun {
    std::string name;
    int firstFrame = 1;
    int start = 0; // which of --starts
};

struct ManifestSequence {
    std::string name;
    std::string dir;
    int index = 0;  // position in the whole set, before it was split into shards
    int frames = 0; // frames evaluated (1..frames)
    int width = 0;  // as the trackers saw them (scaled, even)
    int height = 0;
    std::vector<std::string> attributes;
    std::vector<ManifestRun> runs;
    // Where its frames and boxes are, in the layout's way; written for the
    // layouts other than OTB's (whose folder says all) and read as OTB's when absent.
    std::string layout = "OTB";
    std::string framesDir; // OTB: <dir>/img
    std::string truthPath; // OTB: <dir>/groundtruth_rect.txt
};

// What made a run's result files, so that a reader can tell what they
// measured: eval.json's "provenance".
struct Provenance {
    std::string version;     // the library's
    std::string commit;      // the source commit of the build; "-dirty" with changes, "unknown" outside git
    std::string commandLine; // as typed, quoted for a shell
    std::string host;
    std::string started; // UTC, ISO 8601
    std::string ended;
    int jobs = 0;    // --jobs
    int workers = 0; // worker processes at most at once
    int cores = 0;
    std::vector<double> loadStarted; // the 1-, 5- and 15-minute load averages
    std::vector<double> loadEnded;
    int resumedRuns = 0; // runs an interrupted run had completed (--resume)
    // Not in eval.json: the folder it was read from, and its shard.
    std::string dir;
    std::string shard;
};

struct Manifest {
    Protocol protocol = Protocol::Touch;
    std::string command; // eval or alone
    double scale = 1.0;
    std::string switches;
    std::string notes; // what the protocol's rows mean, for the legend of the tables
    std::string shard; // "K/N", empty for a whole run
    int starts = 1;    // --starts: every run of the protocol from this many shifted first boxes
    std::vector<ManifestTracker> trackers;
    std::vector<ManifestSequence> sequences;
    // The run's own; after a merge every folder's that recorded one (older
    // ones did not).
    std::vector<Provenance> provenance;
};

// With the first provenance only: a manifest written is one run's.
std::string ManifestJson(const Manifest &manifest);
// Throws Error naming `source` for text that is not such a manifest.
Manifest ParseManifest(const std::string &text, const std::string &source);
Manifest LoadManifest(const std::string &evalDir);

// One manifest of several shards' (or runs'): the same protocol, scale and
// switches, trackers and sequences joined (a sequence in two of them must
// have the same frames), sequences in the order of the whole set, every
// folder's provenance. Throws Error naming the folder that disagrees, and
// when the shards of a split are not all there (for more than one folder).
Manifest MergeManifests(const std::vector<Manifest> &manifests, const std::vector<std::string> &dirs);

// "libVoTracking 2.0.0 of <commit>": which build made the files.
std::string BuildName(const Provenance &provenance);

// What a merged manifest's folders disagree on that a reader must be told:
// builds of other source commits or library versions. One line each.
std::vector<std::string> ProvenanceWarnings(const Manifest &merged);

} // namespace votrack

#endif // VOTRACK_MANIFEST_H
