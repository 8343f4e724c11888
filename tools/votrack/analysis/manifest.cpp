/*
 * Turns the description of an evaluation run into JSON and back, and joins the descriptions of
 * several folders into one. LoadManifest finds the file in a folder and hands its text to
 * ParseManifest; the manifests read that way can go to MergeManifests with their folder names, and
 * the merged one to ProvenanceWarnings. Writer and parser repeat the key names as literals, so a
 * key changed in one must change in the other. No state is kept between calls.
 */
#include "analysis/manifest.h"

#include "common/error.h"
#include "dataset/ground_truth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using nlohmann::json;

namespace votrack {
namespace {

// Leaves out dir and shard, which describe where a manifest was read from; MergeManifests fills
// them in.
json ProvenanceJson(const Provenance &p)
{
    return {{"version", p.version},
            {"commit", p.commit},
            {"commandLine", p.commandLine},
            {"host", p.host},
            {"started", p.started},
            {"ended", p.ended},
            {"jobs", p.jobs},
            {"workers", p.workers},
            {"cores", p.cores},
            {"loadStarted", p.loadStarted},
            {"loadEnded", p.loadEnded},
            {"resumedRuns", p.resumedRuns}};
}

// Every key is required: at() throws for an absent one, and ParseManifest turns that into an Error
// naming the file.
Provenance ParseProvenance(const json &j)
{
    Provenance p;
    p.version = j.at("version").get<std::string>();
    p.commit = j.at("commit").get<std::string>();
    p.commandLine = j.at("commandLine").get<std::string>();
    p.host = j.at("host").get<std::string>();
    p.started = j.at("started").get<std::string>();
    p.ended = j.at("ended").get<std::string>();
    p.jobs = j.at("jobs").get<int>();
    p.workers = j.at("workers").get<int>();
    p.cores = j.at("cores").get<int>();
    p.loadStarted = j.at("loadStarted").get<std::vector<double>>();
    p.loadEnded = j.at("loadEnded").get<std::vector<double>>();
    p.resumedRuns = j.at("resumedRuns").get<int>();
    return p;
}

// "K/N" of a shard's manifest; false for a whole run's (empty).
bool ShardNumbers(const std::string &shard, int &k, int &n)
{
    // The trailing %c catches leftovers: "2/4" converts two values and passes, "2/4x" converts
    // three and fails, and an empty string converts none. The range test then refuses numbers such
    // as "5/4".
    char rest = 0;
    return std::sscanf(shard.c_str(), "%d/%d%c", &k, &n, &rest) == 2 && k >= 1 && k <= n;
}

// Every split the merged folders come from must be there whole: the overall
// rows of part of a split would pass for the whole set's. (One shard's own
// folder reports as that shard, as its eval did.)
void CheckShardsComplete(const std::vector<Manifest> &manifests, const std::vector<std::string> &dirs)
{
    std::map<int, std::map<int, std::string>> splits; // N -> K -> a folder holding it
    for (size_t i = 0; i < manifests.size(); ++i) {
        int k = 0, n = 0;
        if (ShardNumbers(manifests[i].shard, k, n)) {
            // emplace keeps the first folder for a shard that is given twice, so a repeated shard
            // is no error here.
            splits[n].emplace(k, dirs[i]);
        }
    }
    // Each N is a split of its own and must be complete by itself. With folders a (1/3) and b
    // (3/3), k = 2 is not found and the message lists "1/3 (a), 3/3 (b)" as what is there.
    for (const auto &[n, shards] : splits) {
        for (int k = 1; k <= n; ++k) {
            if (shards.count(k) != 0) {
                continue;
            }
            std::string have;
            for (const auto &[present, dir] : shards) {
                have +=
                    (have.empty() ? "" : ", ") + std::to_string(present) + "/" + std::to_string(n) + " (" + dir + ")";
            }
            throw Error("shard " + std::to_string(k) + "/" + std::to_string(n) + " is missing: the folders hold only " +
                        have + "; a report of part of the shards would pass for the whole set");
        }
    }
}

} // namespace

// ProvenanceWarnings also groups folders by this text, so whatever is added here makes builds
// count as different.
std::string BuildName(const Provenance &p)
{
    return "libVoTracking " + p.version + " of " + p.commit;
}

std::string ManifestJson(const Manifest &m)
{
    json trackers = json::array();
    for (const ManifestTracker &t : m.trackers) {
        trackers.push_back({{"key", t.key}, {"name", t.name}, {"label", t.label}});
    }
    json sequences = json::array();
    for (const ManifestSequence &s : m.sequences) {
        json runs = json::array();
        for (const ManifestRun &r : s.runs) {
            runs.push_back({{"name", r.name}, {"firstFrame", r.firstFrame}, {"start", r.start}});
        }
        json sequence = {{"name", s.name},   {"dir", s.dir},       {"index", s.index},           {"frames", s.frames},
                         {"width", s.width}, {"height", s.height}, {"attributes", s.attributes}, {"runs", runs}};
        // For OTB the three keys are left out, and ParseManifest derives the same places from dir.
        if (s.layout != "OTB") {
            sequence["layout"] = s.layout;
            sequence["framesDir"] = s.framesDir;
            sequence["truth"] = s.truthPath;
        }
        sequences.push_back(sequence);
    }
    json root = {{"protocol", ProtocolName(m.protocol)},
                 {"command", m.command},
                 {"scale", m.scale},
                 {"switches", m.switches},
                 {"notes", m.notes},
                 {"shard", m.shard},
                 {"starts", m.starts},
                 {"trackers", trackers},
                 {"sequences", sequences}};
    if (!m.provenance.empty()) {
        root["provenance"] = ProvenanceJson(m.provenance.front());
    }
    return root.dump(2) + "\n";
}

Manifest ParseManifest(const std::string &text, const std::string &source)
{
    // The block spans the whole conversion, so broken JSON, an absent key and a value of the wrong
    // type all end in the one catch below. The Error for an unknown protocol is no json::exception
    // and passes it unchanged.
    try {
        const json root = json::parse(text);
        Manifest m;
        const std::string protocol = root.at("protocol").get<std::string>();
        if (!ParseProtocol(protocol, m.protocol)) {
            throw Error(source + ": unknown protocol '" + protocol + "'");
        }
        m.command = root.at("command").get<std::string>();
        m.scale = root.at("scale").get<double>();
        m.switches = root.at("switches").get<std::string>();
        m.notes = root.at("notes").get<std::string>();
        m.shard = root.at("shard").get<std::string>();
        m.starts = root.at("starts").get<int>();
        for (const json &t : root.at("trackers")) {
            m.trackers.push_back(ManifestTracker{t.at("key").get<std::string>(), t.at("name").get<std::string>(),
                                                 t.at("label").get<std::string>()});
        }
        for (const json &s : root.at("sequences")) {
            ManifestSequence seq;
            seq.name = s.at("name").get<std::string>();
            seq.dir = s.at("dir").get<std::string>();
            seq.index = s.at("index").get<int>();
            seq.frames = s.at("frames").get<int>();
            seq.width = s.at("width").get<int>();
            seq.height = s.at("height").get<int>();
            seq.attributes = s.at("attributes").get<std::vector<std::string>>();
            for (const json &r : s.at("runs")) {
                seq.runs.push_back(ManifestRun{r.at("name").get<std::string>(), r.at("firstFrame").get<int>(),
                                               r.at("start").get<int>()});
            }
            // value() falls back only when the key is absent; a present key of the wrong type
            // still throws. A dir of "data/Car" without the keys gives "data/Car/img" and
            // "data/Car/groundtruth_rect.txt".
            seq.layout = s.value("layout", std::string("OTB"));
            seq.framesDir = s.value("framesDir", (fs::path(seq.dir) / "img").string());
            seq.truthPath = s.value("truth", (fs::path(seq.dir) / "groundtruth_rect.txt").string());
            m.sequences.push_back(seq);
        }
        // Older eval.json files recorded none.
        if (root.contains("provenance")) {
            m.provenance.push_back(ParseProvenance(root.at("provenance")));
        }
        return m;
    } catch (const json::exception &e) {
        throw Error(source + ": not an evaluation manifest (" + e.what() + ")");
    }
}

Manifest LoadManifest(const std::string &evalDir)
{
    const std::string path = (fs::path(evalDir) / kManifestName).string();
    // With an error code the check returns false instead of throwing a filesystem exception, so a
    // folder that cannot be examined gets the same message as one without the file.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        throw Error(evalDir + ": holds no " + kManifestName + "; not the output folder of votrack eval");
    }
    return ParseManifest(ReadTextFile(path, "manifest"), path);
}

