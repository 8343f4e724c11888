// VoTracker's frozen reference: the target's cells of the window learnt at
// Init, kept as they were, and the likeness of each later box to them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kcf/tracker/vo_tracker.h"

namespace Tracking {
namespace {

// A box placed a cell off the target's centre still shows the target.
constexpr int32_t kLookReach = 1;

// The target's square of cells in the middle of the window, which is padding
// times the target's side; one past the last.
void TargetCells(int32_t size, float padding, int32_t &first, int32_t &last)
{
    const float half = 0.5F * static_cast<float>(size) / std::max(padding, 1.0F);
    const int32_t radius = std::max(1, static_cast<int32_t>(std::ceil(half)));
    first = std::max(0, size / 2 - radius);
    last = std::min(size, size / 2 + radius);
}

} // namespace

void VoTracker::KeepLookReference(const TrackerInput &input)
{
    mLookSimilarity = 1.0F;
    mLookKept = input.measureLook != 0;
    if (!mLookKept) {
        return;
    }
    TargetCells(mSizeX, input.padding, mLookFirst, mLookLast);
    // FHOG values are never negative: uncentred, any two boxes would look
    // much alike. The reference keeps each plane centred on its own mean over
    // the target's cells.
    const int32_t cells = mSizeX * mSizeY;
    const int32_t side = mLookLast - mLookFirst;
    double energy = 0.0;
    for (int32_t k = 0; k < mChannels; ++k) {
        const float *model = mModelFeatures + 2 * cells * k;
        float *look = mLookFeatures + side * side * k;
        double sum = 0.0;
        for (int32_t i = mLookFirst; i < mLookLast; ++i) {
            for (int32_t j = mLookFirst; j < mLookLast; ++j) {
                sum += static_cast<double>(model[2 * (i * mSizeX + j)]);
            }
        }
        const double mean = sum / static_cast<double>(side * side);
        for (int32_t i = 0; i < side; ++i) {
            for (int32_t j = 0; j < side; ++j) {
                const double centred =
                    static_cast<double>(model[2 * ((mLookFirst + i) * mSizeX + mLookFirst + j)]) - mean;
                look[i * side + j] = static_cast<float>(centred);
                energy += centred * centred;
            }
        }
    }
    mLookNorm = static_cast<float>(energy);
}

void VoTracker::MeasureLook(const TrackerInput &input, const TrackingRoi &window, bool patchAtWindow)
{
    mLookSimilarity = 1.0F;
    if (input.measureLook == 0 || !mLookKept) {
        return;
    }
    if (!patchAtWindow) {
        SetPaddedRoi(input.padding, window);
        mFeature->GetFeatures(input, mPaddedRoi, mPatchFeatures);
    }
    const int32_t reachBefore = std::min(kLookReach, mLookFirst);
    const int32_t reachAfter = std::min(kLookReach, mSizeX - mLookLast);
    float best = LookCorrelation(0, 0);
    for (int32_t dy = -reachBefore; dy <= reachAfter; ++dy) {
        for (int32_t dx = -reachBefore; dx <= reachAfter; ++dx) {
            if (dx != 0 || dy != 0) {
                best = std::max(best, LookCorrelation(dx, dy));
            }
        }
    }
    mLookSimilarity = best;
    // The adaptive model may have learnt the ground it drifted onto; the
    // frozen reference can still tell where in the window the target is.
    if (best < input.findBelow && input.findAbove > 0.0F) {
        FindLook(input, window);
    }
}

void VoTracker::FindLook(const TrackerInput &input, const TrackingRoi &window)
{
    float best = -2.0F;
    int32_t bestX = 0;
    int32_t bestY = 0;
    for (int32_t dy = -mLookFirst; dy <= mSizeY - mLookLast; ++dy) {
        for (int32_t dx = -mLookFirst; dx <= mSizeX - mLookLast; ++dx) {
            const float s = LookCorrelation(dx, dy);
            if (s > best) {
                best = s;
                bestX = dx;
                bestY = dy;
            }
        }
    }
    if (!(best >= input.findAbove)) {
        return;
    }
    const float cell = static_cast<float>(mCellSize) * mScale;
    mRoi = TrackingRoi{window.x + static_cast<float>(bestX) * cell, window.y + static_cast<float>(bestY) * cell,
                       window.width, window.height};
}

float VoTracker::LookCorrelation(int32_t dx, int32_t dy) const
{
    // The reference is centred, so the window's mean drops out of the cross
    // term and only corrects its energy: one pass over the cells.
    const int32_t cells = mSizeX * mSizeY;
    const int32_t side = mLookLast - mLookFirst;
    const float count = static_cast<float>(side * side);
    double energy = 0.0;
    double cross = 0.0;
    for (int32_t k = 0; k < mChannels; ++k) {
        const float *patch = mPatchFeatures + 2 * cells * k + 2 * ((mLookFirst + dy) * mSizeX + mLookFirst + dx);
        const float *look = mLookFeatures + side * side * k;
        float sum = 0.0F;
        float squares = 0.0F;
        float products = 0.0F;
        for (int32_t i = 0; i < side; ++i) {
            const float *row = patch + 2 * i * mSizeX;
            const float *lookRow = look + i * side;
            for (int32_t j = 0; j < side; ++j) {
                const float value = row[2 * j];
                sum += value;
                squares += value * value;
                products += value * lookRow[j];
            }
        }
        energy += static_cast<double>(std::max(0.0F, squares - sum * sum / count));
        cross += static_cast<double>(products);
    }
    const double scale = std::sqrt(energy * static_cast<double>(mLookNorm));
    // A box or a reference without any gradient is like nothing.
    return scale > 0.0 ? static_cast<float>(cross / scale) : 0.0F;
}

} // namespace Tracking
