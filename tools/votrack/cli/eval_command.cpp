/*
 * Carries out the eval and alone commands: parses the command line into one EvalOptions, settles
 * what depends on several options at once, and hands the result to RunEval. Options can come in
 * any order, so rules that join two of them, the check of the tracker names and the choice of
 * folder wait until the loop has ended. DefaultSequences supplies the folder when no FOLDER was
 * given, and an empty result from it ends the command with success. Misuse found here is thrown as
 * UsageError before RunEval is reached.
 */
#include "cli/args.h"
#include "cli/commands.h"

#include "common/text_parse.h"
#include "eval/detection_trackers.h"
#include "eval/eval.h"
#include "eval/eval_trackers.h"
#include "eval/eval_workers.h"
#include "eval/protocols/start_shifts.h"
#include "eval/run_provenance.h"
#include "eval/tracker_alone.h"
#include "host/host_session_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef VOTRACK_DEVICE_DIR
#error "VOTRACK_DEVICE_DIR names the folder the tool's libVoTracking.so reads its control file from"
#endif
#ifndef VOTRACK_SOURCE_ROOT
#error "VOTRACK_SOURCE_ROOT names the repository the tool was built from"
#endif

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Printed with fputs, so the percent sign in "10% of its" needs no escaping and the text has to
// end with its own newline. The limits quoted here are enforced elsewhere, such as 0.1 to 8 in
// ScaleFactor and the largest --starts through kMaxStarts, so text and checks must change
// together.
const char *const kEvalHelp =
    "usage: votrack eval [FOLDER...] [options]\n"
    "\n"
    "Runs benchmark sequences through libVoTracking and OpenCV's KCF, CSRT and MOSSE on the same frames.\n"
    "A sequence is found by the layout of its benchmark: OTB (img/ and groundtruth_rect.txt, one x,y,w,h\n"
    "box per frame, 1-based, separated by commas, tabs or spaces), GOT-10k (frames beside groundtruth.txt,\n"
    "absence.label, cover.label; list.txt), LaSOT (<class>/<class>-N/img, groundtruth.txt,\n"
    "full_occlusion.txt, out_of_view.txt), UAV123 (data_seq/ and anno/), TrackingNet (TRAIN_n/frames/\n"
    "and TRAIN_n/anno/) or VOT (sequence, color/, groundtruth.txt of rectangles or polygons, *.tag).\n"
    "Frames the ground truth marks absent (NaN or zero boxes, the flag files) are right when a tracker\n"
    "reports nothing there, and count in no overlap figure. A sequence is named by its path below the\n"
    "FOLDER given (got10k/val/GOT-10k_Val_000001); two that would share a name are refused. The library gets a touch "
    "on the first box, touchTrackingOn 1 and\n"
    "szRoiConfidence 1.0, so only its own rules end tracking; a frame where it reports no touch\n"
    "tracking counts as lost (no re-touch). An OpenCV tracker that reports the target lost keeps its\n"
    "last box. A FOLDER may also hold sequence folders. Without FOLDER it runs every sequence of the\n"
    "development set, ../shared/data/sequences beside the repository.\n"
    "\n"
    "Writes into the output folder, per tracker and run, results/<tracker>/<sequence>.txt (one x,y,w,h\n"
    "box per frame, 1-based; a lost frame 0,0,0,0) and .csv (per frame the time of the call by the\n"
    "wall and the CPU clock, whether the tracker reported the target, the library's mode, confidence\n"
    "and flags), and eval.json (what was run, and what ran it). Then it scores those files as votrack\n"
    "report does: prints per sequence, overall and per attribute (a sequence's attributes.txt, VOT's\n"
    "tags) the success-plot AUC, precision at 20 pixels, GOT-10k's AO, SR0.5 and SR0.75, the\n"
    "normalised precision of LaSOT and TrackingNet, the share of frames tracked (and of absent frames\n"
    "reported as such), median and 99th-percentile CPU time per frame, and writes results.txt,\n"
    "scores.csv, the success and precision plots (overall, per sequence, per attribute) and\n"
    "report.html, a page that holds all of it with a strip of frames per sequence.\n"
    "\n"
    "options:\n"
    "  --out DIR            output folder (default ./votrack-eval)\n"
    "  --list               only list the sequences found: name, layout, frames, absent frames\n"
    "  --sequences DIR      the default set's folder (also: environment variable VOTRACK_SEQUENCES)\n"
    "  --trackers LIST      comma-separated subset of ours,kcf,csrt,mosse (default all), which may also\n"
    "                       name vo-alone, ai-alone and sal-alone, a library tracker run alone (votrack\n"
    "                       alone --help); under the detection protocol a subset of\n"
    "                       ours,hold,kcf,csrt,mosse (default all)\n"
    "  --models DIR         folder of the Siamese model files for ai-alone (default the tool's device\n"
    "                       folder, which holds the default models)\n"
    "  --max-frames N       at most the first N frames of each sequence\n"
    "  --config KEY=VALUE   a switch of the control file (repeatable), as for replay\n"
    "  --scale F|fit        resize frames and boxes by F (0.1 to 8), or (fit) by the one factor that\n"
    "                       brings every sequence of the set within the 768 x 768 the saliency and\n"
    "                       neural trackers take (saliencyTracking=1, aiTracking=1: larger frames are\n"
    "                       refused before the run)\n"
    "  --starts N           N runs per sequence (1 to 25, default 1): the first is the plain run, the\n"
    "                       others start from the first box shifted by up to 2 pixels in x and y, in\n"
    "                       an order drawn from --seed; AUC and P@20 are the mean over the runs with\n"
    "                       their standard deviation (under the detection protocol every detection is\n"
    "                       shifted, under the reset protocol every start)\n"
    "  --no-progress        no progress bar on stderr\n"
    "  --jobs N             worker processes, one run of a sequence each at a time (default: the\n"
    "                       number of cores); the result files equal a serial run's\n"
    "  --shard K/N          run sequences K, K+N, K+2N, ... only (1 <= K <= N), for spreading a set\n"
    "                       over machines; votrack report merges the shards' output folders\n"
    "  --video              also videos/<sequence>.avi: the ground truth and every tracker's box\n"
    "  --resume             go on from the runs an interrupted run of the same evaluation (same\n"
    "                       protocol, trackers, options, sequences and build, as its eval.json says)\n"
    "                       completed into the output folder; the results equal an uninterrupted run's\n"
    "\n"
    "SIGINT (Ctrl-C) or SIGTERM stops every worker; the run prints where its partial results are\n"
    "(a hidden folder in the output folder) and exits with 128 + the signal. A later run without\n"
    "--resume removes such folders. eval.json records the library version and source commit, the\n"
    "command line, host, start and end, --jobs, cores and load averages; the tables give CPU times\n"
    "(the thread's CPU clock), the .csv files the wall-clock time of each call too.\n"
    "\n"
    "Robustness (--protocol tre, --protocol sre): TRE runs every sequence from 20 evenly spaced\n"
    "frames to its end, SRE 12 times from the first frame with the first box shifted by 10% of its\n"
    "size (8 directions) or scaled by 0.8, 0.9, 1.1, 1.2; results/<tracker>/<sequence>_01.txt, ...\n"
    "hold the runs, and the plots pool their frames.\n"
    "\n"
    "Detection protocol (--protocol detection): instead of a touch, the ground-truth box, jittered and\n"
    "with seeded misses, arrives as the detector's result on frames 1, 1+N, 1+2N, ...; the library gets\n"
    "it as the host's objects (odInfoValid 1 on those frames, 0 between) and is scored on the frames it\n"
    "reports detection or smart-zoom tracking. It is compared with holding the last detection (hold) and\n"
    "with OpenCV's trackers started afresh on each detection.\n"
    "  --protocol P         touch (default), detection, reset, tre or sre\n"
    "  --detect-every N     the detector's period in frames (default 5)\n"
    "  --jitter F           standard deviation of the centre shift and of the log size, relative to the\n"
    "                       box (default 0.05)\n"
    "  --miss-rate F        share of detector frames that find nothing, frame 1 excepted (default 0.1)\n"
    "  --seed N             seed of the jitter, the misses and the order of --starts (default 1)\n"
    "  --detect-label N     label of the detections (default 1, the class detection tracking follows)\n"
    "\n"
    "Reset protocol (--protocol reset): a tracker that loses the target (overlap with the ground truth\n"
    "0, or the library stops touch tracking) counts one failure and is started again on the ground truth\n"
    "5 frames later. Prints per tracker the accuracy (mean overlap on tracked frames, the 10 frames from\n"
    "each start left out as VOT does; acc all: with them), failures, failures per 100 frames, VOT's\n"
    "expected average overlap (EAO) and the time columns; its plots are the accuracy-robustness plot (ar.png) and the\n"
    "failures per sequence (failures.png). It scores the trackers themselves, apart from the touch\n"
    "state's stop rules that the touch protocol scores as losses.\n";

