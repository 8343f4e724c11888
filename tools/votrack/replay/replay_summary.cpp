/*
 * Condenses a run into one picture: a head of title, notes and stop reasons, a strip of annotated
 * frames, a confidence chart and its legend. During the run ThumbKeeper collects a bounded set of
 * small crops, and Pick later chooses among them for the strip. SummaryPicture then builds the
 * strip first, because its width sets that of the other parts, and lets MarkStops add to the chart
 * before the legend is taken from it. The records must not be empty and must be in frame order.
 */
#include "replay/replay_summary.h"

#include "analysis/two_sided.h"
#include "host/host_session_log.h"
#include "media/annotate.h"
#include "media/plots.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace votrack {
namespace {

constexpr size_t kStripFrames = 5;
constexpr int kThumbWidth = 360;
constexpr double kMaxUpscale = 3.0;
constexpr size_t kMaxThumbs = 64;
// A crop around the target is shown when its window is under this share of
// the frame's height.
constexpr double kSmallTarget = 0.7;
constexpr int kGap = 8;
const cv::Scalar kInk(30, 30, 30);
const cv::Scalar kStopColour(0, 120, 255); // orange
const cv::Scalar kNeuralShade(40, 40, 220);
const cv::Scalar kSaliencyLimit(160, 40, 160);
constexpr double kSaliencyScoreLimit = 3.0; // the saliency state's confident score
const int kFont = cv::FONT_HERSHEY_SIMPLEX;

// The library's own box comes first, then the ground truth, then the touch. With none of them
// MakeThumb shows the whole frame.
std::optional<cv::Rect2d> TargetOf(const ReplayFrame &record, const TKRect *touch)
{
    const TKParamOut &out = record.out;
    if (out.trackingValid != 0 && out.rect.width > 0 && out.rect.height > 0) {
        return cv::Rect2d(out.rect.x, out.rect.y, out.rect.width, out.rect.height);
    }
    if (record.truth) {
        return record.truth;
    }
    if (touch != nullptr) {
        return cv::Rect2d(touch->x, touch->y, touch->width, touch->height);
    }
    return std::nullopt;
}

void PutText(cv::Mat &image, const std::string &text, cv::Point at, double scale, const cv::Scalar &colour)
{
    cv::putText(image, text, at, kFont, scale, colour, 1, cv::LINE_AA);
}

// The tile of a thumbnail: the picture with its boxes and two caption lines below it.
cv::Mat Tile(const Thumb &t)
{
    // A copy of a cv::Mat shares its pixels, so the boxes are drawn on a clone and the stored
    // thumbnail stays unmarked.
    cv::Mat picture = t.image.clone();
    AnnotateExtras extras;
    extras.frameNumber = t.frameNumber;
    extras.touch = t.touched ? &t.touch : nullptr;
    extras.scale = t.scale;
    extras.origin = t.origin;
    extras.compact = true;
    extras.caption = false;
    cv::Rect2d truth;
    if (t.record.truth) {
        truth = *t.record.truth;
        extras.truth = &truth;
    }
    DrawResult(picture, t.record.out, extras);
    cv::Mat tile(picture.rows + 46, picture.cols, CV_8UC3, cv::Scalar(255, 255, 255));
    picture.copyTo(tile(cv::Rect(0, 0, picture.cols, picture.rows)));
    const TKParamOut &out = t.record.out;
    PutText(tile, ResultCaption(out, t.frameNumber, true), cv::Point(2, picture.rows + 18), 0.55,
            out.trackingType == TK_TRACKING_NONE ? kInk : ModeColour(out.trackingType) * 0.7);
    std::string second;
    if (!t.record.stopReason.empty()) {
        second = "ended: " + StopRule(t.record.stopReason);
    }
    // The note set by PinEnd tells of the following frame and replaces the record's own reason.
    // Crop mark and IoU are appended to either, as in "ended: ...  (crop)  iou 0.71".
    if (!t.endNote.empty()) {
        second = t.endNote;
    }
    if (t.cropped) {
        second += std::string(second.empty() ? "" : "  ") + "(crop)";
    }
    if (t.record.iou) {
        char text[32];
        std::snprintf(text, sizeof(text), "%siou %.2f", second.empty() ? "" : "  ", *t.record.iou);
        second += text;
    }
    PutText(tile, second, cv::Point(2, picture.rows + 38), 0.45, kInk);
    return tile;
}

// First frame of the run of equal modes that ends just before index `stop`.
size_t RunStart(const std::vector<ReplayFrame> &records, size_t stop)
{
    // With the modes A A B B and a stop of 4, the run is that of index 3 and its start is 2. A
    // stop of 0 gives 0.
    size_t last = stop > 0 ? stop - 1 : 0;
    size_t first = last;
    while (first > 0 && records[first - 1].out.trackingType == records[last].out.trackingType) {
        --first;
    }
    return first;
}

// A horizontal line from two points, used for the limits in the chart.
PlotSeries Level(const std::string &name, double x0, double x1, double y, const cv::Scalar &colour)
{
    PlotSeries line;
    line.name = name;
    line.x = {x0, x1};
    line.y = {y, y};
    line.colour = colour;
    line.thickness = 1;
    return line;
}

// A row of legend entries under the chart, so that no legend lies over a curve.
cv::Mat LegendRow(const std::vector<PlotSeries> &series, const std::vector<PlotShade> &shades, int width)
{
    cv::Mat row(26, width, CV_8UC3, cv::Scalar(255, 255, 255));
    int x = 70;
    std::map<std::string, bool> shown;
    for (const PlotSeries &s : series) {
        // Several stops by one rule add limit lines of the same name, and only the first of them
        // gets an entry.
        if (s.name.empty() || shown[s.name]) {
            continue;
        }
        shown[s.name] = true;
        cv::line(row, cv::Point(x, 13), cv::Point(x + 24, 13), s.colour, 2, cv::LINE_AA);
        PutText(row, s.name, cv::Point(x + 30, 18), 0.45, kInk);
        int baseline = 0;
        x += 48 + cv::getTextSize(s.name, kFont, 0.45, 1, &baseline).width;
    }
    if (!shades.empty()) {
        // The patch is a view into the row, so blending into it paints the row itself. The tint is
        // mixed in at a quarter over white.
        cv::Mat patch = row(cv::Rect(x, 5, 24, 16));
        cv::Mat tint(patch.size(), patch.type(), kNeuralShade);
        cv::addWeighted(patch, 0.75, tint, 0.25, 0, patch);
        PutText(row, "neural tracker in charge", cv::Point(x + 30, 18), 0.45, kInk);
    }
    return row;
}

} // namespace

