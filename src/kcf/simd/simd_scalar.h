// Two-complex vector vocabulary in plain C++, for targets without a vector
// unit the kernels know and for checking the vector forms against.
#ifndef KCF_SIMD_SIMD_SCALAR_H
#define KCF_SIMD_SIMD_SCALAR_H

namespace Tracking {

struct SimdScalar {
    static constexpr const char *kName = "scalar";

    // (re0, im0, re1, im1)
    struct Vec {
        float f[4];
    };

    // Two adjacent complex samples.
    static Vec Load(const float *p) { return Vec{{p[0], p[1], p[2], p[3]}}; }
    static void Store(float *p, Vec v)
    {
        for (int i = 0; i < 4; ++i) {
            p[i] = v.f[i];
        }
    }

    // Lane 0 from p0, lane 1 from p1 (the two may be equal).
    static Vec Load2(const float *p0, const float *p1) { return Vec{{p0[0], p0[1], p1[0], p1[1]}}; }

    // Lane 1 is stored first, lane 0 last: when p0 == p1 the first lane wins.
    static void Store2(float *p0, float *p1, Vec v)
    {
        p1[0] = v.f[2];
        p1[1] = v.f[3];
        p0[0] = v.f[0];
        p0[1] = v.f[1];
    }

    static Vec Splat(float k) { return Vec{{k, k, k, k}}; }
    static Vec Add(Vec a, Vec b) { return Vec{{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}}; }
    static Vec Sub(Vec a, Vec b) { return Vec{{a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3]}}; }
    static Vec Mul(Vec a, Vec b) { return Vec{{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}}; }

    // (im, re) of each complex sample.
    static Vec SwapReIm(Vec v) { return Vec{{v.f[1], v.f[0], v.f[3], v.f[2]}}; }

    // Conjugate. Negation flips the sign bit only, as the vector forms' sign
    // masks do.
    static Vec NegIm(Vec v) { return Vec{{v.f[0], -v.f[1], v.f[2], -v.f[3]}}; }

    // i * v and -i * v.
    static Vec MulI(Vec v) { return SwapReIm(NegIm(v)); }
    static Vec MulNegI(Vec v) { return NegIm(SwapReIm(v)); }

    // Table entry cos(m), cos(m+1), sin(m), sin(m+1) expanded to
    // c = (cos(m), cos(m), cos(m+1), cos(m+1)) and s likewise.
    static void LoadTwiddle(const float *t, Vec &c, Vec &s)
    {
        c = Vec{{t[0], t[0], t[1], t[1]}};
        s = Vec{{t[2], t[2], t[3], t[3]}};
    }

    // v * (c + i s) and v * (c - i s) per lane.
    static Vec MulTwiddle(Vec v, Vec c, Vec s) { return Sub(Mul(v, c), NegIm(Mul(SwapReIm(v), s))); }
    static Vec MulConjTwiddle(Vec v, Vec c, Vec s) { return Add(Mul(v, c), NegIm(Mul(SwapReIm(v), s))); }

    // Both lanes set to lane 0 (DupLo) or lane 1 (DupHi).
    static Vec DupLo(Vec v) { return Vec{{v.f[0], v.f[1], v.f[0], v.f[1]}}; }
    static Vec DupHi(Vec v) { return Vec{{v.f[2], v.f[3], v.f[2], v.f[3]}}; }

    // (a lane 0, b lane 0) and (a lane 1, b lane 1): a 2 x 2 transpose.
    static Vec PairLo(Vec a, Vec b) { return Vec{{a.f[0], a.f[1], b.f[0], b.f[1]}}; }
    static Vec PairHi(Vec a, Vec b) { return Vec{{a.f[2], a.f[3], b.f[2], b.f[3]}}; }
};

} // namespace Tracking

#endif // KCF_SIMD_SIMD_SCALAR_H
