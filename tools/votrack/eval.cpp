/*
 * Plays image sequences through a set of trackers and scores the boxes they return against ground
 * truth. RunEval loads and checks the sequences first, scales their truth boxes, builds the
 * trackers once and then either hands over to the reset protocol or calls RunSequence for each
 * sequence and start. RunSequence drives the trackers in lockstep from the PlayFrames callback, so
 * they see the same pixels. Scores are kept in memory and reduced twice, to a table and plots per
 * sequence and then to the overall figures. Tracker order is shared throughout: index t means the
 * same tracker in trackers, runs, rows, names and curves.
 */
#include "eval.h"
#include "eval_frames.h"

#include "detection_trackers.h"
#include "error.h"
#include "eval_trackers.h"
#include "frame_scale.h"
#include "frame_source.h"
#include "ground_truth.h"
#include "metrics.h"
#include "nv21.h"
#include "plots.h"
#include "progress.h"
#include "staged_outputs.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace votrack {
namespace {

constexpr const char *kGroundTruthName = "groundtruth_rect.txt";

bool IsSequenceDir(const fs::path &dir)
{
    // With the error code overload a path that cannot be examined counts as no sequence instead of
    // throwing a filesystem exception.
    std::error_code ec;
    return fs::is_regular_file(dir / kGroundTruthName, ec);
}

SequenceInfo LoadSequenceInfo(const fs::path &dir)
{
    SequenceInfo info;
    info.dir = dir.string();
    info.name = dir.filename().string();
    // A path such as "data/car/" has an empty last component and "." has no useful one. Made
    // absolute and normalised, both end in a separator, so parent_path() strips that and
    // filename() gives the real folder: "/work/data/car/" becomes "/work/data/car" and then "car".
    // The name is needed for titles, plot files and the detection schedule.
    if (info.name.empty() || info.name == ".") {
        info.name = fs::absolute(dir).lexically_normal().parent_path().filename().string();
    }
    info.groundTruthPath = (dir / kGroundTruthName).string();
    fs::path img = dir / "img";
    std::error_code ec;
    if (!fs::is_directory(img, ec)) {
        throw Error(img.string() + ": no img/ folder of frames");
    }
    info.frames = ListImages(img.string());
    return info;
}

// What one tracker did in one pass over a sequence. scores gets one entry per played frame,
// including those without a box, while stepMs can be shorter and must not be indexed by frame.
struct TrackerRun {
    std::string name;
    std::vector<FrameScore> scores;
    std::vector<double> stepMs; // frames 2..N on which the tracker worked
    int trackedFrames = 0;
};

// One start of one sequence. size is the scaled, even-cropped frame the trackers saw, not the size
// of the image files, and runs follows the order of the trackers.
struct SequenceResult {
    std::string name;
    int frames = 0;
    cv::Size size;
    std::vector<TrackerRun> runs;
};

// One table line. tracked is a fraction from 0 to 1 that FormatTable turns into a percentage, and
// the sd parts of the two spreads are printed only when there are several starts.
struct Row {
    std::string tracker;
    Spread auc;       // over starts
    Spread precision; // over starts
    double tracked;
    double medianMs;
    double p99Ms;
};

// With several starts every AUC and P@20 is followed by its standard
// deviation over the starts.
std::string FormatTable(const std::string &title, const std::vector<Row> &rows, bool spreads)
{
    std::string text = title + "\n";
    // The name column is at least 16 wide and grows to the longest tracker name, so the heading
    // and the rows, which take the same width through %-*s, stay aligned. A column changed in a
    // heading format must change in the matching row format too.
    int width = 16;
    for (const Row &r : rows) {
        width = std::max(width, static_cast<int>(r.tracker.size()));
    }
    char line[256];
    if (spreads) {
        std::snprintf(line, sizeof(line), "  %-*s %7s %6s %7s %6s %8s %10s %9s\n", width, "tracker", "AUC", "sd",
                      "P@20", "sd", "tracked", "median ms", "p99 ms");
    } else {
        std::snprintf(line, sizeof(line), "  %-*s %7s %7s %8s %10s %9s\n", width, "tracker", "AUC", "P@20", "tracked",
                      "median ms", "p99 ms");
    }
    text += line;
    for (const Row &r : rows) {
        if (spreads) {
            std::snprintf(line, sizeof(line), "  %-*s %7.3f %6.3f %7.3f %6.3f %7.1f%% %10.2f %9.2f\n", width,
                          r.tracker.c_str(), r.auc.mean, r.auc.sd, r.precision.mean, r.precision.sd, 100.0 * r.tracked,
                          r.medianMs, r.p99Ms);
        } else {
            std::snprintf(line, sizeof(line), "  %-*s %7.3f %7.3f %7.1f%% %10.2f %9.2f\n", width, r.tracker.c_str(),
                          r.auc.mean, r.precision.mean, 100.0 * r.tracked, r.medianMs, r.p99Ms);
        }
        text += line;
    }
    return text;
}

// Draws one curve per tracker, with its summary figure in the legend. names and curves are
// parallel, and a precision curve must reach index kPrecisionThreshold, because the legend figure
// is read straight from it.
cv::Mat CurvePlot(const std::string &title, bool success, const std::vector<std::string> &names,
                  const std::vector<std::vector<double>> &curves)
{
    PlotLayout layout;
    layout.title = title;
    layout.size = cv::Size(640, 480);
    layout.yLabel = success ? "success rate" : "precision";
    layout.xLabel = success ? "overlap threshold" : "location error threshold (pixels)";
    // Precision curves have one point per pixel of error, starting at 0, so the last index is also
    // the largest threshold on the axis.
    layout.xMax = success ? 1.0 : kPrecisionSteps - 1;
    layout.xTicks = 10;
    layout.yTicks = 10;
    // Success falls as the overlap threshold rises and precision grows with the allowed error, so
    // these are the corners the curves tend to leave free.
    layout.legend = success ? PlotLayout::Legend::BottomLeft : PlotLayout::Legend::BottomRight;
    for (size_t i = 0; i < names.size(); ++i) {
        PlotSeries series;
        char label[128];
        if (success) {
            std::snprintf(label, sizeof(label), "%s [%.3f]", names[i].c_str(), Auc(curves[i]));
        } else {
            // The threshold in pixels doubles as the index into the curve. The overall table reads
            // P@20 in the same way, so its legend and its row rest on the same point.
            std::snprintf(label, sizeof(label), "%s [%.3f]", names[i].c_str(),
                          curves[i][static_cast<size_t>(kPrecisionThreshold)]);
        }
        series.name = label;
        series.colour = SeriesColour(static_cast<int>(i));
        for (size_t s = 0; s < curves[i].size(); ++s) {
            series.x.push_back(success ? SuccessThreshold(static_cast<int>(s))
                                       : PrecisionThreshold(static_cast<int>(s)));
            series.y.push_back(curves[i][s]);
        }
        layout.series.push_back(series);
    }
    return DrawLinePlot(layout);
}

// Under the detection protocol, what the rows mean; the scale when not 1.
std::string ProtocolLegend(const EvalOptions &options)
{
    std::string text;
    // A scale of exactly 1 leaves the line out. %g drops trailing zeros, so a half-size run reads
    // "scaled by 0.5".
    if (options.scale != 1.0) {
        char line[80];
        std::snprintf(line, sizeof(line), "frames and boxes scaled by %g\n", options.scale);
        text += line;
    }
    if (options.protocol.enabled) {
        text += options.protocol.Describe() +
                ".\nThe library gets each result as the host's objects (odInfoValid 1 on detector frames, 0\n"
                "between) and scores on the frames it reports detection or smart-zoom tracking; hold: the last\n"
                "detection; re-init: the OpenCV tracker started afresh on each detection, updated between.\n";
    }
    return text;
}

std::string StartsLegend(const std::vector<StartShift> &shifts)
{
    // A single start needs no explanation, and the table then has no sd columns either. With two
    // or more, the shifts are listed in the order in which the starts were run.
    if (shifts.size() < 2) {
        return "";
    }
    std::string text =
        "starts: " + std::to_string(shifts.size()) + " runs per sequence, the first box shifted by (dx,dy) pixels:";
    for (const StartShift &s : shifts) {
        text += " (" + std::to_string(s.dx) + "," + std::to_string(s.dy) + ")";
    }
    return text + "\n";
}

// Encodes in memory and not straight to disk, so that the picture goes through the staged outputs
// like the text report. The string is built from a range, which keeps the zero bytes of the PNG
// data.
void StagePng(StagedOutputs &outputs, const std::string &name, const cv::Mat &image)
{
    std::vector<uint8_t> png;
    if (!cv::imencode(".png", image, png)) {
        throw Error(outputs.Final(name) + ": cannot encode the picture");
    }
    outputs.WriteFile(name, std::string(png.begin(), png.end()));
}

// Runs all trackers once over the first frameCount frames, from one shifted start. truth must
// already be scaled by options.scale and hold at least frameCount boxes. The trackers are borrowed
// and used again for the next start or sequence, hence the Stop calls at the end. Scores compare
// with the unshifted truth, so the shift disturbs the start and not the reference.
SequenceResult RunSequence(const SequenceInfo &info, const std::vector<Box> &truth, int frameCount,
                           std::vector<std::unique_ptr<EvalTracker>> &trackers, bool showProgress,
                           const EvalOptions &options, StartShift shift, const std::string &label)
{
    std::vector<DetectorFrame> schedule = options.protocol.enabled
                                              ? DetectionSchedule(options.protocol, info.name, truth, frameCount)
                                              : std::vector<DetectorFrame>{};
    // Under the detection protocol the detector's boxes are the starts: every
    // one is shifted, or the shift would be forgotten at the first re-start.
    for (DetectorFrame &frame : schedule) {
        // Frames on which the schedule has no box have nothing to shift and keep their place,
        // since the schedule is indexed by frame number.
        if (frame.box) {
            frame.box->x += shift.dx;
            frame.box->y += shift.dy;
        }
    }
    // PlayFrames takes its progress label from the name, so a copy carries the label with the
    // start number. The result keeps the plain name, which titles and file names are built from.
    SequenceInfo shown = info;
    shown.name = label;
    SequenceResult result;
    result.name = info.name;
    result.frames = frameCount;
    for (auto &tracker : trackers) {
        TrackerRun run;
        run.name = tracker->Name();
        result.runs.push_back(run);
    }
    result.size = PlayFrames(shown, frameCount, options.scale, showProgress,
                             [&](int frameNumber, const cv::Mat &even, std::vector<uint8_t> &nv21) {
                                 // Frame numbers start at 1 and the vectors at 0: frame 1 is
                                 // scored against truth[0].
                                 const Box &gt = truth[frameNumber - 1];
                                 for (size_t t = 0; t < trackers.size(); ++t) {
                                     EvalTracker &tracker = *trackers[t];
                                     // The schedule is empty outside the detection protocol.
                                     // Within it the detection must be handed over before Start or
                                     // Step, because the detection trackers act on the stored
                                     // frame inside those calls.
                                     if (!schedule.empty()) {
                                         tracker.SetDetection(schedule[static_cast<size_t>(frameNumber - 1)]);
                                     }
                                     if (frameNumber == 1) {
                                         tracker.Start(even, nv21, StartRect(gt, shift));
                                     } else {
                                         tracker.Step(even, nv21);
                                         // Frame 1 is the start and is never timed. Later frames
                                         // on which the tracker did not work are left out as well,
                                         // or idle calls would pull the median down.
                                         if (tracker.Working()) {
                                             result.runs[t].stepMs.push_back(tracker.Milliseconds());
                                         }
                                     }
                                     const Box box = tracker.CurrentBox();
                                     // A null box marks a frame without an answer. It is still
                                     // scored, so losing the target lowers the curves instead of
                                     // shrinking the number of frames they are taken over.
                                     result.runs[t].scores.push_back(Score(tracker.HasBox() ? &box : nullptr, gt));
                                     result.runs[t].trackedFrames += tracker.Tracking() ? 1 : 0;
                                 }
                             });
    for (auto &tracker : trackers) {
        tracker->Stop();
    }
    return result;
}

} // namespace

