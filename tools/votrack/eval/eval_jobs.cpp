/*
 * Plays one run of a sequence through every requested tracker in a single pass over its frames,
 * then writes each tracker's records to its own folder. The frame callback in RunEvalJob does the
 * work: under the reset protocol ResetFrame asks that tracker's ResetRun whether to start, step or
 * skip, otherwise the first frame starts the tracker and later ones step it. TakeResult must
 * follow the call it describes, because a tracker holds only its latest result. Trackers, reset
 * states and records share one index, which is also the position in options.trackers.
 */
#include "eval/eval_jobs.h"

#include "analysis/result_files.h"
#include "dataset/frame_player.h"
#include "eval/detection_trackers.h"
#include "eval/protocols/reset_protocol.h"
#include "eval/protocols/start_shifts.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Whether a ground-truth box can start a tracker: finite, and at least one pixel each way, so a
// width of 0.6 is refused. An infinite size would pass the >= tests, hence the separate checks on
// width and height.
bool Usable(const Box &box)
{
    return std::isfinite(box.x) && std::isfinite(box.y) && box.width >= 1.0 && box.height >= 1.0 &&
           std::isfinite(box.width) && std::isfinite(box.height);
}

// What the tracker reported on the frame it was last given.
void TakeResult(const EvalTracker &tracker, FrameRecord &record)
{
    // The frame number, event and timed flag are left to the caller, which knows whether this was
    // a start or a step.
    record.hasBox = tracker.HasBox();
    record.box = tracker.CurrentBox();
    record.ms = tracker.Time().wallMs;
    record.cpuMs = tracker.Time().cpuMs;
    record.tracking = tracker.Tracking();
    const EvalTracker::LibraryFields &fields = tracker.Fields();
    record.library = fields.set;
    record.mode = fields.mode;
    record.confidence = fields.confidence;
    record.nearBorder = fields.nearBorder;
    record.lowConfidence = fields.lowConfidence;
    record.stopReason = fields.stopReason;
}

// Reset protocol: the tracker sits out after a failure and starts again on
// the ground truth; a frame it sits out has no box.
FrameRecord ResetFrame(EvalTracker &tracker, ResetRun &run, int frameNumber, const Box &truth, bool present,
                       StartShift shift, const cv::Mat &bgr, std::vector<uint8_t> &nv21)
{
    FrameRecord record;
    record.frame = frameNumber;
    // An absent target or an unusable box is passed on as false, so the run knows that this
    // frame's truth is no place to start.
    switch (run.Next(frameNumber, present && Usable(truth))) {
        case ResetRun::Action::Start:
            // Every start shifted alike, or the runs would agree again
            // after the first failure.
            tracker.Start(bgr, nv21, StartRect(truth, shift));
            TakeResult(tracker, record);
            record.event = FrameEvent::Start;
            break;
        case ResetRun::Action::Step: {
            tracker.Step(bgr, nv21);
            TakeResult(tracker, record);
            record.timed = tracker.Working();
            // Scored reports no verdict here, so a failure shows as a rise in the count: 2 before
            // and 3 after marks this frame as the failure. A tracker without a box scores an
            // overlap of 0.
            const int failures = run.Failures();
            run.Scored(tracker.HasBox() ? Iou(tracker.CurrentBox(), truth) : 0.0, tracker.Tracking(), present);
            record.event = run.Failures() > failures ? FrameEvent::Failure : FrameEvent::Tracked;
            break;
        }
        case ResetRun::Action::Skip:
            record.event = FrameEvent::Skipped;
            break;
    }
    return record;
}

} // namespace

// Keeps the order of options.trackers, duplicates included; RunEvalJob relies on it to find a
// tracker's key by index.
std::vector<std::unique_ptr<EvalTracker>> MakeEvalTrackers(const EvalOptions &options)
{
    std::vector<std::unique_ptr<EvalTracker>> trackers;
    for (const std::string &name : options.trackers) {
        trackers.push_back(options.protocol == Protocol::Detection
                               ? MakeDetectionTracker(name, options.deviceDir, options.switches, options.detection)
                               : MakeTracker(name, options.deviceDir, options.switches));
    }
    return trackers;
}

void RunEvalJob(const EvalJob &job, const SequenceInfo &info, const SequenceTruth &truth, int frameCount,
                const EvalOptions &options, const std::string &resultsDir)
{
    std::vector<std::unique_ptr<EvalTracker>> trackers = MakeEvalTrackers(options);
    const bool detection = options.protocol == Protocol::Detection;
    const bool reset = options.protocol == Protocol::Reset;
    // Stays empty outside the detection protocol, and is indexed by frame only under it.
    std::vector<DetectorFrame> schedule = detection
                                              ? DetectionSchedule(options.detection, info.name, truth.boxes, frameCount)
                                              : std::vector<DetectorFrame>{};
    // Under the detection protocol the detector's boxes are the starts: every
    // one is shifted, or the shift would be forgotten at the first re-start.
    for (DetectorFrame &frame : schedule) {
        // Only frames that carry a detector box have something to shift.
        if (frame.box) {
            frame.box->x += job.run.shift.dx;
            frame.box->y += job.run.shift.dy;
        }
    }
    // One state per tracker, since each fails and restarts on its own frames.
    std::vector<ResetRun> resetRuns(trackers.size());
    std::vector<std::vector<FrameRecord>> records(trackers.size());
    const int first = job.run.firstFrame;
    PlayFrames(info, first, frameCount, options.scale,
               [&](int frameNumber, const cv::Mat &bgr, std::vector<uint8_t> &nv21) {
                   // Frame numbers count from 1, the truth and the schedule from 0: frame 1 reads
                   // index 0.
                   const size_t index = static_cast<size_t>(frameNumber - 1);
                   const Box &gt = truth.boxes[index];
                   for (size_t t = 0; t < trackers.size(); ++t) {
                       EvalTracker &tracker = *trackers[t];
                       if (reset) {
                           records[t].push_back(ResetFrame(tracker, resetRuns[t], frameNumber, gt, truth.Present(index),
                                                           job.run.shift, bgr, nv21));
                           continue;
                       }
                       if (detection) {
                           // Has to precede the Start or Step below, which works with the
                           // detection set for its frame.
                           tracker.SetDetection(schedule[index]);
                       }
                       FrameRecord record;
                       record.frame = frameNumber;
                       if (frameNumber == first) {
                           // The run's own box is used here, not the ground truth of the frame;
                           // only the reset protocol starts from the truth.
                           tracker.Start(bgr, nv21, StartRect(job.run.box, job.run.shift));
                           record.event = FrameEvent::Start;
                       } else {
                           tracker.Step(bgr, nv21);
                           // Set after a Step only, so the cost of starting is not marked as
                           // tracking time.
                           record.timed = tracker.Working();
                       }
                       TakeResult(tracker, record);
                       records[t].push_back(record);
                   }
               });
    for (size_t t = 0; t < trackers.size(); ++t) {
        trackers[t]->Stop();
        const fs::path dir = fs::path(resultsDir) / options.trackers[t];
        // Runs of the same tracker share this folder, so it may well exist already, which
        // create_directories accepts.
        std::error_code ec;
        fs::create_directories(dir, ec);
        WriteRunFiles(dir.string(), job.run.name, records[t]);
    }
}

} // namespace votrack
