// VoTracker's colour likelihood: the target's colours against its
// surroundings, learnt with the filter and merged with its response.
#include <algorithm>
#include <cmath>

#include "kcf/tracker/vo_tracker.h"

namespace Tracking {
namespace {
// Columns and rows at the frame's right and bottom edge the patch never reads.
constexpr int32_t kUnreadColumns = 4;
constexpr int32_t kUnreadRows = 2;

// The patch pixels [first, last) of one axis whose frame coordinate,
// start + pixel x ratio, lies in [0, limit).
void ValidSpan(float start, float ratio, int32_t limit, int32_t side, int32_t &first, int32_t &last)
{
    first = 0;
    last = 0;
    if (!(ratio > 0.0F) || !std::isfinite(start)) {
        return;
    }
    const float lo = std::ceil(-start / ratio);
    const float hi = std::ceil((static_cast<float>(limit) - start) / ratio);
    first = static_cast<int32_t>(std::clamp(lo, 0.0F, static_cast<float>(side)));
    last = static_cast<int32_t>(std::clamp(hi, 0.0F, static_cast<float>(side)));
    last = std::max(first, last);
}

} // namespace

bool VoTracker::ColourWanted(const TrackerInput &input) const
{
    // A window no wider than the target leaves no surroundings to learn.
    return input.colourMergePercent > 0 && mColour != nullptr && std::isfinite(input.padding) && input.padding > 1.0F &&
           mFeature->PatchHasColour(input);
}

PatchRect VoTracker::ColourValidRect(const TrackerInput &input) const
{
    const int32_t side = mFeature->TemplateWidth();
    const float ratioX = std::trunc(mPaddedRoi.width) / static_cast<float>(side);
    const float ratioY = std::trunc(mPaddedRoi.height) / static_cast<float>(side);
    PatchRect valid{0, 0, 0, 0};
    ValidSpan(std::trunc(mPaddedRoi.x), ratioX, input.width - kUnreadColumns, side, valid.left, valid.right);
    ValidSpan(std::trunc(mPaddedRoi.y), ratioY, input.height - kUnreadRows, side, valid.top, valid.bottom);
    return valid;
}

void VoTracker::LearnColour(const TrackerInput &input, float rate)
{
    const int32_t side = mFeature->TemplateWidth();
    const float target = static_cast<float>(side) / input.padding;
    const float centre = 0.5F * static_cast<float>(side);
    const int32_t lo = static_cast<int32_t>(std::lround(centre - 0.5F * target));
    const int32_t hi = static_cast<int32_t>(std::lround(centre + 0.5F * target));
    mColour->Learn(mFeature->Patch(), PatchRect{lo, lo, hi, hi}, ColourValidRect(input), rate);
}

float VoTracker::MergedPeak(const TrackerInput &input, float &apce, TrackingPoint &offset)
{
    const int32_t side = mFeature->TemplateWidth();
    const ColourGrid grid{mSizeX, mSizeY,
                          static_cast<float>(mCellSize) * static_cast<float>(side) / static_cast<float>(mTemplateSize),
                          static_cast<float>(side) / input.padding};
    mColour->Response(mFeature->Patch(), ColourValidRect(input), grid, mColourResponse);

    const float alpha = static_cast<float>(std::min(input.colourMergePercent, 100)) / 100.0F;
    const int32_t cells = mSizeX * mSizeY;
    for (int32_t i = 0; i < cells; ++i) {
        mMergedResponse[i] = (1.0F - alpha) * mResponse[i] + alpha * mColourResponse[i];
    }
    TrackingPoint unused{0.0F, 0.0F};
    mCorrelationPeak = ResponsePeak(mResponse, &apce, unused).value;
    const Peak merged = ResponsePeak(mMergedResponse, nullptr, offset);
    return input.colourMergedConfidence ? merged.value : mCorrelationPeak;
}

} // namespace Tracking
