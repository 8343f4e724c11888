// The vector forms of the per-bin stages of the Gaussian kernel correlation:
// the windowed feature planes it reads, packing two real planes into one
// complex grid, the cross-power spectrum of two such grids summed over
// channel pairs, and the blend of a window's planes into the model's. Every
// form gives the plain form's results bit for bit (on aarch64 the NEON form
// fuses a multiplication into an addition exactly where the compiler fuses
// the plain form's); the correlation runs the build's default form, and the
// plain form is always compiled too so the others can be checked against it.
//
// A grid's Hermitian pair of bins u and m = -u is handled once: the sum at u
// receives (sr, si) and the sum at m receives (sr, -si). The sums are kept as
// separate planes of real and imaginary parts. A run is count bins
// u = u0 + j with mirrors m = m0 - j, and its u bins and m bins are all
// distinct. The vector forms read the grids up to three bins beyond either
// end of a run (never past the grid in the walk over it); they write only the
// run's bins.
#ifndef KCF_CORRELATION_KERNELS_H
#define KCF_CORRELATION_KERNELS_H

#include <cstdint>

#include "kcf/simd/simd.h"

namespace Tracking {

struct CorrelationKernels {
    // "scalar", "sse2" or "neon".
    const char *name;
    // model[i] = keep * model[i] + eta * window[i] for the values (re, im pairs) of two sets; returns the
    // sum of the squares of the new real parts, in order. (On aarch64 the compiler vectorises the plain form
    // as it does windowPlanes below, so the NEON form is the plain form here too.)
    float (*blendPlanes)(float *model, const float *window, int32_t values, float keep, float eta);
    // Plane k of out (at out + 2 k sizeX sizeY) gets re = features[cell * channels + k] * window[cell] and
    // im = 0 for every cell = i * sizeX + j; returns the sum of the squared real parts, plane after plane,
    // row after row. (On aarch64 the compiler vectorises the plain form's rows of 11 cells or more: there
    // the squares of each row's first multiple of four cells are rounded before they are added, those of
    // the rest fused into their additions; so the NEON form is the plain form.)
    float (*windowPlanes)(const float *features, const float *window, int32_t sizeX, int32_t sizeY, int32_t channels,
                          float *out);
    // work[2 i] = re[2 i] and work[2 i + 1] = im[2 i] (0 when im is null), for cells cells.
    void (*packPlanes)(const float *re, const float *im, int32_t cells, float *work);
    // Adds the cross term of the grids z = P + iQ (the window's planes) and y = M + iN (the other set's)
    // at every bin of the run: P conj(M) + Q conj(N), as CrossTerm gives it.
    void (*crossRun)(const float *z, const float *y, int32_t u0, int32_t m0, int32_t count, float *sumRe, float *sumIm);
    // Adds the real self term |P|^2 + |Q|^2 of z at every bin of the run, as SelfTerm gives it; the
    // imaginary parts, 0, are left alone.
    void (*selfRun)(const float *z, int32_t u0, int32_t m0, int32_t count, float *sumRe);
};

const CorrelationKernels &ScalarCorrelationKernels();
#if VOTRACKING_SIMD_SSE2
const CorrelationKernels &SseCorrelationKernels();
#endif
#if VOTRACKING_SIMD_NEON
const CorrelationKernels &NeonCorrelationKernels();
#endif

// The form the correlation runs.
const CorrelationKernels &DefaultCorrelationKernels();

// The cross term at bin u with mirror m. Two real planes share the transform
// z = P + iQ and are split again through P(u) = (z(u) + conj z(m)) / 2 and
// Q(u) = (z(u) - conj z(m)) / 2i; y likewise into M and N.
inline void CrossTerm(const float *z, const float *y, int32_t u, int32_t m, float &sr, float &si)
{
    const float zr = z[2 * u];
    const float zi = z[2 * u + 1];
    const float wr = z[2 * m];
    const float wi = z[2 * m + 1];
    const float pr = 0.5F * (zr + wr);
    const float pi = 0.5F * (zi - wi);
    const float qr = 0.5F * (zi + wi);
    const float qi = 0.5F * (wr - zr);
    const float yr = y[2 * u];
    const float yi = y[2 * u + 1];
    const float vr = y[2 * m];
    const float vi = y[2 * m + 1];
    const float mr = 0.5F * (yr + vr);
    const float mi = 0.5F * (yi - vi);
    const float nr = 0.5F * (yi + vi);
    const float ni = 0.5F * (vr - yr);
    sr = pr * mr + pi * mi + qr * nr + qi * ni;
    si = pi * mr - pr * mi + qi * nr - qr * ni;
}

// The self term at bin u with mirror m: |P|^2 + |Q|^2 = (|z(u)|^2 + |z(m)|^2) / 2.
inline float SelfTerm(const float *z, int32_t u, int32_t m)
{
    const float zr = z[2 * u];
    const float zi = z[2 * u + 1];
    const float wr = z[2 * m];
    const float wi = z[2 * m + 1];
    return 0.5F * (zr * zr + zi * zi + wr * wr + wi * wi);
}

// One bin and its mirror (the same bin once when m == u), as the runs add them.
inline void AddCrossBin(const float *z, const float *y, int32_t u, int32_t m, float *sumRe, float *sumIm)
{
    float sr;
    float si;
    CrossTerm(z, y, u, m, sr, si);
    sumRe[u] += sr;
    sumIm[u] += si;
    if (m != u) {
        sumRe[m] += sr;
        sumIm[m] -= si;
    }
}

inline void AddSelfBin(const float *z, int32_t u, int32_t m, float *sumRe)
{
    const float sr = SelfTerm(z, u, m);
    sumRe[u] += sr;
    if (m != u) {
        sumRe[m] += sr;
    }
}

// One (re, im) pair of the blend, its real part's square added to norm.
inline void BlendPair(float *model, const float *window, int32_t i, float keep, float eta, float &norm)
{
    const float re = keep * model[i] + eta * window[i];
    model[i] = re;
    model[i + 1] = keep * model[i + 1] + eta * window[i + 1];
    norm += re * re;
}

// The first lanes of a vector form's terms into the sums: term l at u + l
// and at m - l, its imaginary part (when si is given) conjugated at m - l.
inline void AddTermLanes(const float *sr, const float *si, int32_t lanes, int32_t u, int32_t m, float *sumRe,
                         float *sumIm)
{
    for (int32_t l = 0; l < lanes; ++l) {
        sumRe[u + l] += sr[l];
        sumRe[m - l] += sr[l];
        if (si != nullptr) {
            sumIm[u + l] += si[l];
            sumIm[m - l] -= si[l];
        }
    }
}

} // namespace Tracking

#endif // KCF_CORRELATION_KERNELS_H
