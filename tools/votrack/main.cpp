// votrack: drives libVoTracking.so through its six exported functions, as a
// camera host does, to replay videos with a touch scenario and to evaluate
// the tracker against OpenCV's on benchmark sequences.

#include "detection_trackers.h"
#include "error.h"
#include "eval.h"
#include "eval_trackers.h"
#include "eval_workers.h"
#include "ground_truth.h"
#include "interrupt.h"
#include "host_session_log.h"
#include "live.h"
#include "replay.h"
#include "report_writer.h"
#include "run_provenance.h"
#include "scenario.h"
#include "shard.h"
#include "start_shifts.h"
#include "switches.h"
#include "text_parse.h"
#include "tracker_alone.h"

#include <opencv2/core/utils/logger.hpp>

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
using namespace votrack;

namespace {

const char *const kUsage =
    "usage: votrack replay [INPUT] [options]   replay a video or image folder with a touch scenario\n"
    "       votrack eval [FOLDER...] [options]  compare with OpenCV's trackers on benchmark sequences\n"
    "       votrack alone [FOLDER...] [options] the same with the library's trackers run directly\n"
    "       votrack live [VIDEO|FOLDER]         a window to play a clip and touch a target with the mouse\n"
    "       votrack report DIR... [options]     one report of earlier evaluations' result folders\n"
    "       votrack <command> --help            options of a command\n";

const char *const kReplayHelp =
    "usage: votrack replay [INPUT] [options]\n"
    "\n"
    "Feeds every frame of INPUT (a video file or a folder of images, taken in natural name order) to\n"
    "libVoTracking as NV21, with the host inputs of a scenario, and writes into the output folder:\n"
    "  frames.csv     one row per frame: every TKParamOut field, the call's result and time, and\n"
    "                 stopReason: the rule of the library that ended a mode on that frame, with the\n"
    "                 values it compared ('-' on the others); with a ground truth also iou and\n"
    "                 centreError\n"
    "  annotated.avi  the frames with the box, the mode, the confidence and the reason drawn (MJPEG)\n"
    "  summary.png    a strip of frames with their boxes above the confidence per frame, a marker\n"
    "                 where a rule ended a mode and the limit of a rule that compared the confidence\n"
    "  library.log    every line the library logged, by frame\n"
    "The folder holds only this run's outputs: those of an earlier replay that this run does not\n"
    "write are removed, a folder with another command's outputs is refused, and one that cannot be\n"
    "written is refused before the run.\n"
    "Frame numbers count from 1. Frames of odd width or height lose their last column or row (NV21\n"
    "needs an even size; boxes keep their coordinates).\n"
    "\n"
    "Without INPUT it replays the built-in demo: frames 620-725 of opencv-doc's vtest.avi with a touch\n"
    "on a woman crossing the lawn (needs Debian's opencv-doc package). INPUT may be a benchmark sequence\n"
    "folder (img/ and groundtruth_rect.txt): its frames, its ground truth and its name are used.\n"
    "\n"
    "options:\n"
    "  --out DIR               output folder (default ./votrack-out)\n"
    "  --touch FRAME:X,Y,W,H   a touch at FRAME on the box X,Y,W,H (repeatable; each is a new touchId;\n"
    "                          decimals are rounded to whole pixels, as a host hands them over). The box\n"
    "                          must lie inside the frame\n"
    "  --touch FRAME:gt, --touch gt\n"
    "                          a touch on the ground-truth box of FRAME (gt: of the first replayed frame)\n"
    "  --groundtruth FILE      the true box of every frame (x,y,w,h per line, 1-based, as in eval):\n"
    "                          drawn in red in every output, scored per frame in frames.csv and\n"
    "                          summed up in the report\n"
    "  --scenario FILE.json    per-frame host fields (see below)\n"
    "  --config KEY=VALUE      a switch of the control file (repeatable); defaults algoEnable=1,\n"
    "                          touchTracking=1, motionTracking=1, all others 0. Keys: algoEnable,\n"
    "                          multiScale, moonTracking, touchTracking, saliencyTracking,\n"
    "                          motionTracking, aiTracking\n"
    "  --first N, --last N     replay frames N.. / ..N only (1-based, inclusive)\n"
    "  --max-frames N          replay at most N frames (a range of one frame is refused: the library\n"
    "                          tracks nothing on a single frame)\n"
    "  --scale F               resize every frame by F first (0.1 to 8; boxes of the scenario are in\n"
    "                          the scaled frame's pixels; the ground truth is scaled with the frames)\n"
    "  --scale fit             scale frames down to the 768 x 768 the saliency and neural trackers take\n"
    "                          (--saliency, saliencyTracking=1, aiTracking=1); without it such a run on\n"
    "                          larger frames is refused before it starts. The host's boxes (touches,\n"
    "                          scenario, ground truth) stay in the input's pixels and are scaled too\n"
    "  --detector D            a real detector as the host's: hog (OpenCV's HOG people detector) or\n"
    "                          haar:NAME (a cascade of Debian's opencv-data, e.g. haar:frontalface_default)\n"
    "                          or haar:FILE.xml. Its boxes replace the scenario's objects; odInfoValid is\n"
    "                          1 on the frames it runs on and 0 (no objects) on the others\n"
    "  --detect-every N        run the detector on every Nth replayed frame (default 1; like\n"
    "                          --detect-label and --detect-min-score, a warning without --detector)\n"
    "  --detect-label N        label the detections are reported with (default 1, the class the\n"
    "                          library tracks in detection mode)\n"
    "  --detect-min-score S    drop detections scoring below S, scores in 0..1 (default 0.5)\n"
    "  --roi-follows-output    szRoiRect, szRoiLabel and szRoiConfidence follow the box, label and\n"
    "                          confidence the library reported on the previous frame (a host whose\n"
    "                          region follows the tracked box); otherwise they are the scenario's\n"
    "  --no-video              skip annotated.avi\n"
    "  --no-progress           no progress bar on stderr\n"
    "  --saliency              act as a host with a salient-region detector: OpenCV's spectral\n"
    "                          residual saliency, thresholded, its largest region reported as a\n"
    "                          label-25 object (odInfoValid 1) every Nth frame; saliencyTracking=1\n"
    "  --saliency-every N      the detector's N (default 10; implies --saliency)\n"
    "  --aiv                   offer the library a software accelerator (useAiv 1, aivContext,\n"
    "                          aivBuffers): object-detection tracking runs the correlation filter\n"
    "                          through it; the report counts its requests\n"
    "\n"
    "Host defaults: touchTrackingOn 1, zoomRatio 1.0, szRoiConfidence 1.0 (so only the tracker's own\n"
    "rules end touch tracking), everything else 0. A scenario file changes them per frame; a change\n"
    "holds until the next one:\n"
    "  {\"config\":   {\"touchTracking\": 1},\n"
    "   \"defaults\": {\"szRoiConfidence\": 1.0},\n"
    "   \"frames\":   [{\"frame\": 10, \"touch\": [100, 80, 40, 60]},\n"
    "                {\"frame\": 50, \"zoomRatio\": 2.0, \"touchTrackingOn\": 0},\n"
    "                {\"frame\": 60, \"motionRect\": [10, 10, 30, 30]},\n"
    "                {\"frame\": 70, \"objects\": [{\"rect\": [5, 5, 20, 20], \"score\": 0.9, \"label\": 1}],\n"
    "                 \"odInfoValid\": 1}]}\n"
    "Fields: touch (a new touchId), touchTrackingOn, zoomRatio, szRoiConfidence, motionRect, objects\n"
    "(at most 10), objectNum (default: the number of objects), odInfoValid; for detection and smart-zoom\n"
    "tracking also smartZoomState, smartZoomRect, szRoiRect, szRoiLabel, globalState, sceneChangeState,\n"
    "homography (9 numbers, row-major; default identity), streamType, useAiv, odTrackingMode,\n"
    "normalOdOff, borderMarginX, borderMarginY, rotateAngle, aiodBuffer (1: the frame is also handed as\n"
    "the detector's buffer).\n";

const char *const kEvalHelp =
    "usage: votrack eval [FOLDER...] [options]\n"
    "\n"
    "Runs benchmark sequences (a folder with img/ frames and groundtruth_rect.txt, one x,y,w,h box per\n"
    "frame, 1-based, separated by commas, tabs or spaces) through libVoTracking and OpenCV's KCF, CSRT\n"
    "and MOSSE on the same frames. The library gets a touch on the first box, touchTrackingOn 1 and\n"
    "szRoiConfidence 1.0, so only its own rules end tracking; a frame where it reports no touch\n"
    "tracking counts as lost (no re-touch). An OpenCV tracker that reports the target lost keeps its\n"
    "last box. A FOLDER may also hold sequence folders. Without FOLDER it runs every sequence of the\n"
    "development set, ../shared/data/sequences beside the repository.\n"
    "\n"
    "Writes into the output folder, per tracker and run, results/<tracker>/<sequence>.txt (one x,y,w,h\n"
    "box per frame, 1-based; a lost frame 0,0,0,0) and .csv (per frame the time of the call, whether\n"
    "the tracker reported the target, the library's mode, confidence and flags), and eval.json (what\n"
    "was run). Then it scores those files as votrack report does: prints per sequence, overall and\n"
    "per attribute (a sequence's attributes.txt) the success-plot AUC, precision at 20 pixels, the\n"
    "share of frames tracked, median and 99th-percentile time per frame, and writes results.txt,\n"
    "scores.csv, the success and precision plots (overall, per sequence, per attribute) and\n"
    "report.html, a page that holds all of it with a strip of frames per sequence.\n"
    "\n"
    "options:\n"
    "  --out DIR            output folder (default ./votrack-eval)\n"
    "  --sequences DIR      the default set's folder (also: environment variable VOTRACK_SEQUENCES)\n"
    "  --trackers LIST      comma-separated subset of ours,kcf,csrt,mosse (default all); under the\n"
    "                       detection protocol of ours,hold,kcf,csrt,mosse; also vo-alone,\n"
    "                       ai-alone and sal-alone, a library tracker run alone (votrack alone --help)\n"
    "  --models DIR         folder of the Siamese model files for ai-alone (default the tool's device\n"
    "                       folder, which holds the default models)\n"
    "  --max-frames N       at most the first N frames of each sequence\n"
    "  --config KEY=VALUE   a switch of the control file (repeatable), as for replay\n"
    "  --scale F            resize frames and boxes by F (0.1 to 8)\n"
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
    "5 frames later. Prints per tracker the accuracy (mean overlap on tracked frames), failures, failures\n"
    "per 100 frames and the time columns; its plots are the accuracy-robustness plot (ar.png) and the\n"
    "failures per sequence (failures.png). It scores the trackers themselves, apart from the touch\n"
    "state's stop rules that the touch protocol scores as losses.\n";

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

// Reads "--name value" and "--name=value".
class Args {
public:
    Args(int argc, char **argv, int start) : mArgs(argv + start, argv + argc) {}
    bool Done() const { return mIndex >= mArgs.size(); }
    const std::string &Peek() const { return mArgs[mIndex]; }
    std::string Take() { return mArgs[mIndex++]; }

