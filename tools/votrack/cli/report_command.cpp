/*
 * Reads the command line of the report command and hands the result folders, the output folder and
 * the options to WriteReportFolder(), which does the work. Nothing is written until the whole line
 * has been read and at least one folder was named.
 */
#include "cli/args.h"
#include "cli/commands.h"

#include "common/text_parse.h"
#include "report/report_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace votrack {
namespace {

// The default folder and the option names are repeated here as text and must follow the code
// below.
const char *const kReportHelp =
    "usage: votrack report DIR... [options]\n"
    "\n"
    "Scores the result files of earlier runs of votrack eval or alone (each DIR an output folder with\n"
    "eval.json and results/) and writes one report of them: the tables of votrack eval, results.txt,\n"
    "scores.csv, every plot and report.html. The DIRs may be shards of one run (--shard K/N) or runs\n"
    "of the same protocol with other trackers; tracker folders under results/ that eval.json does not\n"
    "name (results of another toolkit in the same layout, one x,y,w,h line per frame) are compared as\n"
    "trackers of their own. The sequences are read from the folders eval.json names.\n"
    "\n"
    "options:\n"
    "  --out DIR            output folder (default ./votrack-report)\n"
    "  --only LIST          comma-separated names of the sequences to report (default all)\n"
    "  --video              also videos/<sequence>.avi: the ground truth and every tracker's box\n"
    "  --no-progress        no progress bar on stderr\n";

} // namespace

int ReportCommand(int argc, char **argv)
{
    std::vector<std::string> dirs;
    std::string outDir = "votrack-report";
    ReportOptions options;
    // Parsing starts at index 2, after the program name and the word "report".
    Args args(argc, argv, 2);
    while (!args.Done()) {
        std::string value;
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(kReportHelp, stdout);
            return 0;
        } else if (args.Option("--out", value)) {
            outDir = value;
        } else if (args.Flag("--video")) {
            options.video = true;
        } else if (args.Option("--only", value)) {
            // Names are trimmed, so "a, b" selects "a" and "b". A second --only adds to the list
            // instead of replacing it.
            for (const std::string &name : Split(value, ',')) {
                options.only.push_back(Trim(name));
            }
        } else if (args.Flag("--no-progress")) {
            options.progress = false;
        } else {
            args.MoreInput("report", dirs);
        }
    }
    // Checked after the loop because folders and options may be mixed in any order.
    if (dirs.empty()) {
        throw UsageError("report needs at least one output folder of votrack eval");
    }
    WriteReportFolder(dirs, outDir, options);
    return 0;
}

} // namespace votrack
