#include "ai/ai_pre_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "utils/ai_tk_utils.h"
#include "utils/vo_tracker_geometry.h"
#include "utils/zeroed_buffer.h"

namespace Tracking {
namespace {

// Context added around the template on each side of a search crop, in
// template pixels: (198 - 127) / 2.
constexpr float kSearchContext = 35.5F;

// The value of every input sample that falls outside the frame.
constexpr float kOutsideFrameSample = 128.0F;

// Nearest integer, halves away from zero, kept within +-2^30 (NaN gives 0),
// so that a box of any size a host may send yields a crop the resampler
// simply finds outside the frame.
int64_t RoundBounded(float value)
{
    constexpr float kLimit = 1073741824.0F;
    if (!(value > -kLimit)) {
        return value != value ? 0 : -static_cast<int64_t>(kLimit);
    }
    return value < kLimit ? std::llround(value) : static_cast<int64_t>(kLimit);
}

// The pixels BilinearResize may read for a crop: its samples lie between the
// crop's first and last row and column, and each reads the pixel after it.
// One pixel more on each side keeps the bound clear of rounding.
AiTkUtils::PixelRegion ResampledRegion(const CropRoi &crop, int width, int height)
{
    const auto span = [](int32_t a, int32_t b, int limit, int &begin, int &end) {
        begin = static_cast<int>(std::clamp<int64_t>(int64_t{std::min(a, b)} - 1, 0, limit));
        end = static_cast<int>(std::clamp<int64_t>(int64_t{std::max(a, b)} + 3, 0, limit));
    };
    AiTkUtils::PixelRegion region{};
    span(crop.top, crop.bottom, height, region.rowBegin, region.rowEnd);
    span(crop.left, crop.right, width, region.colBegin, region.colEnd);
    return region;
}

} // namespace

AiPreProcess::~AiPreProcess()
{
    Destroy();
}

int AiPreProcess::Create()
{
    Destroy();
    mRotatedYuv = NewZeroedBuffer<uint8_t>(AiTkUtils::FrameSize(kAiMaxFrameSide, kAiMaxFrameSide, false));
    mRgb = NewZeroedBuffer<uint8_t>(AiTkUtils::FrameSize(kAiMaxFrameSide, kAiMaxFrameSide, true));
    if (mRotatedYuv == nullptr || mRgb == nullptr) {
        Destroy();
        return -1;
    }
    return 0;
}

void AiPreProcess::Destroy()
{
    DeleteBuffer(mRotatedYuv);
    DeleteBuffer(mRgb);
}

void AiPreProcess::PreProcessCore(const TrackerInput &input, const TKRect &box, AiParamTrans &trans, float *out)
{
    trans.rotateAngle = input.rotateAngle;

    uint32_t width = static_cast<uint32_t>(input.width);
    uint32_t height = static_cast<uint32_t>(input.height);
    const TKRect rotated = AiTkUtils::RotateRoi(box, width, height, static_cast<uint32_t>(input.rotateAngle));
    trans.width = static_cast<int32_t>(width);
    trans.height = static_cast<int32_t>(height);
    AiTkUtils::CalcTargetRoi(rotated, trans.target);

    CropRoi crop = {0, 0, 0, 0};
    CalcRoi(crop, trans);

    // Only the pixels the resampler can read are turned and converted, the
    // conversion working on pairs of rows; an upright frame is read in place.
    const AiTkUtils::PixelRegion region = ResampledRegion(crop, trans.width, trans.height);
    const uint8_t *yuv = input.imageData;
    if (input.rotateAngle != 0) {
        AiTkUtils::RotateImageRows(input.imageData, mRotatedYuv, input.rotateAngle, input.width, input.height,
                                   region.rowBegin & ~1, region.rowEnd + 1);
        yuv = mRotatedYuv;
    }
    const int lumaSize = trans.width * trans.height;
    AiTkUtils::YUVnv21ToRGB(yuv, yuv + lumaSize, mRgb, trans.width, trans.height, region);
    const AiTkUtils::SrcSize srcSize = {trans.width, trans.height};
    const int side = trans.isTemplate ? kAiTemplateSide : kAiSearchSide;
    // The resampler writes only the samples inside the frame; the rest must
    // not keep the previous crop's pixels. Mid-grey, not black: the network
    // correlates patterns, and a black border is a strong edge it would follow.
    std::fill(out, out + static_cast<size_t>(3) * side * side, kOutsideFrameSample);
    AiTkUtils::BilinearResize(mRgb, out, srcSize, crop, side);
}

void AiPreProcess::CalcRoi(CropRoi &crop, AiParamTrans &trans) const
{
    const float w = trans.target.width;
    const float h = trans.target.height;
    const float p = (w + h) * 0.5F;
    const float sz = std::sqrt((w + p) * (h + p));
    float side = sz;
    if (!trans.isTemplate) {
        trans.scale = static_cast<float>(kAiTemplateSide) / AiTkUtils::ProtectFloatDivision(sz);
        side = sz + 2.0F * (kSearchContext / AiTkUtils::ProtectFloatDivision(trans.scale));
    }
    const int64_t s = RoundBounded(side);
    const float half = static_cast<float>(s + 1) * 0.5F;
    const int64_t left = RoundBounded(trans.target.x - half);
    const int64_t top = RoundBounded(trans.target.y - half);
    crop.left = SaturateToInt(left);
    crop.top = SaturateToInt(top);
    crop.right = SaturateToInt(left + s - 1);
    crop.bottom = SaturateToInt(top + s - 1);
}

} // namespace Tracking
