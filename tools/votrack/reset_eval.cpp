// votrack eval --protocol reset: every tracker restarted on the ground truth
// five frames after each failure; accuracy, failures and time per tracker.
#include "error.h"
#include "eval_frames.h"
#include "progress.h"
#include "reset_protocol.h"
#include "staged_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace votrack {
namespace {

struct ResetTotals {
    std::string tracker;
    int frames = 0;
    int failures = 0;
    int trackedFrames = 0;
    double overlapSum = 0.0;
    std::vector<double> stepMs;

    void Add(const ResetTotals &other)
    {
        frames += other.frames;
        failures += other.failures;
        trackedFrames += other.trackedFrames;
        overlapSum += other.overlapSum;
        stepMs.insert(stepMs.end(), other.stepMs.begin(), other.stepMs.end());
    }
};

bool Usable(const Box &box)
{
    return std::isfinite(box.x) && std::isfinite(box.y) && box.width >= 1.0 && box.height >= 1.0 &&
           std::isfinite(box.width) && std::isfinite(box.height);
}

std::string FormatTable(const std::string &title, const std::vector<ResetTotals> &rows)
{
    std::string text = title + "\n";
    int width = 16;
    for (const ResetTotals &r : rows) {
        width = std::max(width, static_cast<int>(r.tracker.size()));
    }
    char line[256];
    std::snprintf(line, sizeof(line), "  %-*s %9s %9s %13s %10s %9s\n", width, "tracker", "accuracy", "failures",
                  "fail/100 fr", "median ms", "p99 ms");
    text += line;
    for (const ResetTotals &r : rows) {
        const double accuracy = r.trackedFrames > 0 ? r.overlapSum / r.trackedFrames : 0.0;
        const double rate = 100.0 * r.failures / std::max(1, r.frames);
        std::snprintf(line, sizeof(line), "  %-*s %9.3f %9d %13.2f %10.2f %9.2f\n", width, r.tracker.c_str(), accuracy,
                      r.failures, rate, Percentile(r.stepMs, 50), Percentile(r.stepMs, 99));
        text += line;
    }
    return text;
}

std::vector<ResetTotals> RunSequence(const SequenceInfo &info, const std::vector<Box> &truth, int frameCount,
                                     std::vector<std::unique_ptr<EvalTracker>> &trackers, bool showProgress,
                                     const EvalOptions &options, cv::Size &size)
{
    std::vector<ResetRun> runs(trackers.size());
    std::vector<ResetTotals> totals(trackers.size());
    for (size_t t = 0; t < trackers.size(); ++t) {
        totals[t].tracker = trackers[t]->Name();
        totals[t].frames = frameCount;
    }
    size = PlayFrames(info, frameCount, options.scale, showProgress,
                      [&](int frameNumber, const cv::Mat &bgr, std::vector<uint8_t> &nv21) {
                          const Box &gt = truth[static_cast<size_t>(frameNumber - 1)];
                          for (size_t t = 0; t < trackers.size(); ++t) {
                              EvalTracker &tracker = *trackers[t];
                              switch (runs[t].Next(frameNumber, Usable(gt))) {
                                  case ResetRun::Action::Start:
                                      tracker.Start(bgr, nv21, StartRect(gt));
                                      break;
                                  case ResetRun::Action::Step: {
                                      tracker.Step(bgr, nv21);
                                      if (tracker.Working()) {
                                          totals[t].stepMs.push_back(tracker.Milliseconds());
                                      }
                                      const Box box = tracker.CurrentBox();
                                      const double overlap = tracker.HasBox() ? Iou(box, gt) : 0.0;
                                      runs[t].Scored(overlap, tracker.Tracking());
                                      break;
                                  }
                                  case ResetRun::Action::Skip:
                                      break;
                              }
                          }
                      });
    for (size_t t = 0; t < trackers.size(); ++t) {
        trackers[t]->Stop();
        totals[t].failures = runs[t].Failures();
        totals[t].trackedFrames = runs[t].TrackedFrames();
        totals[t].overlapSum = runs[t].OverlapSum();
    }
    return totals;
}

} // namespace

void RunResetEval(const std::vector<SequenceInfo> &sequences, const std::vector<std::vector<Box>> &truths,
                  const std::vector<int> &frameCounts, std::vector<std::unique_ptr<EvalTracker>> &trackers,
                  const EvalOptions &options)
{
    StagedOutputs outputs(options.outDir);
    const bool showProgress = options.progress && Progress::StderrIsTerminal();
    std::vector<ResetTotals> overall(trackers.size());
    for (size_t t = 0; t < trackers.size(); ++t) {
        overall[t].tracker = trackers[t]->Name();
    }
    int totalFrames = 0;
    std::string report;
    for (size_t i = 0; i < sequences.size(); ++i) {
        cv::Size size;
        const std::vector<ResetTotals> rows =
            RunSequence(sequences[i], truths[i], frameCounts[i], trackers, showProgress, options, size);
        for (size_t t = 0; t < rows.size(); ++t) {
            overall[t].Add(rows[t]);
        }
        totalFrames += frameCounts[i];
        const std::string table =
            FormatTable(sequences[i].name + " (" + std::to_string(frameCounts[i]) + " frames, " +
                            std::to_string(size.width) + "x" + std::to_string(size.height) + ", reset protocol)",
                        rows);
        std::fputs(table.c_str(), stdout);
        std::fflush(stdout);
        report += table;
    }
    const std::string table = FormatTable("overall (" + std::to_string(sequences.size()) + " sequences, " +
                                              std::to_string(totalFrames) + " frames, reset protocol; pooled)",
                                          overall);
    const std::string legend =
        "\nReset protocol: a tracker whose overlap with the ground truth falls to 0, or that stops tracking\n"
        "itself (the library: no touch tracking on the frame), counts one failure and is started again on\n"
        "the ground truth " +
        std::to_string(ResetRun::kRestartDelay) +
        " frames later (the library: a new instance and a new touch).\n"
        "accuracy: mean overlap over the frames tracked after a start, start and failure frames excluded.\n"
        "fail/100 fr: failures per 100 frames of the sequences. Times: one tracker call per frame after a\n"
        "start (failure frames included), pooled over sequences; the library gets NV21, OpenCV BGR.\n"
        "switches: " +
        options.switches.Describe() + "\n";
    std::fputs((table + legend).c_str(), stdout);
    report += table + legend;
    outputs.WriteFile("results.txt", report);
    outputs.Commit();
    std::printf("wrote %s\n", outputs.Final("results.txt").c_str());
}

} // namespace votrack
