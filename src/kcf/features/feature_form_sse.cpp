// The feature kernels on SSE2 (x86-64 builds only). Integer work stays in
// integers of the plain form's width, and the one square root per pixel is
// the correctly rounded single-precision one, so results match bit for bit.
#include "kcf/features/feature_kernels.h"

#if VOTRACKING_SIMD_SSE2
#include <emmintrin.h>

#include <cstddef>

#include "kcf/fhog/fhog_pixel.h"

namespace Tracking {
namespace {

constexpr int kLanes = 8;
constexpr int kBins = 18;
constexpr int kNormalisers = 4;
// Loads of four bins starting here cover the 18 bins of a cell; the last
// overlaps the one before and writes the same values again.
constexpr int kBinStarts[5] = {0, 4, 8, 12, 14};

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// BT.601 fixed point with 10 fractional bits; the clamp to [0, 2^18 - 1]
// before the shift equals the shift followed by saturation to a byte.
inline __m128i ToBytes(__m128i lo, __m128i hi)
{
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(lo, 10), _mm_srai_epi32(hi, 10));
    return _mm_packus_epi16(words, words);
}

// Eight samples to R, G and B bytes at dst, dst + planeSize and dst + 2 planeSize.
inline void RgbOf8(__m128i vy, __m128i vu, __m128i vv, uint8_t *dst, int planeSize)
{
    const __m128i cr = _mm_setr_epi16(1192, 1634, 1192, 1634, 1192, 1634, 1192, 1634);
    const __m128i cg = _mm_setr_epi16(1192, -833, 1192, -833, 1192, -833, 1192, -833);
    const __m128i cgu = _mm_setr_epi16(-400, 0, -400, 0, -400, 0, -400, 0);
    const __m128i cb = _mm_setr_epi16(1192, 2066, 1192, 2066, 1192, 2066, 1192, 2066);
    const __m128i zero = _mm_setzero_si128();
    const __m128i yvLo = _mm_unpacklo_epi16(vy, vv);
    const __m128i yvHi = _mm_unpackhi_epi16(vy, vv);
    const __m128i yuLo = _mm_unpacklo_epi16(vy, vu);
    const __m128i yuHi = _mm_unpackhi_epi16(vy, vu);
    const __m128i uLo = _mm_unpacklo_epi16(vu, zero);
    const __m128i uHi = _mm_unpackhi_epi16(vu, zero);
    const __m128i r = ToBytes(_mm_madd_epi16(yvLo, cr), _mm_madd_epi16(yvHi, cr));
    const __m128i g = ToBytes(_mm_add_epi32(_mm_madd_epi16(yvLo, cg), _mm_madd_epi16(uLo, cgu)),
                              _mm_add_epi32(_mm_madd_epi16(yvHi, cg), _mm_madd_epi16(uHi, cgu)));
    const __m128i b = ToBytes(_mm_madd_epi16(yuLo, cb), _mm_madd_epi16(yuHi, cb));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), r);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + planeSize), g);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + 2 * planeSize), b);
}