Thumb MakeThumb(const cv::Mat &frame, const ReplayFrame &record, const TKRect *touch)
{
    Thumb thumb;
    thumb.frameNumber = record.frameNumber;
    thumb.record = record;
    thumb.touched = touch != nullptr;
    thumb.touch = touch ? *touch : TKRect{};
    cv::Rect region(0, 0, frame.cols, frame.rows);
    std::optional<cv::Rect2d> target = TargetOf(record, touch);
    // A window five times the target's larger side, of the frame's proportions,
    // when that is markedly smaller than the frame.
    const int window = target ? std::max(96, static_cast<int>(5 * std::max(target->width, target->height))) : 0;
    // In a frame of 640x480 a target of 40x30 gives a window of 200, below the 336 that 0.7 of the
    // height allows, so the crop is 266x200. A target of 80x60 gives 400 and keeps the whole
    // frame.
    if (target && window < kSmallTarget * frame.rows) {
        int height = window;
        int width = std::min(frame.cols, height * frame.cols / std::max(1, frame.rows));
        int x = static_cast<int>(target->x + target->width / 2 - width / 2.0);
        int y = static_cast<int>(target->y + target->height / 2 - height / 2.0);
        // Near a border the window is shifted inwards instead of cut, so its size holds. Width and
        // height do not exceed the frame's, which keeps the upper bounds of the clamps from going
        // below zero.
        region = cv::Rect(std::clamp(x, 0, frame.cols - width), std::clamp(y, 0, frame.rows - height), width, height);
        thumb.cropped = region.size() != frame.size();
    }
    // A point of the frame lies at (point - origin) * scale in the thumbnail; Tile hands both
    // values to DrawResult so that boxes in frame pixels land on the crop.
    thumb.origin = cv::Point2d(region.x, region.y);
    // A crop 266 pixels wide is enlarged about 1.35 times to 360. One of 72 would need 5 times, is
    // held to 3 and ends up 216 wide.
    thumb.scale = std::min(kMaxUpscale, static_cast<double>(kThumbWidth) / region.width);
    cv::resize(frame(region), thumb.image, cv::Size(), thumb.scale, thumb.scale,
               thumb.scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return thumb;
}

void ThumbKeeper::Offer(int index, const cv::Mat &frame, const ReplayFrame &record, const TKRect *touch)
{
    if (!Takes(index)) {
        return;
    }
    mThumbs.push_back(MakeThumb(frame, record, touch));
    // On reaching 64 every second thumbnail is dropped, which leaves 32 at twice the spacing, and
    // the stride doubles along with it. Memory thus stays bounded however long the run, while the
    // kept frames still span it from the start.
    if (mThumbs.size() >= kMaxThumbs) {
        std::vector<Thumb> kept;
        for (size_t i = 0; i < mThumbs.size(); i += 2) {
            kept.push_back(std::move(mThumbs[i]));
        }
        mThumbs.swap(kept);
        mStride *= 2;
    }
}

void ThumbKeeper::Pin(const cv::Mat &frame, const ReplayFrame &record, const TKRect &touch)
{
    // Only the first touch is kept; later calls change nothing.
    if (!mPinned) {
        mPinned = MakeThumb(frame, record, &touch);
    }
}

void ThumbKeeper::PinEnd(const cv::Mat &frame, const ReplayFrame &record, const std::string &reason)
{
    // Likewise only the first end of a mode. The frame and record passed are those before the
    // stop, hence the wording of the note.
    if (!mEnd) {
        mEnd = MakeThumb(frame, record, nullptr);
        mEnd->endNote = "next frame ended: " + StopRule(reason);
    }
}

// The pointers lead into this keeper and hold only while it lives and is not changed. The count is
// unsigned and drops by one each for the pinned touch and the end, so it must be at least 2 when
// both are set.
std::vector<const Thumb *> ThumbKeeper::Pick(size_t count) const
{
    std::vector<const Thumb *> picked;
    std::vector<const Thumb *> pool;
    if (mPinned) {
        picked.push_back(&*mPinned);
        --count;
    }
    for (const Thumb &t : mThumbs) {
        // Leaves out what came before the touch, and the touched frame itself, which is already
        // picked.
        if (!mPinned || t.frameNumber > mPinned->frameNumber) {
            pool.push_back(&t);
        }
    }
    if (mEnd) {
        // The last frame tracked before a rule ended the mode, in its place in time.
        --count;
        // The end frame may also be among the regular thumbnails and would then appear twice.
        pool.erase(std::remove_if(pool.begin(), pool.end(),
                                  [&](const Thumb *t) { return t->frameNumber == mEnd->frameNumber; }),
                   pool.end());
    }
    // With an empty pool n is 0 and the loop is skipped, so nothing is divided by it.
    size_t n = std::min(count, pool.size());
    for (size_t i = 0; i < n; ++i) {
        size_t index = 0;
        if (mPinned) {
            // Ten thumbnails and n = 4 give the indices 1, 4, 6 and 9. As n is not larger than the
            // pool, the quotient is at least 1 and the index does not wrap below 0.
            index = (i + 1) * pool.size() / n - 1; // evenly after the touch, ending on the last frame
        } else {
            // Ten thumbnails and n = 5 give 0, 2, 4, 6 and 9. A single pick is handled apart
            // because n - 1 would be a zero divisor.
            index = n == 1 ? 0 : i * (pool.size() - 1) / (n - 1); // the first and the last included
        }
        picked.push_back(pool[index]);
    }
    if (mEnd) {
        picked.push_back(&*mEnd);
        // The end was appended last but may precede other picks, even the touch. Without it the
        // list is already in order of time.
        std::stable_sort(picked.begin(), picked.end(),
                         [](const Thumb *a, const Thumb *b) { return a->frameNumber < b->frameNumber; });
    }
    return picked;
}

namespace {

// The strip of frames, at least 1000 pixels wide.
cv::Mat FrameStrip(const ThumbKeeper &thumbs)
{
    std::vector<cv::Mat> tiles;
    for (const Thumb *t : thumbs.Pick(kStripFrames)) {
        tiles.push_back(Tile(*t));
    }
    int stripHeight = 0, stripWidth = kGap;
    for (const cv::Mat &tile : tiles) {
        stripHeight = std::max(stripHeight, tile.rows);
        stripWidth += tile.cols + kGap;
    }
    // Five tiles of 360 pixels make 8 + 5 * 368 = 1848. The minimum leaves room for the chart and
    // the text when tiles are few or narrow.
    stripWidth = std::max(stripWidth, 1000);
    cv::Mat strip(stripHeight + 2 * kGap, stripWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    int x = kGap;
    for (const cv::Mat &tile : tiles) {
        tile.copyTo(strip(cv::Rect(x, kGap, tile.cols, tile.rows)));
        x += tile.cols + kGap;
    }

    return strip;
}

// Confidence per frame, with the mode of each frame as a band, the neural
// tracker's spells shaded and the touches marked.
PlotLayout ConfidencePlot(const SummaryText &text, const std::vector<ReplayFrame> &records, int width)
{
    PlotLayout plot;
    plot.title = "confidence per frame";
    plot.xLabel = "frame";
    plot.yLabel = "confidence";
    plot.size = cv::Size(width, 360);
    plot.xMin = records.front().frameNumber;
    // A run of one frame still gets an axis one frame wide instead of an empty range.
    plot.xMax = std::max(records.back().frameNumber, records.front().frameNumber + 1);
    plot.xTicks = 10;
    double maxConfidence = 1.0;
    PlotSeries confidence;
    confidence.name = "confidence";
    confidence.colour = cv::Scalar(60, 60, 60);
    PlotSeries overlap;
    overlap.name = "overlap with the ground truth";
    overlap.colour = kTruthColour;
    overlap.thickness = 1;
    bool saliency = false;
    bool scored = false;
    for (const ReplayFrame &r : records) {
        confidence.x.push_back(r.frameNumber);
        confidence.y.push_back(r.out.confidence);
        maxConfidence = std::max(maxConfidence, static_cast<double>(r.out.confidence));
        // A frame without a score (the target absent) breaks the overlap line.
        overlap.x.push_back(r.frameNumber);
        overlap.y.push_back(r.iou ? *r.iou : std::numeric_limits<double>::quiet_NaN());
        scored = scored || r.iou.has_value();
        saliency = saliency || r.out.trackingType == TK_TRACKING_SALIENCY;
    }
    // Confidences above 1 get five percent of headroom: a highest value of 2 gives 2.1. A saliency
    // frame raises the top to at least 3.3 further down, so that its limit line is visible.
    plot.yMax = maxConfidence > 1.0 ? maxConfidence * 1.05 : 1.0;
    plot.series.push_back(confidence);
    if (scored) {
        plot.series.push_back(overlap);
        plot.yLabel = "confidence, overlap";
    }
    if (saliency) {
        plot.yMax = std::max(plot.yMax, kSaliencyScoreLimit * 1.1);
        plot.series.push_back(
            Level("saliency score limit 3.0", plot.xMin, plot.xMax, kSaliencyScoreLimit, kSaliencyLimit));
    }
    // The frames the neural tracker was in charge, as one shade per spell.
    for (size_t i = 0; text.modelSeries && i < records.size(); ++i) {
        if (records[i].out.modelRunState != 2 || (records[i].out.trackingType != TK_TRACKING_SMART_ZOOM &&
                                                  records[i].out.trackingType != TK_TRACKING_DETECTION)) {
            continue;
        }
        size_t j = i;
        while (j + 1 < records.size() && records[j + 1].out.modelRunState == 2) {
            ++j;
        }
        // Half a frame on each side gives a spell of one frame a visible width: frame 7 is shaded
        // from 6.5 to 7.5.
        plot.shades.push_back(PlotShade{records[i].frameNumber - 0.5, records[j].frameNumber + 0.5, kNeuralShade});
        i = j;
    }
    // Keyed by mode, so a mode that returns several times has one entry in the band legend.
    std::map<int, bool> modesSeen;
    for (size_t i = 0; i < records.size();) {
        size_t j = i;
        while (j + 1 < records.size() && records[j + 1].out.trackingType == records[i].out.trackingType) {
            ++j;
        }
        int type = records[i].out.trackingType;
        // With the same half-frame edges the bands of successive frames meet without a gap: frames
        // 1 to 4 end at 4.5, where the band from frame 5 begins.
        plot.bands.push_back(PlotBand{records[i].frameNumber - 0.5, records[j].frameNumber + 0.5, ModeColour(type)});
        modesSeen[type] = true;
        i = j + 1;
    }
    for (const auto &mode : modesSeen) {
        plot.bandLegend.emplace_back(ModeName(mode.first), ModeColour(mode.first));
    }
    for (const auto &touch : text.touches) {
        plot.markers.push_back(PlotMarker{static_cast<double>(touch.first), touch.second, cv::Scalar(0, 170, 230)});
    }
    return plot;
}

// Where a rule ended a mode: a marker, and the limit of a rule that compared
// the confidence drawn over the run it ended. Returns the reasons, one line each.
std::vector<std::string> MarkStops(const std::vector<ReplayFrame> &records, PlotLayout &plot)
{
    std::vector<std::string> reasons;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].stopReason.empty()) {
            continue;
        }
        reasons.push_back(records[i].stopReason);
        // The number counts the stops so far, this one included, and ties the marker in the chart
        // to its line in the head.
        const std::string label = "end " + std::to_string(reasons.size());
        plot.markers.push_back(PlotMarker{static_cast<double>(records[i].frameNumber), label, kStopColour});
        double limit = 0.0;
        // A reason without a confidence limit gets the marker alone.
        if (ConfidenceLimit(records[i].stopReason, limit)) {
            const std::string rule = StopRule(records[i].stopReason);
            char name[96];
            std::snprintf(name, sizeof(name), "limit of the %s rule", rule.c_str());
            // For a run over frames 10 to 19 that is stopped on frame 20, the line goes from 9.5
            // to 19.5, over the frames of the ended mode and not the stop itself.
            plot.series.push_back(Level(name, records[RunStart(records, i)].frameNumber - 0.5,
                                        records[i].frameNumber - 0.5, limit, kStopColour));
        }
        reasons.back() = label + " at frame " + std::to_string(records[i].frameNumber) + ": " + reasons.back();
    }
    return reasons;
}

} // namespace

