/*
 * Checks that image files cut short are recognised by their missing end mark. A random image is
 * encoded in three formats, whole or damaged copies are written to a scratch folder, and
 * IncompleteImageReason is asked about each path. An empty answer means that nothing was found
 * missing.
 */
#include "media/image_completeness.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace votrack;

namespace {

std::vector<unsigned char> Encoded(const char *extension)
{
    cv::Mat image(48, 64, CV_8UC3);
    // Noise compresses badly, so the encoded files are long and a cut at half falls inside the
    // picture data.
    cv::randu(image, 0, 255);
    std::vector<unsigned char> bytes;
    cv::imencode(extension, image, bytes);
    return bytes;
}

TEST(ImageCompletenessTest, TruncatedJpegAndPngAreTold)
{
    const fs::path dir = fs::temp_directory_path() / ("votrack-complete-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::vector<unsigned char> jpeg = Encoded(".jpg"), png = Encoded(".png"), bmp = Encoded(".bmp");
    std::vector<unsigned char> padded = jpeg;
    // Bytes after the end mark are harmless, so looking at just the last two bytes of a JPEG would
    // not be enough.
    padded.insert(padded.end(), {0, 0, '\n'});
    // A JPEG ends with a two-byte marker, which "two-short" removes exactly. A PNG ends with a
    // 12-byte IEND chunk, so cutting 20 bytes takes it and part of what precedes it.
    const struct {
        const char *name;
        std::vector<unsigned char> bytes;
        const char *reason; // part of it; "" for complete
    } cases[] = {
        {"whole.jpg", jpeg, ""},
        {"padded.jpg", padded, ""},
        {"cut.jpg", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "JPEG ends before"},
        {"two-short.jpg", std::vector<unsigned char>(jpeg.begin(), jpeg.end() - 2), "JPEG ends before"},
        {"whole.png", png, ""},
        {"cut.png", std::vector<unsigned char>(png.begin(), png.end() - 20), "PNG ends before its IEND"},
        {"whole.bmp", bmp, ""}, // no end mark to check
    };
    for (const auto &c : cases) {
        const fs::path path = dir / c.name;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before it is read.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        const std::string reason = IncompleteImageReason(path.string());
        // The empty reason needs an equality test, since find("") succeeds on any string.
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "") << c.name;
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        }
    }
    fs::remove_all(dir);
}

} // namespace