// Needs at least one manifest, and dirs in the same order as manifests, since dirs[i] names the
// folder of manifests[i] in messages and provenance. Where folders overlap, the first one given
// wins.
Manifest MergeManifests(const std::vector<Manifest> &manifests, const std::vector<std::string> &dirs)
{
    if (manifests.size() > 1) {
        CheckShardsComplete(manifests, dirs);
    }
    // The first manifest is the base, so command and notes are taken from it and are not compared
    // with the others'.
    Manifest merged = manifests.front();
    merged.shard.clear();
    // The loop below adds the provenance of every folder, the first included; without clearing,
    // the first folder's would appear twice, once without its dir and shard.
    merged.provenance.clear();
    for (size_t i = 0; i < manifests.size(); ++i) {
        for (Provenance p : manifests[i].provenance) {
            p.dir = dirs[i];
            p.shard = manifests[i].shard;
            merged.provenance.push_back(p);
        }
    }
    for (size_t i = 1; i < manifests.size(); ++i) {
        const Manifest &m = manifests[i];
        // Scale is compared exactly. That works because the JSON library writes doubles so that
        // they read back to the same value.
        if (m.protocol != merged.protocol || m.scale != merged.scale || m.switches != merged.switches ||
            m.starts != merged.starts) {
            throw Error(dirs[i] + ": another protocol, scale, switches or starts than " + dirs[0] +
                        "; only runs of one setting can be merged");
        }
        for (const ManifestTracker &t : m.trackers) {
            bool known = false;
            for (const ManifestTracker &have : merged.trackers) {
                // Trackers are matched by key alone; the name and label of the first folder
                // holding the key are kept.
                known = known || have.key == t.key;
            }
            if (!known) {
                merged.trackers.push_back(t);
            }
        }
        for (const ManifestSequence &s : m.sequences) {
            // Points into merged.sequences, which push_back may reallocate. That is harmless here
            // because the push happens only when nothing was found, and the pointer is looked up
            // afresh for each sequence.
            const ManifestSequence *have = nullptr;
            for (const ManifestSequence &h : merged.sequences) {
                have = h.name == s.name ? &h : have;
            }
            if (have == nullptr) {
                merged.sequences.push_back(s);
            } else if (have->frames != s.frames || have->runs.size() != s.runs.size()) {
                throw Error(dirs[i] + ": sequence " + s.name + " was run on other frames than in " + dirs[0]);
            }
        }
    }
    // Joining appends folder by folder, so shards holding indices 0, 2 and 1, 3 arrive as 0, 2, 1,
    // 3 and are put back as 0, 1, 2, 3. The stable sort keeps entries of equal index in the order
    // the folders were given.
    std::stable_sort(merged.sequences.begin(), merged.sequences.end(),
                     [](const ManifestSequence &a, const ManifestSequence &b) { return a.index < b.index; });
    return merged;
}

// Folders that recorded no provenance have no entry here, so they neither cause a warning nor
// appear in one.
std::vector<std::string> ProvenanceWarnings(const Manifest &merged)
{
    std::vector<std::string> warnings;
    std::map<std::string, std::string> builds; // build -> the folders made by it
    for (const Provenance &p : merged.provenance) {
        // The map creates an empty list for a build seen for the first time, which is why the
        // separator depends on dirs being empty.
        std::string &dirs = builds[BuildName(p)];
        dirs += (dirs.empty() ? "" : ", ") + p.dir;
    }
    if (builds.size() > 1) {
        std::string text = "the folders were made by different builds:";
        for (const auto &[build, dirs] : builds) {
            text += " " + build + " (" + dirs + ");";
        }
        // Every build ends in a semicolon; the last one becomes the full stop of the sentence.
        text.back() = '.';
        warnings.push_back(text + " Their scores may differ for that reason alone.");
    }
    return warnings;
}

} // namespace votrack
