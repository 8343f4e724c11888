/*
 * Words the provenance held in a manifest for a report. One test, workers above cores, decides
 * both whether times are marked and which folders the note lists, so the note is non-empty exactly
 * when TimesContended is true. A folder is named only when the manifest holds several.
 */
#include "analysis/provenance_text.h"

#include <cstdio>

namespace votrack {
namespace {

bool Contended(const Provenance &p)
{
    // A core count of 0 never marks a run. Workers equal to cores is not contention: 4 on 4
    // passes, 5 on 4 is marked.
    return p.cores > 0 && p.workers > p.cores;
}

// "shard 1/3 in DIR" (or "DIR") once merged, nothing for a run's own report.
std::string Source(const Manifest &manifest, const Provenance &p)
{
    // With a single entry there is nothing to tell apart, so callers get an empty string and leave
    // the prefix out.
    if (manifest.provenance.size() < 2) {
        return "";
    }
    return (p.shard.empty() ? "" : "shard " + p.shard + " in ") + p.dir;
}

} // namespace

std::string LoadAverages(const std::vector<double> &loads)
{
    if (loads.empty()) {
        return "unknown";
    }
    std::string text;
    for (double load : loads) {
        char number[32];
        std::snprintf(number, sizeof(number), "%.2f", load);
        // The separator goes before every number but the first, so no slash trails.
        text += (text.empty() ? "" : "/") + std::string(number);
    }
    return text;
}

bool TimesContended(const Manifest &manifest)
{
    for (const Provenance &p : manifest.provenance) {
        if (Contended(p)) {
            return true;
        }
    }
    return false;
}

std::string ContentionNote(const Manifest &manifest)
{
    std::string which;
    for (const Provenance &p : manifest.provenance) {
        if (Contended(p)) {
            const std::string source = Source(manifest, p);
            // Two contended folders a and b without shards read "a: 8 workers on 4 cores; b: 6
            // workers on 4 cores"; a lone one has no folder prefix.
            which += (which.empty() ? "" : "; ") + (source.empty() ? "" : source + ": ") + std::to_string(p.workers) +
                     " workers on " + std::to_string(p.cores) + " cores";
        }
    }
    if (which.empty()) {
        return "";
    }
    return "* times taken with more worker processes than cores (" + which +
           "): a call that waited for a core\n  took longer by the wall clock but not by the CPU clock; "
           "shared caches and memory slow both.\n";
}

std::string ProvenanceText(const Manifest &manifest)
{
    if (manifest.provenance.empty()) {
        return "made by: not recorded (an older votrack)\n";
    }
    std::string text;
    for (const Provenance &p : manifest.provenance) {
        const std::string source = Source(manifest, p);
        // Each entry takes two lines, the facts and then the indented command line. The clause on
        // resumed runs appears only when their count is above 0.
        text += "made by" + (source.empty() ? "" : " " + source) + ": libVoTracking " + p.version + ", source commit " +
                p.commit + "; on " + p.host + " from " + p.started + " to " + p.ended + ", " + "--jobs " +
                std::to_string(p.jobs) + " (" + std::to_string(p.workers) + " at most at once) on " +
                std::to_string(p.cores) + " cores, load average " + LoadAverages(p.loadStarted) + " at the start, " +
                LoadAverages(p.loadEnded) + " at the end" +
                (p.resumedRuns > 0 ? "; " + std::to_string(p.resumedRuns) + " runs done by an interrupted run before"
                                   : "") +
                "\n  " + p.commandLine + "\n";
    }
    // Warnings concern the manifest as a whole, so they follow after all folders.
    for (const std::string &warning : ProvenanceWarnings(manifest)) {
        text += "warning: " + warning + "\n";
    }
    return text;
}

} // namespace votrack
