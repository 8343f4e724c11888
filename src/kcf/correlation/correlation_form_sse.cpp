// The correlation kernels on SSE2 (x86-64 builds only): four neighbouring
// bins a vector, their mirrors taken in reverse. Each lane does the plain
// form's operations in its order; x86-64 without FMA rounds every product.
#include "kcf/correlation/correlation_kernels.h"
#include "kcf/correlation/correlation_runs.h"

#if VOTRACKING_SIMD_SSE2
#include <emmintrin.h>

namespace Tracking {
namespace {

constexpr int32_t kLanes = 4;

// The four-lane operations the run loops are written against.
struct Ops {
    using Vec = __m128;

    // Real and imaginary parts of the bins b .. b + 3 of an interleaved grid.
    static void LoadBins(const float *grid, int32_t b, __m128 &re, __m128 &im)
    {
        // lo holds re0 im0 re1 im1 and hi holds re2 im2 re3 im3; the shuffles pick the even places
        // for re and the odd ones for im. The loads are unaligned because a run may start at any
        // bin.
        const __m128 lo = _mm_loadu_ps(grid + 2 * b);
        const __m128 hi = _mm_loadu_ps(grid + 2 * b + 4);
        re = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }

    // The same of the bins m, m - 1, m - 2, m - 3, in that order.
    static void LoadMirrorBins(const float *grid, int32_t m, __m128 &re, __m128 &im)
    {
        // Memory is read upwards from bin m - 3, so that bin must lie within the grid. Giving hi
        // to the shuffle first, with its higher places first, yields the order m, m - 1, m - 2, m
        // - 3, which lines each mirror up with its bin in the lanes of LoadBins.
        const __m128 lo = _mm_loadu_ps(grid + 2 * (m - 3));
        const __m128 hi = _mm_loadu_ps(grid + 2 * (m - 3) + 4);
        re = _mm_shuffle_ps(hi, lo, _MM_SHUFFLE(0, 2, 0, 2));
        im = _mm_shuffle_ps(hi, lo, _MM_SHUFFLE(1, 3, 1, 3));
    }

    // Terms computed in the order of u belong to mirrors that descend in memory, so they must be
    // turned round before they meet four sums loaded upwards from m - 3.
    static __m128 Reverse(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

    static void AddAt(float *sum, __m128 v) { _mm_storeu_ps(sum, _mm_add_ps(_mm_loadu_ps(sum), v)); }

    static void SubAt(float *sum, __m128 v) { _mm_storeu_ps(sum, _mm_sub_ps(_mm_loadu_ps(sum), v)); }

    // The cross terms of the bins u .. u + 3 with their mirrors m .. m - 3.
    static void CrossTerms(const float *z, const float *y, int32_t u, int32_t m, __m128 &sr, __m128 &si)
    {
        const __m128 half = _mm_set1_ps(0.5F);
        __m128 zr;
        __m128 zi;
        __m128 wr;
        __m128 wi;
        __m128 yr;
        __m128 yi;
        __m128 vr;
        __m128 vi;
        LoadBins(z, u, zr, zi);
        LoadMirrorBins(z, m, wr, wi);
        LoadBins(y, u, yr, yi);
        LoadMirrorBins(y, m, vr, vi);
        // P and Q are separated here lane by lane as in CrossTerm: p and q come from z, m and n
        // from y.
        const __m128 pr = _mm_mul_ps(half, _mm_add_ps(zr, wr));
        const __m128 pi = _mm_mul_ps(half, _mm_sub_ps(zi, wi));
        const __m128 qr = _mm_mul_ps(half, _mm_add_ps(zi, wi));
        const __m128 qi = _mm_mul_ps(half, _mm_sub_ps(wr, zr));
        const __m128 mr = _mm_mul_ps(half, _mm_add_ps(yr, vr));
        const __m128 mi = _mm_mul_ps(half, _mm_sub_ps(yi, vi));
        const __m128 nr = _mm_mul_ps(half, _mm_add_ps(yi, vi));
        const __m128 ni = _mm_mul_ps(half, _mm_sub_ps(vr, yr));
        // The additions are grouped from left to right like the plain expression. Float addition
        // is not associative, so pairing the products differently could change the last bits and
        // break the match with the scalar form.
        sr = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(pr, mr), _mm_mul_ps(pi, mi)), _mm_mul_ps(qr, nr)),
                        _mm_mul_ps(qi, ni));
        si = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(pi, mr), _mm_mul_ps(pr, mi)), _mm_mul_ps(qi, nr)),
                        _mm_mul_ps(qr, ni));
    }

    // The self terms of the bins u .. u + 3 with their mirrors m .. m - 3.
    static __m128 SelfTerms(const float *z, int32_t u, int32_t m)
    {
        const __m128 half = _mm_set1_ps(0.5F);
        __m128 zr;
        __m128 zi;
        __m128 wr;
        __m128 wi;
        LoadBins(z, u, zr, zi);
        LoadMirrorBins(z, m, wr, wi);
        // Grouped as in SelfTerm, with the halving last, for the same bit-for-bit result.
        const __m128 power = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(zr, zr), _mm_mul_ps(zi, zi)), _mm_mul_ps(wr, wr)), _mm_mul_ps(wi, wi));
        return _mm_mul_ps(half, power);
    }

    static void Store(float *p, Vec v) { _mm_storeu_ps(p, v); }
};

