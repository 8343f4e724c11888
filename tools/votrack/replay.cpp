#include "replay.h"

#include "accelerator.h"
#include "annotate.h"
#include "error.h"
#include "frame_scale.h"
#include "frame_source.h"
#include "host_session.h"
#include "nv21.h"
#include "plots.h"
#include "progress.h"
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

namespace fs = std::filesystem;

namespace votrack {
namespace {

constexpr const char *kCsvName = "frames.csv";
constexpr const char *kVideoName = "annotated.avi";
constexpr const char *kSummaryName = "summary.png";
constexpr int kStripFrames = 5;
constexpr int kThumbWidth = 320;
constexpr size_t kMaxThumbs = 64;

struct FrameRecord {
    int frameNumber;
    TKParamOut out;
};

// A small picture of a frame with its result, for the summary strip.
struct Thumb {
    int frameNumber;
    cv::Mat image;
    TKParamOut out;
    bool touched;
    TKRect touch;
    double scale;
};

// Keeps evenly spaced thumbnails of a stream of unknown length: every
// stride-th frame, halving the set and doubling the stride when it is full.
class ThumbKeeper {
public:
    // Whether Offer keeps the frame of this index.
    bool Takes(int index) const { return index % mStride == 0; }

    void Offer(int index, const cv::Mat &frame, const TKParamOut &out, int frameNumber, const TKRect *touch)
    {
        if (!Takes(index)) {
            return;
        }
        Thumb thumb;
        thumb.frameNumber = frameNumber;
        thumb.scale = std::min(1.0, static_cast<double>(kThumbWidth) / frame.cols);
        cv::resize(frame, thumb.image, cv::Size(), thumb.scale, thumb.scale, cv::INTER_AREA);
        thumb.out = out;
        thumb.touched = touch != nullptr;
        thumb.touch = touch ? *touch : TKRect{};
        mThumbs.push_back(std::move(thumb));
        if (mThumbs.size() >= kMaxThumbs) {
            std::vector<Thumb> kept;
            for (size_t i = 0; i < mThumbs.size(); i += 2) {
                kept.push_back(std::move(mThumbs[i]));
            }
            mThumbs.swap(kept);
            mStride *= 2;
        }
    }
    // The frame of the first touch is kept whatever the stride.
    void Pin(const cv::Mat &frame, const TKParamOut &out, int frameNumber, const TKRect &touch)
    {
        if (!mPinned.image.empty()) {
            return;
        }
        mPinned.frameNumber = frameNumber;
        mPinned.scale = std::min(1.0, static_cast<double>(kThumbWidth) / frame.cols);
        cv::resize(frame, mPinned.image, cv::Size(), mPinned.scale, mPinned.scale, cv::INTER_AREA);
        mPinned.out = out;
        mPinned.touched = true;
        mPinned.touch = touch;
    }

