// The vector forms of the per-pixel stages of feature extraction: colour
// conversion of the resampled window, FHOG gradients with magnitude and
// orientation, and the truncated products of block normalisation. Every form
// gives the plain form's results bit for bit; the feature extractor runs the
// build's default form, and the plain form is always compiled too so the
// others can be checked against it on the same machine.
#ifndef KCF_FEATURE_KERNELS_H
#define KCF_FEATURE_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "kcf/fhog/fhog.h"
#include "kcf/simd/simd.h"
#include "tracker/tracker_common.h"

namespace Tracking {

// One image row's interior pixels for the histogram with cells of 4: the
// pixels xBegin .. xEnd - 1, xBegin = 4 m + 2 and a whole number of groups of
// four, each group leaning on cell columns m and m + 1 of two cell rows.
struct SpreadRow4 {
    const float *magnitude;     // of the image row, by x
    const int32_t *orientation; // bins 0..17 of the image row, by x
    float *own;                 // 18 bins per cell of the pixels' own cell row
    float *next;                // of the cell row they lean towards
    float wy0;                  // weight of the own cell row
    float wy1;                  // of the other
    const float *wx;            // wx[2 jj], wx[2 jj + 1]: own and other cell column of x % 4 == jj
    int xBegin;
    int xEnd;
};

struct FeatureKernels {
    // "scalar", "sse2" or "neon".
    const char *name;
    // n samples given with their offsets removed (luma - 16, chroma - 128) to R, G and B bytes at
    // dst[k], dst[planeSize + k] and dst[2 planeSize + k], as TkUtils::WriteYuv2Frame writes them.
    void (*yuvToRgb)(const int16_t *y, const int16_t *u, const int16_t *v, int n, uint8_t *dst, int planeSize);
    // yuvToRgb of the samples picked from y, u and v: sample k is y[pick[k]], u[pick[k]], v[pick[k]], every
    // pick[k] >= 0.
    void (*yuvPickToRgb)(const int16_t *y, const int16_t *u, const int16_t *v, const std::ptrdiff_t *pick, int n,
                         uint8_t *dst, int planeSize);
    // The 2 x 2 averages of `pairs` pixel pairs of one row, pair m at columns x = 2m, 2m + 1 of the luma
    // rows luma, luma + stride and of the chroma rows chroma, chroma + stride, offsets removed:
    // y[m] = ((L[x] + L[x+1] + L'[x] + L'[x+1] + 3) >> 2) - 16, v[m] from chroma bytes x and x + 2,
    // u[m] from x + 1 and x + 3 (minus 128). Reads luma up to x + 1 and chroma up to x + 3 of the last pair.
    void (*yuvPairs)(const uint8_t *luma, const uint8_t *chroma, int64_t stride, int pairs, int16_t *y, int16_t *u,
                     int16_t *v);
    // Gradients, magnitude and orientation bin of the pixels 1 .. width - 2 of row y (0 < y < height - 1),
    // of a one- or three-channel frame. With buffer.gradX and gradY null the gradients are not stored.
    void (*gradientRow1)(const TrackerFrame &frame, const HogBuffer &buffer, int y);
    void (*gradientRow3)(const TrackerFrame &frame, const HogBuffer &buffer, int y);
    // For each pixel in x order, with r its magnitude, o its bin and A, B its own and other cell column, in
    // this order: own[A + o] += (r wy0) wx0, next[A + o] += (r wy1) wx0, own[B + o] += (r wy0) wx1 and
    // next[B + o] += (r wy1) wx1. On aarch64 the plain form's compiler fuses each last product into its addition.
    void (*spreadRow4)(const SpreadRow4 &row);
    // out[18 q + b] = min(cell[b] * factors[q], 0.2) for the four factors of one cell.
    void (*normaliseCell)(const float *cell, const float *factors, float *out);
    // The 22 features of a cell from its 72 normalised values v[18 q + b]: out[b] = 0.5 (((v[b] + v[18 + b])
    // + v[36 + b]) + v[54 + b]) and out[18 + q] = kTextureScale times the sum of v[18 q .. 18 q + 17] in order.
    void (*reduceCell)(const float *normalised, float *out);
    // energy[c] = the sum of the squares of the 18 bins of cell c (at cells + 18 c), in bin order, for
    // count cells. On aarch64 the plain form's compiler fuses each square into its addition, and the
    // NEON form does the same.
    void (*cellEnergies)(const float *cells, int count, float *energy);
};

// The scale of the four texture features, 1 / sqrt(18).
constexpr float kTextureScale = 0.23570226F;

const FeatureKernels &ScalarFeatureKernels();
#if VOTRACKING_SIMD_SSE2
const FeatureKernels &SseFeatureKernels();
#endif
#if VOTRACKING_SIMD_NEON
const FeatureKernels &NeonFeatureKernels();
#endif

// The form the feature extractor runs by default.
const FeatureKernels &DefaultFeatureKernels();

// The 2 x 2 averages of the pixel pair at luma[0], luma[1] (offsets removed),
// as yuvPairs gives them for one pair.
inline void YuvPairAt(const uint8_t *p, const uint8_t *q, int64_t stride, int16_t &y, int16_t &u, int16_t &v)
{
    y = static_cast<int16_t>(((p[0] + p[1] + p[stride] + p[stride + 1] + 3) >> 2) - 16);
    u = static_cast<int16_t>(((q[1] + q[3] + q[stride + 1] + q[stride + 3] + 3) >> 2) - 128);
    v = static_cast<int16_t>(((q[0] + q[2] + q[stride] + q[stride + 2] + 3) >> 2) - 128);
}

// Calls step(k) for blocks of lanes items covering [begin, end): the last
// block ends at end and may overlap the one before, whose items the kernels
// compute again from the same inputs. False, with nothing done, when the
// range is shorter than one block.
template <typename Step> inline bool ForEachBlock(int begin, int end, int lanes, Step step)
{
    if (end - begin < lanes) {
        return false;
    }
    for (int k = begin;; k += lanes) {
        k = k < end - lanes ? k : end - lanes;
        step(k);
        if (k == end - lanes) {
            return true;
        }
    }
}

using GradientRowFn = void (*)(const TrackerFrame &frame, const HogBuffer &buffer, int y);

// A gradient-row kernel from its two variants, one that stores the gradients
// and one that does not: the buffer's gradient arrays, both given or both
// null, choose.
template <GradientRowFn kStoring, GradientRowFn kNotStoring>
void GradientRowAsAsked(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    if (buffer.gradX != nullptr) {
        kStoring(frame, buffer, y);
    } else {
        kNotStoring(frame, buffer, y);
    }
}

// The forms of the stages above with explicit kernels.
void GetFhogFeaturesWith(const FeatureKernels &kernels, TrackerFrame frame, int cellSize, float *hogMap,
                         HogBuffer buffer);
void NormalizeAndTruncateWith(const FeatureKernels &kernels, int templateSize, const float *hogMap, float *partOfNorm,
                              float *normMap);
void PCAFeatureMapsWith(const FeatureKernels &kernels, int templateSize, const float *normMap, float *reducedMap);

} // namespace Tracking

#endif // KCF_FEATURE_KERNELS_H