// The shift is added after rounding and in pixels of the scaled frame, so (3,-2) moves the box by
// the same amount at any scale. Width and height are not shifted but are kept at 1 or more: a
// truth width of 0.4 rounds to 0 and becomes 1. A box at x 10.5 with dx 3 starts at 11 + 3 = 14.
// The result is not clipped to the frame.
cv::Rect StartRect(const Box &truth, StartShift shift)
{
    return cv::Rect(static_cast<int>(std::lround(truth.x)) + shift.dx,
                    static_cast<int>(std::lround(truth.y)) + shift.dy,
                    std::max(1, static_cast<int>(std::lround(truth.width))),
                    std::max(1, static_cast<int>(std::lround(truth.height))));
}

// start counts from 0 and the label from 1: "car" with start 2 of 5 gives "car, start 3/5". A
// single start keeps the bare name.
std::string StartLabel(const std::string &sequence, size_t start, size_t starts)
{
    return starts > 1 ? sequence + ", start " + std::to_string(start + 1) + "/" + std::to_string(starts) : sequence;
}

// Reads, scales and crops the frames one by one and passes each to onFrame as BGR and as NV21. The
// two buffers are reused for the next frame, so a callback that needs pixels later must copy them.
// Returns the size the callback saw.
cv::Size PlayFrames(const SequenceInfo &info, int frameCount, double scale, bool showProgress, const FrameFn &onFrame)
{
    FrameSource source((fs::path(info.dir) / "img").string());
    const cv::Size scaledSize = ScaledSize(source.Size(), scale);
    Progress progress(info.name, frameCount, showProgress);
    std::vector<uint8_t> nv21;
    cv::Mat frame;
    int frameNumber = 0;
    // Next sets frameNumber to the frame it delivered. The count is tested first, so no frame past
    // the limit is read, and after the loop frameNumber tells how many frames arrived.
    while (frameNumber < frameCount && source.Next(frame, frameNumber)) {
        // NV21 stores one chroma pair for each 2 x 2 block of pixels, so both sides must be even.
        // A side of 1 pixel crops to nothing, which the next check reports.
        cv::Mat even = EvenCrop(ScaleFrame(frame, scale));
        if (even.empty()) {
            throw Error(info.dir + ": frames are too small");
        }
        BgrToNv21(even, nv21);
        onFrame(frameNumber, even, nv21);
        progress.Update(frameNumber);
    }
    progress.Finish();
    // A sequence that ends early is an error and not a shorter run, because the tables and
    // averages assume frameCount scores for each tracker.
    if (frameNumber < frameCount) {
        throw Error(info.dir + ": only " + std::to_string(frameNumber) + " of " + std::to_string(frameCount) +
                    " frames could be read");
    }
    // Clearing the lowest bit repeats the even crop on the computed size: 641 x 361 gives 640 x
    // 360.
    return cv::Size(scaledSize.width & ~1, scaledSize.height & ~1);
}

