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

// Raw sums for one tracker, over one run or many. Ratios are derived on request, so pooling
// weights each run by its length: 90 tracked frames at 0.8 and 10 at 0.3 give (72 + 3) / 100 =
// 0.75, not the 0.55 of averaging the two accuracies.
struct ResetTotals {
    std::string tracker;
    int frames = 0;
    int failures = 0;
    int trackedFrames = 0;
    double overlapSum = 0.0;
    // Each timed call is kept, because a pooled median or p99 cannot be worked out from the
    // percentiles of the parts.
    std::vector<double> stepMs;
    // Per start, when there are several: accuracy and failures per 100 frames.
    std::vector<double> startAccuracy;
    std::vector<double> startRate;

    // Divides by the tracked frames, not by all frames; a tracker with none scores 0 instead of
    // dividing by zero.
    double Accuracy() const { return trackedFrames > 0 ? overlapSum / trackedFrames : 0.0; }
    // Frames skipped between a failure and the restart stay in the divisor: 3 failures in 600
    // frames give 0.50. The floor of 1 covers totals that hold no frames.
    double Rate() const { return 100.0 * failures / std::max(1, frames); }

    // Leaves the name and the two per-start lists alone: the caller sets the name, and pushes a
    // start's figures once that start's own sums are complete.
    void Add(const ResetTotals &other)
    {
        frames += other.frames;
        failures += other.failures;
        trackedFrames += other.trackedFrames;
        overlapSum += other.overlapSum;
        stepMs.insert(stepMs.end(), other.stepMs.begin(), other.stepMs.end());
    }
};

// Width and height need both tests: NaN already fails the comparison with 1, but infinity passes
// it.
bool Usable(const Box &box)
{
    return std::isfinite(box.x) && std::isfinite(box.y) && box.width >= 1.0 && box.height >= 1.0 &&
           std::isfinite(box.width) && std::isfinite(box.height);
}

// With several starts accuracy and the failure rate are followed by their
// standard deviation over the starts.
std::string FormatTable(const std::string &title, const std::vector<ResetTotals> &rows, bool spreads)
{
    std::string text = title + "\n";
    int width = 16;
    for (const ResetTotals &r : rows) {
        // A name longer than 16 characters widens the column in header and rows alike, which keeps
        // the figures aligned; the * in the format takes an int, hence the cast.
        width = std::max(width, static_cast<int>(r.tracker.size()));
    }
    char line[256];
    if (spreads) {
        std::snprintf(line, sizeof(line), "  %-*s %9s %6s %9s %13s %6s %10s %9s\n", width, "tracker", "accuracy", "sd",
                      "failures", "fail/100 fr", "sd", "median ms", "p99 ms");
    } else {
        std::snprintf(line, sizeof(line), "  %-*s %9s %9s %13s %10s %9s\n", width, "tracker", "accuracy", "failures",
                      "fail/100 fr", "median ms", "p99 ms");
    }
    text += line;
    for (const ResetTotals &r : rows) {
        if (spreads) {
            // Accuracy and rate come from the pooled sums, each sd from the per-start list, so the
            // sd describes how far whole starts differ, not single frames.
            std::snprintf(line, sizeof(line), "  %-*s %9.3f %6.3f %9d %13.2f %6.2f %10.2f %9.2f\n", width,
                          r.tracker.c_str(), r.Accuracy(), MeanAndSpread(r.startAccuracy).sd, r.failures, r.Rate(),
                          MeanAndSpread(r.startRate).sd, Percentile(r.stepMs, 50), Percentile(r.stepMs, 99));
        } else {
            std::snprintf(line, sizeof(line), "  %-*s %9.3f %9d %13.2f %10.2f %9.2f\n", width, r.tracker.c_str(),
                          r.Accuracy(), r.failures, r.Rate(), Percentile(r.stepMs, 50), Percentile(r.stepMs, 99));
        }
        text += line;
    }
    return text;
}

// Plays one sequence once for all trackers, each with its own ResetRun deciding frame by frame
// whether to start, step or skip. truth needs an entry for each of the frameCount frames; size
// hands back what PlayFrames returned, for the caller's heading.
std::vector<ResetTotals> RunSequence(const SequenceInfo &info, const std::vector<Box> &truth, int frameCount,
                                     std::vector<std::unique_ptr<EvalTracker>> &trackers, bool showProgress,
                                     const EvalOptions &options, StartShift shift, const std::string &label,
                                     cv::Size &size)
{
    // A copy, so the label of this start reaches PlayFrames while the caller's info keeps the
    // plain name used in the table heading.
    SequenceInfo shown = info;
    shown.name = label;
    std::vector<ResetRun> runs(trackers.size());
    std::vector<ResetTotals> totals(trackers.size());
    for (size_t t = 0; t < trackers.size(); ++t) {
        totals[t].tracker = trackers[t]->Name();
        totals[t].frames = frameCount;
    }
    size = PlayFrames(shown, frameCount, options.scale, showProgress,
                      [&](int frameNumber, const cv::Mat &bgr, std::vector<uint8_t> &nv21) {
                          // Frame numbers count from 1 and truth from 0: frame 1 reads truth[0].
                          const Box &gt = truth[static_cast<size_t>(frameNumber - 1)];
                          for (size_t t = 0; t < trackers.size(); ++t) {
                              EvalTracker &tracker = *trackers[t];
                              switch (runs[t].Next(frameNumber, Usable(gt))) {
                                  case ResetRun::Action::Start:
                                      // Every start shifted alike, or the runs would
                                      // agree again after the first failure.
                                      tracker.Start(bgr, nv21, StartRect(gt, shift));
                                      break;
                                  case ResetRun::Action::Step: {
                                      tracker.Step(bgr, nv21);
                                      // A call enters the percentiles when the tracker reports
                                      // Working after the step; the overlap is scored either way.
                                      if (tracker.Working()) {
                                          totals[t].stepMs.push_back(tracker.Milliseconds());
                                      }
                                      const Box box = tracker.CurrentBox();
                                      // A missing box scores 0, the same as a box that misses the
                                      // object entirely, and so counts as lost.
                                      const double overlap = tracker.HasBox() ? Iou(box, gt) : 0.0;
                                      runs[t].Scored(overlap, tracker.Tracking());
                                      break;
                                  }
                                  // The tracker is not called at all, so the frame adds neither
                                  // time nor overlap, though it remains in the frame count.
                                  case ResetRun::Action::Skip:
                                      break;
                              }
                          }
                      });
    for (size_t t = 0; t < trackers.size(); ++t) {
        // The same trackers are reused for the next start or sequence, so this run is ended before
        // its sums are collected.
        trackers[t]->Stop();
        totals[t].failures = runs[t].Failures();
        totals[t].trackedFrames = runs[t].TrackedFrames();
        totals[t].overlapSum = runs[t].OverlapSum();
    }
    return totals;
}

} // namespace