// The default trackers named here repeat the list EvalCommand sets when alone is true; keep both
// in step. The options aren't repeated, because both commands go through the same parsing loop.
const char *const kAloneHelp =
    "usage: votrack alone [FOLDER...] [options]\n"
    "\n"
    "votrack eval with the library's trackers driven directly instead of through the touch state:\n"
    "Init on the first ground-truth box, Update on every later frame, the box of every frame scored\n"
    "(a tracker answering 0 keeps its box and counts as not tracked). The default trackers are\n"
    "vo-alone (the correlation filter VoTracker), ai-alone (the Siamese AiVoTracker, on the models\n"
    "in --models DIR, by default the tool's device folder), sal-alone (the SaliencyTracker on\n"
    "fear_aipp.omc from the same folder; a frame where it finds nothing scores its empty box) and\n"
    "OpenCV's kcf, csrt and mosse. Frames larger than 768 x 768 are scaled down to fit for ai-alone\n"
    "and sal-alone, and their boxes scaled back. Options,\n"
    "table and plots as votrack eval (see votrack eval --help).\n";

} // namespace

// Tries three sources in turn: the sequencesDir passed in, the environment variable, then the
// built-in path. A folder that was named must exist or Error is thrown, so a typo can't fall
// through unnoticed to a different set. A missing built-in folder is no error: the result is then
// an empty string, which callers must test before using it as a path.
std::string DefaultSequences(std::string sequencesDir, const std::string &command)
{
    // chosenBy does two jobs: its text names the source in the error message, and while it is
    // empty no source has been chosen yet, which is what the later steps test.
    std::string chosenBy = sequencesDir.empty() ? "" : "--sequences";
    if (chosenBy.empty()) {
        const char *env = std::getenv("VOTRACK_SEQUENCES");
        // A variable that is set but empty counts as unset, so the built-in path still gets its
        // turn.
        if (env != nullptr && *env != '\0') {
            sequencesDir = env;
            chosenBy = "VOTRACK_SEQUENCES";
        }
    }
    std::error_code ec;
    // With ec passed in, is_directory answers false on a failed lookup instead of throwing, so a
    // missing path ends in the message below, which says where the path came from.
    if (!chosenBy.empty() && !fs::is_directory(sequencesDir, ec)) {
        throw Error(sequencesDir + ": no such folder (given by " + chosenBy + ")");
    }
    if (chosenBy.empty()) {
        // lexically_normal folds the ".." by text alone: a root of /work/tool gives
        // /work/shared/data/sequences. The disk isn't consulted, so if the root is a symbolic
        // link, the result lies beside the link and not beside its target.
        sequencesDir =
            (fs::path(VOTRACK_SOURCE_ROOT) / ".." / "shared" / "data" / "sequences").lexically_normal().string();
        std::error_code ec;
        if (!fs::is_directory(sequencesDir, ec)) {
            std::printf("votrack %s: no development set at %s; nothing to evaluate (give FOLDER..., "
                        "--sequences DIR or VOTRACK_SEQUENCES)\n",
                        command.c_str(), sequencesDir.c_str());
            return "";
        }
    }
    return sequencesDir;
}