void YuvToRgb(const int16_t *y, const int16_t *u, const int16_t *v, int n, uint8_t *dst, int planeSize)
{
    auto load = [](const int16_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    const bool done =
        ForEachBlock(0, n, kLanes, [&](int k) { RgbOf8(load(y + k), load(u + k), load(v + k), dst + k, planeSize); });
    if (!done) {
        ScalarFeatureKernels().yuvToRgb(y, u, v, n, dst, planeSize);
    }
}

// Eight words src[pick[0]] .. src[pick[7]], each inserted straight from memory.
inline __m128i Gather8(const int16_t *src, const std::ptrdiff_t *pick)
{
    __m128i words = _mm_cvtsi32_si128(src[pick[0]]);
    words = _mm_insert_epi16(words, src[pick[1]], 1);
    words = _mm_insert_epi16(words, src[pick[2]], 2);
    words = _mm_insert_epi16(words, src[pick[3]], 3);
    words = _mm_insert_epi16(words, src[pick[4]], 4);
    words = _mm_insert_epi16(words, src[pick[5]], 5);
    words = _mm_insert_epi16(words, src[pick[6]], 6);
    return _mm_insert_epi16(words, src[pick[7]], 7);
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
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i lowWords = _mm_set1_epi32(0xFFFF);
    auto load = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    // Byte sums of two rows, as words: columns 0..7 and 8..15.
    auto columnSums = [&](const uint8_t *p, __m128i &lo, __m128i &hi) {
        const __m128i a = load(p);
        const __m128i b = load(p + stride);
        lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    };
    auto average = [](__m128i sum, int16_t offset) {
        return _mm_sub_epi16(_mm_srai_epi16(_mm_add_epi16(sum, _mm_set1_epi16(3)), 2), _mm_set1_epi16(offset));
    };
    const bool done = ForEachBlock(0, pairs, kLanes, [&](int m) {
        __m128i lo;
        __m128i hi;
        columnSums(luma + 2 * m, lo, hi);
        const __m128i ySum = _mm_packs_epi32(_mm_madd_epi16(lo, ones), _mm_madd_epi16(hi, ones));
        __m128i c0;
        __m128i c1;
        __m128i d0;
        __m128i d1;
        columnSums(chroma + 2 * m, c0, c1);
        columnSums(chroma + 2 * m + 2, d0, d1);
        // Word j: chroma column j plus column j + 2; even words are V, odd words U.
        const __m128i s0 = _mm_add_epi16(c0, d0);
        const __m128i s1 = _mm_add_epi16(c1, d1);
        const __m128i vSum = _mm_packs_epi32(_mm_and_si128(s0, lowWords), _mm_and_si128(s1, lowWords));
        const __m128i uSum = _mm_packs_epi32(_mm_srli_epi32(s0, 16), _mm_srli_epi32(s1, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(y + m), average(ySum, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(u + m), average(uSum, 128));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(v + m), average(vSum, 128));
    });
    if (!done) {
        ScalarFeatureKernels().yuvPairs(luma, chroma, stride, pairs, y, u, v);
    }
}

// Horizontal and vertical differences of eight pixels of one plane.
inline void Gradients8(const uint8_t *p, int width, __m128i &gx, __m128i &gy)
{
    const __m128i zero = _mm_setzero_si128();
    auto load = [&](const uint8_t *q) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(q)), zero);
    };
    gx = _mm_sub_epi16(load(p + 1), load(p - 1));
    gy = _mm_sub_epi16(load(p + width), load(p - width));
}

// The energies gx^2 + gy^2 of eight pixels, in two vectors of four.
struct Energies8 {
    __m128i lo;
    __m128i hi;
};

inline Energies8 EnergiesOf(__m128i gx, __m128i gy)
{
    const __m128i lo = _mm_unpacklo_epi16(gx, gy);
    const __m128i hi = _mm_unpackhi_epi16(gx, gy);
    return Energies8{_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)};
}

// Orientation bins of eight pixels, in words. For an integer gx,
// 256 gx < t gy holds exactly when gx < ceil(t gy / 256) = -floor(-t gy / 256),
// and the high word of (16 a) (16 t) is floor(a t / 256), exact for every
// gradient (|16 gy| <= 4080, 16 t <= 23232); so each comparison of the plain
// form is one multiply-high and one compare of eight words.
inline __m128i Orientations8(__m128i gx, __m128i gy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i negGx = _mm_sub_epi16(zero, gx);
    const __m128i gy16 = _mm_slli_epi16(gy, 4);
    const __m128i negGy16 = _mm_sub_epi16(zero, gy16);
    __m128i count = _mm_srli_epi16(gx, 15);
    for (int32_t t : fhog_pixel::kTanThresholds) {
        const __m128i t16 = _mm_set1_epi16(static_cast<int16_t>(16 * t));
        // Comparison masks are all ones, -1 as integers: subtracting them counts.
        // 256 gx < t gy: -gx > floor(-t gy / 256).
        count = _mm_sub_epi16(count, _mm_cmpgt_epi16(negGx, _mm_mulhi_epi16(negGy16, t16)));
        // 256 gx < -t gy: -gx > floor(t gy / 256).
        count = _mm_sub_epi16(count, _mm_cmpgt_epi16(negGx, _mm_mulhi_epi16(gy16, t16)));
    }
    const __m128i bins = _mm_set1_epi16(static_cast<int16_t>(fhog_pixel::kBins));
    const __m128i result = Select(_mm_srai_epi16(gy, 15), _mm_sub_epi16(bins, count), count);
    return _mm_andnot_si128(_mm_cmpeq_epi16(result, bins), result);
}

