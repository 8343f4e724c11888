// What a replay is asked to do: its input, outputs, host inputs and switches.
#ifndef VOTRACK_REPLAY_OPTIONS_H
#define VOTRACK_REPLAY_OPTIONS_H

#include "analysis/metrics.h"
#include "dataset/sequence_truth.h"
#include "host/detector.h"
#include "host/scenario.h"
#include "host/switches.h"

#include <string>
#include <vector>

namespace votrack {

struct ReplayOptions {
    std::string input; // video file or image folder
    std::string outDir = "votrack-out";
    Scenario scenario;
    Switches switches;
    int firstFrame = 1; // 1-based, inclusive
    int lastFrame = 0;  // 0: to the end
    int maxFrames = 0;  // 0: no limit
    bool writeVideo = true;
    bool progress = true;
    bool verbose = true;   // the closing report on stdout
    int saliencyEvery = 0; // a salient-region detector reports on every Nth frame; 0 none
    std::string deviceDir;
    DetectorOptions detector;
    double scale = 1.0; // frames resized by this factor before anything else sees them
    // The host's smart-zoom region (szRoiRect, szRoiLabel, szRoiConfidence)
    // follows the box, label and confidence the library reported last.
    bool roiFollowsOutput = false;
    // Offer the library the software accelerator (votrack replay --aiv).
    bool accelerator = false;
    // Frames larger than the neural and saliency trackers take are scaled to fit.
    bool scaleFit = false;
    // The true box of every frame (0-based, in the input's pixels), drawn and
    // scored; frames it marks absent are neither.
    SequenceTruth groundTruth;
    std::vector<int> truthTouches; // frames touched on their ground-truth box
    std::string title;             // the sequence's name, for the summary
};

// The built-in demo: a pedestrian of the opencv-doc sample video vtest.avi.
struct DefaultReplay {
    std::string input;
    int firstFrame;
    int lastFrame;
    int touchFrame;
    TKRect touch;
};
DefaultReplay BuiltInReplay();

} // namespace votrack

#endif // VOTRACK_REPLAY_OPTIONS_H