    // True when the current argument is the option `name`; its value goes into `value`.
    bool Option(const std::string &name, std::string &value)
    {
        const std::string &arg = mArgs[mIndex];
        if (arg == name) {
            if (mIndex + 1 >= mArgs.size()) {
                throw UsageError(name + " needs a value");
            }
            value = mArgs[mIndex + 1];
            mIndex += 2;
            return true;
        }
        if (arg.compare(0, name.size() + 1, name + "=") == 0) {
            value = arg.substr(name.size() + 1);
            mIndex += 1;
            return true;
        }
        return false;
    }
    bool Flag(const std::string &name)
    {
        if (mArgs[mIndex] == name) {
            ++mIndex;
            return true;
        }
        return false;
    }

private:
    std::vector<std::string> mArgs;
    size_t mIndex = 0;
};

constexpr int kDefaultSaliencyEvery = 10;

int PositiveInt(const std::string &option, const std::string &value)
{
    int number = 0;
    if (!ParseInt(value, number) || number < 1) {
        throw UsageError(option + " expects a whole number of at least 1, got '" + value + "'");
    }
    return number;
}

double Number(const std::string &option, const std::string &value, double low, double high)
{
    char *end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (value.empty() || end == nullptr || *end != '\0' || !(number >= low && number <= high)) {
        char range[64];
        std::snprintf(range, sizeof(range), "%g to %g", low, high);
        throw UsageError(option + " expects a number from " + range + ", got '" + value + "'");
    }
    return number;
}

double ScaleFactor(const std::string &value)
{
    return Number("--scale", value, 0.1, 8.0);
}

double UnitFraction(const std::string &option, const std::string &value)
{
    return Number(option, value, 0.0, 1.0);
}

[[noreturn]] void UnknownOption(const std::string &command, const std::string &arg)
{
    throw UsageError("unknown option '" + arg + "' for " + command);
}

int Replay(int argc, char **argv)
{
    ReplayOptions options;
    options.deviceDir = VOTRACK_DEVICE_DIR;
    std::vector<std::string> configs;
    std::vector<std::string> touches;
    std::string scenarioPath;
    std::string groundTruthPath;
    std::vector<std::string> detectorOnly; // options that only matter with --detector
    bool firstGiven = false, lastGiven = false;
    Args args(argc, argv, 2);
    while (!args.Done()) {
        std::string value;
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(kReplayHelp, stdout);
            return 0;
        } else if (args.Option("--out", value)) {
            options.outDir = value;
        } else if (args.Option("--touch", value)) {
            touches.push_back(value);
        } else if (args.Option("--scenario", value)) {
            if (!scenarioPath.empty()) {
                throw UsageError("--scenario given twice");
            }
            scenarioPath = value;
        } else if (args.Option("--config", value)) {
            configs.push_back(value);
        } else if (args.Option("--first", value)) {
            options.firstFrame = PositiveInt("--first", value);
            firstGiven = true;
        } else if (args.Option("--last", value)) {
            options.lastFrame = PositiveInt("--last", value);
            lastGiven = true;
        } else if (args.Option("--max-frames", value)) {
            options.maxFrames = PositiveInt("--max-frames", value);
        } else if (args.Option("--scale", value)) {
            if (value == "fit") {
                options.scaleFit = true;
            } else {
                options.scale = ScaleFactor(value);
            }
        } else if (args.Option("--groundtruth", value)) {
            groundTruthPath = value;
        } else if (args.Option("--detector", value)) {
            options.detector.kind = value;
        } else if (args.Option("--detect-every", value)) {
            options.detector.every = PositiveInt("--detect-every", value);
            detectorOnly.push_back("--detect-every");
        } else if (args.Option("--detect-label", value)) {
            if (!ParseInt(value, options.detector.label)) {
                throw UsageError("--detect-label expects a whole number, got '" + value + "'");
            }
            detectorOnly.push_back("--detect-label");
        } else if (args.Option("--detect-min-score", value)) {
            options.detector.minScore = UnitFraction("--detect-min-score", value);
            detectorOnly.push_back("--detect-min-score");
        } else if (args.Flag("--roi-follows-output")) {
            options.roiFollowsOutput = true;
        } else if (args.Flag("--no-video")) {
            options.writeVideo = false;
        } else if (args.Flag("--no-progress")) {
            options.progress = false;
        } else if (args.Flag("--saliency")) {
            options.saliencyEvery = options.saliencyEvery > 0 ? options.saliencyEvery : kDefaultSaliencyEvery;
        } else if (args.Option("--saliency-every", value)) {
            options.saliencyEvery = PositiveInt("--saliency-every", value);
        } else if (args.Flag("--aiv")) {
            options.accelerator = true;
        } else if (args.Peek().size() > 1 && args.Peek()[0] == '-') {
            UnknownOption("replay", args.Peek());
        } else if (options.input.empty()) {
            options.input = args.Take();
        } else {
            throw UsageError("replay takes one INPUT, got a second: '" + args.Peek() + "'");
        }
    }

