/*
 * Builds the plan of a parameter sweep from the command line and passes it to RunTune(). The base
 * switches start with the keep configuration on, --config changes that base, and each --sweep adds
 * a key to vary. Rules that join several options are checked once the line is read, and the sweep
 * is expanded once before any sequence folder is looked for, so a bad plan fails before the long
 * work begins.
 */
#include "cli/args.h"
#include "cli/commands.h"

#include "eval/eval_workers.h"
#include "eval/protocols/start_shifts.h"
#include "eval/run_provenance.h"
#include "host/host_session_log.h"
#include "tune/tune.h"

#include <cstdio>

#ifndef VOTRACK_DEVICE_DIR
#error "VOTRACK_DEVICE_DIR names the folder the tool's libVoTracking.so reads its control file from"
#endif

namespace votrack {
namespace {

// The keep configuration of touch tracking: what tune sweeps by default.
constexpr const char *kKeepSwitch = "keepTracking";

// The limits in this text, such as 25 starts, are written out by hand and have to be kept equal to
// the constants that the code checks.
const char *const kTuneHelp =
    "usage: votrack tune [FOLDER...] --sweep KEY=A:B:STEP [--sweep ...] --out DIR [options]\n"
    "\n"
    "Runs the library on the sequences (as votrack eval runs it: a touch on the first box, the frames\n"
    "where it reports touch tracking scored) once for every setting of the swept control-file keys:\n"
    "each KEY takes A, A+STEP, ... up to B (whole numbers), and every combination of the keys is a\n"
    "setting (at most 200). For each setting it measures on target (frames whose box overlaps the\n"
    "ground truth by IoU >= 0.5), false box (reported frames whose box does not touch it) and the\n"
    "success AUC, and chooses the setting with the most on target whose false box is at most the\n"
    "limit, equal on target going to the higher AUC.\n"
    "\n"
    "Writes into DIR: tune.txt (the table, also on stdout), tune.csv (a row per setting), tune.png (on\n"
    "target against false box, a dot per setting, the chosen one marked, the limit dashed),\n"
    "VoTrackingConfig.xml (the chosen setting as the library's control file; none when no setting is\n"
    "within the limit) and runs/NN/ (the evaluation folder of each setting; votrack report reads it).\n"
    "\n"
    "options:\n"
    "  --sweep KEY=A:B:STEP  a key to sweep (repeatable; at least one)\n"
    "  --config KEY=VALUE    a switch every setting starts from (repeatable); the base is the default\n"
    "                        switches with keepTracking=1, the keep configuration of touch tracking\n"
    "  --max-false-box F     the limit of the false box, a share 0..1 (default 0.02)\n"
    "  --starts N            N runs per sequence and setting (1 to 25), as for eval; figures are their mean\n"
    "  --max-frames N        at most the first N frames of each sequence\n"
    "  --sequences DIR       the default set's folder (also: environment variable VOTRACK_SEQUENCES)\n"
    "  --jobs N              worker processes (default: the number of cores)\n"
    "  --out DIR             the output folder (required)\n"
    "  --no-progress         no progress on stderr\n"
    "\n"
    "Never judge the chosen setting on the sequences it was chosen on: check it with votrack eval\n"
    "--config ... on sequences kept apart.\n";

} // namespace

// Defaults are set before the loop so that an option read later can replace them. Misuse leaves as
// a UsageError; help returns 0 without running anything.
int TuneCommand(int argc, char **argv)
{
    // The library's Info lines name the rule that ended tracking (the stops).
    EnsureLibraryInfoLines(argv);
    TuneOptions options;
    options.deviceDir = VOTRACK_DEVICE_DIR;
    options.jobs = CoreCount();
    // Taken from the untouched arguments, so it holds the complete command as it was typed.
    options.commandLine = CommandLine(argc, argv);
    // Set before parsing, so that a --config for the same key is applied on top of it.
    options.base.Set(kKeepSwitch, 1);
    // Keys named by --config, kept only to compare them with the swept keys after the loop.
    std::vector<std::string> configured;
    std::string givenSequencesDir;
    Args args(argc, argv, 2);
    while (!args.Done()) {
        std::string value;
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(kTuneHelp, stdout);
            return 0;
        } else if (args.Option("--sweep", value)) {
            options.sweeps.push_back(ParseSweep(value));
        } else if (args.Option("--config", value)) {
            options.base.Apply(value);
            // Keeps the part before the equals sign: "keepTracking=1" gives "keepTracking".
            // Apply() has already taken the full text by then.
            configured.push_back(value.substr(0, value.find('=')));
        } else if (args.Option("--max-false-box", value)) {
            options.maxFalseBox = UnitFraction("--max-false-box", value);
        } else if (args.Option("--starts", value)) {
            options.starts = PositiveInt("--starts", value);
            // PositiveInt() covers the lower end, so only the upper limit is left to check here.
            if (options.starts > kMaxStarts) {
                throw UsageError("--starts expects 1 to " + std::to_string(kMaxStarts) + ", got '" + value + "'");
            }
        } else if (args.Option("--max-frames", value)) {
            options.maxFrames = PositiveInt("--max-frames", value);
        } else if (args.Option("--sequences", value)) {
            givenSequencesDir = value;
        } else if (args.Option("--jobs", value)) {
            options.jobs = PositiveInt("--jobs", value);
        } else if (args.Option("--out", value)) {
            options.outDir = value;
        } else if (args.Flag("--no-progress")) {
            options.progress = false;
        } else {
            args.MoreInput("tune", options.folders);
        }
    }
    if (options.sweeps.empty()) {
        throw UsageError("tune needs at least one --sweep KEY=A:B:STEP");
    }
    if (options.outDir.empty()) {
        throw UsageError("tune needs --out DIR");
    }
    // A swept key gets its value from each setting, which would leave a --config value for it
    // without meaning, so naming a key in both is refused. The check waits for the end of the loop
    // because either option may come first.
    for (const SweepKey &sweep : options.sweeps) {
        for (const std::string &key : configured) {
            if (key == sweep.key) {
                throw UsageError("--sweep " + key + " and --config " + key + " name the same key");
            }
        }
    }
    // Every setting is checked before the first run.
    SweepSettings(options.sweeps);
    // Folders on the command line take precedence; the default set is looked up only when there
    // are none, so --sequences has no effect beside them.
    if (options.folders.empty()) {
        const std::string sequencesDir = DefaultSequences(givenSequencesDir, "tune");
        // An empty answer means there is no default set to run on. The command then ends with 0
        // and does not treat it as an error.
        if (sequencesDir.empty()) {
            return 0;
        }
        options.folders.push_back(sequencesDir);
    }
    RunTune(options);
    return 0;
}

} // namespace votrack