// Magnitudes and orientation bins of eight pixels, stored at mag and bin.
inline void MagnitudeOrientation8(const Energies8 &energy, __m128i gx, __m128i gy, float *mag, int32_t *bin)
{
    _mm_storeu_ps(mag, _mm_sqrt_ps(_mm_cvtepi32_ps(energy.lo)));
    _mm_storeu_ps(mag + 4, _mm_sqrt_ps(_mm_cvtepi32_ps(energy.hi)));
    const __m128i bins = Orientations8(gx, gy);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bin), _mm_unpacklo_epi16(bins, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bin + 4), _mm_unpackhi_epi16(bins, zero));
}

// kKeep: whether the gradients are stored as well.
template <bool kKeep> void GradientRow1Of(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    const int width = frame.width;
    const bool done = ForEachBlock(1, width - 1, kLanes, [&](int x) {
        const int idx = y * width + x;
        __m128i gx;
        __m128i gy;
        Gradients8(frame.data + idx, width, gx, gy);
        if (kKeep) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(buffer.gradX + idx), gx);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(buffer.gradY + idx), gy);
        }
        MagnitudeOrientation8(EnergiesOf(gx, gy), gx, gy, buffer.magnitude + idx, buffer.orientation + idx);
    });
    if (!done) {
        fhog_pixel::PlainRow1(frame, buffer, y, 1, width - 1);
    }
}

constexpr GradientRowFn GradientRow1 = GradientRowAsAsked<GradientRow1Of<true>, GradientRow1Of<false>>;

// Eight pixels of three channels, stored with the channels of a pixel side
// by side. Pixels 0 to 6 are stored as four values each, the fourth landing
// on the next pixel's first channel before that pixel's own store replaces
// it; pixel 7 is stored as three, so nothing past the block is touched.
inline void StoreInterleaved(const __m128i (&g)[3], int16_t *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ab[2] = {_mm_unpacklo_epi16(g[0], g[1]), _mm_unpackhi_epi16(g[0], g[1])};
    const __m128i c0[2] = {_mm_unpacklo_epi16(g[2], zero), _mm_unpackhi_epi16(g[2], zero)};
    for (int half = 0; half < 2; ++half) {
        // (a, b, c, 0) of pixels 4 half + 0, 1 and of 4 half + 2, 3.
        const __m128i p01 = _mm_unpacklo_epi32(ab[half], c0[half]);
        const __m128i p23 = _mm_unpackhi_epi32(ab[half], c0[half]);
        int16_t *o = out + 12 * half;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(o), p01);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(o + 3), _mm_unpackhi_epi64(p01, p01));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(o + 6), p23);
        if (half == 0) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o + 9), _mm_unpackhi_epi64(p23, p23));
        }
    }
    out[21] = static_cast<int16_t>(_mm_extract_epi16(g[0], 7));
    out[22] = static_cast<int16_t>(_mm_extract_epi16(g[1], 7));
    out[23] = static_cast<int16_t>(_mm_extract_epi16(g[2], 7));
}

