// The run loops of the vector forms of the correlation kernels, written once
// against a form's four-lane operations: Ops::Vec, CrossTerms, SelfTerms,
// Reverse, AddAt, SubAt and Store (see correlation_form_sse.cpp). Full blocks
// of four bins add their lanes as vectors; a shorter last block computes four
// lanes and adds only those of the run.
#ifndef KCF_CORRELATION_RUNS_H
#define KCF_CORRELATION_RUNS_H

#include <cstdint>

#include "kcf/correlation/correlation_kernels.h"

namespace Tracking {

template <class Ops>
void VectorCrossRun(const float *z, const float *y, int32_t u0, int32_t m0, int32_t count, float *sumRe, float *sumIm)
{
    constexpr int32_t kLanes = 4;
    int32_t j = 0;
    typename Ops::Vec sr;
    typename Ops::Vec si;
    for (; j + kLanes <= count; j += kLanes) {
        const int32_t u = u0 + j;
        const int32_t m = m0 - j;
        Ops::CrossTerms(z, y, u, m, sr, si);
        Ops::AddAt(sumRe + u, sr);
        Ops::AddAt(sumIm + u, si);
        Ops::AddAt(sumRe + m - 3, Ops::Reverse(sr));
        Ops::SubAt(sumIm + m - 3, Ops::Reverse(si));
    }
    if (j < count) {
        Ops::CrossTerms(z, y, u0 + j, m0 - j, sr, si);
        float re[kLanes];
        float im[kLanes];
        Ops::Store(re, sr);
        Ops::Store(im, si);
        AddTermLanes(re, im, count - j, u0 + j, m0 - j, sumRe, sumIm);
    }
}

template <class Ops> void VectorSelfRun(const float *z, int32_t u0, int32_t m0, int32_t count, float *sumRe)
{
    constexpr int32_t kLanes = 4;
    int32_t j = 0;
    for (; j + kLanes <= count; j += kLanes) {
        const typename Ops::Vec sr = Ops::SelfTerms(z, u0 + j, m0 - j);
        Ops::AddAt(sumRe + u0 + j, sr);
        Ops::AddAt(sumRe + m0 - j - 3, Ops::Reverse(sr));
    }
    if (j < count) {
        float re[kLanes];
        Ops::Store(re, Ops::SelfTerms(z, u0 + j, m0 - j));
        AddTermLanes(re, nullptr, count - j, u0 + j, m0 - j, sumRe, nullptr);
    }
}

} // namespace Tracking

#endif // KCF_CORRELATION_RUNS_H
