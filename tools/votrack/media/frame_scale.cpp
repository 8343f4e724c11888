/*
 * Resizes frames and works out the scale that brings them within the neural trackers' side limit.
 * ScaledSize does the rounding for both ScaleFrame and FitNeuralLimit, so the size that is checked
 * is the size that is produced.
 */
#include "media/frame_scale.h"

#include "ai/ai_pre_process.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include <cmath>

namespace votrack {

cv::Size ScaledSize(const cv::Size &size, double scale)
{
    if (scale == 1.0) {
        return size;
    }
    return cv::Size(static_cast<int>(std::lround(size.width * scale)),
                    static_cast<int>(std::lround(size.height * scale)));
}

cv::Mat ScaleFrame(const cv::Mat &frame, double scale)
{
    // At scale 1 the result shares its pixels with `frame`, so drawing on one changes the other.
    if (scale == 1.0) {
        return frame;
    }
    cv::Mat scaled;
    cv::resize(frame, scaled, ScaledSize(frame.size(), scale), 0, 0, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return scaled;
}

const int kNeuralFrameLimit = Tracking::kAiMaxFrameSide;

bool FitsNeuralLimit(const cv::Size &size)
{
    return size.width <= kNeuralFrameLimit && size.height <= kNeuralFrameLimit;
}

double FitNeuralLimit(const cv::Size &source, double scale)
{
    const cv::Size size = ScaledSize(source, scale);
    if (FitsNeuralLimit(size)) {
        return scale;
    }
    return scale * std::min(static_cast<double>(kNeuralFrameLimit) / size.width,
                            static_cast<double>(kNeuralFrameLimit) / size.height);
}

std::string NeuralLimitError(const std::string &input, const cv::Size &size, const std::string &tracker)
{
    const std::string limit = std::to_string(kNeuralFrameLimit);
    return input + ": frames of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
           " are larger than the " + limit + " x " + limit + " that " + tracker +
           " takes; give --scale fit to scale them to fit";
}

} // namespace votrack
