/*
 * Turns one library result into coloured boxes and caption text on an image. DrawResult leads: it
 * draws the truth, touch, result and prediction boxes through DrawBox and then the captions, so
 * text lies over the boxes. Boxes stay in the library's coordinates until Scaled maps them to the
 * drawn image with the scale and origin of AnnotateExtras. ResultCaption only builds text, so it
 * can serve callers that draw nothing.
 */
#include "media/annotate.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace votrack {
namespace {

// The origin is subtracted before scaling because it is in library coordinates too. With origin
// (100, 50) and scale 0.5, a 60x40 box at (140, 90) becomes 30x20 at (20, 20).
cv::Rect Scaled(const cv::Rect2d &r, const AnnotateExtras &extras)
{
    const double s = extras.scale;
    return cv::Rect(static_cast<int>(std::lround((r.x - extras.origin.x) * s)),
                    static_cast<int>(std::lround((r.y - extras.origin.y) * s)),
                    static_cast<int>(std::lround(r.width * s)), static_cast<int>(std::lround(r.height * s)));
}

cv::Rect2d Box(const TKRect &r)
{
    return cv::Rect2d(r.x, r.y, r.width, r.height);
}

// `origin` is the left end of the text's baseline, as in cv::putText, so the dark backing reaches
// up from it by the text height and down past it by the baseline depth.
void Caption(cv::Mat &frame, const std::string &text, cv::Point origin, double fontScale, const cv::Scalar &colour)
{
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, fontScale, 1, &baseline);
    cv::Rect back(origin.x, origin.y - size.height - 4, size.width + 6, size.height + baseline + 6);
    // The backing is cut to the frame, because taking a region that reaches outside a Mat throws.
    // If nothing of it is left, the text is skipped as well.
    back &= cv::Rect(0, 0, frame.cols, frame.rows);
    if (back.area() <= 0) {
        return;
    }
    cv::Mat region = frame(back);
    cv::Mat dark(region.size(), region.type(), cv::Scalar(0, 0, 0));
    // `region` shares its pixels with `frame`, so the blend darkens the frame itself: a channel of
    // 200 becomes 80. It has to come before putText, or the text would be darkened too.
    cv::addWeighted(region, 0.4, dark, 0.6, 0, region);
    cv::putText(frame, text, cv::Point(origin.x + 3, origin.y), cv::FONT_HERSHEY_SIMPLEX, fontScale, colour, 1,
                cv::LINE_AA);
}

// Label and model in charge while detection or smart-zoom tracking reports.
std::string DetectionCaption(const TKParamOut &out, bool compact)
{
    if (out.trackingType != TK_TRACKING_SMART_ZOOM && out.trackingType != TK_TRACKING_DETECTION) {
        return "";
    }
    const std::string model = out.modelRunState == 1   ? "KCF"
                              : out.modelRunState == 2 ? "AI"
                                                       : "model " + std::to_string(out.modelRunState);
    return (compact ? " L" : "  label ") + std::to_string(out.label) + (compact ? " " : "  ") + model;
}

} // namespace

std::string ModeName(int trackingType)
{
    switch (trackingType) {
        case TK_TRACKING_NONE:
            return "none";
        case TK_TRACKING_SMART_ZOOM:
            return "smart-zoom";
        case TK_TRACKING_DETECTION:
            return "detection";
        case TK_TRACKING_MOTION:
            return "motion";
        case TK_TRACKING_TOUCH:
            return "touch";
        case TK_TRACKING_SALIENCY:
            return "saliency";
        default:
            return "type " + std::to_string(trackingType);
    }
}

// Scalars are in BGR order, so (255, 80, 40) is mostly blue. A type without a case gets grey, just
// as ModeName gives it "type N".
cv::Scalar ModeColour(int trackingType)
{
    switch (trackingType) {
        case TK_TRACKING_SMART_ZOOM:
            return cv::Scalar(255, 200, 0); // cyan-blue
        case TK_TRACKING_DETECTION:
            return cv::Scalar(255, 80, 40); // blue
        case TK_TRACKING_MOTION:
            return cv::Scalar(0, 150, 255); // orange
        case TK_TRACKING_TOUCH:
            return cv::Scalar(60, 220, 60); // green
        case TK_TRACKING_SALIENCY:
            return cv::Scalar(220, 60, 220); // magenta
        default:
            return cv::Scalar(160, 160, 160);
    }
}

