/*
 * Draws the ground truth and the trackers' boxes onto the frames of a sequence, either as a row of
 * small tiles or as a video. Both entry points take the same path: FramesOf lists the images,
 * ShownRecords picks one run per tracker through StripRun, and Annotated paints a single frame
 * from them. Frame numbers count from 1 here, while records and truth are indexed from 0. Since
 * the run shown starts on frame 1, the record of frame n is found at position n - 1.
 */
#include "report/frame_strip.h"

#include "common/error.h"
#include "dataset/frame_player.h"
#include "media/annotate.h"
#include "media/frame_source.h"
#include "media/plots.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

const int kFont = cv::FONT_HERSHEY_SIMPLEX;

SequenceInfo FramesOf(const ManifestSequence &seq)
{
    SequenceInfo info;
    info.name = seq.name;
    info.dir = seq.dir;
    info.framesDir = seq.framesDir;
    // The folder is listed afresh on each call, so the images must still be where the manifest
    // says.
    info.frames = ListImages(seq.framesDir);
    return info;
}

// The records of the run the pictures show, per tracker; null when a
// tracker has none.
std::vector<const std::vector<FrameRecord> *> ShownRecords(const Evaluation &evaluation, size_t sequence)
{
    const size_t run = StripRun(evaluation.manifest.sequences[sequence]);
    std::vector<const std::vector<FrameRecord> *> records;
    for (const std::vector<Cell> &row : evaluation.cells) {
        const std::vector<RunResult> &runs = row[sequence].runs;
        // The pointers lead into the evaluation's own cells, so they hold only while it lives
        // unchanged. When StripRun finds no run it returns the number of runs, which fails this
        // test and gives null.
        records.push_back(run < runs.size() ? &runs[run].records : nullptr);
    }
    return records;
}

cv::Rect ToRect(const Box &box)
{
    // The four values are rounded separately, so the right edge can be a pixel off the rounded
    // true edge: x 10.4 and width 20.4 give 10 + 20 = 30, while 30.8 would round to 31.
    return cv::Rect(static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                    static_cast<int>(std::lround(box.width)), static_cast<int>(std::lround(box.height)));
}

void Outlined(cv::Mat &image, const std::string &text, cv::Point at, double scale, const cv::Scalar &colour)
{
    // The thick black pass goes first and the thin coloured one on top, which leaves a dark rim
    // that keeps the text legible on bright footage.
    cv::putText(image, text, at, kFont, scale, cv::Scalar(0, 0, 0), 3, cv::LINE_AA);
    cv::putText(image, text, at, kFont, scale, colour, 1, cv::LINE_AA);
}

