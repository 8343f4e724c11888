/*
 * Turns the words after "replay" into the settings of one run, in two passes over a single
 * ReplayArgs. The first pass reads the command line from left to right, storing plain values at
 * once and keeping as text whatever depends on other options or on files. The second loads the
 * scenario and the sequence, places the touches, falls back to the built-in demo without an input
 * and sets the switches. Misuse leaves either pass as an exception, and a request for help ends
 * the work before the second pass opens anything.
 */
#include "cli/replay_args.h"
#include "cli/args.h"

#include "common/text_parse.h"
#include "dataset/sequence_input.h"
#include "host/scenario.h"
#include "replay/replay_options.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Printed by Parse() as it stands. The defaults and ranges in it are plain text, not taken from
// the constants, so a change to an option or its default has to be made here as well.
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
    "                          motionTracking, aiTracking; and the keep configuration of touch\n"
    "                          tracking, keepTracking and its elements (the library's README),\n"
    "                          written to the control file only when given\n"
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

// The interval in frames that --saliency takes when no --saliency-every came before it. The help
// text states the same 10.
constexpr int kDefaultSaliencyEvery = 10;

// The options as given, before they are resolved into a replay.
struct ReplayArgs {
    // Both the working copy and the result: Parse() fills in the plain values, Resolve() completes
    // or replaces them, and ReplayFromArgs() returns it.
    ReplayOptions options;
    // KEY=VALUE texts in the order given. They wait for Resolve() because they are applied after
    // the switches of the scenario file, wherever they stood on the command line.
    std::vector<std::string> configs;
    // Unparsed texts such as "12:gt". What they mean can depend on the ground truth and on
    // --first, and both may still follow on the command line.
    std::vector<std::string> touches;
    std::string scenarioPath;
    std::string groundTruthPath;
    std::vector<std::string> detectorOnly; // options that only matter with --detector
    // These two flags tell a range the user asked for from the default one, so that the demo's
    // range fills in only the end that was left open.
    bool firstGiven = false;
    bool lastGiven = false;

    // False when --help was asked for (and printed).
    bool Parse(const std::vector<std::string> &given);
    // The scenario, the sequence and its ground truth, the touches on it and
    // the built-in demo; throws UsageError or Error on misuse.
    void Resolve();
};

// Each pass of the loop tries the known options in turn and takes whatever is left as the input.
// Only single values are checked here; rules that join several options, such as --last against
// --first, wait for Resolve(), which makes the order of the options free.
bool ReplayArgs::Parse(const std::vector<std::string> &given)
{
    Args args(given);
    while (!args.Done()) {
        std::string value;
        // Help takes effect as soon as it is reached: what follows it is not looked at, while a
        // bad value before it has already thrown.
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(kReplayHelp, stdout);
            return false;
        } else if (args.Option("--out", value)) {
            options.outDir = value;
        } else if (args.Option("--touch", value)) {
            touches.push_back(value);
        } else if (args.Option("--scenario", value)) {
            // A non-empty path shows that the option was seen before. Most single-value options
            // simply let the later one win, but two scenarios are refused.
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
            // The value is either a factor or the word fit, so both fields are handed over.
            // CheckScale() judges the pair in Resolve().
            ScaleOption(value, options.scale, options.scaleFit);
        } else if (args.Option("--groundtruth", value)) {
            groundTruthPath = value;
        } else if (args.Option("--detector", value)) {
            options.detector.kind = value;
        } else if (args.Option("--detect-every", value)) {
            options.detector.every = PositiveInt("--detect-every", value);
            // Remembered by name instead of being judged here, since --detector may still come
            // later on the command line.
            detectorOnly.push_back("--detect-every");
        } else if (args.Option("--detect-label", value)) {
            options.detector.label = WholeNumber("--detect-label", value);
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
            // Keeps an interval that is already set, so the order of the two options does not
            // matter: "--saliency-every 5 --saliency" stays at 5, and --saliency alone gives 10.
            // An interval of 0 means that saliency is off.
            options.saliencyEvery = options.saliencyEvery > 0 ? options.saliencyEvery : kDefaultSaliencyEvery;
        } else if (args.Option("--saliency-every", value)) {
            options.saliencyEvery = PositiveInt("--saliency-every", value);
        } else if (args.Flag("--aiv")) {
            options.accelerator = true;
        } else {
            // Must stay the last branch, because it takes any word that no option above has
            // claimed.
            args.OneInput("replay", options.input);
        }
    }
    return true;
}

