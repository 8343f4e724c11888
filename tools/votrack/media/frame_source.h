// Frames of a replay or an evaluation: a video file, or a folder of images
// taken in natural name order (2.jpg before 10.jpg). Every frame must have
// the size of the first; a frame that cannot be read, or whose size
// differs, throws Error naming the file.
#ifndef VOTRACK_FRAME_SOURCE_H
#define VOTRACK_FRAME_SOURCE_H

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>
#include <vector>

namespace votrack {

// Image files (by extension) of a folder in natural order; Error when the
// folder cannot be listed or holds none.
std::vector<std::string> ListImages(const std::string &dir);

// Natural order: digit runs compare as numbers.
bool NaturalLess(const std::string &a, const std::string &b);

class FrameSource {
public:
    // Opens `path` (video file or folder) and reads its first frame, so a
    // broken input fails here, before any output is written.
    explicit FrameSource(const std::string &path);

    // Next frame (1-based number in frameNumber); false at the end.
    bool Next(cv::Mat &frame, int &frameNumber);

    // Frame count if known (folders exactly, videos as the container says), else 0.
    int CountHint() const { return mCountHint; }
    bool ExactCount() const { return !mIsVideo; }
    cv::Size Size() const { return mSize; }
    double Fps() const { return mFps; }
    const std::string &Path() const { return mPath; }

private:
    bool ReadRaw(cv::Mat &frame, std::string &name);

    std::string mPath;
    bool mIsVideo = false;
    cv::VideoCapture mVideo;
    std::vector<std::string> mFiles;
    size_t mNextFile = 0;
    int mFramesRead = 0;
    int mCountHint = 0;
    double mFps = 25.0;
    cv::Size mSize;
    cv::Mat mFirst; // the frame read while opening, handed out by the first Next
    bool mFirstPending = false;
};

} // namespace votrack

#endif // VOTRACK_FRAME_SOURCE_H
