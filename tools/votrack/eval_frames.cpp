/*
 * Loads a sequence's frames one by one, scales and crops them to even sides, and hands each to a
 * callback as BGR and NV21, along with the rounding that turns a truth box into a start box.
 */
#include "eval_frames.h"

#include "error.h"
#include "frame_scale.h"
#include "media/image_completeness.h"
#include "nv21.h"

#include <cmath>

namespace votrack {

// The shift is added after rounding: x = 10.6 with dx = 3 gives 14. It moves the box without
// resizing it.
cv::Rect StartRect(const Box &truth, StartShift shift)
{
    return cv::Rect(static_cast<int>(std::lround(truth.x)) + shift.dx,
                    static_cast<int>(std::lround(truth.y)) + shift.dy,
                    std::max(1, static_cast<int>(std::lround(truth.width))),
                    std::max(1, static_cast<int>(std::lround(truth.height))));
}

cv::Mat EvalFrame(const DatasetSequence &info, int frameNumber, double scale)
{
    // Frame numbers count from 1, the vector from 0.
    if (frameNumber < 1 || frameNumber > static_cast<int>(info.frames.size())) {
        throw Error(info.framesDir + ": no frame " + std::to_string(frameNumber));
    }
    const std::string &path = info.frames[static_cast<size_t>(frameNumber - 1)];
    cv::Mat frame = ReadImageFile(path);
    cv::Mat even = EvenCrop(ScaleFrame(frame, scale));
    if (even.empty()) {
        throw Error(info.framesDir + ": frames are too small");
    }
    return even;
}

void PlayFrames(const DatasetSequence &info, int firstFrame, int lastFrame, double scale, const FrameFn &onFrame)
{
    // One buffer serves all frames, so a callback that wants to keep the NV21 data must copy it.
    std::vector<uint8_t> nv21;
    cv::Size size;
    for (int frameNumber = firstFrame; frameNumber <= lastFrame; ++frameNumber) {
        cv::Mat even = EvalFrame(info, frameNumber, scale);
        if (frameNumber == firstFrame) {
            size = even.size();
        } else if (even.size() != size) {
            throw Error(info.frames[static_cast<size_t>(frameNumber - 1)] + ": frame size differs from frame " +
                        std::to_string(firstFrame));
        }
        BgrToNv21(even, nv21);
        onFrame(frameNumber, even, nv21);
    }
}

} // namespace votrack
