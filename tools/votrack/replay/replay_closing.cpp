#include "replay/replay_closing.h"

#include "analysis/two_sided.h"

#include "common/error.h"
#include "host/accelerator.h"
#include "media/annotate.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace votrack {
namespace {

std::string DetectionTitle(const ReplayOptions &options, double scale)
{
    std::string text;
    if (scale != 1.0) {
        char factor[32];
        std::snprintf(factor, sizeof(factor), "  scaled x%.4g", scale);
        text += factor;
    }
    if (options.detector.Enabled()) {
        text += "  detector: " + options.detector.Describe();
    }
    return text;
}

std::string TruthSummary(const std::vector<FrameScore> &scores)
{
    double overlap = 0.0;
    std::vector<double> errors;
    for (const FrameScore &s : scores) {
        overlap += s.iou;
        errors.push_back(s.centreError);
    }
    // The median by rank: lost frames count, with an infinite error.
    std::sort(errors.begin(), errors.end());
    const double median = errors[errors.size() / 2];
    char text[200];
    std::snprintf(text, sizeof(text),
                  "mean overlap %.3f, success AUC %.3f, median centre error %.1f px, %.0f%% of frames within 20 px "
                  "(%zu frames)",
                  overlap / scores.size(), Auc(SuccessCurve(scores)), median,
                  100.0 * PrecisionAt(scores, kPrecisionThreshold), scores.size());
    return text;
}

// The frames the ground truth covers, as the two-sided measure sees them (a
// box where it marks the target absent is a false box); a box is reported
// as the score counts it.
std::string TwoSidedLine(const std::vector<ReplayFrame> &records, const std::vector<std::optional<cv::Rect2d>> &truth)
{
    std::vector<TwoSidedFrame> frames;
    for (const ReplayFrame &r : records) {
        if (r.frameNumber < 1 || static_cast<size_t>(r.frameNumber) > truth.size()) {
            continue;
        }
        const std::optional<cv::Rect2d> &gt = truth[static_cast<size_t>(r.frameNumber - 1)];
        TwoSidedFrame f;
        f.frame = r.frameNumber;
        if (gt) {
            f.truth = Box{gt->x, gt->y, gt->width, gt->height};
        }
        f.hasTarget = gt && f.truth.width > 0 && f.truth.height > 0;
        f.reported = r.out.trackingValid != 0 && r.out.rect.width > 0 && r.out.rect.height > 0;
        f.box = Box{static_cast<double>(r.out.rect.x), static_cast<double>(r.out.rect.y),
                    static_cast<double>(r.out.rect.width), static_cast<double>(r.out.rect.height)};
        f.stopReason = r.stopReason;
        frames.push_back(f);
    }
    const TwoSided measure = MeasureTwoSided(frames);
    char text[200];
    std::snprintf(text, sizeof(text),
                  "on target %.1f%% (%d of %d frames with a target), false box %.1f%% (%d of %d reported frames); "
                  "stops: ",
                  100.0 * measure.OnTargetShare(), measure.onTarget, measure.targetFrames,
                  100.0 * measure.FalseBoxShare(), measure.falseBox, measure.reported);
    std::string line = text;
    if (measure.stops.empty()) {
        return line + "none";
    }
    line += std::to_string(measure.stops.size()) + ", " + std::to_string(measure.StopsOnTarget()) + " on target (";
    for (size_t i = 0; i < measure.stops.size(); ++i) {
        const TrackingStop &stop = measure.stops[i];
        std::snprintf(text, sizeof(text), "%sframe %d %s at IoU %.2f", i == 0 ? "" : ", ", stop.frame,
                      stop.rule.c_str(), stop.iou);
        line += text;
    }
    return line + ")";
}

SummaryText SummaryTextOf(const ReplayOptions &options, const ReplayPlan &plan, const std::vector<ReplayFrame> &records,
                          const std::string &truthLine)
{
    SummaryText summaryText;
    summaryText.title = options.title.empty() ? fs::path(options.input).filename().string() : options.title;
    summaryText.title += "  frames " + std::to_string(records.front().frameNumber) + "-" +
                         std::to_string(records.back().frameNumber) + DetectionTitle(options, plan.scale);
    if (!plan.truth.empty()) {
        summaryText.notes.push_back("ground truth (red): " + truthLine);
    }
    int touchNo = 0;
    for (int f : plan.scenario.TouchFrames()) {
        ++touchNo;
        if (f >= records.front().frameNumber && f <= records.back().frameNumber) {
            summaryText.touches.emplace_back(f, "touch #" + std::to_string(touchNo));
        }
    }
    summaryText.modelSeries = options.switches.Get("aiTracking") == 1;
    return summaryText;
}

void PrintClosingReport(const ReplayOptions &options, const ReplayPlan &plan, const ReplayStep &step,
                        const ReplaySinks &sinks, const std::vector<std::string> &notes, const std::string &truthLine,
                        const SoftAiv::SoftAivContext *accelerator)
{
    const std::vector<ReplayFrame> &records = step.Records();
    const Scenario &scenario = plan.scenario;
    std::printf("replayed %zu frames of %s (frames %d-%d, %dx%d)\n", records.size(), options.input.c_str(),
                records.front().frameNumber, records.back().frameNumber, plan.evenSize.width, plan.evenSize.height);
    std::printf("switches: %s\n", options.switches.Describe().c_str());
    int touchNo = 0;
    for (int f : scenario.TouchFrames()) {
        ++touchNo;
        std::printf("touch #%d at frame %d: %s\n", touchNo, f, RectText(*scenario.Changes().at(f).touch).c_str());
    }
    std::map<int, int> modeCount; // frames by trackingType
    for (const ReplayFrame &r : records) {
        ++modeCount[r.out.trackingType];
    }
    std::string modes;
    for (const auto &m : modeCount) {
        modes += (modes.empty() ? "" : ", ") + ModeName(m.first) + " " + std::to_string(m.second);
    }
    std::printf("frames by mode: %s\n", modes.c_str());
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i].stopReason.empty()) {
            const int ended = i > 0 ? records[i - 1].out.trackingType : records[i].out.trackingType;
            std::printf("frame %d: %s ended by the %s\n", records[i].frameNumber, ModeName(ended).c_str(),
                        RuleText(records[i].stopReason).c_str());
        }
    }
    if (!plan.truth.empty()) {
        std::printf("ground truth: %s\n", truthLine.c_str());
        std::printf("two-sided: %s\n", TwoSidedLine(records, plan.truth).c_str());
    }
    std::printf("mean ProcessVoTrackingAlgo time: %.2f ms\n", step.TotalMs() / records.size());
    const DetectorRun &detector = step.Detector();
    if (detector.Enabled()) {
        std::printf("detector: %s; ran on %d frames, %d detections, %.1f ms per run\n",
                    options.detector.Describe().c_str(), detector.Runs(), detector.Detections(), detector.MeanMs());
    }
    if (accelerator != nullptr) {
        std::printf("%s\n", AcceleratorSummary(*accelerator).c_str());
    }
    for (const std::string &note : notes) {
        std::printf("note: %s\n", note.c_str());
    }
    std::printf("wrote %s\n", sinks.CsvPath().c_str());
    if (options.writeVideo) {
        std::printf("wrote %s\n", sinks.VideoPath().c_str());
    }
    std::printf("wrote %s\n", sinks.SummaryPath().c_str());
    std::printf("wrote %s\n", sinks.LogPath().c_str());
}

} // namespace