// The frame with the ground truth and the trackers' boxes; `caption` adds
// every tracker's name (and the library's mode and confidence).
cv::Mat Annotated(const Evaluation &evaluation, size_t sequence, const SequenceInfo &info, int frame,
                  const std::vector<const std::vector<FrameRecord> *> &records, bool caption)
{
    const Manifest &m = evaluation.manifest;
    // The drawing goes onto a clone, so the image EvalFrame returned keeps its pixels.
    cv::Mat image = EvalFrame(info, frame, m.scale).clone();
    // Integer division: lines are 1 pixel thick up to a width of 639, 2 from 640 and 4 at 1280.
    const int thickness = std::max(1, image.cols / 320);
    const SequenceTruth &truth = evaluation.truths[sequence];
    const size_t index = static_cast<size_t>(frame - 1);
    // Text grows with the picture but stays at 0.4 up to a width of 400. At 640 it is 0.64, and
    // the line height is 22 * 0.64 / 0.5, rounded to 28.
    const double textScale = std::max(0.4, image.cols / 1000.0);
    const int lineHeight = static_cast<int>(std::lround(22 * textScale / 0.5));
    std::vector<std::pair<std::string, cv::Scalar>> lines{
        {truth.Present(index) ? "ground truth" : "ground truth: target absent", GroundTruthColour()}};
    for (size_t t = 0; t < records.size(); ++t) {
        const cv::Scalar colour = TrackerColour(m.trackers[t].key);
        const FrameRecord *record = nullptr;
        // A tracker without a run, or with records that end before this frame, gets no box but
        // keeps its line in the caption.
        if (records[t] != nullptr && frame - 1 < static_cast<int>(records[t]->size())) {
            record = &(*records[t])[static_cast<size_t>(frame - 1)];
        }
        if (record != nullptr && record->hasBox) {
            cv::rectangle(image, ToRect(record->box), colour, thickness, cv::LINE_AA);
        }
        std::string text = m.trackers[t].name;
        if (record != nullptr && record->library) {
            char fields[96];
            std::snprintf(fields, sizeof(fields), ": %s %.2f", ModeName(record->mode).c_str(), record->confidence);
            text += fields;
        } else if (record != nullptr && !record->hasBox) {
            text += ": lost";
        }
        lines.emplace_back(text, colour);
    }
    // Last, so that no tracker's box hides it.
    if (truth.Present(index)) {
        cv::rectangle(image, ToRect(truth.boxes[index]), GroundTruthColour(), thickness, cv::LINE_AA);
    }
    if (caption) {
        // On a pale panel, so every tracker's colour reads on any footage.
        int widest = 0;
        for (const auto &line : lines) {
            int baseline = 0;
            widest = std::max(widest, cv::getTextSize(line.first, kFont, textScale, 1, &baseline).width);
        }
        // Cut to the picture, because taking a region that reaches outside a cv::Mat throws.
        const cv::Rect panel = cv::Rect(0, 0, widest + 14, lineHeight * static_cast<int>(lines.size()) + 10) &
                               cv::Rect(0, 0, image.cols, image.rows);
        // The region shares its pixels with the image, so the blend below changes the image in
        // place. White footage becomes 0.3 * 255 + 0.7 * 245 = 248, and black about 172.
        cv::Mat area = image(panel);
        cv::addWeighted(area, 0.3, cv::Mat(area.size(), area.type(), cv::Scalar(245, 245, 245)), 0.7, 0.0, area);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The ground truth's caption line gets a darker ink for the pale panel; its box keeps
            // the usual colour.
            const cv::Scalar ink = lines[i].second == GroundTruthColour() ? cv::Scalar(0, 150, 170) : lines[i].second;
            cv::putText(image, lines[i].first, cv::Point(6, lineHeight * static_cast<int>(i + 1)), kFont, textScale,
                        ink, std::max(1, static_cast<int>(textScale * 2)), cv::LINE_AA);
        }
    }
    Outlined(image, "#" + std::to_string(frame), cv::Point(6, image.rows - 8), textScale, cv::Scalar(255, 255, 255));
    return image;
}

} // namespace

size_t StripRun(const ManifestSequence &sequence)
{
    for (size_t r = 0; r < sequence.runs.size(); ++r) {
        if (sequence.runs[r].firstFrame == 1) {
            return r;
        }
    }
    // One past the last index stands for "none"; callers must compare it with the number of runs
    // before using it.
    return sequence.runs.size();
}

cv::Mat FrameStrip(const Evaluation &evaluation, size_t sequence, int count, int height)
{
    const ManifestSequence &seq = evaluation.manifest.sequences[sequence];
    const SequenceInfo info = FramesOf(seq);
    const auto records = ShownRecords(evaluation, sequence);
    // At least one tile, and no more tiles than frames, so no frame is repeated.
    count = std::max(1, std::min(count, seq.frames));
    std::vector<cv::Mat> tiles;
    for (int k = 0; k < count; ++k) {
        // Spreads the tiles so that the first and last frames are included: 5 tiles of 100 frames
        // show 1, 26, 51, 75 and 100. A single tile is handled apart, since count - 1 would divide
        // by zero.
        const int frame = count == 1 ? 1 : 1 + static_cast<int>(std::lround(k * (seq.frames - 1.0) / (count - 1)));
        cv::Mat image = Annotated(evaluation, sequence, info, frame, records, false);
        cv::Mat tile;
        const int width = std::max(1, static_cast<int>(std::lround(image.cols * height / double(image.rows))));
        cv::resize(image, tile, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        if (!tiles.empty()) {
            // The gap must have the tiles' height and pixel type, or hconcat refuses to join them.
            tiles.push_back(cv::Mat(height, 4, CV_8UC3, cv::Scalar(255, 255, 255)));
        }
        tiles.push_back(tile);
    }
    cv::Mat strip;
    cv::hconcat(tiles, strip);
    return strip;
}

void WriteComparisonVideo(const Evaluation &evaluation, size_t sequence, const std::string &path)
{
    const ManifestSequence &seq = evaluation.manifest.sequences[sequence];
    const SequenceInfo info = FramesOf(seq);
    const auto records = ShownRecords(evaluation, sequence);
    cv::VideoWriter writer;
    for (int frame = 1; frame <= seq.frames; ++frame) {
        cv::Mat image = Annotated(evaluation, sequence, info, frame, records, true);
        // Opened on the first frame, because the size of the video is known only once a picture
        // has been drawn. The folder of the path must already exist.
        if (!writer.isOpened() &&
            !writer.open(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, image.size())) {
            throw Error(path + ": cannot write the video");
        }
        writer.write(image);
    }
}

} // namespace votrack