    // Up to `count` thumbnails: the first touch (when there is one), then
    // frames spread evenly over the rest of the run, the last included.
    std::vector<const Thumb *> Pick(size_t count) const
    {
        std::vector<const Thumb *> picked;
        std::vector<const Thumb *> pool;
        if (!mPinned.image.empty()) {
            picked.push_back(&mPinned);
            --count;
        }
        for (const Thumb &t : mThumbs) {
            if (mPinned.image.empty() || t.frameNumber > mPinned.frameNumber) {
                pool.push_back(&t);
            }
        }
        size_t n = std::min(count, pool.size());
        for (size_t i = 0; i < n; ++i) {
            size_t index = 0;
            if (!mPinned.image.empty()) {
                index = (i + 1) * pool.size() / n - 1; // evenly after the touch, ending on the last frame
            } else {
                index = n == 1 ? 0 : i * (pool.size() - 1) / (n - 1); // the first and the last included
            }
            picked.push_back(pool[index]);
        }
        return picked;
    }

private:
    std::vector<Thumb> mThumbs;
    Thumb mPinned{};
    int mStride = 1;
};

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
    cv::Mat shown = frame.clone();
    DrawDetections(shown, objects, 1.0, colour);
    return shown;
}

std::string DetectionTitle(const ReplayOptions &options)
{
    std::string text;
    if (options.scale != 1.0) {
        char scale[32];
        std::snprintf(scale, sizeof(scale), "  scaled x%g", options.scale);
        text += scale;
    }
    if (options.detector.Enabled()) {
        text += "  detector: " + options.detector.Describe();
    }
    return text;
}

// While detection or smart-zoom tracking reports, which model was in charge:
// 1 for the neural tracker, 0 for the correlation filter.
void AddModelSeries(const std::vector<FrameRecord> &records, PlotLayout &plot)
{
    PlotSeries series;
    series.name = "neural tracker in charge";
    series.colour = cv::Scalar(40, 40, 220);
    series.thickness = 1;
    for (const FrameRecord &r : records) {
        if (r.out.trackingType == 1 || r.out.trackingType == 2) {
            series.x.push_back(r.frameNumber);
            series.y.push_back(r.out.modelRunState == 2 ? 1.0 : 0.0);
        }
    }
    if (!series.x.empty()) {
        plot.series.push_back(series);
    }
}

cv::Mat SummaryPicture(const ReplayOptions &options, const ThumbKeeper &thumbs, const std::vector<FrameRecord> &records)
{
    // Strip of frames.
    std::vector<const Thumb *> picked = thumbs.Pick(kStripFrames);
    const int gap = 6;
    int stripHeight = 0, stripWidth = 0;
    for (const Thumb *t : picked) {
        stripHeight = std::max(stripHeight, t->image.rows);
        stripWidth += t->image.cols + gap;
    }
    stripWidth = std::max(stripWidth + gap, 900);
    cv::Mat strip(stripHeight + 2 * gap, stripWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    int x = gap;
    for (const Thumb *t : picked) {
        cv::Mat tile = t->image.clone();
        AnnotateExtras extras;
        extras.frameNumber = t->frameNumber;
        extras.touch = t->touched ? &t->touch : nullptr;
        extras.scale = t->scale;
        extras.compact = true;
        DrawResult(tile, t->out, extras);
        tile.copyTo(strip(cv::Rect(x, gap, tile.cols, tile.rows)));
        x += tile.cols + gap;
    }

    // Confidence per frame, with the mode of each frame as a band.
    PlotLayout plot;
    plot.title = "confidence per frame";
    plot.xLabel = "frame";
    plot.yLabel = "confidence";
    plot.size = cv::Size(stripWidth, 340);
    plot.xMin = records.front().frameNumber;
    plot.xMax = std::max(records.back().frameNumber, records.front().frameNumber + 1);
    plot.xTicks = 10;
    double maxConfidence = 1.0;
    PlotSeries series;
    series.name = "confidence";
    series.colour = cv::Scalar(60, 60, 60);
    for (const FrameRecord &r : records) {
        series.x.push_back(r.frameNumber);
        series.y.push_back(r.out.confidence);
        maxConfidence = std::max(maxConfidence, static_cast<double>(r.out.confidence));
    }
    plot.yMax = maxConfidence > 1.0 ? maxConfidence * 1.05 : 1.0;
    plot.series.push_back(series);
    if (options.switches.Get("aiTracking") == 1) {
        AddModelSeries(records, plot);
    }
    std::map<int, bool> modesSeen;
    for (size_t i = 0; i < records.size();) {
        size_t j = i;
        while (j + 1 < records.size() && records[j + 1].out.trackingType == records[i].out.trackingType) {
            ++j;
        }
        int type = records[i].out.trackingType;
        plot.bands.push_back(PlotBand{records[i].frameNumber - 0.5, records[j].frameNumber + 0.5, ModeColour(type)});
        modesSeen[type] = true;
        i = j + 1;
    }
    for (const auto &mode : modesSeen) {
        plot.bandLegend.emplace_back(ModeName(mode.first), ModeColour(mode.first));
    }
    int touchNo = 0;
    for (int frame : options.scenario.TouchFrames()) {
        ++touchNo;
        if (frame >= records.front().frameNumber && frame <= records.back().frameNumber) {
            plot.markers.push_back(
                PlotMarker{static_cast<double>(frame), "touch #" + std::to_string(touchNo), cv::Scalar(0, 170, 230)});
        }
    }
    cv::Mat chart = DrawLinePlot(plot);

    // Title line.
    cv::Mat title(34, stripWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    std::string text = fs::path(options.input).filename().string() + "  frames " +
                       std::to_string(records.front().frameNumber) + "-" + std::to_string(records.back().frameNumber) +
                       DetectionTitle(options);
    cv::putText(title, text, cv::Point(gap, 23), cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(30, 30, 30), 1, cv::LINE_AA);

    cv::Mat summary;
    cv::vconcat(std::vector<cv::Mat>{title, strip, chart}, summary);
    return summary;
}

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
    const cv::Size scaledSize = ScaledSize(source.Size(), options.scale);
    cv::Size evenSize(scaledSize.width & ~1, scaledSize.height & ~1);
    if (evenSize.width < 2 || evenSize.height < 2) {
        throw Error(options.input + ": frames of " + std::to_string(source.Size().width) + "x" +
                    std::to_string(source.Size().height) + " are too small");
    }
    // Notes go into the closing report, so that stderr holds nothing but a
    // progress bar or one error line.
    std::vector<std::string> notes;
    if (scaledSize != source.Size()) {
        notes.push_back("frames of " + std::to_string(source.Size().width) + "x" +
                        std::to_string(source.Size().height) + " are scaled to " + std::to_string(scaledSize.width) +
                        "x" + std::to_string(scaledSize.height));
    }
    if (evenSize != scaledSize) {
        notes.push_back("frames are " + std::to_string(scaledSize.width) + "x" + std::to_string(scaledSize.height) +
                        "; the library gets " + std::to_string(evenSize.width) + "x" + std::to_string(evenSize.height) +
                        " (NV21 needs an even size, the last column/row is dropped)");
    }
    int lastFrame = options.lastFrame;
    if (options.maxFrames > 0) {
        int byCount = options.firstFrame + options.maxFrames - 1;
        lastFrame = lastFrame > 0 ? std::min(lastFrame, byCount) : byCount;
    }
    for (int frame : options.scenario.TouchFrames()) {
        if (frame < options.firstFrame) {
            throw UsageError("a touch at frame " + std::to_string(frame) + " lies before the first replayed frame " +
                             std::to_string(options.firstFrame));
        }
        int known = source.CountHint();
        if ((lastFrame > 0 && frame > lastFrame) || (lastFrame == 0 && known > 0 && frame > known)) {
            notes.push_back("the touch at frame " + std::to_string(frame) + " is never reached");
        }
    }
    if (!options.scenario.HasTouch() && options.scenario.Empty() && !options.detector.Enabled() &&
        options.saliencyEvery == 0) {
        notes.push_back("no touch and no scenario given: the library only saw frames");
    }

    StagedOutputs outputs(options.outDir);
    std::string csvPath = outputs.Stage(kCsvName);
    std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc);
    if (!csv) {
        throw Error(csvPath + ": cannot write");
    }
    csv << CsvHeader();

    cv::VideoWriter video;
    if (options.writeVideo) {
        std::string videoPath = outputs.Stage(kVideoName);
        video.open(videoPath, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), source.Fps(),
                   evenSize);
        if (!video.isOpened()) {
            throw Error(videoPath + ": cannot open the video writer");
        }
    }