    if (!scenarioPath.empty()) {
        options.scenario = Scenario::FromFile(scenarioPath);
    }
    if (options.scaleFit && options.scale != 1.0) {
        throw UsageError("--scale fit and --scale F exclude each other");
    }
    // A benchmark sequence: its frames and its ground truth.
    if (!options.input.empty()) {
        std::error_code ec;
        const fs::path folder(options.input);
        if (fs::is_directory(folder / "img", ec)) {
            options.title = fs::absolute(folder).lexically_normal().filename().string();
            if (options.title.empty()) {
                options.title = fs::absolute(folder).lexically_normal().parent_path().filename().string();
            }
            options.input = (folder / "img").string();
            if (groundTruthPath.empty() && fs::is_regular_file(folder / "groundtruth_rect.txt", ec)) {
                groundTruthPath = (folder / "groundtruth_rect.txt").string();
            }
        } else if (folder.filename() == "img" ||
                   (folder.filename().empty() && folder.parent_path().filename() == "img")) {
            options.title = fs::absolute(folder).lexically_normal().parent_path().filename().string();
        }
    }
    if (!groundTruthPath.empty()) {
        options.groundTruth = LoadGroundTruth(groundTruthPath);
        options.groundTruthPath = groundTruthPath;
    }
    for (const std::string &touch : touches) {
        const size_t colon = touch.find(':');
        const std::string box = colon == std::string::npos ? touch : touch.substr(colon + 1);
        if (box != "gt") {
            options.scenario.AddTouchOption(touch);
            continue;
        }
        if (options.groundTruth.empty()) {
            throw UsageError("--touch " + touch +
                             " takes the box from the ground truth: give --groundtruth FILE or a "
                             "sequence folder");
        }
        int frame = 0;
        if (colon == std::string::npos) {
            frame = firstGiven ? options.firstFrame : 1;
        } else if (!ParseInt(touch.substr(0, colon), frame) || frame < 1) {
            throw UsageError("--touch expects FRAME:gt with a frame from 1, got '" + touch + "'");
        }
        options.truthTouches.push_back(frame);
    }
    if (!options.detector.Enabled()) {
        for (const std::string &option : detectorOnly) {
            std::fprintf(stderr, "votrack: warning: %s has no effect without --detector\n", option.c_str());
        }
    }
    if (options.input.empty()) {
        DefaultReplay demo = BuiltInReplay();
        std::error_code ec;
        if (!fs::is_regular_file(demo.input, ec)) {
            throw Error(demo.input + ": not found; the built-in replay needs Debian's opencv-doc package "
                                     "(apt-get install opencv-doc), or give an INPUT");
        }
        options.input = demo.input;
        if (!firstGiven) {
            options.firstFrame = demo.firstFrame;
        }
        if (!lastGiven) {
            options.lastFrame = demo.lastFrame;
        }
        if (scenarioPath.empty() && touches.empty() && !options.detector.Enabled() && options.saliencyEvery == 0 &&
            options.groundTruth.empty()) {
            options.scenario.AddTouch(demo.touchFrame, demo.touch, "built-in replay");
        }
    }
    if (options.lastFrame > 0 && options.lastFrame < options.firstFrame) {
        throw UsageError("--last " + std::to_string(options.lastFrame) + " lies before --first " +
                         std::to_string(options.firstFrame));
    }
    if (options.saliencyEvery > 0) {
        options.switches.Set("saliencyTracking", 1);
    }
    for (const auto &entry : options.scenario.Config()) {
        options.switches.Set(entry.first, entry.second);
    }
    for (const std::string &config : configs) {
        options.switches.Apply(config);
    }
    RunReplay(options);
    return 0;
}