// argv must hold at least the program and command names, because parsing starts at index 2. The
// result is 0 after help, a listing, a missing development set or a finished run; misuse leaves as
// an exception. The alone flag changes the recorded command name, the default trackers and the
// help text, and bars the detection protocol.
int EvalCommand(int argc, char **argv, bool alone)
{
    // The library's Info lines name the rule that ended tracking (the stopReason of the frame files).
    EnsureLibraryInfoLines(argv);
    EvalOptions options;
    // Defaults go in before the loop, so that an option such as --jobs 4 simply overwrites them.
    options.deviceDir = VOTRACK_DEVICE_DIR;
    options.jobs = CoreCount();
    options.command = alone ? "alone" : "eval";
    options.commandLine = CommandLine(argc, argv);
    if (alone) {
        options.trackers = {"vo-alone", "ai-alone", "sal-alone", "kcf", "csrt", "mosse"};
    }
    // Kept apart from options.folders, because this folder is looked up only when no FOLDER
    // argument was given.
    std::string givenSequencesDir;
    // Stays empty until --trackers is seen; after the loop that tells a chosen list from a default
    // one.
    std::vector<std::string> trackerNames;
    std::vector<std::string> detectionOnly; // options of the detection protocol alone
    bool list = false;
    Args args(argc, argv, 2);
    while (!args.Done()) {
        std::string value;
        // Help ends the command at once: arguments before it have already been checked, those
        // after it are not looked at.
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(alone ? kAloneHelp : kEvalHelp, stdout);
            return 0;
        } else if (args.Option("--out", value)) {
            options.outDir = value;
        } else if (args.Flag("--list")) {
            list = true;
        } else if (args.Option("--models", value)) {
            // Handed over directly instead of being stored in options. The loop ends before any
            // tracker is built below, so --models may stand anywhere on the line.
            SetAloneModelDir(value);
        } else if (args.Option("--sequences", value)) {
            givenSequencesDir = value;
        } else if (args.Option("--trackers", value)) {
            // A repeated --trackers replaces the earlier list instead of adding to it. Names are
            // trimmed, so "kcf, csrt" gives kcf and csrt. They are checked only after the loop,
            // once the protocol that decides which names are valid is known.
            trackerNames.clear();
            for (const std::string &name : Split(value, ',')) {
                trackerNames.push_back(Trim(name));
            }
        } else if (args.Option("--protocol", value)) {
            if (!ParseProtocol(value, options.protocol)) {
                throw UsageError("--protocol expects touch, detection, reset, tre or sre, got '" + value + "'");
            }
            // Recomputed at every --protocol, so with "--protocol detection --protocol touch" the
            // last one wins and detection is off again.
            options.detection.enabled = options.protocol == Protocol::Detection;
        } else if (args.Option("--detect-every", value)) {
            options.detection.every = PositiveInt("--detect-every", value);
        } else if (args.Option("--jitter", value)) {
            options.detection.jitter = Number("--jitter", value, 0.0, 1.0);
            // Noted here and judged after the loop, because --protocol detection may still follow
            // on the line.
            detectionOnly.push_back("--jitter");
        } else if (args.Option("--miss-rate", value)) {
            options.detection.missRate = UnitFraction("--miss-rate", value);
            detectionOnly.push_back("--miss-rate");
        } else if (args.Option("--seed", value)) {
            // The lower limit of 0 keeps a negative number from wrapping to a large unsigned seed
            // in the cast. The seed isn't noted in detectionOnly, since it also sets the order of
            // --starts.
            options.detection.seed = static_cast<uint32_t>(WholeNumberFrom("--seed", value, 0));
        } else if (args.Option("--detect-label", value)) {
            options.detection.label = WholeNumber("--detect-label", value);
        } else if (args.Option("--scale", value)) {
            ScaleOption(value, options.scale, options.scaleFit);
        } else if (args.Option("--max-frames", value)) {
            options.maxFrames = PositiveInt("--max-frames", value);
        } else if (args.Option("--starts", value)) {
            options.starts = PositiveInt("--starts", value);
            // Whole-pixel shifts from -2 to 2 in x and y make 5 x 5 = 25 different starts, the
            // unshifted one included, so a higher count would have no new start to use.
            if (options.starts > kMaxStarts) {
                throw UsageError("--starts expects 1 to " + std::to_string(kMaxStarts) +
                                 " (the whole-pixel shifts of up to 2 pixels), got '" + value + "'");
            }
        } else if (args.Option("--config", value)) {
            // Applied on the spot in command-line order, so repeated --config options all act on
            // the same set of switches.
            options.switches.Apply(value);
        } else if (args.Option("--jobs", value)) {
            options.jobs = PositiveInt("--jobs", value);
        } else if (args.Option("--shard", value)) {
            options.shard = ParseShard(value);
        } else if (args.Flag("--video")) {
            options.report.video = true;
        } else if (args.Flag("--resume")) {
            options.resume = true;
        } else if (args.Flag("--no-progress")) {
            // Two flags are cleared because the evaluation and its report each carry their own.
            options.progress = false;
            options.report.progress = false;
        } else {
            // Must stay the last branch: whatever no option matched is either refused as an
            // unknown option or added as one more folder, so an option tested after this point
            // would never be recognised.
            args.MoreInput(alone ? "alone" : "eval", options.folders);
        }
    }
    // Has to wait for the end of the loop, as --scale may appear twice, once as fit and once as a
    // factor.
    CheckScale(options.scale, options.scaleFit);
    if (!options.detection.enabled) {
        // These options only draw a warning and the run goes ahead. One that was given twice is
        // named twice.
        for (const std::string &option : detectionOnly) {
            std::fprintf(stderr, "votrack: warning: %s has no effect outside --protocol detection\n", option.c_str());
        }
    }
    if (alone && options.detection.enabled) {
        throw UsageError("votrack alone runs trackers from the first box; the detection protocol is votrack eval's");
    }
    // Three cases: names from --trackers win; without them the detection protocol brings its own
    // default list; otherwise options.trackers stays as it was. So "alone" keeps its six, "alone
    // --trackers kcf" runs kcf only, and "eval --protocol detection" takes
    // DetectionTrackerNames().
    if (!trackerNames.empty() || options.detection.enabled) {
        options.trackers = trackerNames.empty() ? DetectionTrackerNames() : trackerNames;
    }
    // Each tracker is built and its result dropped, just to let the factory object to the name.
    // The factory has to match the protocol, since the two accept different names. Because this
    // precedes the folder lookup and --list, a wrong name fails a mere listing too.
    for (const std::string &name : options.trackers) {
        // Rejects unknown names before any work.
        if (options.detection.enabled) {
            MakeDetectionTracker(name, options.deviceDir, options.switches, options.detection);
        } else {
            MakeTracker(name, options.deviceDir, options.switches);
        }
    }
    // A FOLDER argument beats every default: --sequences and the environment variable are then not
    // even checked for existence.
    if (options.folders.empty()) {
        const std::string sequencesDir = DefaultSequences(givenSequencesDir, alone ? "alone" : "eval");
        // DefaultSequences has already told the user why there is nothing to do, and this counts
        // as success.
        if (sequencesDir.empty()) {
            return 0;
        }
        options.folders.push_back(sequencesDir);
    }
    // Listing needs the folders settled, so it comes after the default is filled in, and it leaves
    // before anything is run.
    if (list) {
        ListSequences(options.folders);
        return 0;
    }
    RunEval(options);
    return 0;
}

} // namespace votrack
