/*
 * Converts BGR frames to NV21 with integer arithmetic. EvenCrop first gives a frame the even size
 * that BgrToNv21 insists on; the conversion then takes 2x2 blocks, writing four luma bytes and one
 * V, U pair for each.
 */
#include "media/nv21.h"

#include "common/error.h"

namespace votrack {
namespace {

// BT.601 limited-range coefficients in 16-bit fixed point.
constexpr int kShift = 16;
// Half of one unit in fixed point, added before the shift so that results round to nearest instead
// of down.
constexpr int kHalf = 1 << (kShift - 1);
constexpr int kYR = 16829, kYG = 33039, kYB = 6416;
constexpr int kUR = -9714, kUG = -19071, kUB = 28784;
constexpr int kVR = 28784, kVG = -24103, kVB = -4681;

inline uint8_t Luma(int r, int g, int b)
{
    // The three factors sum to 56284, so white gives 16 + 219 = 235 and black gives 16; the cast
    // to a byte cannot wrap.
    return static_cast<uint8_t>(((16 << kShift) + kYR * r + kYG * g + kYB * b + kHalf) >> kShift);
}

// r, g, b are sums over four pixels, hence the two extra bits of shift.
inline uint8_t Chroma(int cr, int cg, int cb, int r4, int g4, int b4)
{
    // For a pure red block r4 is 1020, and V comes out as 128 + 112 = 240.
    return static_cast<uint8_t>(((128 << (kShift + 2)) + cr * r4 + cg * g4 + cb * b4 + (kHalf << 2)) >> (kShift + 2));
}

} // namespace

cv::Mat EvenCrop(const cv::Mat &bgr)
{
    // Clearing the lowest bit rounds down to even: 641x361 becomes 640x360, and a side of 1
    // becomes 0, which gives the empty result.
    int width = bgr.cols & ~1;
    int height = bgr.rows & ~1;
    if (width < 2 || height < 2) {
        return cv::Mat();
    }
    return bgr(cv::Rect(0, 0, width, height));
}

void BgrToNv21(const cv::Mat &bgr, std::vector<uint8_t> &nv21)
{
    if (bgr.type() != CV_8UC3 || bgr.cols % 2 != 0 || bgr.rows % 2 != 0 || bgr.empty()) {
        throw Error("internal: NV21 conversion needs an even-sized 8-bit BGR frame");
    }
    const int width = bgr.cols;
    const int height = bgr.rows;
    nv21.resize(static_cast<size_t>(width) * height * 3 / 2);
    uint8_t *luma = nv21.data();
    // The chroma plane starts right after the luma. At 640x360 that is byte 230400 of 345600.
    uint8_t *chroma = nv21.data() + static_cast<size_t>(width) * height;

    for (int y = 0; y < height; y += 2) {
        // Rows are fetched by pointer because a cropped Mat keeps its parent's row stride, so its
        // rows need not be contiguous.
        const uint8_t *row0 = bgr.ptr<uint8_t>(y);
        const uint8_t *row1 = bgr.ptr<uint8_t>(y + 1);
        uint8_t *luma0 = luma + static_cast<size_t>(y) * width;
        uint8_t *luma1 = luma0 + width;
        uint8_t *vu = chroma + static_cast<size_t>(y / 2) * width;
        for (int x = 0; x < width; x += 2) {
            const uint8_t *p[4] = {row0 + 3 * x, row0 + 3 * x + 3, row1 + 3 * x, row1 + 3 * x + 3};
            luma0[x] = Luma(p[0][2], p[0][1], p[0][0]);
            luma0[x + 1] = Luma(p[1][2], p[1][1], p[1][0]);
            luma1[x] = Luma(p[2][2], p[2][1], p[2][0]);
            luma1[x + 1] = Luma(p[3][2], p[3][1], p[3][0]);
            int b4 = p[0][0] + p[1][0] + p[2][0] + p[3][0];
            int g4 = p[0][1] + p[1][1] + p[2][1] + p[3][1];
            int r4 = p[0][2] + p[1][2] + p[2][2] + p[3][2];
            vu[x] = Chroma(kVR, kVG, kVB, r4, g4, b4);
            vu[x + 1] = Chroma(kUR, kUG, kUB, r4, g4, b4);
        }
    }
}

} // namespace votrack