std::vector<SequenceInfo> FindSequences(const std::string &folder)
{
    fs::path dir(folder);
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        throw Error(folder + ": no such folder");
    }
    if (!fs::is_directory(dir, ec)) {
        throw Error(folder + ": not a folder");
    }
    // A folder that is itself a sequence ends the search, and its sub-folders are not looked at.
    if (IsSequenceDir(dir)) {
        return {LoadSequenceInfo(dir)};
    }
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory() && IsSequenceDir(entry.path())) {
            names.push_back(entry.path().filename().string());
        }
    }
    if (names.empty()) {
        throw Error(folder + ": holds no " + kGroundTruthName + " and no sequence folders with one");
    }
    // Directory iteration has no defined order, so sorting is what makes the order of the tables
    // and the report repeatable.
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<SequenceInfo> sequences;
    for (const std::string &name : names) {
        sequences.push_back(LoadSequenceInfo(dir / name));
    }
    return sequences;
}

void RunEval(const EvalOptions &options)
{
    // Check every sequence before the long work starts.
    std::vector<SequenceInfo> sequences;
    for (const std::string &folder : options.folders) {
        std::vector<SequenceInfo> found = FindSequences(folder);
        sequences.insert(sequences.end(), found.begin(), found.end());
    }
    std::vector<std::vector<Box>> truths;
    std::vector<int> frameCounts;
    for (const SequenceInfo &info : sequences) {
        std::vector<Box> truth = LoadGroundTruth(info.groundTruthPath);
        // Compared before maxFrames is applied, so a short trial run rejects the same mismatched
        // sequences as a full one.
        if (truth.size() != info.frames.size()) {
            throw Error(info.groundTruthPath + ": " + std::to_string(truth.size()) + " boxes for " +
                        std::to_string(info.frames.size()) + " frames in " + info.dir + "/img");
        }
        int count = static_cast<int>(info.frames.size());
        if (options.maxFrames > 0) {
            count = std::min(count, options.maxFrames);
        }
        // Boxes are scaled once, here. RunSequence and RunResetEval both get these truths, while
        // the frames are scaled as they are played; scaling the boxes again later would put them
        // out of step with the pixels.
        for (Box &box : truth) {
            box = Box{box.x * options.scale, box.y * options.scale, box.width * options.scale,
                      box.height * options.scale};
        }
        truths.push_back(truth);
        frameCounts.push_back(count);
    }
    std::vector<std::unique_ptr<EvalTracker>> trackers;
    for (const std::string &name : options.trackers) {
        trackers.push_back(options.protocol.enabled
                               ? MakeDetectionTracker(name, options.deviceDir, options.switches, options.protocol)
                               : MakeTracker(name, options.deviceDir, options.switches));
    }
    if (options.reset) {
        // The reset protocol takes the checked input and the trackers but branches off before any
        // outputs are staged here.
        RunResetEval(sequences, truths, frameCounts, trackers, options);
        return;
    }

    StagedOutputs outputs(options.outDir);
    const std::vector<StartShift> shifts = StartShifts(options.starts, options.protocol.seed);
    // One flag decides the sd columns of the tables and the mention of starts in the titles, so
    // the two cannot disagree.
    const bool spreads = shifts.size() > 1;
    // results[sequence][start]
    std::vector<std::vector<SequenceResult>> results;
    std::string report;
    bool showProgress = options.progress && Progress::StderrIsTerminal();
    for (size_t i = 0; i < sequences.size(); ++i) {
        std::vector<SequenceResult> starts;
        for (size_t s = 0; s < shifts.size(); ++s) {
            starts.push_back(RunSequence(sequences[i], truths[i], frameCounts[i], trackers, showProgress, options,
                                         shifts[s], StartLabel(sequences[i].name, s, shifts.size())));
        }
        const SequenceResult &first = starts.front();
        std::vector<Row> rows;
        std::vector<std::string> names;
        std::vector<std::vector<double>> successCurves, precisionCurves;
        for (size_t t = 0; t < trackers.size(); ++t) {
            std::vector<double> aucs, precisions, stepMs;
            std::vector<std::vector<double>> success, precision;
            int tracked = 0;
            for (const SequenceResult &r : starts) {
                // Each start gets its own curve and figures. The row shows the mean and spread of
                // those figures, and the plot shows the mean of the curves.
                success.push_back(SuccessCurve(r.runs[t].scores));
                precision.push_back(PrecisionCurve(r.runs[t].scores));
                aucs.push_back(Auc(success.back()));
                precisions.push_back(PrecisionAt(r.runs[t].scores, kPrecisionThreshold));
                stepMs.insert(stepMs.end(), r.runs[t].stepMs.begin(), r.runs[t].stepMs.end());
                tracked += r.runs[t].trackedFrames;
            }
            // The tracked share is pooled over starts: 240 tracked frames in 3 starts of 100
            // frames give 240 / 300 = 0.8. The lower bound of 1 avoids a division by zero when no
            // frames were played.
            rows.push_back(Row{first.runs[t].name, MeanAndSpread(aucs), MeanAndSpread(precisions),
                               static_cast<double>(tracked) / std::max<size_t>(1, first.frames * starts.size()),
                               Percentile(stepMs, 50), Percentile(stepMs, 99)});
            names.push_back(first.runs[t].name);
            successCurves.push_back(MeanCurve(success));
            precisionCurves.push_back(MeanCurve(precision));
        }
        std::string title = first.name + " (" + std::to_string(first.frames) + " frames, " +
                            std::to_string(first.size.width) + "x" + std::to_string(first.size.height) +
                            (spreads ? ", " + std::to_string(shifts.size()) + " starts" : "") + ")";
        std::string table = FormatTable(title, rows, spreads);
        // Printed and flushed per sequence so that finished tables show while the next sequence
        // runs. The same text is kept for results.txt.
        std::fputs(table.c_str(), stdout);
        std::fflush(stdout);
        report += table;
        StagePng(outputs, first.name + "-success.png",
                 CurvePlot("Success plot: " + first.name, true, names, successCurves));
        StagePng(outputs, first.name + "-precision.png",
                 CurvePlot("Precision plot: " + first.name, false, names, precisionCurves));
        results.push_back(std::move(starts));
    }

    // Overall: every sequence weighs the same in the curves, the spread is
    // that of the overall figure over starts; times and the tracked share are
    // pooled over all frames.
    std::vector<Row> rows;
    std::vector<std::string> names;
    std::vector<std::vector<double>> successMeans, precisionMeans;
    int totalFrames = 0;
    for (const std::vector<SequenceResult> &r : results) {
        // The starts of a sequence play the same number of frames, so the first one stands for
        // them. The number of starts comes in later, in the divisor of the tracked share.
        totalFrames += r.front().frames;
    }
    for (size_t t = 0; t < trackers.size(); ++t) {
        std::vector<std::vector<double>> successByStart, precisionByStart;
        std::vector<double> aucs, precisions, stepMs;
        int tracked = 0;
        // Averages over sequences within one start first and only then over starts, so sd
        // describes how far the overall figure moves with the first box and not how much sequences
        // differ. Averaging per sequence also keeps long ones from dominating: P@20 of 0.9 on 100
        // frames and 0.5 on 900 gives 0.7, where pooling the frames would give 0.54.
        for (size_t s = 0; s < shifts.size(); ++s) {
            std::vector<std::vector<double>> successCurves, precisionCurves;
            for (const std::vector<SequenceResult> &starts : results) {
                const TrackerRun &run = starts[s].runs[t];
                successCurves.push_back(SuccessCurve(run.scores));
                precisionCurves.push_back(PrecisionCurve(run.scores));
                stepMs.insert(stepMs.end(), run.stepMs.begin(), run.stepMs.end());
                tracked += run.trackedFrames;
            }
            successByStart.push_back(MeanCurve(successCurves));
            precisionByStart.push_back(MeanCurve(precisionCurves));
            aucs.push_back(Auc(successByStart.back()));
            precisions.push_back(precisionByStart.back()[static_cast<size_t>(kPrecisionThreshold)]);
        }
        rows.push_back(Row{trackers[t]->Name(), MeanAndSpread(aucs), MeanAndSpread(precisions),
                           static_cast<double>(tracked) / std::max<size_t>(1, totalFrames * shifts.size()),
                           Percentile(stepMs, 50), Percentile(stepMs, 99)});
        names.push_back(trackers[t]->Name());
        successMeans.push_back(MeanCurve(successByStart));
        precisionMeans.push_back(MeanCurve(precisionByStart));
    }
    std::string title = "overall (" + std::to_string(results.size()) + " sequences, " + std::to_string(totalFrames) +
                        " frames; AUC and P@20 averaged over sequences" +
                        (spreads ? "; mean and sd over " + std::to_string(shifts.size()) + " starts" : "") + ")";
    std::string table = FormatTable(title, rows, spreads);
    std::string legend =
        "\nAUC: area under the success plot (overlap thresholds 0, 0.05, ..., 1). P@20: share of frames whose\n"
        "centre error is at most 20 pixels. tracked: share of frames where the tracker itself reports the\n"
        "target (the library: touch tracking on that frame; a frame without it scores as lost). Times: one\n"
        "tracker call per frame, frames 2..N on which the tracker worked (the library: touch-tracked\n"
        "frames; OpenCV: every frame), pooled over sequences; the library gets NV21, OpenCV BGR.\n"
        "switches: " +
        options.switches.Describe() + "\n" + ProtocolLegend(options) + StartsLegend(shifts);
    std::fputs((table + legend).c_str(), stdout);
    report += table + legend;
    StagePng(outputs, "success.png", CurvePlot("Success plot: all sequences", true, names, successMeans));
    StagePng(outputs, "precision.png", CurvePlot("Precision plot: all sequences", false, names, precisionMeans));
    outputs.WriteFile("results.txt", report);
    // Comes after the last staged file, so an exception in any sequence or plot leaves before the
    // outputs are committed. The paths printed below are the final ones.
    outputs.Commit();
    std::printf("wrote %s, %s, per-sequence plots and %s\n", outputs.Final("success.png").c_str(),
                outputs.Final("precision.png").c_str(), outputs.Final("results.txt").c_str());
}

} // namespace votrack
