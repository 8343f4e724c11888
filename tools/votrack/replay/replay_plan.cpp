#include "replay/replay_plan.h"

#include "common/error.h"
#include "dataset/truth_check.h"
#include "media/frame_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace votrack {
namespace {

// Which tracker of the run takes frames of at most 768 x 768; empty for none.
std::string NeuralTrackerInUse(const ReplayOptions &options)
{
    if (options.saliencyEvery > 0 || options.switches.Get("saliencyTracking") == 1) {
        return "the saliency tracker (--saliency, saliencyTracking=1)";
    }
    if (options.switches.Get("aiTracking") == 1) {
        return "the neural tracker (aiTracking=1)";
    }
    return "";
}

} // namespace

DefaultReplay BuiltInReplay()
{
    // A woman in a dark coat crossing the lawn alone, from the lower middle of
    // the frame to its left edge: clear of other walkers for the whole range.
    return DefaultReplay{"/usr/share/doc/opencv-doc/examples/data/vtest.avi", 620, 725, 625, TKRect{352, 398, 60, 150}};
}

std::vector<std::string> ReplayOutputNames()
{
    return {kCsvName, kVideoName, kSummaryName, kLogName};
}

std::vector<std::string> OtherCommandsOutputNames()
{
    return {"results.txt", "success.png", "precision.png"};
}

std::string RectText(const TKRect &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

std::string SizeText(const cv::Size &size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

ReplayPlan PlanReplay(const ReplayOptions &options, const cv::Size &sourceSize, int countHint, int exactFrames)
{
    double scale = options.scale;
    // Notes go into the closing report, so that stderr holds nothing but a
    // progress bar or one error line.
    std::vector<std::string> notes;
    const std::string neural = NeuralTrackerInUse(options);
    if (!neural.empty()) {
        const cv::Size size = ScaledSize(sourceSize, scale);
        if (!FitsNeuralLimit(size)) {
            if (!options.scaleFit) {
                throw Error(NeuralLimitError(options.input, size, neural));
            }
            scale = FitNeuralLimit(sourceSize, scale);
        }
    }
    const cv::Size scaledSize = ScaledSize(sourceSize, scale);
    cv::Size evenSize(scaledSize.width & ~1, scaledSize.height & ~1);
    if (evenSize.width < 2 || evenSize.height < 2) {
        throw Error(options.input + ": frames of " + SizeText(sourceSize) + " are too small");
    }
    if (scaledSize != sourceSize) {
        char factor[32];
        std::snprintf(factor, sizeof(factor), " (x%.4g)", scale);
        notes.push_back("frames of " + SizeText(sourceSize) + " are scaled to " + SizeText(scaledSize) + factor);
    }
    if (evenSize != scaledSize) {
        notes.push_back("frames are " + SizeText(scaledSize) + "; the library gets " + SizeText(evenSize) +
                        " (NV21 needs an even size, the last column/row is dropped)");
    }
    int lastFrame = options.lastFrame;
    if (options.maxFrames > 0) {
        int byCount = options.firstFrame + options.maxFrames - 1;
        lastFrame = lastFrame > 0 ? std::min(lastFrame, byCount) : byCount;
    }
    const int known = countHint;
    const int reachable = lastFrame > 0 && known > 0 ? std::min(lastFrame, known) : std::max(lastFrame, known);
    if (reachable == options.firstFrame) {
        throw UsageError("the range replays one frame (" + std::to_string(options.firstFrame) +
                         "): the library tracks nothing on a single frame; give at least 2 (--max-frames, --first, "
                         "--last)");
    }

    // Ground truth, in the library's pixels; checked as every command checks it.
    CheckTruth(options.groundTruth, exactFrames, sourceSize, options.input, TruthCoverage::AtMost);
    std::vector<std::optional<cv::Rect2d>> truth;
    for (size_t i = 0; i < options.groundTruth.Frames(); ++i) {
        const Box &b = options.groundTruth.boxes[i];
        truth.push_back(
            options.groundTruth.Present(i)
                ? std::optional<cv::Rect2d>(cv::Rect2d(b.x * scale, b.y * scale, b.width * scale, b.height * scale))
                : std::nullopt);
    }
    Scenario scenario = options.scenario;
    // The frame the host's boxes are given in: the input's under --scale fit.
    const double hostScale = options.scaleFit ? 1.0 : scale;
    const cv::Size hostSize = options.scaleFit ? cv::Size(sourceSize.width & ~1, sourceSize.height & ~1) : evenSize;
    for (int frame : options.truthTouches) {
        if (frame < 1 || static_cast<size_t>(frame) > truth.size()) {
            throw UsageError("--touch " + std::to_string(frame) + ":gt: the ground truth has no box for frame " +
                             std::to_string(frame) + " (it holds " + std::to_string(truth.size()) + ")");
        }
        if (!options.groundTruth.Present(static_cast<size_t>(frame - 1))) {
            throw UsageError("--touch " + std::to_string(frame) +
                             ":gt: the ground truth marks the target absent from "
                             "frame " +
                             std::to_string(frame));
        }
        // Rounded to whole pixels and cut to the frame, as a host hands a touch over.
        const Box &b = options.groundTruth.boxes[static_cast<size_t>(frame - 1)];
        cv::Rect box = cv::Rect(cv::Point(static_cast<int>(std::lround(b.x * hostScale)),
                                          static_cast<int>(std::lround(b.y * hostScale))),
                                cv::Size(static_cast<int>(std::lround(b.width * hostScale)),
                                         static_cast<int>(std::lround(b.height * hostScale)))) &
                       cv::Rect(0, 0, hostSize.width, hostSize.height);
        scenario.AddTouch(frame, TKRect{box.x, box.y, std::max(1, box.width), std::max(1, box.height)},
                          "--touch " + std::to_string(frame) + ":gt");
    }
    for (int frame : scenario.TouchFrames()) {
        if (frame < options.firstFrame) {
            throw UsageError("a touch at frame " + std::to_string(frame) + " lies before the first replayed frame " +
                             std::to_string(options.firstFrame));
        }
        const TKRect &r = *scenario.Changes().at(frame).touch;
        if (r.x < 0 || r.y < 0 || r.x + r.width > hostSize.width || r.y + r.height > hostSize.height) {
            throw UsageError("the touch at frame " + std::to_string(frame) + " (" + RectText(r) +
                             ") is not inside the " + SizeText(hostSize) +
                             (options.scaleFit ? " input frame" : " frame the library gets"));
        }
        if ((lastFrame > 0 && frame > lastFrame) || (lastFrame == 0 && known > 0 && frame > known)) {
            notes.push_back("the touch at frame " + std::to_string(frame) + " is never reached");
        }
    }
    if (!scenario.HasTouch() && scenario.Empty() && !options.detector.Enabled() && options.saliencyEvery == 0) {
        notes.push_back("no touch and no scenario given: the library only saw frames");
    }

    int total = known;
    if (total > 0) {
        int last = lastFrame > 0 ? std::min(lastFrame, total) : total;
        total = std::max(0, last - options.firstFrame + 1);
    } else if (lastFrame > 0) {
        total = lastFrame - options.firstFrame + 1;
    }
    ReplayPlan plan;
    plan.scale = scale;
    plan.sourceSize = sourceSize;
    plan.scaledSize = scaledSize;
    plan.evenSize = evenSize;
    plan.lastFrame = lastFrame;
    plan.known = known;
    plan.total = total;
    plan.truth = std::move(truth);
    plan.scenario = std::move(scenario);
    plan.notes = std::move(notes);
    return plan;
}

} // namespace votrack
