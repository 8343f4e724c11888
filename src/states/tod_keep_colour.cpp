#include "states/tod_keep_colour.h"

#include <algorithm>
#include <cmath>

namespace Tracking {
namespace {

// Samples per side of the grid laid over the box's inner part.
constexpr int32_t kGrid = 24;
// The grid covers the middle of the box: its edges hold background even when
// the box is on target.
constexpr float kInner = 0.8F;

int32_t ChromaBin(int32_t value)
{
    // Natural colours sit near the middle of the chroma range: the bins are
    // narrow there and the two outer ones take the rest.
    const int32_t bin = (value - 128) / 20 + TodKeepColour::kChromaBins / 2;
    return std::min(std::max(bin, 0), TodKeepColour::kChromaBins - 1);
}

} // namespace

bool TodKeepColour::Histogram(const uint8_t *nv21, int32_t width, int32_t height, const TKRect &box, float *bins)
{
    std::fill(bins, bins + kBins, 0.0F);
    if (nv21 == nullptr || width < 2 || height < 2 || box.width <= 0 || box.height <= 0) {
        return false;
    }
    const double left = box.x + 0.5 * (1.0 - kInner) * box.width;
    const double top = box.y + 0.5 * (1.0 - kInner) * box.height;
    const double stepX = kInner * box.width / kGrid;
    const double stepY = kInner * box.height / kGrid;
    const uint8_t *chroma = nv21 + static_cast<int64_t>(width) * height;
    int32_t samples = 0;
    for (int32_t i = 0; i < kGrid; ++i) {
        const double y = top + (i + 0.5) * stepY;
        if (!(y >= 0.0 && y < height)) {
            continue;
        }
        const int32_t row = static_cast<int32_t>(y);
        for (int32_t j = 0; j < kGrid; ++j) {
            const double x = left + (j + 0.5) * stepX;
            if (!(x >= 0.0 && x < width)) {
                continue;
            }
            const int32_t column = static_cast<int32_t>(x);
            const int32_t luma = nv21[static_cast<int64_t>(row) * width + column];
            const uint8_t *vu = chroma + static_cast<int64_t>(row / 2) * width + (column / 2) * 2;
            const int32_t bin = (luma * kLumaBins / 256) * kChromaBins * kChromaBins + ChromaBin(vu[1]) * kChromaBins +
                                ChromaBin(vu[0]);
            bins[bin] += 1.0F;
            ++samples;
        }
    }
    if (samples == 0) {
        return false;
    }
    for (int32_t b = 0; b < kBins; ++b) {
        bins[b] /= static_cast<float>(samples);
    }
    return true;
}

void TodKeepColour::Learn(const uint8_t *nv21, int32_t width, int32_t height, const TKRect &box)
{
    mLearnt = Histogram(nv21, width, height, box, mTouched);
}

float TodKeepColour::Similarity(const uint8_t *nv21, int32_t width, int32_t height, const TKRect &box)
{
    if (!mLearnt || !Histogram(nv21, width, height, box, mCurrent)) {
        return 0.0F;
    }
    float sum = 0.0F;
    for (int32_t b = 0; b < kBins; ++b) {
        sum += std::sqrt(mTouched[b] * mCurrent[b]);
    }
    return sum;
}

} // namespace Tracking