// The strongest channel of eight pixels, its gradients and energies: a later
// channel wins only when strictly stronger.
struct Strongest8 {
    __m128i gx;
    __m128i gy;
    Energies8 energy;
};

inline Strongest8 StrongestOf(const __m128i (&gx)[3], const __m128i (&gy)[3])
{
    Strongest8 best{gx[0], gy[0], EnergiesOf(gx[0], gy[0])};
    for (int ch = 1; ch < 3; ++ch) {
        const Energies8 e = EnergiesOf(gx[ch], gy[ch]);
        const __m128i strongerLo = _mm_cmpgt_epi32(e.lo, best.energy.lo);
        const __m128i strongerHi = _mm_cmpgt_epi32(e.hi, best.energy.hi);
        best.energy.lo = Select(strongerLo, e.lo, best.energy.lo);
        best.energy.hi = Select(strongerHi, e.hi, best.energy.hi);
        // The masks, all ones or zeros, narrowed to words.
        const __m128i stronger = _mm_packs_epi32(strongerLo, strongerHi);
        best.gx = Select(stronger, gx[ch], best.gx);
        best.gy = Select(stronger, gy[ch], best.gy);
    }
    return best;
}

template <bool kKeep> void GradientRow3Of(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    const int width = frame.width;
    const int planeSize = width * frame.height;
    const bool done = ForEachBlock(1, width - 1, kLanes, [&](int x) {
        const int idx = y * width + x;
        __m128i gx[3];
        __m128i gy[3];
        for (int ch = 0; ch < 3; ++ch) {
            Gradients8(frame.data + ch * planeSize + idx, width, gx[ch], gy[ch]);
        }
        if (kKeep) {
            StoreInterleaved(gx, buffer.gradX + idx * 3);
            StoreInterleaved(gy, buffer.gradY + idx * 3);
        }
        const Strongest8 best = StrongestOf(gx, gy);
        MagnitudeOrientation8(best.energy, best.gx, best.gy, buffer.magnitude + idx, buffer.orientation + idx);
    });
    if (!done) {
        fhog_pixel::PlainRow3(frame, buffer, y, 1, width - 1);
    }
}

constexpr GradientRowFn GradientRow3 = GradientRowAsAsked<GradientRow3Of<true>, GradientRow3Of<false>>;

// The four products of four pixels at a time, a pixel to a lane, each taken
// as the plain form takes it; the bins, which the pixels may share, are then
// added to one at a time in the plain order.
void SpreadInteriorRow(const SpreadRow4 &row)
{
    // Lanes hold pixels 4 m + 2 .. 4 m + 5, whose offsets in their cells are 2, 3, 0, 1.
    const __m128 wx0 = _mm_setr_ps(row.wx[4], row.wx[6], row.wx[0], row.wx[2]);
    const __m128 wx1 = _mm_setr_ps(row.wx[5], row.wx[7], row.wx[1], row.wx[3]);
    const __m128 wy0 = _mm_set1_ps(row.wy0);
    const __m128 wy1 = _mm_set1_ps(row.wy1);
    alignas(16) float ownA[4];
    alignas(16) float nextA[4];
    alignas(16) float ownB[4];
    alignas(16) float nextB[4];
    float *ownLeft = row.own + (row.xBegin / 4) * kBins;
    float *nextLeft = row.next + (row.xBegin / 4) * kBins;
    for (int x = row.xBegin; x < row.xEnd; x += 4, ownLeft += kBins, nextLeft += kBins) {
        const __m128 r = _mm_loadu_ps(row.magnitude + x);
        const __m128 r0 = _mm_mul_ps(r, wy0);
        const __m128 r1 = _mm_mul_ps(r, wy1);
        _mm_store_ps(ownA, _mm_mul_ps(r0, wx0));
        _mm_store_ps(nextA, _mm_mul_ps(r1, wx0));
        _mm_store_ps(ownB, _mm_mul_ps(r0, wx1));
        _mm_store_ps(nextB, _mm_mul_ps(r1, wx1));
        float *const ownRight = ownLeft + kBins;
        float *const nextRight = nextLeft + kBins;
        for (int k = 0; k < 4; ++k) {
            const std::ptrdiff_t o = row.orientation[x + k];
            // Pixels 0 and 1 of the group sit in the left cell column, 2 and 3 in the right one.
            float *const ownAt = k < 2 ? ownLeft : ownRight;
            float *const nextAt = k < 2 ? nextLeft : nextRight;
            float *const ownOther = k < 2 ? ownRight : ownLeft;
            float *const nextOther = k < 2 ? nextRight : nextLeft;
            ownAt[o] += ownA[k];
            nextAt[o] += nextA[k];
            ownOther[o] += ownB[k];
            nextOther[o] += nextB[k];
        }
    }
}

