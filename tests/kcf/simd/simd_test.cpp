// The two-complex vector vocabularies the transform kernels are written
// against, each form that can run on this machine.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>

#include "kcf/simd/simd.h"
#include "kcf/simd/simd_scalar.h"

namespace Tracking {
namespace {

using Lanes = std::array<float, 4>;
using C = std::complex<float>;

template <class V> Lanes ToLanes(typename V::Vec v)
{
    Lanes out;
    V::Store(out.data(), v);
    return out;
}

template <class V> typename V::Vec FromLanes(const Lanes &l)
{
    return V::Load(l.data());
}

template <class V> class SimdVocabularyTest : public ::testing::Test {
};

using Forms = ::testing::Types<SimdScalar
#if VOTRACKING_SIMD_SSE2
                               ,
                               SimdSse
#endif
#if VOTRACKING_SIMD_NEON
                               ,
                               SimdNeon
#endif
                               >;
TYPED_TEST_SUITE(SimdVocabularyTest, Forms);

TYPED_TEST(SimdVocabularyTest, LoadsAndStoresLanePairs)
{
    using V = TypeParam;
    const float grid[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ((Lanes{5, 6, 1, 2}), ToLanes<V>(V::Load2(grid + 4, grid)));
    EXPECT_EQ((Lanes{3, 4, 3, 4}), ToLanes<V>(V::Load2(grid + 2, grid + 2)));

    float out[8] = {};
    V::Store2(out + 6, out + 2, FromLanes<V>({1, 2, 3, 4}));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(3, out[2]);
    EXPECT_EQ(4, out[3]);
    EXPECT_EQ(1, out[6]);
    EXPECT_EQ(2, out[7]);
}

// Both lanes on one address: the first lane's value is the one that stays.
TYPED_TEST(SimdVocabularyTest, StoreToOneAddressKeepsFirstLane)
{
    using V = TypeParam;
    float out[2] = {};
    V::Store2(out, out, FromLanes<V>({1, 2, 3, 4}));
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(2, out[1]);
}

TYPED_TEST(SimdVocabularyTest, ArithmeticIsPerLane)
{
    using V = TypeParam;
    const auto a = FromLanes<V>({1, -2, 3, 0.5f});
    const auto b = FromLanes<V>({4, 8, -1, 2});
    EXPECT_EQ((Lanes{5, 6, 2, 2.5f}), ToLanes<V>(V::Add(a, b)));
    EXPECT_EQ((Lanes{-3, -10, 4, -1.5f}), ToLanes<V>(V::Sub(a, b)));
    EXPECT_EQ((Lanes{4, -16, -3, 1}), ToLanes<V>(V::Mul(a, b)));
    EXPECT_EQ((Lanes{0.5f, 0.5f, 0.5f, 0.5f}), ToLanes<V>(V::Splat(0.5f)));
}

TYPED_TEST(SimdVocabularyTest, QuarterTurnsAndConjugate)
{
    using V = TypeParam;
    const auto v = FromLanes<V>({1, 2, -3, 4});
    EXPECT_EQ((Lanes{2, 1, 4, -3}), ToLanes<V>(V::SwapReIm(v)));
    EXPECT_EQ((Lanes{1, -2, -3, -4}), ToLanes<V>(V::NegIm(v)));
    // i (1 + 2i) = -2 + i, i (-3 + 4i) = -4 - 3i; -i gives the negatives.
    EXPECT_EQ((Lanes{-2, 1, -4, -3}), ToLanes<V>(V::MulI(v)));
    EXPECT_EQ((Lanes{2, -1, 4, 3}), ToLanes<V>(V::MulNegI(v)));
    // The sign mask flips the sign bit, zeros included.
    EXPECT_TRUE(std::signbit(ToLanes<V>(V::NegIm(FromLanes<V>({0, 0, 0, 0})))[1]));
}

TYPED_TEST(SimdVocabularyTest, LaneDuplicationAndTranspose)
{
    using V = TypeParam;
    const auto a = FromLanes<V>({1, 2, 3, 4});
    const auto b = FromLanes<V>({5, 6, 7, 8});
    EXPECT_EQ((Lanes{1, 2, 1, 2}), ToLanes<V>(V::DupLo(a)));
    EXPECT_EQ((Lanes{3, 4, 3, 4}), ToLanes<V>(V::DupHi(a)));
    EXPECT_EQ((Lanes{1, 2, 5, 6}), ToLanes<V>(V::PairLo(a, b)));
    EXPECT_EQ((Lanes{3, 4, 7, 8}), ToLanes<V>(V::PairHi(a, b)));
}

// A table entry cos(m), cos(m+1), sin(m), sin(m+1) turns lane 0 by angle m
// and lane 1 by angle m+1: counter-clockwise, or clockwise when conjugated.
TYPED_TEST(SimdVocabularyTest, TwiddleMultiplyUsesTableLayout)
{
    using V = TypeParam;
    const float t0 = 0.3f;
    const float t1 = -2.1f;
    const float entry[4] = {std::cos(t0), std::cos(t1), std::sin(t0), std::sin(t1)};
    const C x0(0.75f, -1.5f);
    const C x1(-2.0f, 0.25f);
    typename V::Vec c, s;
    V::LoadTwiddle(entry, c, s);
    const auto x = FromLanes<V>({x0.real(), x0.imag(), x1.real(), x1.imag()});
    const C w0(entry[0], entry[2]);
    const C w1(entry[1], entry[3]);
    // One product and one sum per part: within a few roundings of |x|.
    const float tol = 4 * std::numeric_limits<float>::epsilon() * 2.1f;
    const Lanes turned = ToLanes<V>(V::MulTwiddle(x, c, s));
    const Lanes back = ToLanes<V>(V::MulConjTwiddle(x, c, s));
    const C want[4] = {x0 * w0, x1 * w1, x0 * std::conj(w0), x1 * std::conj(w1)};
    EXPECT_NEAR(want[0].real(), turned[0], tol);
    EXPECT_NEAR(want[0].imag(), turned[1], tol);
    EXPECT_NEAR(want[1].real(), turned[2], tol);
    EXPECT_NEAR(want[1].imag(), turned[3], tol);
    EXPECT_NEAR(want[2].real(), back[0], tol);
    EXPECT_NEAR(want[2].imag(), back[1], tol);
    EXPECT_NEAR(want[3].real(), back[2], tol);
    EXPECT_NEAR(want[3].imag(), back[3], tol);
}

} // namespace
} // namespace Tracking