// The rounded squares of four values added to sum one after the other.
inline void AddSquaresInOrder(__m128 v, float &sum)
{
    // Only the squaring is done in parallel. Adding the lanes to each other first would round
    // differently from the plain loop; with sum 10 and lanes 1, 2, 3, 4 the running sum goes 11,
    // 15, 24, 40.
    float squares[kLanes];
    _mm_storeu_ps(squares, _mm_mul_ps(v, v));
    sum += squares[0];
    sum += squares[1];
    sum += squares[2];
    sum += squares[3];
}

float BlendPlanes(float *model, const float *window, int32_t values, float keep, float eta)
{
    const __m128 k = _mm_set1_ps(keep);
    const __m128 e = _mm_set1_ps(eta);
    float norm = 0.0F;
    int32_t i = 0;
    // Each step takes eight floats, which are four pairs. With values 20 the vector loop handles 0
    // to 15 and BlendPair finishes the pairs at 16 and 18.
    for (; i + 2 * kLanes <= values; i += 2 * kLanes) {
        const __m128 lo = _mm_add_ps(_mm_mul_ps(k, _mm_loadu_ps(model + i)), _mm_mul_ps(e, _mm_loadu_ps(window + i)));
        const __m128 hi =
            _mm_add_ps(_mm_mul_ps(k, _mm_loadu_ps(model + i + 4)), _mm_mul_ps(e, _mm_loadu_ps(window + i + 4)));
        _mm_storeu_ps(model + i, lo);
        _mm_storeu_ps(model + i + 4, hi);
        // Picks the four new real parts out of lo and hi, as the imaginary parts do not count
        // towards the norm.
        AddSquaresInOrder(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), norm);
    }
    for (; i < values; i += 2) {
        BlendPair(model, window, i, keep, eta, norm);
    }
    return norm;
}

float WindowPlanes(const float *features, const float *window, int32_t sizeX, int32_t sizeY, int32_t channels,
                   float *out)
{
    // The plain form's row and column loops visit cells in this same flat order, so a vector may
    // run across the end of a row without changing the order of the sum.
    const int32_t cells = sizeX * sizeY;
    const __m128 zero = _mm_setzero_ps();
    float sum = 0.0F;
    for (int32_t k = 0; k < channels; ++k) {
        float *plane = out + 2 * k * cells;
        const float *feature = features + k;
        int32_t cell = 0;
        for (; cell + kLanes <= cells; cell += kLanes) {
            const float *f = feature + cell * channels;
            // One channel's values for neighbouring cells lie channels floats apart; with 3
            // channels the lanes come from f[0], f[3], f[6] and f[9].
            const __m128 gathered = _mm_setr_ps(f[0], f[channels], f[2 * channels], f[3 * channels]);
            const __m128 v = _mm_mul_ps(gathered, _mm_loadu_ps(window + cell));
            // Interleaving with zero writes v0 0 v1 0 and then v2 0 v3 0, the complex layout with
            // empty imaginary parts.
            _mm_storeu_ps(plane + 2 * cell, _mm_unpacklo_ps(v, zero));
            _mm_storeu_ps(plane + 2 * cell + 4, _mm_unpackhi_ps(v, zero));
            AddSquaresInOrder(v, sum);
        }
        // Up to three cells remain when cells is not a multiple of four: of 10 cells, the last 2
        // are done here.
        for (; cell < cells; ++cell) {
            const float v = feature[cell * channels] * window[cell];
            plane[2 * cell] = v;
            plane[2 * cell + 1] = 0.0F;
            sum += v * v;
        }
    }
    return sum;
}

void PackPlanes(const float *re, const float *im, int32_t cells, float *work)
{
    int32_t i = 0;
    // Without a second plane the loop is skipped and i stays 0, so the scalar form below does all
    // the cells.
    if (im != nullptr) {
        for (; i + kLanes <= cells; i += kLanes) {
            // r and q gather the real parts of four cells from each plane; the unpacks below then
            // alternate them as r0 q0 r1 q1 and r2 q2 r3 q3.
            const __m128 r =
                _mm_shuffle_ps(_mm_loadu_ps(re + 2 * i), _mm_loadu_ps(re + 2 * i + 4), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 q =
                _mm_shuffle_ps(_mm_loadu_ps(im + 2 * i), _mm_loadu_ps(im + 2 * i + 4), _MM_SHUFFLE(2, 0, 2, 0));
            _mm_storeu_ps(work + 2 * i, _mm_unpacklo_ps(r, q));
            _mm_storeu_ps(work + 2 * i + 4, _mm_unpackhi_ps(r, q));
        }
    }
    // The scalar form finishes the remaining cells, with both inputs and the output advanced by
    // the same 2 i floats. A null im is passed on as null, because that is how the callee knows to
    // write zeros; with no cells left the call does nothing.
    ScalarCorrelationKernels().packPlanes(re + 2 * i, im != nullptr ? im + 2 * i : nullptr, cells - i, work + 2 * i);
}

} // namespace

const CorrelationKernels &SseCorrelationKernels()
{
    // The two run loops are templates filled in with the Ops above, so the lane arithmetic here
    // decides whether their results match the plain form.
    static const CorrelationKernels kernels{"sse2",     BlendPlanes,         WindowPlanes,
                                            PackPlanes, VectorCrossRun<Ops>, VectorSelfRun<Ops>};
    return kernels;
}

} // namespace Tracking
#endif
