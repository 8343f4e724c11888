#include "eval/protocols/detection_protocol.h"

#include "eval/protocols/start_shifts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace votrack {

std::string DetectionProtocol::Describe() const
{
    char text[200];
    std::snprintf(text, sizeof(text),
                  "detection protocol: the jittered ground truth every %d frames (jitter %.3g, misses %.3g, seed %u, "
                  "label %d)",
                  every, jitter, missRate, seed, label);
    return text;
}

std::vector<DetectorFrame> DetectionSchedule(const DetectionProtocol &protocol, const std::string &sequenceName,
                                             const std::vector<Box> &truth, int frames)
{
    // One stream per sequence, so adding or reordering sequences changes
    // nothing; FNV-1a of the name, the same on every platform.
    uint32_t nameHash = 2166136261U;
    for (unsigned char c : sequenceName) {
        nameHash = (nameHash ^ c) * 16777619U;
    }
    std::seed_seq seed{protocol.seed, nameHash};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);

    std::vector<DetectorFrame> schedule(static_cast<size_t>(std::max(frames, 0)));
    for (int i = 0; i < frames && i < static_cast<int>(truth.size()); i += protocol.every) {
        DetectorFrame &frame = schedule[static_cast<size_t>(i)];
        frame.ran = true;
        // Every draw is made on every detector frame, so the misses do not
        // shift the jitter of later frames.
        const double miss = uniform(random);
        const double dx = normal(random), dy = normal(random), dw = normal(random), dh = normal(random);
        const Box &t = truth[static_cast<size_t>(i)];
        // No detector sees a target that is absent (its box is empty).
        if ((i > 0 && miss < protocol.missRate) || t.width <= 0 || t.height <= 0) {
            continue;
        }
        Box box;
        box.width = t.width * std::exp(protocol.jitter * dw);
        box.height = t.height * std::exp(protocol.jitter * dh);
        const double cx = t.x + t.width / 2 + protocol.jitter * t.width * dx;
        const double cy = t.y + t.height / 2 + protocol.jitter * t.height * dy;
        box.x = cx - box.width / 2;
        box.y = cy - box.height / 2;
        frame.box = box;
    }
    return schedule;
}

std::optional<cv::Rect> DetectionRect(const DetectorFrame &frame, const cv::Size &size)
{
    if (!frame.box) {
        return std::nullopt;
    }
    cv::Rect rect = StartRect(*frame.box) & cv::Rect(0, 0, size.width, size.height);
    if (rect.width < 1 || rect.height < 1) {
        return std::nullopt;
    }
    return rect;
}

} // namespace votrack
