/*
 * Implements the live command: ParseLive fills a LiveOptions from the command line, resolves the
 * input to frames and ground truth, and LiveCommand passes the result to RunLive with the device
 * folder. The input is settled in steps that depend on their order: first the argument, then the
 * built-in clip if there was none, then the lookup of a sequence folder, which replaces the path
 * with that of its frames.
 */
#include "cli/args.h"
#include "cli/commands.h"

#include "dataset/sequence_input.h"
#include "host/host_session_log.h"
#include "live/live.h"
#include "replay/replay.h"

#include <cstdio>
#include <string>

#ifndef VOTRACK_DEVICE_DIR
#error "VOTRACK_DEVICE_DIR names the folder the tool's libVoTracking.so reads its control file from"
#endif

namespace votrack {
namespace {

// Written out with fputs, so it has to carry its own final newline. Keys and options are described
// by hand; a new branch in ParseLive needs a line here.
const char *const kLiveHelp =
    "usage: votrack live [VIDEO|FOLDER] [options]\n"
    "\n"
    "Plays VIDEO or an image FOLDER (or a sequence folder holding img/) through libVoTracking in a\n"
    "window, as a camera preview. Drag a box with the mouse to touch it: the library gets a new\n"
    "touchId with that box on the frame shown. The overlay shows the box in the colour of its mode,\n"
    "the mode, confidence, trackCnt, the near-border and low-confidence flags, and the rule that last\n"
    "ended tracking. Without INPUT it plays the built-in demo clip (opencv-doc's vtest.avi).\n"
    "\n"
    "keys: space pause/play, right arrow (or .) one frame on, left arrow (or ,) one frame back (the\n"
    "      frame is handed to the library again), d the HOG people detector on/off (detection mode),\n"
    "      s the salient-region detector on/off (saliency mode; off, it reports one empty salient\n"
    "      region, which ends saliency tracking), q or Esc quit\n"
    "\n"
    "Every touch and every rule that ended a mode is also printed on stdout, one line each.\n"
    "\n"
    "options:\n"
    "  --first N             start at frame N\n"
    "  --paused              start paused on the first frame\n"
    "  --config KEY=VALUE    a switch of the control file (repeatable), as for replay\n"
    "  --scale F|fit         resize every frame by F, or (fit) to the 768 x 768 that saliency mode takes\n"
    "  --groundtruth FILE    draw the true box of every frame (a sequence folder brings its own)\n";

// False when --help was asked for (and printed).
bool ParseLive(int argc, char **argv, LiveOptions &options)
{
    // Stays empty without --groundtruth, and is passed on in that state when the input is
    // resolved.
    std::string groundTruthPath;
    Args args(argc, argv, 2);
    while (!args.Done()) {
        std::string value;
        if (args.Flag("--help") || args.Flag("-h")) {
            std::fputs(kLiveHelp, stdout);
            return false;
        } else if (args.Option("--first", value)) {
            options.firstFrame = PositiveInt("--first", value);
        } else if (args.Flag("--paused")) {
            options.paused = true;
        } else if (args.Option("--config", value)) {
            options.switches.Apply(value);
        } else if (args.Option("--scale", value)) {
            ScaleOption(value, options.scale, options.scaleFit);
        } else if (args.Option("--groundtruth", value)) {
            groundTruthPath = value;
        } else {
            // Unlike eval, which gathers folders, this takes a single input; a second one throws
            // UsageError.
            args.OneInput("live", options.input);
        }
    }
    CheckScale(options.scale, options.scaleFit);
    if (options.input.empty()) {
        options.input = BuiltInReplay().input;
        // A first frame of 1 counts as not chosen and gives way to the clip's own start, while
        // --first 40 is kept.
        if (options.firstFrame == 1) {
            options.firstFrame = BuiltInReplay().firstFrame;
        }
    }
    // A sequence folder of any layout brings its frames and ground truth, as for replay.
    const SequenceInput sequence = ResolveSequenceInput(options.input, groundTruthPath);
    // From here on the input is the path of the frames, no longer what the user typed.
    options.input = sequence.frames;
    options.groundTruth = sequence.truth;
    // Saliency can be switched on at any time, so the control file has it on
    // from the start; the state runs only while the detector reports.
    options.switches.Set("saliencyTracking", 1);
    // The saliency switch is set after the loop, so it also overrides a --config
    // saliencyTracking=0. True tells LiveCommand to go on.
    return true;
}

} // namespace

int LiveCommand(int argc, char **argv)
{
    // The library's Info lines say why a mode ended; they are read, never shown.
    EnsureLibraryInfoLines(argv);
    LiveOptions options;
    // False means the help was printed, which ends the command with 0; bad options leave as
    // exceptions instead.
    if (!ParseLive(argc, argv, options)) {
        return 0;
    }
    // RunLive's result becomes the command's own.
    return RunLive(options, VOTRACK_DEVICE_DIR);
}

} // namespace votrack