int Eval(int argc, char **argv, bool alone = false)
{
    EvalOptions options;
    options.deviceDir = VOTRACK_DEVICE_DIR;
    options.jobs = CoreCount();
    options.command = alone ? "alone" : "eval";
    options.commandLine = CommandLine(argc, argv);
    if (alone) {
        options.trackers = {"vo-alone", "ai-alone", "sal-alone", "kcf", "csrt", "mosse"};
    }
    std::string sequencesDir;
    std::vector<std::string> trackerNames;
    std::vector<std::string> detectionOnly; // options of the detection protocol alone
    Args args(argc, argv, 2);
    while (!args.Done()) {
        std::string value;
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(alone ? kAloneHelp : kEvalHelp, stdout);
            return 0;
        } else if (args.Option("--out", value)) {
            options.outDir = value;
        } else if (args.Option("--models", value)) {
            SetAloneModelDir(value);
        } else if (args.Option("--sequences", value)) {
            sequencesDir = value;
        } else if (args.Option("--trackers", value)) {
            trackerNames.clear();
            for (const std::string &name : Split(value, ',')) {
                trackerNames.push_back(Trim(name));
            }
        } else if (args.Option("--protocol", value)) {
            if (!ParseProtocol(value, options.protocol)) {
                throw UsageError("--protocol expects touch, detection, reset, tre or sre, got '" + value + "'");
            }
            options.detection.enabled = options.protocol == Protocol::Detection;
        } else if (args.Option("--detect-every", value)) {
            options.detection.every = PositiveInt("--detect-every", value);
        } else if (args.Option("--jitter", value)) {
            options.detection.jitter = Number("--jitter", value, 0.0, 1.0);
            detectionOnly.push_back("--jitter");
        } else if (args.Option("--miss-rate", value)) {
            options.detection.missRate = UnitFraction("--miss-rate", value);
            detectionOnly.push_back("--miss-rate");
        } else if (args.Option("--seed", value)) {
            int seed = 0;
            if (!ParseInt(value, seed) || seed < 0) {
                throw UsageError("--seed expects a whole number of at least 0, got '" + value + "'");
            }
            options.detection.seed = static_cast<uint32_t>(seed);
        } else if (args.Option("--detect-label", value)) {
            if (!ParseInt(value, options.detection.label)) {
                throw UsageError("--detect-label expects a whole number, got '" + value + "'");
            }
        } else if (args.Option("--scale", value)) {
            options.scale = ScaleFactor(value);
        } else if (args.Option("--max-frames", value)) {
            options.maxFrames = PositiveInt("--max-frames", value);
        } else if (args.Option("--starts", value)) {
            options.starts = PositiveInt("--starts", value);
            if (options.starts > kMaxStarts) {
                throw UsageError("--starts expects 1 to " + std::to_string(kMaxStarts) +
                                 " (the whole-pixel shifts of up to 2 pixels), got '" + value + "'");
            }
        } else if (args.Option("--config", value)) {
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
            options.progress = false;
            options.report.progress = false;
        } else if (args.Peek().size() > 1 && args.Peek()[0] == '-') {
            UnknownOption(alone ? "alone" : "eval", args.Peek());
        } else {
            options.folders.push_back(args.Take());
        }
    }
    if (!options.detection.enabled) {
        for (const std::string &option : detectionOnly) {
            std::fprintf(stderr, "votrack: warning: %s has no effect outside --protocol detection\n", option.c_str());
        }
    }
    if (alone && options.detection.enabled) {
        throw UsageError("votrack alone runs trackers from the first box; the detection protocol is votrack eval's");
    }
    if (!trackerNames.empty() || options.detection.enabled) {
        options.trackers = trackerNames.empty() ? DetectionTrackerNames() : trackerNames;
    }
    for (const std::string &name : options.trackers) {
        // Rejects unknown names before any work.
        if (options.detection.enabled) {
            MakeDetectionTracker(name, options.deviceDir, options.switches, options.detection);
        } else {
            MakeTracker(name, options.deviceDir, options.switches);
        }
    }
    if (options.folders.empty()) {
        std::string chosenBy = sequencesDir.empty() ? "" : "--sequences";
        if (chosenBy.empty()) {
            const char *env = std::getenv("VOTRACK_SEQUENCES");
            if (env != nullptr && *env != '\0') {
                sequencesDir = env;
                chosenBy = "VOTRACK_SEQUENCES";
            }
        }
        std::error_code ec;
        if (!chosenBy.empty() && !fs::is_directory(sequencesDir, ec)) {
            throw Error(sequencesDir + ": no such folder (given by " + chosenBy + ")");
        }
        if (chosenBy.empty()) {
            sequencesDir =
                (fs::path(VOTRACK_SOURCE_ROOT) / ".." / "shared" / "data" / "sequences").lexically_normal().string();
            std::error_code ec;
            if (!fs::is_directory(sequencesDir, ec)) {
                std::printf("votrack eval: no development set at %s; nothing to evaluate (give FOLDER..., "
                            "--sequences DIR or VOTRACK_SEQUENCES)\n",
                            sequencesDir.c_str());
                return 0;
            }
        }
        options.folders.push_back(sequencesDir);
    }
    RunEval(options);
    return 0;
}

