/*
 * Composes the picture for the live window from a frame and the current state. The tracking result
 * is drawn first, then the drag box, then rows of text over darkened strips. The text is stacked
 * upward from the bottom edge, with a running row counter placing each line.
 */
#include "live/live_overlay.h"

#include "media/annotate.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <sstream>
#include <vector>

namespace votrack {
namespace {

void Line(cv::Mat &image, const std::string &text, int row, const cv::Scalar &colour, double scale)
{
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &baseline);
    // This is the text's baseline, and row 0 is the lowest. In an image 720 high with text 12
    // high, row 0 sits at 712 and row 1 at 690.
    const int y = image.rows - 8 - row * (size.height + 10);
    cv::Rect back(0, y - size.height - 5, std::min(image.cols, size.width + 10), size.height + baseline + 9);
    // Long texts or small frames can push a strip past the edge, and taking a region outside the
    // image would throw.
    back &= cv::Rect(0, 0, image.cols, image.rows);
    if (back.area() > 0) {
        cv::Mat region = image(back);
        cv::Mat dark(region.size(), region.type(), cv::Scalar(0, 0, 0));
        // The region shares the image's pixels, so the blend lands in the picture itself: a value
        // of 200 becomes 70.
        cv::addWeighted(region, 0.35, dark, 0.65, 0, region);
    }
    cv::putText(image, text, cv::Point(5, y), cv::FONT_HERSHEY_SIMPLEX, scale, colour, 1, cv::LINE_AA);
}

// Words of `text` in lines no wider than `width` pixels.
std::vector<std::string> Wrap(const std::string &text, int width, double scale)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        int baseline = 0;
        // A single word wider than the limit stays whole on its own line, and no empty line is
        // pushed before it.
        if (!line.empty() && cv::getTextSize(longer, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &baseline).width > width) {
            lines.push_back(line);
            line = "   " + word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

cv::Mat LiveOverlay(const cv::Mat &frame, const LiveState &state)
{
    // Copying a Mat only shares its pixels; without the clone the drawing would stay in the frame
    // that the caller keeps for stepping back and hands to the library again.
    cv::Mat shown = frame.clone();
    AnnotateExtras extras;
    extras.frameNumber = state.frameNumber;
    // Declared outside the block because extras holds a pointer to it until DrawResult has run.
    TKRect touch{};
    if (state.touch) {
        touch = *state.touch;
        extras.touch = &touch;
        extras.touchId = state.touchId;
    }
    if (state.truth) {
        extras.truth = &*state.truth;
    }
    DrawResult(shown, state.out, extras);
    if (state.drag) {
        cv::rectangle(shown, *state.drag, cv::Scalar(0, 230, 255), 1, cv::LINE_AA);
    }
    // Text grows with the frame between two limits: 0.4 up to 440 pixels wide, 0.5 at 550, 0.7
    // from 770.
    const double scale = std::clamp(shown.cols / 1100.0, 0.4, 0.7);
    const cv::Scalar grey(220, 220, 220);
    std::string switches = std::string("detector ") + (state.detector ? "on" : "off") + " (d)   saliency " +
                           (state.saliency ? "on" : "off") + " (s)" + (state.paused ? "   PAUSED" : "") +
                           (state.atEnd ? "   end of input" : "");
    int row = 0;
    Line(shown, "drag: touch   space: pause   arrows: step   q: quit", row++, grey, scale * 0.9);
    Line(shown, switches, row++, grey, scale);
    // Without a message no row is used up, and the reason moves down into its place.
    if (!state.message.empty()) {
        Line(shown, state.message, row++, cv::Scalar(80, 200, 255), scale);
    }
    // Bottom up: the reason's last line first, so that it reads top down.
    std::vector<std::string> reason =
        Wrap("tracking ended: " + (state.reason.empty() ? std::string("-") : state.reason), shown.cols - 14, scale);
    for (auto line = reason.rbegin(); line != reason.rend(); ++line) {
        Line(shown, *line, row++, cv::Scalar(80, 200, 255), scale);
    }
    return shown;
}

} // namespace votrack
