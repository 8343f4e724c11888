/*
 * Learns how likely each coarse colour is to belong to the target and scores a grid of
 * target-sized boxes by their mean likelihood. Learn counts sampled pixels inside and around the
 * target, blends the two normalised histograms into the model and rebuilds a fixed-point table
 * from them. Response looks each sample up in that table and accumulates a summed-area table, from
 * which a box's mean takes four reads. Create must succeed before either does useful work, and
 * Response gives zeros until a Learn has found target pixels. Both use buffers held in the object,
 * so calls on one object must not overlap.
 */
#include "kcf/features/colour_likelihood.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace Tracking {
namespace {
// Probabilities are summed as integers so that a box's sum is exact
// whatever its place: float sums of a whole patch would lose the last bits.
constexpr int32_t kOne = 4096;
// The target's edge holds background too: its colours are learnt from the
// middle part of the box only.
constexpr float kForegroundPart = 0.8F;
constexpr int32_t kChannelShift = 4; // 256 / kChannelBins levels per bin
// Every kStep-th pixel of every kStep-th row is sampled: the boxes the
// response averages are tens of pixels wide.
constexpr int32_t kStep = 2;
// A bin's share below this is dropped: a colour long gone would otherwise
// decay into subnormal numbers, on which every later blend is slow.
constexpr float kNegligibleShare = 1e-6F;

// Disjoint rectangles give an empty one, its right and bottom raised to left and top, so widths
// and heights never go negative. Intersecting with the whole patch also makes left and top
// non-negative, as the sampling helpers need.
PatchRect Intersect(const PatchRect &a, const PatchRect &b)
{
    PatchRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// The first sampled coordinate at or after a non-negative one, and the
// number of samples before one.
int32_t FirstSample(int32_t at)
{
    // With a step of 2, coordinate 5 gives 6, while 4 stays 4.
    return (at + kStep - 1) / kStep * kStep;
}

int32_t SamplesBefore(int32_t at)
{
    // Three samples, 0, 2 and 4, lie before coordinate 5. Applied to both ends of [left, right),
    // the difference is the number of samples inside.
    return (at + kStep - 1) / kStep;
}

bool Contains(const PatchRect &r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Normalises counts by total into model, blended at rate.
void BlendNormalised(const float *counts, float total, float rate, float *model)
{
    // total must be above 0; both callers make sure it is at least 1. For example, a share of 0.2
    // blended at rate 0.1 with 30 counts of 100 becomes 0.9 * 0.2 + 0.001 * 30 = 0.21.
    const float scale = rate / total;
    const float keep = 1.0F - rate;
    for (int32_t bin = 0; bin < ColourLikelihood::kBins; ++bin) {
        const float share = keep * model[bin] + scale * counts[bin];
        model[bin] = share < kNegligibleShare ? 0.0F : share;
    }
}
} // namespace

// Bin indexes arrays of kBins entries, so the shift and the bin count have to change together.
static_assert((256 >> kChannelShift) == ColourLikelihood::kChannelBins, "the shift cuts 256 levels into the bins");

ColourLikelihood::~ColourLikelihood()
{
    Destroy();
}

int ColourLikelihood::Create(int32_t patchSide, int32_t gridCells)
{
    // Any earlier buffer and model go first, so a failed Create leaves the object empty rather
    // than in its former state.
    Destroy();
    if (patchSide < 1 || gridCells < 1) {
        return -1;
    }
    // The extra row and column hold the zero border of the summed-area table. The size is computed
    // in size_t so that squaring the side does not overflow an int.
    const size_t side = static_cast<size_t>(patchSide) + 1U;
    mIntegral = new (std::nothrow) int32_t[side * side]();
    if (mIntegral == nullptr) {
        return -1;
    }
    mPatchSide = patchSide;
    mGridCells = gridCells;
    return 0;
}

void ColourLikelihood::Destroy()
{
    delete[] mIntegral;
    mIntegral = nullptr;
    mPatchSide = 0;
    mGridCells = 0;
    // The histograms may keep old values: with mLearnt false, the next successful Learn blends at
    // 1 and overwrites them.
    mLearnt = false;
}

int32_t ColourLikelihood::Bin(uint8_t r, uint8_t g, uint8_t b)
{
    // The three 4-bit levels form one 12-bit index with red highest: (200, 100, 50) gives levels
    // 12, 6 and 3, hence (12 * 16 + 6) * 16 + 3 = 3171.
    return ((r >> kChannelShift) * kChannelBins + (g >> kChannelShift)) * kChannelBins + (b >> kChannelShift);
}

float ColourLikelihood::Probability(uint8_t r, uint8_t g, uint8_t b) const
{
    return static_cast<float>(mTable[Bin(r, g, b)]) / static_cast<float>(kOne);
}

void ColourLikelihood::Learn(const uint8_t *patch, const PatchRect &target, const PatchRect &valid, float rate)
{
    // This comes before the early returns, so a request for a new model drops the old one even if
    // nothing can be learnt from this patch.
    if (rate >= 1.0F) {
        mLearnt = false;
    }
    if (patch == nullptr || mIntegral == nullptr) {
        return;
    }
    const PatchRect whole{0, 0, mPatchSide, mPatchSide};
    const PatchRect area = Intersect(valid, whole);
    // The margin is cut to whole pixels: a target 48 wide loses 4 on each side and keeps an inner
    // width of 40.
    const int32_t marginX = static_cast<int32_t>((1.0F - kForegroundPart) * 0.5F * (target.right - target.left));
    const int32_t marginY = static_cast<int32_t>((1.0F - kForegroundPart) * 0.5F * (target.bottom - target.top));
    const PatchRect inner{target.left + marginX, target.top + marginY, target.right - marginX, target.bottom - marginY};

    std::fill(mForegroundCounts, mForegroundCounts + kBins, 0.0F);
    std::fill(mBackgroundCounts, mBackgroundCounts + kBins, 0.0F);
    float foreground = 0.0F;
    float background = 0.0F;
    const size_t plane = static_cast<size_t>(mPatchSide) * static_cast<size_t>(mPatchSide);
    // Samples stay on the patch's own lattice of even coordinates, wherever area begins, as they
    // do in Response.
    for (int32_t y = FirstSample(area.top); y < area.bottom; y += kStep) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(mPatchSide);
        for (int32_t x = FirstSample(area.left); x < area.right; x += kStep) {
            const size_t at = row + static_cast<size_t>(x);
            // The patch is planar: the three channels of a pixel lie one plane apart.
            const int32_t bin = Bin(patch[at], patch[plane + at], patch[2 * plane + at]);
            // Pixels in the margin between inner and target count for neither region, since they
            // may show either.
            if (Contains(inner, x, y)) {
                mForegroundCounts[bin] += 1.0F;
                foreground += 1.0F;
            } else if (!Contains(target, x, y)) {
                mBackgroundCounts[bin] += 1.0F;
                background += 1.0F;
            }
        }
    }
    // A target with no pixel in the frame has nothing to teach.
    if (foreground < 1.0F) {
        return;
    }
    // A first model takes the new histogram whole, which also discards whatever the arrays held
    // before.
    const float blend = mLearnt ? std::clamp(rate, 0.0F, 1.0F) : 1.0F;
    BlendNormalised(mForegroundCounts, foreground, blend, mForeground);
    if (background >= 1.0F) {
        BlendNormalised(mBackgroundCounts, background, blend, mBackground);
    } else if (!mLearnt) {
        // Without background samples, a new model must not inherit an earlier one's background. A
        // model already learnt keeps its own instead.
        std::fill(mBackground, mBackground + kBins, 0.0F);
    }
    mLearnt = true;
    UpdateTable();
}

void ColourLikelihood::UpdateTable()
{
    for (int32_t bin = 0; bin < kBins; ++bin) {
        const float sum = mForeground[bin] + mBackground[bin];
        // Each histogram is normalised by its own count, so the regions' sizes do not weigh in:
        // shares of 0.03 and 0.01 give 0.75, stored as 3072. The test on sum avoids dividing 0 by
        // 0 for an unseen colour.
        mTable[bin] = sum > 0.0F ? static_cast<int32_t>(mForeground[bin] / sum * static_cast<float>(kOne) + 0.5F) : 0;
    }
}

void ColourLikelihood::Response(const uint8_t *patch, const PatchRect &valid, const ColourGrid &grid, float *out)
{
    // A grid larger than Create allowed for is refused and out stays untouched, unlike the case
    // below, which fills it with zeros.
    if (out == nullptr || grid.cols < 1 || grid.rows < 1 || grid.cols * grid.rows > mGridCells) {
        return;
    }
    const int32_t cells = grid.cols * grid.rows;
    if (patch == nullptr || mIntegral == nullptr || !mLearnt) {
        std::fill(out, out + cells, 0.0F);
        return;
    }
    const PatchRect whole{0, 0, mPatchSide, mPatchSide};
    const PatchRect area = Intersect(valid, whole);
    // Sums of the samples' fixed-point probabilities, samples outside area
    // counting 0: entry (r, c) sums the samples of the first r rows and c columns.
    const int32_t samples = SamplesBefore(mPatchSide);
    // The table is packed to the sampled size: a patch side of 5 has 3 samples per row and a
    // stride of 4, well within the allocation.
    const int32_t stride = samples + 1;
    const size_t plane = static_cast<size_t>(mPatchSide) * static_cast<size_t>(mPatchSide);
    std::fill(mIntegral, mIntegral + static_cast<size_t>(stride), 0);
    for (int32_t sy = 0; sy < samples; ++sy) {
        const int32_t y = sy * kStep;
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(mPatchSide);
        const int32_t *above = mIntegral + static_cast<size_t>(sy) * static_cast<size_t>(stride);
        int32_t *line = mIntegral + static_cast<size_t>(sy + 1) * static_cast<size_t>(stride);
        line[0] = 0;
        int32_t rowSum = 0;
        const bool inRows = y >= area.top && y < area.bottom;
        for (int32_t sx = 0; sx < samples; ++sx) {
            const int32_t x = sx * kStep;
            if (inRows && x >= area.left && x < area.right) {
                const size_t at = row + static_cast<size_t>(x);
                rowSum += mTable[Bin(patch[at], patch[plane + at], patch[2 * plane + at])];
            }
            // Samples outside area add nothing but their entries are still written, so no value
            // from an earlier call survives in the part that is read.
            line[sx + 1] = above[sx + 1] + rowSum;
        }
    }

    const int32_t side = std::max(1, static_cast<int32_t>(std::lround(grid.targetSide)));
    const float centre = 0.5F * static_cast<float>(mPatchSide);
    for (int32_t i = 0; i < grid.rows; ++i) {
        const float cy = centre + static_cast<float>(i - grid.rows / 2) * grid.cellPixels;
        // Adding 0.5 and taking the floor rounds to the nearest pixel on both sides of 0; a plain
        // cast would pull the negative edges of overhanging boxes towards 0.
        const int32_t top = static_cast<int32_t>(std::floor(cy - 0.5F * static_cast<float>(side) + 0.5F));
        for (int32_t j = 0; j < grid.cols; ++j) {
            const float cx = centre + static_cast<float>(j - grid.cols / 2) * grid.cellPixels;
            // In a 100-pixel patch with 24 columns, 4-pixel cells and side 20, column 13 has its
            // centre at 54, and the box spans [44, 64).
            const int32_t left = static_cast<int32_t>(std::floor(cx - 0.5F * static_cast<float>(side) + 0.5F));
            const PatchRect box = Intersect(PatchRect{left, top, left + side, top + side}, area);
            const int64_t covered = int64_t{box.right - box.left} * (box.bottom - box.top);
            const int32_t c0 = SamplesBefore(box.left);
            const int32_t c1 = SamplesBefore(box.right);
            const int32_t r0 = SamplesBefore(box.top);
            const int32_t r1 = SamplesBefore(box.bottom);
            const int32_t count = (c1 - c0) * (r1 - r0);
            float value = 0.0F;
            // Coverage is measured in pixels, but the mean divides by the samples really covered,
            // so a box cut by the frame is not marked down for its lost part. A tiny box can fall
            // between samples, hence the test on count.
            if (2 * covered >= int64_t{side} * side && count > 0) {
                // The corner above and to the left is subtracted twice, so it is added back once.
                const int32_t sum = mIntegral[r1 * stride + c1] - mIntegral[r0 * stride + c1] -
                                    mIntegral[r1 * stride + c0] + mIntegral[r0 * stride + c0];
                value = static_cast<float>(sum) / (static_cast<float>(count) * static_cast<float>(kOne));
            }
            out[i * grid.cols + j] = value;
        }
    }
}

} // namespace Tracking