cv::Mat SummaryPicture(const SummaryText &text, const ThumbKeeper &thumbs, const std::vector<ReplayFrame> &records)
{
    const cv::Mat strip = FrameStrip(thumbs);
    const int stripWidth = strip.cols;
    PlotLayout plot = ConfidencePlot(text, records, stripWidth);
    const std::vector<std::string> reasons = MarkStops(records, plot);
    // Copied after MarkStops has added its limit lines and before the names are cleared, since
    // LegendRow skips series without a name.
    std::vector<PlotSeries> legend = plot.series;
    for (PlotSeries &s : plot.series) {
        s.name.clear(); // listed under the chart instead
    }
    cv::Mat chart = DrawLinePlot(plot);
    cv::Mat legendRow = LegendRow(legend, plot.shades, stripWidth);

    // Title, notes and the reasons, one line each.
    std::vector<std::string> lines = text.notes;
    // Of nine reasons six are listed, followed by "... and 3 more in frames.csv".
    const size_t shownReasons = std::min<size_t>(reasons.size(), 6);
    lines.insert(lines.end(), reasons.begin(), reasons.begin() + static_cast<long>(shownReasons));
    if (reasons.size() > shownReasons) {
        lines.push_back("... and " + std::to_string(reasons.size() - shownReasons) + " more in frames.csv");
    }
    cv::Mat head(40 + 22 * static_cast<int>(lines.size()), stripWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    PutText(head, text.title, cv::Point(kGap, 28), 0.75, kInk);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The notes come first in the list, so an index past them is a reason or the closing
        // count, and both take the stop colour.
        const bool isReason = i >= text.notes.size();
        PutText(head, lines[i], cv::Point(kGap, 54 + 22 * static_cast<int>(i)), 0.5,
                isReason ? kStopColour * 0.8 : (i < text.notes.size() ? kTruthColour * 0.8 : kInk));
    }

    cv::Mat summary;
    // Joining vertically requires equal width and type, which is why each part is made from
    // stripWidth.
    cv::vconcat(std::vector<cv::Mat>{head, strip, chart, legendRow}, summary);
    return summary;
}

} // namespace votrack
