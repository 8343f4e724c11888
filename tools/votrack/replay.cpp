/*
 * Replays a video through the tracking library as a host would drive it and writes a CSV row per
 * frame, a summary picture, the library's log and, if asked for, an annotated video. RunReplay
 * first settles the scale, frame range, ground truth and touches, throwing on bad ones before an
 * output is staged. The loop then turns each frame into NV21, gathers its host inputs, hands both
 * to the session and passes the result on to the CSV, scores, thumbnails and video. The outputs
 * are committed together once the last is written. Frame numbers count from 1, while records is
 * indexed from 0 at the first replayed frame.
 */
#include "replay.h"

#include "accelerator.h"
#include "annotate.h"
#include "error.h"
#include "frame_scale.h"
#include "frame_source.h"
#include "host_session.h"
#include "metrics.h"
#include "nv21.h"
#include "progress.h"
#include "replay_summary.h"
#include "result_csv.h"
#include "saliency_detector.h"
#include "staged_outputs.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace votrack {
namespace {

constexpr const char *kCsvName = "frames.csv";
constexpr const char *kVideoName = "annotated.avi";
constexpr const char *kSummaryName = "summary.png";
constexpr const char *kLogName = "library.log";
// The largest frame the neural and saliency trackers take.
constexpr int kNeuralFrameLimit = 768;

std::string RectText(const TKRect &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// The frame with detections drawn on it; the frame itself when there are none.
cv::Mat WithDetections(const cv::Mat &frame, const std::vector<TKObject> &objects, const cv::Scalar &colour)
{
    if (objects.empty()) {
        return frame;
    }
    // Copying a cv::Mat shares its pixels, so without the clone the boxes would also appear on the
    // caller's frame.
    cv::Mat shown = frame.clone();
    DrawDetections(shown, objects, 1.0, colour);
    return shown;
}

// Text to append to the summary's title, hence the two leading spaces of each part. It is empty at
// scale 1 without a detector; a scale of 0.4 adds "  scaled x0.4".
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

std::string SizeText(const cv::Size &size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string BoxText(const Box &b)
{
    char text[96];
    // Box positions count from 0 in memory and from 1 in the text: a box at 9,19 prints as 10,20.
    // Width and height are the same in both.
    std::snprintf(text, sizeof(text), "%g,%g,%g,%g", b.x + 1, b.y + 1, b.width, b.height); // as the file has it
    return text;
}

// Which tracker of the run takes frames of at most 768 x 768; empty for none.
std::string NeuralTrackerInUse(const ReplayOptions &options)
{
    // Saliency is asked first, so with both trackers switched on the message names the saliency
    // tracker. RunReplay uses the text both as the answer to whether the size limit applies and as
    // words in its error.
    if (options.saliencyEvery > 0 || options.switches.Get("saliencyTracking") == 1) {
        return "the saliency tracker (--saliency, saliencyTracking=1)";
    }
    if (options.switches.Get("aiTracking") == 1) {
        return "the neural tracker (aiTracking=1)";
    }
    return "";
}

// Rounds the four fields one by one, halves away from zero: at 0.5 the rectangle 5,8,31,40 becomes
// 3,4,16,20.
TKRect ScaleRect(const TKRect &r, double scale)
{
    auto at = [scale](int32_t v) { return static_cast<int32_t>(std::lround(v * scale)); };
    return TKRect{at(r.x), at(r.y), at(r.width), at(r.height)};
}

// With --scale fit the host's boxes are given in the input's pixels and
// follow the frames into the library's.
void ScaleHostBoxes(HostInputs &inputs, double scale)
{
    inputs.touchRect = ScaleRect(inputs.touchRect, scale);
    inputs.motionRect = ScaleRect(inputs.motionRect, scale);
    for (TKObject &o : inputs.objects) {
        o.rect = ScaleRect(o.rect, scale);
    }
// The list macro applies VOTRACK_FIELD to the rectangle fields it names. A detection rectangle
// that is not in the list would stay in the input's pixels.
#define VOTRACK_FIELD(name) inputs.detection.name = ScaleRect(inputs.detection.name, scale);
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
}

// A frame without a box of the library's scores as lost.
FrameScore ScoreOutput(const TKParamOut &out, const cv::Rect2d &truth)
{
    const Box gt{truth.x, truth.y, truth.width, truth.height};
    // Score takes a null box for a lost frame. A box without area counts as lost even if the
    // library calls the tracking valid.
    if (out.trackingValid == 0 || out.rect.width <= 0 || out.rect.height <= 0) {
        return Score(nullptr, gt);
    }
    const Box box{static_cast<double>(out.rect.x), static_cast<double>(out.rect.y), static_cast<double>(out.rect.width),
                  static_cast<double>(out.rect.height)};
    return Score(&box, gt);
}

// One line of figures for the summary picture and the report. It needs at least one score, since
// it divides by their number and picks the median by index.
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
    // With an even count this is the upper of the two middle values: four errors give index 2.
    // Averaging the two could turn a finite median infinite when one of them belongs to a lost
    // frame.
    const double median = errors[errors.size() / 2];
    char text[200];
    std::snprintf(text, sizeof(text),
                  "mean overlap %.3f, success AUC %.3f, median centre error %.1f px, %.0f%% of frames within 20 px "
                  "(%zu frames)",
                  overlap / scores.size(), Auc(SuccessCurve(scores)), median,
                  100.0 * PrecisionAt(scores, kPrecisionThreshold), scores.size());
    return text;
}

// What votrack eval and alone write: a replay does not mix its outputs with them.
std::vector<std::string> OtherCommandsOutputNames()
{
    return {"results.txt", "success.png", "precision.png"};
}

// The library's lines of a run, by frame, for library.log.
class LibraryLogBook {
public:
    void Add(int frame, const std::vector<LibraryLine> &lines)
    {
        // Frame 0 stands for lines logged outside the frames, so they start with "session"; a line
        // of frame 12 starts with "frame 12". Lines are kept in the order they are added.
        for (const LibraryLine &line : lines) {
            mText += (frame > 0 ? "frame " + std::to_string(frame) : std::string("session")) + " " + line.level + " " +
                     line.message + "\n";
            if (line.level == 'E') {
                // The first error is kept for the one-line warning at the end of the run; later
                // ones are counted and stand in the log text.
                if (mErrors == 0) {
                    mFirstError = line.message;
                }
                ++mErrors;
            }
        }
    }
    const std::string &Text() const { return mText; }
    int Errors() const { return mErrors; }
    const std::string &FirstError() const { return mFirstError; }

private:
    std::string mText;
    int mErrors = 0;
    std::string mFirstError;
};

} // namespace

DefaultReplay BuiltInReplay()
{
    // A woman in a dark coat crossing the lawn alone, from the lower middle of
    // the frame to its left edge: clear of other walkers for the whole range.
    return DefaultReplay{"/usr/share/doc/opencv-doc/examples/data/vtest.avi", 620, 725, 625, TKRect{352, 398, 60, 150}};
}

void RunReplay(const ReplayOptions &options)
{
    // Everything that can be checked before writing is checked first.
    FrameSource source(options.input);
    // A local copy, because fitting the frames to the neural limit may shrink it below what the
    // options say. lastFrame and scenario are copied for the same kind of reason.
    double scale = options.scale;
    // Notes go into the closing report, so that stderr holds nothing but a
    // progress bar or one error line.
    std::vector<std::string> notes;
    const std::string neural = NeuralTrackerInUse(options);
    if (!neural.empty()) {
        // The limit applies to the frames after the requested scale, so a large input passes if
        // that scale already makes it small enough.
        cv::Size size = ScaledSize(source.Size(), scale);
        if (size.width > kNeuralFrameLimit || size.height > kNeuralFrameLimit) {
            if (!options.scaleFit) {
                throw Error(options.input + ": frames of " + SizeText(size) + " are larger than the " +
                            std::to_string(kNeuralFrameLimit) + " x " + std::to_string(kNeuralFrameLimit) + " that " +
                            neural + " takes; give --scale fit to scale them to fit");
            }
            // The tighter side decides: 1920 x 1080 gives the smaller of 0.4 and 0.711, so 0.4 and
            // frames of 768 x 432. It is multiplied in, not assigned, because size already
            // includes the requested scale.
            scale *= std::min(static_cast<double>(kNeuralFrameLimit) / size.width,
                              static_cast<double>(kNeuralFrameLimit) / size.height);
        }
    }
    const cv::Size scaledSize = ScaledSize(source.Size(), scale);
    // Clearing the lowest bit rounds down to an even number, 427 to 426. NV21 stores one pair of
    // colour values for each 2 x 2 block of pixels.
    cv::Size evenSize(scaledSize.width & ~1, scaledSize.height & ~1);
    if (evenSize.width < 2 || evenSize.height < 2) {
        throw Error(options.input + ": frames of " + SizeText(source.Size()) + " are too small");
    }
    if (scaledSize != source.Size()) {
        char factor[32];
        std::snprintf(factor, sizeof(factor), " (x%.4g)", scale);
        notes.push_back("frames of " + SizeText(source.Size()) + " are scaled to " + SizeText(scaledSize) + factor);
    }
    if (evenSize != scaledSize) {
        notes.push_back("frames are " + SizeText(scaledSize) + "; the library gets " + SizeText(evenSize) +
                        " (NV21 needs an even size, the last column/row is dropped)");
    }
    int lastFrame = options.lastFrame;
    // Both limits may be given and the earlier one wins: from frame 620, 10 frames end at 629. A
    // lastFrame of 0 means no limit.
    if (options.maxFrames > 0) {
        int byCount = options.firstFrame + options.maxFrames - 1;
        lastFrame = lastFrame > 0 ? std::min(lastFrame, byCount) : byCount;
    }
    const int known = source.CountHint();
    // The last frame the run can get to. With both numbers known it is the smaller one; otherwise
    // the larger one picks whichever is set, and 0 remains if neither is.
    const int reachable = lastFrame > 0 && known > 0 ? std::min(lastFrame, known) : std::max(lastFrame, known);
    if (reachable == options.firstFrame) {
        throw UsageError("the range replays one frame (" + std::to_string(options.firstFrame) +
                         "): the library tracks nothing on a single frame; give at least 2 (--max-frames, --first, "
                         "--last)");
    }

    // Ground truth, in the library's pixels.
    std::vector<cv::Rect2d> truth;
    // Entry i belongs to frame i + 1, counted from the start of the input and not from the first
    // replayed frame. A box partly outside the frame is kept uncut.
    for (size_t i = 0; i < options.groundTruth.size(); ++i) {
        const Box &b = options.groundTruth[i];
        cv::Rect2d box(b.x * scale, b.y * scale, b.width * scale, b.height * scale);
        if ((box & cv::Rect2d(0, 0, evenSize.width, evenSize.height)).area() <= 0.0) {
            throw Error(options.groundTruthPath + ":" + std::to_string(i + 1) + ": the box " + BoxText(b) +
                        " lies wholly outside the " + SizeText(source.Size()) +
                        " frame (is it the ground truth of this input?)");
        }
        truth.push_back(box);
    }
    Scenario scenario = options.scenario;
    // The frame the host's boxes are given in: the input's under --scale fit.
    const double hostScale = options.scaleFit ? 1.0 : scale;
    const cv::Size hostSize =
        options.scaleFit ? cv::Size(source.Size().width & ~1, source.Size().height & ~1) : evenSize;
    for (int frame : options.truthTouches) {
        if (frame < 1 || static_cast<size_t>(frame) > truth.size()) {
            throw UsageError("--touch " + std::to_string(frame) + ":gt: the ground truth has no box for frame " +
                             std::to_string(frame) + " (it holds " + std::to_string(truth.size()) + ")");
        }
        // Rounded to whole pixels and cut to the frame, as a host hands a touch over.
        const Box &b = options.groundTruth[frame - 1];
        cv::Rect box = cv::Rect(cv::Point(static_cast<int>(std::lround(b.x * hostScale)),
                                          static_cast<int>(std::lround(b.y * hostScale))),
                                cv::Size(static_cast<int>(std::lround(b.width * hostScale)),
                                         static_cast<int>(std::lround(b.height * hostScale)))) &
                       cv::Rect(0, 0, hostSize.width, hostSize.height);
        scenario.AddTouch(frame, TKRect{box.x, box.y, std::max(1, box.width), std::max(1, box.height)},
                          "--touch " + std::to_string(frame) + ":gt");
    }
    // Runs after the ground-truth touches were added, so they pass the same checks as those given
    // in the scenario. Reading the touch without a test relies on TouchFrames listing only frames
    // that have one.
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
        // Not an error, since the rest of the run is still useful: the touch lies past the last
        // frame asked for or, with no such limit, past the length of the input.
        if ((lastFrame > 0 && frame > lastFrame) || (lastFrame == 0 && known > 0 && frame > known)) {
            notes.push_back("the touch at frame " + std::to_string(frame) + " is never reached");
        }
    }
    if (!scenario.HasTouch() && scenario.Empty() && !options.detector.Enabled() && options.saliencyEvery == 0) {
        notes.push_back("no touch and no scenario given: the library only saw frames");
    }