    int total = source.CountHint();
    if (total > 0) {
        int last = lastFrame > 0 ? std::min(lastFrame, total) : total;
        total = std::max(0, last - options.firstFrame + 1);
    } else if (lastFrame > 0) {
        total = lastFrame - options.firstFrame + 1;
    }
    Progress progress("replay", total, options.progress && Progress::StderrIsTerminal());

    DetectorRun detector(options.detector);
    HostSession session(options.deviceDir, options.switches, static_cast<int>(source.Fps() + 0.5));
    std::shared_ptr<SoftAiv::SoftAivContext> accelerator;
    if (options.accelerator) {
        accelerator = MakeAccelerator(evenSize.width, evenSize.height);
        TKAivBuffer buffers[TK_AIV_BUFFER_NUM];
        accelerator->CopyBuffersTo(buffers);
        session.UseAccelerator(accelerator, buffers);
    }
    ScenarioCursor cursor(options.scenario);
    ThumbKeeper thumbs;
    std::vector<FrameRecord> records;
    std::vector<uint8_t> nv21;
    std::map<int, int> modeCount;
    double totalMs = 0.0;
    int lastTouchId = 0;
    std::vector<TKObject> lastObjects; // the host's last detector result
    const std::vector<TKObject> noObjects;
    SaliencyDetector saliency(options.saliencyEvery);
    int salientReports = 0;

