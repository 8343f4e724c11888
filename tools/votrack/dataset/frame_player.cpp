/*
 * Loads the frames of a sequence and plays them one by one to a callback. PlayFrames gets each
 * image from EvalFrame, compares its size with the first one, converts it to NV21 and calls
 * onFrame before it reads the next; an Error ends the playback, after the callbacks already made.
 */
#include "dataset/frame_player.h"

#include "common/error.h"
#include "media/frame_scale.h"
#include "media/image_completeness.h"
#include "media/nv21.h"

#include <cmath>

namespace votrack {

cv::Mat EvalFrame(const SequenceInfo &info, int frameNumber, double scale)
{
    if (frameNumber < 1 || frameNumber > static_cast<int>(info.frames.size())) {
        throw Error(info.framesDir + ": no frame " + std::to_string(frameNumber));
    }
    // Frame numbers start at 1 and the list at 0, so frame 1 is frames[0].
    const std::string &path = info.frames[static_cast<size_t>(frameNumber - 1)];
    cv::Mat frame = ReadImageFile(path);
    cv::Mat even = EvenCrop(ScaleFrame(frame, scale));
    if (even.empty()) {
        throw Error(info.framesDir + ": frames are too small");
    }
    return even;
}

void PlayFrames(const SequenceInfo &info, int firstFrame, int lastFrame, double scale, const FrameFn &onFrame)
{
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
        // One buffer serves all frames, so a callback that needs the bytes later must copy them.
        BgrToNv21(even, nv21);
        onFrame(frameNumber, even, nv21);
    }
}

} // namespace votrack