int Report(int argc, char **argv)
{
    std::vector<std::string> dirs;
    std::string outDir = "votrack-report";
    ReportOptions options;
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
            for (const std::string &name : Split(value, ',')) {
                options.only.push_back(Trim(name));
            }
        } else if (args.Flag("--no-progress")) {
            options.progress = false;
        } else if (args.Peek().size() > 1 && args.Peek()[0] == '-') {
            UnknownOption("report", args.Peek());
        } else {
            dirs.push_back(args.Take());
        }
    }
    if (dirs.empty()) {
        throw UsageError("report needs at least one output folder of votrack eval");
    }
    WriteReportFolder(dirs, outDir, options);
    return 0;
}

std::string OneLine(std::string text)
{
    for (char &c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // votrack reports its own errors, one line each; OpenCV's and FFmpeg's
    // warnings about undecodable files would only repeat them.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);

    std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "replay" || command == "live") {
            // The library's Info lines say why a mode ended; they are read,
            // never shown.
            EnsureLibraryInfoLines(argv);
        }
        if (command == "replay") {
            return Replay(argc, argv);
        }
        if (command == "live") {
            return Live(argc, argv, VOTRACK_DEVICE_DIR);
        }
        if (command == "eval") {
            return Eval(argc, argv);
        }
        if (command == "alone") {
            return Eval(argc, argv, true);
        }
        if (command == "report") {
            return Report(argc, argv);
        }
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        throw UsageError(command.empty() ? "no command given" : "unknown command '" + command + "'");
    } catch (const UsageError &e) {
        std::fprintf(
            stderr, "votrack: %s (see votrack %s--help)\n", OneLine(e.what()).c_str(),
            (command == "replay" || command == "eval" || command == "alone" || command == "live" || command == "report")
                ? (command + " ").c_str()
                : "");
        return 2;
    } catch (const Interrupted &e) {
        std::fprintf(stderr, "votrack: %s\n", OneLine(e.what()).c_str());
        return 128 + e.Signal();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "votrack: %s\n", OneLine(e.what()).c_str());
        return 1;
    }
}