// The cell is read once, before any store: out could alias it as far as
// the compiler knows.
void NormaliseCell(const float *cell, const float *factors, float *out)
{
    const __m128 limit = _mm_set1_ps(0.2F);
    __m128 bins[5];
    for (int k = 0; k < 5; ++k) {
        bins[k] = _mm_loadu_ps(cell + kBinStarts[k]);
    }
    for (int q = 0; q < kNormalisers; ++q) {
        const __m128 f = _mm_set1_ps(factors[q]);
        for (int k = 0; k < 5; ++k) {
            // (limit < x) ? limit : x, as std::min(x, limit).
            _mm_storeu_ps(out + q * kBins + kBinStarts[k], _mm_min_ps(limit, _mm_mul_ps(bins[k], f)));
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
        __m128 r0 = _mm_loadu_ps(rows + b);
        __m128 r1 = _mm_loadu_ps(rows + kBins + b);
        __m128 r2 = _mm_loadu_ps(rows + 2 * kBins + b);
        __m128 r3 = _mm_loadu_ps(rows + 3 * kBins + b);
        block(b, r0, r1, r2, r3);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        if (b != kBinStarts[4]) {
            column(r0);
            column(r1);
        }
        column(r2);
        column(r3);
    }
}

// The orientation features are sums down the four normalisers, four bins to
// a vector; the texture features, sums along each normaliser's bins, run side
// by side on the transposed blocks, each in the plain order. Each block is
// loaded once for both.
void ReduceCell(const float *v, float *out)
{
    const __m128 half = _mm_set1_ps(0.5F);
    __m128 texture = _mm_setzero_ps();
    ForEachBlockAndColumn(
        v,
        [&](int b, __m128 r0, __m128 r1, __m128 r2, __m128 r3) {
            _mm_storeu_ps(out + b, _mm_mul_ps(half, _mm_add_ps(_mm_add_ps(_mm_add_ps(r0, r1), r2), r3)));
        },
        [&](__m128 column) { texture = _mm_add_ps(texture, column); });
    _mm_storeu_ps(out + kBins, _mm_mul_ps(_mm_set1_ps(kTextureScale), texture));
}

// Four cells at a time, one per lane.
void CellEnergies(const float *cells, int count, float *energy)
{
    int c = 0;
    for (; c + 4 <= count; c += 4) {
        __m128 sum = _mm_setzero_ps();
        ForEachBlockAndColumn(
            cells + c * kBins, [](int, __m128, __m128, __m128, __m128) {},
            [&](__m128 column) { sum = _mm_add_ps(sum, _mm_mul_ps(column, column)); });
        _mm_storeu_ps(energy + c, sum);
    }
    ScalarFeatureKernels().cellEnergies(cells + c * kBins, count - c, energy + c);
}

} // namespace

const FeatureKernels &SseFeatureKernels()
{
    static const FeatureKernels kernels{"sse2",       YuvToRgb,          YuvPickToRgb,  YuvPairs,   GradientRow1,
                                        GradientRow3, SpreadInteriorRow, NormaliseCell, ReduceCell, CellEnergies};
    return kernels;
}

} // namespace Tracking
#endif