// A namespace-level const is private to its source file by default; the extern declaration in the
// header is what lets other files link to this one.
const cv::Scalar kTruthColour(40, 40, 255); // red

std::string ResultCaption(const TKParamOut &out, int frameNumber, bool compact)
{
    char text[200];
    if (compact) {
        // snprintf cuts a caption that would overrun the buffer. The temporary strings behind the
        // c_str() calls live until the whole call ends, so the pointers stay valid.
        std::snprintf(text, sizeof(text), "#%d %s %.2f%s", frameNumber, ModeName(out.trackingType).c_str(),
                      out.confidence, DetectionCaption(out, true).c_str());
    } else {
        std::snprintf(text, sizeof(text), "frame %d  %s%s  conf %.3f  cnt %d%s%s", frameNumber,
                      ModeName(out.trackingType).c_str(), DetectionCaption(out, false).c_str(), out.confidence,
                      out.trackCnt, out.nearBorder ? "  near-border" : "", out.lowConfidence ? "  low-confidence" : "");
    }
    return text;
}

void DrawBox(cv::Mat &frame, const cv::Rect2d &box, const AnnotateExtras &extras, const cv::Scalar &colour,
             int thickness)
{
    cv::rectangle(frame, Scaled(box, extras), colour, thickness, cv::LINE_AA);
}

void DrawResult(cv::Mat &frame, const TKParamOut &out, const AnnotateExtras &extras)
{
    const double s = extras.scale;
    // Thins the line on small images but never below 1: scale 1 gives 2, scale 0.4 gives
    // lround(1.2) = 1.
    const int thickness = std::max(1, static_cast<int>(std::lround(2 * std::min(1.0, s * 1.5))));
    cv::Scalar colour = ModeColour(out.trackingType);

    if (extras.truth != nullptr) {
        DrawBox(frame, *extras.truth, extras, kTruthColour, 1);
    }
    if (extras.touch != nullptr) {
        DrawBox(frame, Box(*extras.touch), extras, cv::Scalar(0, 230, 255), 1);
    }
    // A result box needs both the valid flag and a positive size; the predictions below are drawn
    // whether or not it passes.
    bool hasBox = out.trackingValid != 0 && out.rect.width > 0 && out.rect.height > 0;
    if (hasBox) {
        DrawBox(frame, Box(out.rect), extras, colour, thickness);
    }
    // The count comes from the library's output, so it is clamped before it bounds the loop over
    // predictRects.
    int predictions = std::clamp(out.predictNum, 0, TK_PREDICT_NUM);
    for (int i = 0; i < predictions; ++i) {
        DrawBox(frame, Box(out.predictRects[i]), extras, colour * 0.6, 1);
    }

    // Text grows with the frame between fixed limits. A frame 1050 pixels wide gives a font scale
    // of 0.75 and a line height of 32, which puts the "ended:" line at y = 68.
    double fontScale = extras.compact ? 0.45 : std::clamp(frame.cols / 1400.0, 0.45, 0.9);
    const int lineHeight = static_cast<int>(24 * fontScale / 0.6) + 2;
    if (extras.caption) {
        Caption(frame, ResultCaption(out, extras.frameNumber, extras.compact), cv::Point(4, lineHeight), fontScale,
                out.trackingType == TK_TRACKING_NONE ? cv::Scalar(230, 230, 230) : colour);
        if (!extras.reason.empty()) {
            Caption(frame, "ended: " + extras.reason, cv::Point(4, 2 * lineHeight + 4), fontScale * 0.85,
                    cv::Scalar(80, 200, 255));
        }
    }
    if (extras.touch != nullptr && !extras.compact) {
        char text[32];
        std::snprintf(text, sizeof(text), "touch #%d", extras.touchId);
        cv::Rect t = Scaled(Box(*extras.touch), extras);
        // The label sits 4 pixels above the touch box, but its baseline stays at 12 or lower on
        // the image, so a touch at the top edge keeps a readable label.
        Caption(frame, text, cv::Point(t.x, std::max(12, t.y - 4)), fontScale * 0.8, cv::Scalar(0, 230, 255));
    }
}

} // namespace votrack