    StagedOutputs outputs(options.outDir, ReplayOutputNames(), OtherCommandsOutputNames());
    // Stage gives the path to write to now, while the closing messages name the path from Final.
    std::string csvPath = outputs.Stage(kCsvName);
    std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc);
    if (!csv) {
        throw Error(csvPath + ": cannot write");
    }
    // Fixed for the whole run and passed to the header and to each row, so the rows keep matching
    // the header even where the ground truth ends before the input does.
    const bool scored = !truth.empty();
    csv << CsvHeader(scored);

    cv::VideoWriter video;
    if (options.writeVideo) {
        std::string videoPath = outputs.Stage(kVideoName);
        // The writer expects frames of the size it was opened with, so this has to stay the size
        // of the cropped frames in the loop.
        video.open(videoPath, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), source.Fps(),
                   evenSize);
        if (!video.isOpened()) {
            throw Error(videoPath + ": cannot open the video writer");
        }
    }

    // The number of frames the progress display expects: frames 620 to 725 make 106, or 81 if the
    // input ends at 700. With neither a length nor a last frame it stays as the source gave it.
    int total = known;
    if (total > 0) {
        int last = lastFrame > 0 ? std::min(lastFrame, total) : total;
        total = std::max(0, last - options.firstFrame + 1);
    } else if (lastFrame > 0) {
        total = lastFrame - options.firstFrame + 1;
    }
    Progress progress("replay", total, options.progress && Progress::StderrIsTerminal());

    DetectorRun detector(options.detector);
    // The session takes a whole frame rate, so it is rounded to the nearest: 29.97 becomes 30.
    HostSession session(options.deviceDir, options.switches, static_cast<int>(source.Fps() + 0.5), true);
    std::shared_ptr<SoftAiv::SoftAivContext> accelerator;
    if (options.accelerator) {
        // Made for the even size, as that is what the library is given. The pointer is also kept
        // here because the report at the end asks the accelerator for its figures.
        accelerator = MakeAccelerator(evenSize.width, evenSize.height);
        TKAivBuffer buffers[TK_AIV_BUFFER_NUM];
        accelerator->CopyBuffersTo(buffers);
        session.UseAccelerator(accelerator, buffers);
    }
    LibraryLogBook logBook;
    // Lines from setting up the session are taken before the loop, so they are not filed under the
    // first replayed frame.
    logBook.Add(0, session.TakeLines());
    ScenarioCursor cursor(scenario);
    ThumbKeeper thumbs;
    std::vector<ReplayFrame> records;
    std::vector<FrameScore> scores;
    std::vector<uint8_t> nv21;
    std::map<int, int> modeCount;
    double totalMs = 0.0;
    int lastTouchId = 0;
    std::vector<TKObject> lastObjects; // the host's last detector result
    const std::vector<TKObject> noObjects;
    SaliencyDetector saliency(options.saliencyEvery);
    int salientReports = 0;
    std::string shownReason; // the last reason, kept on the video for two seconds
    // The picture of the frame replayed just before, empty during the first one. It is filled by a
    // deep copy, since the current picture may share its pixels with a frame that is reused.
    cv::Mat previousFrame;
    int shownUntil = 0;

    cv::Mat frame;
    int frameNumber = 0;
    while (source.Next(frame, frameNumber)) {
        // Frames before the range are still read, so that frameNumber keeps counting from the
        // start of the input, but the library never sees them.
        if (frameNumber < options.firstFrame) {
            continue;
        }
        if (lastFrame > 0 && frameNumber > lastFrame) {
            break;
        }
        cv::Mat even = EvenCrop(ScaleFrame(frame, scale));
        BgrToNv21(even, nv21);
        HostInputs inputs = cursor.At(frameNumber);
        // Has to come before the saliency detector and the detector: they work on the frame
        // already scaled, and their boxes would otherwise be scaled as well.
        if (options.scaleFit && scale != 1.0) {
            ScaleHostBoxes(inputs, scale);
        }
        // This frame's record is added further down, so the size of records is still the index of
        // this frame, 0 for the first.
        std::optional<TKObject> salient = saliency.Apply(even, static_cast<int>(records.size()), inputs);
        detector.Apply(static_cast<int>(records.size()), even, inputs);
        if (salient) {
            // The library sees the frame already converted, without the drawing.
            ++salientReports;
            DrawSalientRegion(even, *salient);
        }
        // records.back() is the frame before this one here. On the first frame, and after a frame
        // without valid tracking, the region from the inputs stays as it is.
        if (options.roiFollowsOutput && !records.empty() && records.back().out.trackingValid != 0) {
            const TKParamOut &last = records.back().out;
            inputs.detection.szRoiRect = last.rect;
            inputs.detection.szRoiLabel = last.label;
            inputs.szRoiConfidence = last.confidence;
        }
        // The video shows a frame's own detections; the summary's few frames
        // also the last ones before them, in grey.
        const std::vector<TKObject> &current = inputs.odInfoValid != 0 ? inputs.objects : noObjects;
        // A valid result without objects also replaces the last one, so the grey boxes vanish once
        // the detector has reported nothing.
        if (inputs.odInfoValid != 0) {
            lastObjects = inputs.objects;
        }
        cv::Mat shown = WithDetections(even, current, cv::Scalar(255, 255, 255));
        TKParamOut out;
        CallTime time;
        int ret = session.Process(nv21, even.cols, even.rows, inputs, out, time);
        const double ms = time.wallMs;
        // Sums the time of the library call alone; conversion, detectors and drawing are not part
        // of the mean reported at the end.
        totalMs += ms;
        ReplayFrame record;
        record.frameNumber = frameNumber;
        record.out = out;
        // Taken right after the call, so the lines and the stop reason found in them belong to
        // this frame.
        std::vector<LibraryLine> lines = session.TakeLines();
        record.stopReason = StopReason(lines);
        logBook.Add(frameNumber, lines);
        CsvExtras extras;
        extras.stopReason = record.stopReason;
        // Frames past the end of the ground truth are left out of the scores rather than counted
        // as lost.
        if (static_cast<size_t>(frameNumber) <= truth.size()) {
            record.truth = truth[frameNumber - 1];
            FrameScore score = ScoreOutput(out, *record.truth);
            scores.push_back(score);
            record.iou = score.iou;
            extras.scored = true;
            extras.iou = score.iou;
            extras.centreError = score.centreError;
        }
        csv << CsvRow(frameNumber, ret, out, inputs, ms, extras, scored);
        records.push_back(record);
        ++modeCount[out.trackingType];

        // A touch is new on the frame where its id changes; while the id stays the same it is not
        // drawn again. An id of 0 before the first touch therefore counts as none.
        bool touchedNow = inputs.touchId != lastTouchId;
        lastTouchId = inputs.touchId;
        const TKRect *touch = touchedNow ? &inputs.touchRect : nullptr;
        const int index = static_cast<int>(records.size() - 1);
        // Drawn only for the frames the summary may keep.
        if (thumbs.Takes(index) || touch != nullptr) {
            const cv::Mat thumbFrame =
                inputs.odInfoValid != 0 ? shown : WithDetections(even, lastObjects, cv::Scalar(150, 150, 150));
            thumbs.Offer(index, thumbFrame, record, touch);
            if (touch != nullptr) {
                thumbs.Pin(thumbFrame, record, *touch);
            }
        }
        // The frame before the stop is pinned, because it still shows the box of the mode that
        // ended. A filled previousFrame means an earlier pass was completed, so records holds at
        // least two entries.
        if (!record.stopReason.empty() && !previousFrame.empty()) {
            thumbs.PinEnd(previousFrame, records[records.size() - 2], record.stopReason);
        }
        if (!record.stopReason.empty()) {
            shownReason = record.stopReason;
            // At 25 frames per second a stop at frame 100 stays on the video up to and including
            // frame 150. A newer reason replaces it at once.
            shownUntil = frameNumber + static_cast<int>(2 * source.Fps());
        }
        // Kept for the summary, which shows the last box before a mode ended.
        shown.copyTo(previousFrame);
        if (video.isOpened()) {
            // Cloned so that the video's overlay does not reach the pictures handed to the
            // summary, which can share these pixels.
            cv::Mat annotated = shown.clone();
            AnnotateExtras annotate;
            annotate.frameNumber = frameNumber;
            annotate.touch = touch;
            annotate.touchId = inputs.touchId;
            annotate.truth = record.truth ? &*record.truth : nullptr;
            annotate.reason = frameNumber <= shownUntil ? shownReason : "";
            DrawResult(annotated, out, annotate);
            video.write(annotated);
        }
        progress.Update(static_cast<int>(records.size()));
    }
    progress.Finish();
    if (options.saliencyEvery > 0) {
        notes.push_back("saliency detector: a region reported on " + std::to_string(salientReports) +
                        " frames (every " + std::to_string(options.saliencyEvery) + ")");
    }
    // Catches a range that starts past the end of the input. The code below relies on it, as it
    // reads the first and last record and divides by their number.
    if (records.empty()) {
        throw Error(options.input + ": no frames in the range " + std::to_string(options.firstFrame) + "-" +
                    (lastFrame > 0 ? std::to_string(lastFrame) : std::string("end")) + " (the input has " +
                    std::to_string(frameNumber) + ")");
    }

    // Closed before the test because buffered rows are written out on closing, so a full disk may
    // show only then.
    csv.close();
    if (!csv) {
        throw Error(csvPath + ": cannot write");
    }
    video.release();
    outputs.WriteFile(kLogName, logBook.Text());
    SummaryText summaryText;
    summaryText.title = options.title.empty() ? fs::path(options.input).filename().string() : options.title;
    summaryText.title += "  frames " + std::to_string(records.front().frameNumber) + "-" +
                         std::to_string(records.back().frameNumber) + DetectionTitle(options, scale);
    const std::string truthLine = scored ? TruthSummary(scores) : "";
    if (scored) {
        summaryText.notes.push_back("ground truth (red): " + truthLine);
    }
    int touchNo = 0;
    for (int f : scenario.TouchFrames()) {
        // Counts touches outside the replayed range too, so that a number in the picture means the
        // same touch as in the printed list.
        ++touchNo;
        if (f >= records.front().frameNumber && f <= records.back().frameNumber) {
            summaryText.touches.emplace_back(f, "touch #" + std::to_string(touchNo));
        }
    }
    summaryText.modelSeries = options.switches.Get("aiTracking") == 1;
    cv::Mat summary = SummaryPicture(summaryText, thumbs, records);
    std::vector<uint8_t> png;
    // Encoded in memory so that the picture is written through the staged outputs like the log.
    if (!cv::imencode(".png", summary, png)) {
        throw Error(outputs.Final(kSummaryName) + ": cannot encode the summary picture");
    }
    outputs.WriteFile(kSummaryName, std::string(png.begin(), png.end()));
    // Reached only when the files above were written without an exception; the video was released
    // earlier so that its file is complete by now.
    outputs.Commit();
    // Errors logged by the library do not fail the run. The warning follows the commit because it
    // points to the log at its final path.
    if (logBook.Errors() > 0) {
        std::fprintf(stderr, "votrack: warning: the library logged %d error lines (first: %s); see %s\n",
                     logBook.Errors(), logBook.FirstError().c_str(), outputs.Final(kLogName).c_str());
    }

    if (options.verbose) {
        std::printf("replayed %zu frames of %s (frames %d-%d, %dx%d)\n", records.size(), options.input.c_str(),
                    records.front().frameNumber, records.back().frameNumber, evenSize.width, evenSize.height);
        std::printf("switches: %s\n", options.switches.Describe().c_str());
        touchNo = 0;
        for (int f : scenario.TouchFrames()) {
            ++touchNo;
            std::printf("touch #%d at frame %d: %s\n", touchNo, f, RectText(*scenario.Changes().at(f).touch).c_str());
        }
        std::string modes;
        // The map is ordered by mode number, so the list does not depend on which mode came first
        // in the video.
        for (const auto &m : modeCount) {
            modes += (modes.empty() ? "" : ", ") + ModeName(m.first) + " " + std::to_string(m.second);
        }
        std::printf("frames by mode: %s\n", modes.c_str());
        for (size_t i = 0; i < records.size(); ++i) {
            if (!records[i].stopReason.empty()) {
                // The output of the stopping frame may already show the next mode, so the ended
                // one is read from the frame before. The first record has none before it and uses
                // its own.
                const int ended = i > 0 ? records[i - 1].out.trackingType : records[i].out.trackingType;
                std::printf("frame %d: %s ended by the %s\n", records[i].frameNumber, ModeName(ended).c_str(),
                            RuleText(records[i].stopReason).c_str());
            }
        }
        if (scored) {
            std::printf("ground truth: %s\n", truthLine.c_str());
        }
        std::printf("mean ProcessVoTrackingAlgo time: %.2f ms\n", totalMs / records.size());
        if (detector.Enabled()) {
            std::printf("detector: %s; ran on %d frames, %d detections, %.1f ms per run\n",
                        options.detector.Describe().c_str(), detector.Runs(), detector.Detections(), detector.MeanMs());
        }
        if (accelerator) {
            std::printf("%s\n", AcceleratorSummary(*accelerator).c_str());
        }
        for (const std::string &note : notes) {
            std::printf("note: %s\n", note.c_str());
        }
        std::printf("wrote %s\n", outputs.Final(kCsvName).c_str());
        if (options.writeVideo) {
            std::printf("wrote %s\n", outputs.Final(kVideoName).c_str());
        }
        std::printf("wrote %s\n", outputs.Final(kSummaryName).c_str());
        std::printf("wrote %s\n", outputs.Final(kLogName).c_str());
    }
}

std::vector<std::string> ReplayOutputNames()
{
    // The names include the video even for a run that does not write one, since StagedOutputs is
    // given this list whatever the options are.
    return {kCsvName, kVideoName, kSummaryName, kLogName};
}

} // namespace votrack