// Entry i of truths and frameCounts belongs to sequences[i]. Every sequence is played once per
// start, and each run is pooled two ways: into rows for the sequence's table and into
// overallByStart for the spread of the final one.
void RunResetEval(const std::vector<SequenceInfo> &sequences, const std::vector<std::vector<Box>> &truths,
                  const std::vector<int> &frameCounts, std::vector<std::unique_ptr<EvalTracker>> &trackers,
                  const EvalOptions &options)
{
    // Opened before the first run and committed after the last, so an exception from any sequence
    // leaves this function before Commit.
    StagedOutputs outputs(options.outDir);
    const bool showProgress = options.progress && Progress::StderrIsTerminal();
    std::vector<ResetTotals> overall(trackers.size());
    for (size_t t = 0; t < trackers.size(); ++t) {
        overall[t].tracker = trackers[t]->Name();
    }
    const std::vector<StartShift> shifts = StartShifts(options.starts, options.protocol.seed);
    const bool spreads = shifts.size() > 1;
    // Overall per start, for the spread of the pooled figures.
    std::vector<std::vector<ResetTotals>> overallByStart(shifts.size(), std::vector<ResetTotals>(trackers.size()));
    int totalFrames = 0;
    std::string report;
    for (size_t i = 0; i < sequences.size(); ++i) {
        cv::Size size;
        std::vector<ResetTotals> rows(trackers.size());
        for (size_t s = 0; s < shifts.size(); ++s) {
            const std::vector<ResetTotals> start =
                RunSequence(sequences[i], truths[i], frameCounts[i], trackers, showProgress, options, shifts[s],
                            StartLabel(sequences[i].name, s, shifts.size()), size);
            for (size_t t = 0; t < start.size(); ++t) {
                rows[t].tracker = start[t].tracker;
                // Pools the starts, frames included: three starts of 200 frames with 2, 3 and 1
                // failures give 6 in 600, a rate of 1.00, while startRate receives 1.00, 1.50 and
                // 0.50.
                rows[t].Add(start[t]);
                rows[t].startAccuracy.push_back(start[t].Accuracy());
                rows[t].startRate.push_back(start[t].Rate());
                overallByStart[s][t].Add(start[t]);
            }
        }
        for (size_t t = 0; t < rows.size(); ++t) {
            // Carries the sums but not the per-start lists of the sequence; overall gets its own
            // lists from overallByStart below.
            overall[t].Add(rows[t]);
        }
        // Counted once per sequence however many starts there are, so the heading gives the
        // footage, not the frames played.
        totalFrames += frameCounts[i];
        const std::string table =
            FormatTable(sequences[i].name + " (" + std::to_string(frameCounts[i]) + " frames, " +
                            std::to_string(size.width) + "x" + std::to_string(size.height) + ", reset protocol" +
                            (spreads ? ", " + std::to_string(shifts.size()) + " starts" : "") + ")",
                        rows, spreads);
        std::fputs(table.c_str(), stdout);
        // Flushed so each table shows as soon as its sequence ends, even when stdout is redirected
        // and buffered.
        std::fflush(stdout);
        report += table;
    }
    for (size_t t = 0; t < overall.size(); ++t) {
        // One value per start over all sequences together, so the overall sd compares complete
        // passes and is not an average of the sequences' sds.
        for (const std::vector<ResetTotals> &start : overallByStart) {
            overall[t].startAccuracy.push_back(start[t].Accuracy());
            overall[t].startRate.push_back(start[t].Rate());
        }
    }
    const std::string table =
        FormatTable("overall (" + std::to_string(sequences.size()) + " sequences, " + std::to_string(totalFrames) +
                        " frames, reset protocol; pooled" +
                        (spreads ? " over frames and " + std::to_string(shifts.size()) + " starts" : "") + ")",
                    overall, spreads);
    // The restart delay and the largest shift are taken from the constants, so the explanation
    // follows when they change.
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
        options.switches.Describe() + "\n" +
        (spreads ? "starts: every start of a run shifted by the run's (dx,dy), up to " +
                       std::to_string(kMaxStartShift) + " pixels; sd: over the starts\n"
                 : "");
    std::fputs((table + legend).c_str(), stdout);
    report += table + legend;
    outputs.WriteFile("results.txt", report);
    outputs.Commit();
    // Printed after Commit, since the final path holds this run's file only from then on.
    std::printf("wrote %s\n", outputs.Final("results.txt").c_str());
}

} // namespace votrack