    cv::Mat frame;
    int frameNumber = 0;
    while (source.Next(frame, frameNumber)) {
        if (frameNumber < options.firstFrame) {
            continue;
        }
        if (lastFrame > 0 && frameNumber > lastFrame) {
            break;
        }
        cv::Mat even = EvenCrop(ScaleFrame(frame, options.scale));
        BgrToNv21(even, nv21);
        HostInputs inputs = cursor.At(frameNumber);
        std::optional<TKObject> salient = saliency.Apply(even, static_cast<int>(records.size()), inputs);
        detector.Apply(static_cast<int>(records.size()), even, inputs);
        if (salient) {
            // The library sees the frame already converted, without the drawing.
            ++salientReports;
            DrawSalientRegion(even, *salient);
        }
        if (options.roiFollowsOutput && !records.empty() && records.back().out.trackingValid != 0) {
            const TKParamOut &last = records.back().out;
            inputs.detection.szRoiRect = last.rect;
            inputs.detection.szRoiLabel = last.label;
            inputs.szRoiConfidence = last.confidence;
        }
        // The video shows a frame's own detections; the summary's few frames
        // also the last ones before them, in grey.
        const std::vector<TKObject> &current = inputs.odInfoValid != 0 ? inputs.objects : noObjects;
        if (inputs.odInfoValid != 0) {
            lastObjects = inputs.objects;
        }
        cv::Mat shown = WithDetections(even, current, cv::Scalar(255, 255, 255));
        TKParamOut out;
        double ms = 0.0;
        int ret = session.Process(nv21, even.cols, even.rows, inputs, out, ms);
        totalMs += ms;
        csv << CsvRow(frameNumber, ret, out, inputs, ms);
        records.push_back(FrameRecord{frameNumber, out});
        ++modeCount[out.trackingType];

        bool touchedNow = inputs.touchId != lastTouchId;
        lastTouchId = inputs.touchId;
        const TKRect *touch = touchedNow ? &inputs.touchRect : nullptr;
        const int index = static_cast<int>(records.size() - 1);
        // Drawn only for the frames the summary may keep.
        if (thumbs.Takes(index) || touch != nullptr) {
            const cv::Mat thumbFrame =
                inputs.odInfoValid != 0 ? shown : WithDetections(even, lastObjects, cv::Scalar(150, 150, 150));
            thumbs.Offer(index, thumbFrame, out, frameNumber, touch);
            if (touch != nullptr) {
                thumbs.Pin(thumbFrame, out, frameNumber, *touch);
            }
        }
        if (video.isOpened()) {
            cv::Mat annotated = shown.clone();
            AnnotateExtras extras;
            extras.frameNumber = frameNumber;
            extras.touch = touch;
            extras.touchId = inputs.touchId;
            DrawResult(annotated, out, extras);
            video.write(annotated);
        }
        progress.Update(static_cast<int>(records.size()));
    }
    progress.Finish();
    if (options.saliencyEvery > 0) {
        notes.push_back("saliency detector: a region reported on " + std::to_string(salientReports) +
                        " frames (every " + std::to_string(options.saliencyEvery) + ")");
    }
    if (records.empty()) {
        throw Error(options.input + ": no frames in the range " + std::to_string(options.firstFrame) + "-" +
                    (lastFrame > 0 ? std::to_string(lastFrame) : std::string("end")) + " (the input has " +
                    std::to_string(frameNumber) + ")");
    }

    csv.close();
    if (!csv) {
        throw Error(csvPath + ": cannot write");
    }
    video.release();
    cv::Mat summary = SummaryPicture(options, thumbs, records);
    std::vector<uint8_t> png;
    if (!cv::imencode(".png", summary, png)) {
        throw Error(outputs.Final(kSummaryName) + ": cannot encode the summary picture");
    }
    outputs.WriteFile(kSummaryName, std::string(png.begin(), png.end()));
    outputs.Commit();

    if (options.verbose) {
        std::printf("replayed %zu frames of %s (frames %d-%d, %dx%d)\n", records.size(), options.input.c_str(),
                    records.front().frameNumber, records.back().frameNumber, evenSize.width, evenSize.height);
        std::printf("switches: %s\n", options.switches.Describe().c_str());
        int touchNo = 0;
        for (int f : options.scenario.TouchFrames()) {
            ++touchNo;
            std::printf("touch #%d at frame %d: %s\n", touchNo, f,
                        RectText(*options.scenario.Changes().at(f).touch).c_str());
        }
        std::string modes;
        for (const auto &m : modeCount) {
            modes += (modes.empty() ? "" : ", ") + ModeName(m.first) + " " + std::to_string(m.second);
        }
        std::printf("frames by mode: %s\n", modes.c_str());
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
    }
}

} // namespace votrack
