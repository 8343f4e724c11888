/*
 * Delivers the frames of a video or an image folder one by one as 8-bit BGR of a constant size.
 * The constructor tells the two kinds apart, reads the first frame through ReadRaw and keeps it,
 * and the first Next hands it out. Later calls to Next read through ReadRaw, check the size and
 * then count the frame. ReadRaw itself moves the position in the input but leaves mFramesRead
 * alone.
 */
#include "media/frame_source.h"

#include "common/error.h"
#include "media/image_completeness.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

bool IsImageName(const fs::path &path)
{
    std::string ext = path.extension().string();
    // Lowercasing lets "A.JPG" match. The lambda takes unsigned char because std::tolower is
    // undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char *const kExtensions[] = {".jpg",  ".jpeg", ".png", ".bmp", ".tif", ".tiff",
                                              ".webp", ".ppm",  ".pgm", ".pnm", ".jp2"};
    for (const char *known : kExtensions) {
        if (ext == known) {
            return true;
        }
    }
    return false;
}

std::string SizeText(const cv::Size &size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

} // namespace

// Walks both names together, comparing digit runs as numbers and other characters one by one.
// "img2" sorts before "img10" because its run has fewer digits.
bool NaturalLess(const std::string &a, const std::string &b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) {
                ++ei;
            }
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) {
                ++ej;
            }
            // Compare the digit runs as numbers: strip leading zeros, then length, then digits.
            size_t zi = i, zj = j;
            // Stops one short of the run's end, so "000" keeps a single zero and still counts as a
            // number.
            while (zi + 1 < ei && a[zi] == '0') {
                ++zi;
            }
            while (zj + 1 < ej && b[zj] == '0') {
                ++zj;
            }
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare correctly as text. Nothing is converted to an integer, so a very long run
            // cannot overflow.
            if (ei - zi != ej - zj) {
                return ei - zi < ej - zj;
            }
            int cmp = a.compare(zi, ei - zi, b, zj, ej - zj);
            if (cmp != 0) {
                return cmp < 0;
            }
            if (ei - i != ej - j) {
                return ei - i < ej - j; // "01" before "001"
            }
            i = ei;
            j = ej;
        } else {
            // At least one of the two characters is not a digit here, so equal characters are both
            // non-digits and stepping by one cannot split a digit run.
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    // One name is used up, so the one with less left comes first: "a" before "ab". Equal names
    // give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

std::vector<std::string> ListImages(const std::string &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        throw Error(dir + ": cannot list the folder (" + ec.message() + ")");
    }
    for (const fs::directory_entry &entry : it) {
        std::error_code typeError;
        // An entry whose type cannot be queried counts as no regular file and is passed over
        // instead of ending the listing.
        if (entry.is_regular_file(typeError) && IsImageName(entry.path())) {
            names.push_back(entry.path().filename().string());
        }
    }
    if (names.empty()) {
        throw Error(dir + ": no image files in the folder");
    }
    // A directory iterator has no defined order, so the frame order rests entirely on this sort.
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    for (const std::string &name : names) {
        paths.push_back((fs::path(dir) / name).string());
    }
    return paths;
}

FrameSource::FrameSource(const std::string &path) : mPath(path)
{
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        throw Error(path + ": no such file or folder");
    }
    if (fs::is_directory(status)) {
        mFiles = ListImages(path);
        mCountHint = static_cast<int>(mFiles.size());
    } else {
        mIsVideo = true;
        // Opening the file plainly first separates one that cannot be opened from one that opens
        // but cannot be decoded, and each gets its own message.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            throw Error(path + ": cannot open the file");
        }
        probe.close();
        if (!mVideo.open(path, cv::CAP_FFMPEG) || !mVideo.isOpened()) {
            throw Error(path + ": not a video that OpenCV can decode");
        }
        double count = mVideo.get(cv::CAP_PROP_FRAME_COUNT);
        // The count is whatever the container claims. Zero, negative, NaN or huge values become 0,
        // meaning unknown, and the upper bound also keeps the cast within int.
        mCountHint = (count > 0 && count < 1e9) ? static_cast<int>(count) : 0;
        double fps = mVideo.get(cv::CAP_PROP_FPS);
        // An implausible or NaN rate is dropped, leaving mFps at its default of 25.
        if (fps > 0 && fps < 1000 && std::isfinite(fps)) {
            mFps = fps;
        }
    }
    std::string name;
    if (!ReadRaw(mFirst, name)) {
        throw Error(path + ": " + (mIsVideo ? "the video holds no frame that can be decoded" : "no frame"));
    }
    mSize = mFirst.size();
    mFirstPending = true;
}

bool FrameSource::ReadRaw(cv::Mat &frame, std::string &name)
{
    if (mIsVideo) {
        if (!mVideo.read(frame) || frame.empty()) {
            return false;
        }
        // The frame being read is not counted yet, hence the + 1: while the constructor reads,
        // mFramesRead is 0 and the name says frame 1.
        name = mPath + " (frame " + std::to_string(mFramesRead + 1) + ")";
    } else {
        if (mNextFile >= mFiles.size()) {
            return false;
        }
        name = mFiles[mNextFile++];
        frame = ReadImageFile(name);
    }
    // ReadImageFile already returns 8-bit BGR, so this conversion matters for video frames in
    // other formats.
    if (frame.type() != CV_8UC3) {
        cv::Mat converted;
        if (frame.channels() == 1) {
            cv::cvtColor(frame, converted, cv::COLOR_GRAY2BGR);
        } else if (frame.channels() == 4) {
            cv::cvtColor(frame, converted, cv::COLOR_BGRA2BGR);
        } else {
            throw Error(name + ": unsupported pixel format");
        }
        if (converted.depth() != CV_8U) {
            converted.convertTo(converted, CV_8U);
        }
        frame = converted;
    }
    return true;
}

bool FrameSource::Next(cv::Mat &frame, int &frameNumber)
{
    // The first frame needs no size check, since mSize was taken from it. Releasing mFirst leaves
    // the caller's Mat holding the pixels. A caller that keeps a frame across calls should clone
    // it, because a video read may reuse the buffer of the Mat passed in.
    if (mFirstPending) {
        mFirstPending = false;
        frame = mFirst;
        mFirst.release();
        frameNumber = ++mFramesRead;
        return true;
    }
    std::string name;
    if (!ReadRaw(frame, name)) {
        return false;
    }
    if (frame.size() != mSize) {
        throw Error(name + ": frame size " + SizeText(frame.size()) + " differs from the first frame's " +
                    SizeText(mSize));
    }
    frameNumber = ++mFramesRead;
    return true;
}

} // namespace votrack