// The order of the steps matters: the scenario is loaded before touches are added to it, the
// ground truth is known before a gt touch asks for it, the demo fills in the range before the
// range is checked, and the switches are set from the weakest source to the strongest. An
// exception part-way leaves the options half resolved, so they are not to be used after one.
void ReplayArgs::Resolve()
{
    // This assignment replaces the whole scenario, so it has to come before any AddTouchOption()
    // or AddTouch() call, whose touches would otherwise be lost.
    if (!scenarioPath.empty()) {
        options.scenario = Scenario::FromFile(scenarioPath);
    }
    CheckScale(options.scale, options.scaleFit);
    // A benchmark sequence of any layout: its frames and its ground truth.
    const SequenceInput sequence = ResolveSequenceInput(options.input, groundTruthPath);
    // The frames found for the input take the place of what the user typed. If this is still
    // empty, the built-in demo is chosen further down.
    options.input = sequence.frames;
    if (!sequence.title.empty()) {
        options.title = sequence.title;
    }
    // Without a truth the field keeps its initial state. The checks below ask Frames() == 0 to
    // find out whether a ground truth is present.
    if (sequence.hasTruth) {
        options.groundTruth = sequence.truth;
    }
    for (const std::string &touch : touches) {
        // Splits at the first colon: "12:gt" gives the box "gt", "gt" has no colon and is the box
        // itself, and "12:10,20,30,40" gives "10,20,30,40".
        const size_t colon = touch.find(':');
        const std::string box = colon == std::string::npos ? touch : touch.substr(colon + 1);
        if (box != "gt") {
            // An explicit box goes to the scenario with its frame number still in front, so the
            // whole text is passed and not just the part after the colon.
            options.scenario.AddTouchOption(touch);
            continue;
        }
        // A gt touch has no box of its own, so without a ground truth there is nothing to take it
        // from.
        if (options.groundTruth.Frames() == 0) {
            throw UsageError("--touch " + touch +
                             " takes the box from the ground truth: give --groundtruth FILE or a "
                             "sequence folder");
        }
        int frame = 0;
        if (colon == std::string::npos) {
            // A bare gt means the first replayed frame: "--first 50 --touch gt" gives 50, and
            // without --first it is 1. This can be settled only now, as --first may stand after
            // --touch.
            frame = firstGiven ? options.firstFrame : 1;
        } else if (!ParseInt(touch.substr(0, colon), frame) || frame < 1) {
            // Refuses text that is not a number as well as numbers below 1: "0:gt" parses, but
            // frames count from 1.
            throw UsageError("--touch expects FRAME:gt with a frame from 1, got '" + touch + "'");
        }
        // Only the frame number is stored here, apart from the scenario's own touches; the box is
        // not looked up at this point.
        options.truthTouches.push_back(frame);
    }
    // Unlike the misuse above, this only warns and the replay goes on, since the options change
    // nothing without a detector.
    if (!options.detector.Enabled()) {
        for (const std::string &option : detectorOnly) {
            std::fprintf(stderr, "votrack: warning: %s has no effect without --detector\n", option.c_str());
        }
    }
    if (options.input.empty()) {
        DefaultReplay demo = BuiltInReplay();
        // The error_code overload reports a failed lookup as false instead of throwing, so a
        // missing or unreachable clip ends in the message below, which names the package to
        // install.
        std::error_code ec;
        if (!fs::is_regular_file(demo.input, ec)) {
            throw Error(demo.input + ": not found; the built-in replay needs Debian's opencv-doc package "
                                     "(apt-get install opencv-doc), or give an INPUT");
        }
        options.input = demo.input;
        // Each end of the range is filled in by itself. With the demo's 620-725 from the help
        // text, "--first 700" replays 700-725, while "--last 600" gives 620-600 and is refused by
        // the range check below.
        if (!firstGiven) {
            options.firstFrame = demo.firstFrame;
        }
        if (!lastGiven) {
            options.lastFrame = demo.lastFrame;
        }
        // The demo brings its own touch only when the user has named no other source of targets. A
        // scenario, a touch, a detector, saliency or a ground truth each leave it out, so the clip
        // then runs with just what was asked for.
        if (scenarioPath.empty() && touches.empty() && !options.detector.Enabled() && options.saliencyEvery == 0 &&
            options.groundTruth.Frames() == 0) {
            options.scenario.AddTouch(demo.touchFrame, demo.touch, "built-in replay");
        }
    }
    // Comes after the demo has filled in its range, so that mixed ranges are checked too. A last
    // frame of 0 sets no end and skips the check; equal ends, such as 5 and 5, pass it.
    if (options.lastFrame > 0 && options.lastFrame < options.firstFrame) {
        throw UsageError("--last " + std::to_string(options.lastFrame) + " lies before --first " +
                         std::to_string(options.firstFrame));
    }
    // The switches are set from three sources, later ones last: what --saliency implies, then the
    // scenario's config, then --config. With "--saliency --config saliencyTracking=0" the 0 is
    // therefore applied after the 1.
    if (options.saliencyEvery > 0) {
        options.switches.Set("saliencyTracking", 1);
    }
    for (const auto &entry : options.scenario.Config()) {
        options.switches.Set(entry.first, entry.second);
    }
    // Applied in the order given, so for a key named twice the later value is applied last.
    for (const std::string &config : configs) {
        options.switches.Apply(config);
    }
}

} // namespace

// Sets the device folder first, as no option supplies it, then runs the two passes. Help returns
// before Resolve(), so it works even when the named files do not exist. Exceptions from either
// pass go on to the caller.
std::optional<ReplayOptions> ReplayFromArgs(const std::vector<std::string> &args, const std::string &deviceDir)
{
    ReplayArgs given;
    given.options.deviceDir = deviceDir;
    if (!given.Parse(args)) {
        return std::nullopt;
    }
    given.Resolve();
    return given.options;
}

} // namespace votrack
