/*
 * Reads image files and refuses JPEG and PNG files that lack their end mark. ReadImageFile asks
 * IncompleteImageReason first and decodes only when it gets an empty string. The check reads just
 * the first and last bytes of the file and tells the format from its leading bytes, not from its
 * extension.
 */
#include "media/image_completeness.h"

#include "common/error.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace votrack {
namespace {

// Writers may pad a file after its end mark; a tail this long holds the mark
// of any file we have met.
constexpr std::streamoff kTailBytes = 4096;

bool ReadHeadAndTail(const std::string &path, std::vector<unsigned char> &head, std::vector<unsigned char> &tail)
{
    // Opening at the end makes tellg give the file size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    const std::streamoff size = file.tellg();
    // Eight bytes are enough for the longer signature, PNG's. In a short file head and tail
    // overlap, and in an empty one both are empty and match no format.
    head.resize(static_cast<size_t>(std::min<std::streamoff>(size, 8)));
    file.seekg(0);
    file.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    const std::streamoff tailSize = std::min(size, kTailBytes);
    tail.resize(static_cast<size_t>(tailSize));
    file.seekg(size - tailSize);
    file.read(reinterpret_cast<char *>(tail.data()), static_cast<std::streamsize>(tail.size()));
    // A failed seek or read leaves the stream in a failed state that later calls do not clear, so
    // this one test covers all the steps above.
    return static_cast<bool>(file);
}

bool StartsWith(const std::vector<unsigned char> &bytes, const unsigned char *prefix, size_t n)
{
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

} // namespace

std::string IncompleteImageReason(const std::string &path)
{
    std::vector<unsigned char> head, tail;
    if (!ReadHeadAndTail(path, head, tail)) {
        return ""; // unreadable files are the decoder's to report
    }
    static const unsigned char kJpeg[] = {0xFF, 0xD8};
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (StartsWith(head, kJpeg, sizeof(kJpeg))) {
        // The last bytes other than padding (zeros, blanks) must be EOI, FF D9.
        size_t end = tail.size();
        while (end > 0 &&
               (tail[end - 1] == 0x00 || tail[end - 1] == ' ' || tail[end - 1] == '\n' || tail[end - 1] == '\r')) {
            --end;
        }
        // A tail ending in FF D9 00 00 0A loses three padding bytes and passes. The `end < 2` test
        // comes first so that a tail of nothing but padding is not indexed below zero.
        if (end < 2 || tail[end - 2] != 0xFF || tail[end - 1] != 0xD9) {
            return "the JPEG ends before its end-of-image marker (truncated?)";
        }
        return "";
    }
    if (StartsWith(head, kPng, sizeof(kPng))) {
        static const char kIend[] = "IEND";
        // The mark is searched for across the tail, not expected at its very end, because a
        // checksum follows the chunk name and padding may follow that. The + 4 leaves out the
        // literal's terminating zero.
        const auto found = std::search(tail.begin(), tail.end(), kIend, kIend + 4);
        if (found == tail.end()) {
            return "the PNG ends before its IEND chunk (truncated?)";
        }
    }
    return "";
}

cv::Mat ReadImageFile(const std::string &path)
{
    const std::string incomplete = IncompleteImageReason(path);
    if (!incomplete.empty()) {
        throw Error(path + ": " + incomplete);
    }
    cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
    if (image.empty()) {
        throw Error(path + ": cannot read the image");
    }
    return image;
}

} // namespace votrack
