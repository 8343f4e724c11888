// Picks the vector vocabulary the transform kernels are built on in this
// build. Every vocabulary describes the same thing: a 128-bit vector of four
// floats holding two complex samples (re0, im0, re1, im1), with the few
// operations the kernels need. The kernels are written once against it.
#ifndef KCF_SIMD_SIMD_H
#define KCF_SIMD_SIMD_H

#ifndef VOTRACKING_FORCE_SCALAR
#error "VOTRACKING_FORCE_SCALAR must be defined to 0 or 1 by the build"
#endif

// VOTRACKING_SIMD_SSE2 and VOTRACKING_SIMD_NEON are 0/1: which vector
// vocabulary, if any, this build uses besides the scalar one.
#if VOTRACKING_FORCE_SCALAR
#define VOTRACKING_SIMD_SSE2 0
#define VOTRACKING_SIMD_NEON 0
#elif defined(__x86_64__) && defined(__SSE2__)
#define VOTRACKING_SIMD_SSE2 1
#define VOTRACKING_SIMD_NEON 0
#elif defined(__aarch64__) && defined(__ARM_NEON)
#define VOTRACKING_SIMD_SSE2 0
#define VOTRACKING_SIMD_NEON 1
#else
#define VOTRACKING_SIMD_SSE2 0
#define VOTRACKING_SIMD_NEON 0
#endif

#if VOTRACKING_SIMD_SSE2
#include "kcf/simd/simd_sse.h"
namespace Tracking {
using SimdDefault = SimdSse;
}
#elif VOTRACKING_SIMD_NEON
#include "kcf/simd/simd_neon.h"
namespace Tracking {
using SimdDefault = SimdNeon;
}
#else
#include "kcf/simd/simd_scalar.h"
namespace Tracking {
using SimdDefault = SimdScalar;
}
#endif

#endif // KCF_SIMD_SIMD_H
