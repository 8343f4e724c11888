// The feature kernels on NEON (aarch64 builds only). Integer work stays in
// integers of the plain form's width, and the one square root per pixel is
// the correctly rounded single-precision one, so results match bit for bit.
#include "kcf/features/feature_kernels.h"

#if VOTRACKING_SIMD_NEON
#include <arm_neon.h>

#include "kcf/fhog/fhog_pixel.h"

namespace Tracking {
namespace {

constexpr int kLanes = 8;
constexpr int kBins = 18;
constexpr int kNormalisers = 4;
// Loads of four bins starting here cover the 18 bins of a cell; the last
// overlaps the one before and writes the same values again.
constexpr int kBinStarts[5] = {0, 4, 8, 12, 14};

// BT.601 fixed point with 10 fractional bits; the clamp to [0, 2^18 - 1]
// before the shift equals the shift followed by saturation to a byte.
inline uint8x8_t ToBytes(int32x4_t lo, int32x4_t hi)
{
    const int16x8_t words = vcombine_s16(vqmovn_s32(vshrq_n_s32(lo, 10)), vqmovn_s32(vshrq_n_s32(hi, 10)));
    return vqmovun_s16(words);
}

// Eight samples to R, G and B bytes at dst, dst + planeSize and dst + 2 planeSize.
inline void RgbOf8(int16x8_t vy, int16x8_t vu, int16x8_t vv, uint8_t *dst, int planeSize)
{
    const int32x4_t baseLo = vmull_n_s16(vget_low_s16(vy), 1192);
    const int32x4_t baseHi = vmull_n_s16(vget_high_s16(vy), 1192);
    const uint8x8_t r =
        ToBytes(vmlal_n_s16(baseLo, vget_low_s16(vv), 1634), vmlal_n_s16(baseHi, vget_high_s16(vv), 1634));
    const uint8x8_t g = ToBytes(vmlal_n_s16(vmlal_n_s16(baseLo, vget_low_s16(vv), -833), vget_low_s16(vu), -400),
                                vmlal_n_s16(vmlal_n_s16(baseHi, vget_high_s16(vv), -833), vget_high_s16(vu), -400));
    const uint8x8_t b =
        ToBytes(vmlal_n_s16(baseLo, vget_low_s16(vu), 2066), vmlal_n_s16(baseHi, vget_high_s16(vu), 2066));
    vst1_u8(dst, r);
    vst1_u8(dst + planeSize, g);
    vst1_u8(dst + 2 * planeSize, b);
}

void YuvToRgb(const int16_t *y, const int16_t *u, const int16_t *v, int n, uint8_t *dst, int planeSize)
{
    const bool done = ForEachBlock(
        0, n, kLanes, [&](int k) { RgbOf8(vld1q_s16(y + k), vld1q_s16(u + k), vld1q_s16(v + k), dst + k, planeSize); });
    if (!done) {
        ScalarFeatureKernels().yuvToRgb(y, u, v, n, dst, planeSize);
    }
}

// Eight words src[pick[0]] .. src[pick[7]], each loaded into its lane.
inline int16x8_t Gather8(const int16_t *src, const std::ptrdiff_t *pick)
{
    int16x8_t words = vdupq_n_s16(0);
    words = vld1q_lane_s16(src + pick[0], words, 0);
    words = vld1q_lane_s16(src + pick[1], words, 1);
    words = vld1q_lane_s16(src + pick[2], words, 2);
    words = vld1q_lane_s16(src + pick[3], words, 3);
    words = vld1q_lane_s16(src + pick[4], words, 4);
    words = vld1q_lane_s16(src + pick[5], words, 5);
    words = vld1q_lane_s16(src + pick[6], words, 6);
    return vld1q_lane_s16(src + pick[7], words, 7);
}

void YuvPickToRgb(const int16_t *y, const int16_t *u, const int16_t *v, const std::ptrdiff_t *pick, int n, uint8_t *dst,
                  int planeSize)
{
    const bool done = ForEachBlock(0, n, kLanes, [&](int k) {
        RgbOf8(Gather8(y, pick + k), Gather8(u, pick + k), Gather8(v, pick + k), dst + k, planeSize);
    });
    if (!done) {
        ScalarFeatureKernels().yuvPickToRgb(y, u, v, pick, n, dst, planeSize);
    }
}

void YuvPairs(const uint8_t *luma, const uint8_t *chroma, int64_t stride, int pairs, int16_t *y, int16_t *u, int16_t *v)
{
    // Byte sums of two rows, as words: columns 0..7 and 8..15.
    auto columnSums = [&](const uint8_t *p, uint16x8_t &lo, uint16x8_t &hi) {
        const uint8x16_t a = vld1q_u8(p);
        const uint8x16_t b = vld1q_u8(p + stride);
        lo = vaddl_u8(vget_low_u8(a), vget_low_u8(b));
        hi = vaddl_u8(vget_high_u8(a), vget_high_u8(b));
    };
    auto average = [](uint16x8_t sum, int16_t offset) {
        return vsubq_s16(vreinterpretq_s16_u16(vshrq_n_u16(vaddq_u16(sum, vdupq_n_u16(3)), 2)), vdupq_n_s16(offset));
    };
    const bool done = ForEachBlock(0, pairs, kLanes, [&](int m) {
        uint16x8_t lo;
        uint16x8_t hi;
        columnSums(luma + 2 * m, lo, hi);
        const uint16x8_t ySum = vpaddq_u16(lo, hi);
        uint16x8_t c0;
        uint16x8_t c1;
        uint16x8_t d0;
        uint16x8_t d1;
        columnSums(chroma + 2 * m, c0, c1);
        columnSums(chroma + 2 * m + 2, d0, d1);
        // Word j: chroma column j plus column j + 2; even words are V, odd words U.
        const uint16x8_t s0 = vaddq_u16(c0, d0);
        const uint16x8_t s1 = vaddq_u16(c1, d1);
        vst1q_s16(y + m, average(ySum, 16));
        vst1q_s16(u + m, average(vuzp2q_u16(s0, s1), 128));
        vst1q_s16(v + m, average(vuzp1q_u16(s0, s1), 128));
    });
    if (!done) {
        ScalarFeatureKernels().yuvPairs(luma, chroma, stride, pairs, y, u, v);
    }
}

// Horizontal and vertical differences of eight pixels of one plane.
inline void Gradients8(const uint8_t *p, int width, int16x8_t &gx, int16x8_t &gy)
{
    gx = vreinterpretq_s16_u16(vsubl_u8(vld1_u8(p + 1), vld1_u8(p - 1)));
    gy = vreinterpretq_s16_u16(vsubl_u8(vld1_u8(p + width), vld1_u8(p - width)));
}

struct Lanes4 {
    int32x4_t gx;
    int32x4_t gy;
    int32x4_t energy;
};

inline Lanes4 Widen(int16x8_t gx, int16x8_t gy, bool high)
{
    const int16x4_t x = high ? vget_high_s16(gx) : vget_low_s16(gx);
    const int16x4_t yv = high ? vget_high_s16(gy) : vget_low_s16(gy);
    return Lanes4{vmovl_s16(x), vmovl_s16(yv), vmlal_s16(vmull_s16(x, x), yv, yv)};
}

inline void MagnitudeOrientation4(const Lanes4 &l, float *mag, int32_t *bin)
{
    vst1q_f32(mag, vsqrtq_f32(vcvtq_f32_s32(l.energy)));
    const int32x4_t a = vshlq_n_s32(l.gx, 8);
    // Comparison masks are all ones, -1 as integers: subtracting them counts.
    int32x4_t count = vdupq_n_s32(0);
    count = vsubq_s32(count, vreinterpretq_s32_u32(vcltzq_s32(l.gx)));
    for (int32_t t : fhog_pixel::kTanThresholds) {
        const int32x4_t tgy = vmulq_n_s32(l.gy, t);
        count = vsubq_s32(count, vreinterpretq_s32_u32(vcltq_s32(a, tgy)));
        count = vsubq_s32(count, vreinterpretq_s32_u32(vcltq_s32(a, vnegq_s32(tgy))));
    }
    const int32x4_t bins = vdupq_n_s32(fhog_pixel::kBins);
    int32x4_t result = vbslq_s32(vcltzq_s32(l.gy), vsubq_s32(bins, count), count);
    result = vbslq_s32(vceqq_s32(result, bins), vdupq_n_s32(0), result);
    vst1q_s32(bin, result);
}

// kKeep: whether the gradients are stored as well.
template <bool kKeep> void GradientRow1Of(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    const int width = frame.width;
    const bool done = ForEachBlock(1, width - 1, kLanes, [&](int x) {
        const int idx = y * width + x;
        int16x8_t gx;
        int16x8_t gy;
        Gradients8(frame.data + idx, width, gx, gy);
        if (kKeep) {
            vst1q_s16(buffer.gradX + idx, gx);
            vst1q_s16(buffer.gradY + idx, gy);
        }
        MagnitudeOrientation4(Widen(gx, gy, false), buffer.magnitude + idx, buffer.orientation + idx);
        MagnitudeOrientation4(Widen(gx, gy, true), buffer.magnitude + idx + 4, buffer.orientation + idx + 4);
    });
    if (!done) {
        fhog_pixel::PlainRow1(frame, buffer, y, 1, width - 1);
    }
}

constexpr GradientRowFn GradientRow1 = GradientRowAsAsked<GradientRow1Of<true>, GradientRow1Of<false>>;

// The strongest channel of four pixels: a later channel wins only when strictly stronger.
inline Lanes4 Strongest(const int16x8x3_t &gx, const int16x8x3_t &gy, bool high)
{
    Lanes4 best = Widen(gx.val[0], gy.val[0], high);
    for (int ch = 1; ch < 3; ++ch) {
        const Lanes4 c = Widen(gx.val[ch], gy.val[ch], high);
        const uint32x4_t stronger = vcgtq_s32(c.energy, best.energy);
        best.gx = vbslq_s32(stronger, c.gx, best.gx);
        best.gy = vbslq_s32(stronger, c.gy, best.gy);
        best.energy = vbslq_s32(stronger, c.energy, best.energy);
    }
    return best;
}

template <bool kKeep> void GradientRow3Of(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    const int width = frame.width;
    const int planeSize = width * frame.height;
    const bool done = ForEachBlock(1, width - 1, kLanes, [&](int x) {
        const int idx = y * width + x;
        int16x8x3_t gx;
        int16x8x3_t gy;
        for (int ch = 0; ch < 3; ++ch) {
            Gradients8(frame.data + ch * planeSize + idx, width, gx.val[ch], gy.val[ch]);
        }
        if (kKeep) {
            // The buffer keeps the three channels of a pixel side by side.
            vst3q_s16(buffer.gradX + idx * 3, gx);
            vst3q_s16(buffer.gradY + idx * 3, gy);
        }
        MagnitudeOrientation4(Strongest(gx, gy, false), buffer.magnitude + idx, buffer.orientation + idx);
        MagnitudeOrientation4(Strongest(gx, gy, true), buffer.magnitude + idx + 4, buffer.orientation + idx + 4);
    });
    if (!done) {
        fhog_pixel::PlainRow3(frame, buffer, y, 1, width - 1);
    }
}

constexpr GradientRowFn GradientRow3 = GradientRowAsAsked<GradientRow3Of<true>, GradientRow3Of<false>>;

// The plain form: its compiled code already fuses each product into its
// addition, the bins are read and written one at a time, and products taken
// in vectors would have to be fused one lane at a time the same way.
void SpreadInteriorRow(const SpreadRow4 &row)
{
    ScalarFeatureKernels().spreadRow4(row);
}

// The cell is read once, before any store: out could alias it as far as
// the compiler knows.
void NormaliseCell(const float *cell, const float *factors, float *out)
{
    const float32x4_t limit = vdupq_n_f32(0.2F);
    float32x4_t bins[5];
    for (int k = 0; k < 5; ++k) {
        bins[k] = vld1q_f32(cell + kBinStarts[k]);
    }
    for (int q = 0; q < kNormalisers; ++q) {
        for (int k = 0; k < 5; ++k) {
            vst1q_f32(out + q * kBins + kBinStarts[k], vminq_f32(vmulq_n_f32(bins[k], factors[q]), limit));
        }
    }
}

// Calls rows(b, r0, r1, r2, r3) with bins b .. b + 3 of the four rows of 18
// bins at rows, rows + 18, rows + 36 and rows + 54, then column(c) for the
// bins of that block in order, c holding bin b of the four rows: blocks of
// four bins are transposed, and of the last block, which starts at 14, only
// bins 16 and 17 are new. So column(c) sees bins 0 .. 17 in order.
template <typename Rows, typename Column>
inline void ForEachBlockAndColumn(const float *rows, Rows block, Column column)
{
    for (int b : kBinStarts) {
        const float32x4_t r0 = vld1q_f32(rows + b);
        const float32x4_t r1 = vld1q_f32(rows + kBins + b);
        const float32x4_t r2 = vld1q_f32(rows + 2 * kBins + b);
        const float32x4_t r3 = vld1q_f32(rows + 3 * kBins + b);
        block(b, r0, r1, r2, r3);
        const float32x4x2_t t01 = vtrnq_f32(r0, r1);
        const float32x4x2_t t23 = vtrnq_f32(r2, r3);
        if (b != kBinStarts[4]) {
            column(vcombine_f32(vget_low_f32(t01.val[0]), vget_low_f32(t23.val[0])));
            column(vcombine_f32(vget_low_f32(t01.val[1]), vget_low_f32(t23.val[1])));
        }
        column(vcombine_f32(vget_high_f32(t01.val[0]), vget_high_f32(t23.val[0])));
        column(vcombine_f32(vget_high_f32(t01.val[1]), vget_high_f32(t23.val[1])));
    }
}

// The orientation features are sums down the four normalisers, four bins to
// a vector; the texture features, sums along each normaliser's bins, run side
// by side on the transposed blocks, each in the plain order. Each block is
// loaded once for both.
void ReduceCell(const float *v, float *out)
{
    float32x4_t texture = vdupq_n_f32(0.0F);
    ForEachBlockAndColumn(
        v,
        [&](int b, float32x4_t r0, float32x4_t r1, float32x4_t r2, float32x4_t r3) {
            vst1q_f32(out + b, vmulq_n_f32(vaddq_f32(vaddq_f32(vaddq_f32(r0, r1), r2), r3), 0.5F));
        },
        [&](float32x4_t column) { texture = vaddq_f32(texture, column); });
    vst1q_f32(out + kBins, vmulq_n_f32(texture, kTextureScale));
}

// Four cells at a time, one per lane; each square fused into its addition as
// the compiler fuses the plain form's.
void CellEnergies(const float *cells, int count, float *energy)
{
    int c = 0;
    for (; c + 4 <= count; c += 4) {
        float32x4_t sum = vdupq_n_f32(0.0F);
        ForEachBlockAndColumn(
            cells + c * kBins, [](int, float32x4_t, float32x4_t, float32x4_t, float32x4_t) {},
            [&](float32x4_t column) { sum = vfmaq_f32(sum, column, column); });
        vst1q_f32(energy + c, sum);
    }
    ScalarFeatureKernels().cellEnergies(cells + c * kBins, count - c, energy + c);
}

} // namespace

const FeatureKernels &NeonFeatureKernels()
{
    static const FeatureKernels kernels{"neon",       YuvToRgb,          YuvPickToRgb,  YuvPairs,   GradientRow1,
                                        GradientRow3, SpreadInteriorRow, NormaliseCell, ReduceCell, CellEnergies};
    return kernels;
}

} // namespace Tracking
#endif