void CloseReplay(const ReplayOptions &options, const ReplayPlan &plan, const ReplayStep &step, ReplaySinks &sinks,
                 int framesSeen, const SoftAiv::SoftAivContext *accelerator)
{
    std::vector<std::string> notes = plan.notes;
    if (options.saliencyEvery > 0) {
        notes.push_back("saliency detector: a region reported on " + std::to_string(step.SalientReports()) +
                        " frames (every " + std::to_string(options.saliencyEvery) + ")");
    }
    const std::vector<ReplayFrame> &records = step.Records();
    if (records.empty()) {
        throw Error(options.input + ": no frames in the range " + std::to_string(options.firstFrame) + "-" +
                    (plan.lastFrame > 0 ? std::to_string(plan.lastFrame) : std::string("end")) + " (the input has " +
                    std::to_string(framesSeen) + ")");
    }
    sinks.CloseFrames();
    const std::string truthLine = plan.truth.empty() ? "" : TruthSummary(step.Scores());
    sinks.WriteSummary(SummaryPicture(SummaryTextOf(options, plan, records, truthLine), step.Thumbs(), records));
    sinks.Commit();
    if (options.verbose) {
        PrintClosingReport(options, plan, step, sinks, notes, truthLine, accelerator);
    }
}

} // namespace votrack
