// The fixed-size 2-D transforms, in every vector form this build carries,
// against a direct double-precision DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kcf/fft/fft.h"
#include "kcf/fft/fft_forms.h"

namespace Tracking {
namespace {

using Grid = std::vector<float>;
using CGrid = std::vector<std::complex<double>>;

constexpr double kPi = 3.14159265358979323846;

struct Form {
    const char *name;
    FftApply2dFn apply;
};

void PrintTo(const Form &form, std::ostream *os)
{
    *os << form.name;
}

const Form kScalarForm = {"scalar", fft_scalar::FFTApply2d};

// The forms this machine can run.
std::vector<Form> AvailableForms()
{
    std::vector<Form> forms = {kScalarForm};
#if VOTRACKING_SIMD_SSE2
    forms.push_back({"sse2", fft_sse::FFTApply2d});
    if (FftCpuHasAvx()) {
        forms.push_back({"avx", fft_avx::FFTApply2d});
    }
#endif
#if VOTRACKING_SIMD_NEON
    forms.push_back({"neon", fft_neon::FFTApply2d});
#endif
    return forms;
}

const std::vector<Form> kForms = AvailableForms();

// Error bound of a single-precision FFT, after Higham (Accuracy and Stability
// of Numerical Algorithms, 2nd ed., Thm. 24.2): a transform made of t
// butterfly levels, with unit roundoff u and twiddles stored to relative
// accuracy mu, satisfies ||y' - y||_2 <= t eta / (1 - t eta) ||y||_2 with
// eta = mu + gamma_4 (sqrt(2) + mu), gamma_4 = 4u / (1 - 4u), a level being
// one twiddle multiply and one addition. Here mu = u (the tables and codelet
// constants are rounded to single precision). A length-r codelet rounds a
// sample no more often than ceil(log2 r) such levels, so each dimension
// counts ceil(log2 N): 24 = 3 x 8 on rows (2 + 3) and 2 x 2 x 3 x 2 on
// columns (1 + 1 + 2 + 1) both give 5 = ceil(log2 24), 16 gives 4; the 2-D
// transform has t = 10 and 8 levels, a bound of about 67u and 53u. Rounding
// the test input itself to single precision adds u.
double RelativeErrorBound(int size)
{
    const double u = std::numeric_limits<float>::epsilon() / 2;
    const double gamma4 = 4 * u / (1 - 4 * u);
    const double eta = u + gamma4 * (std::sqrt(2.0) + u);
    const double levels = 2 * std::ceil(std::log2(size));
    return levels * eta / (1 - levels * eta) + u;
}

// X[u][v] = sum x[r][k] exp(direction 2 pi i (u r + v k) / N), summed directly.
CGrid DirectDft(const Grid &x, int n, int direction)
{
    std::vector<std::complex<double>> w(n);
    for (int i = 0; i < n; ++i) {
        w[i] = std::polar(1.0, direction * 2 * kPi * i / n);
    }
    CGrid y(n * n);
    for (int u = 0; u < n; ++u) {
        for (int v = 0; v < n; ++v) {
            std::complex<double> sum = 0;
            for (int r = 0; r < n; ++r) {
                for (int k = 0; k < n; ++k) {
                    const int idx = 2 * (r * n + k);
                    sum += std::complex<double>(x[idx], x[idx + 1]) * w[(u * r + v * k) % n];
                }
            }
            y[u * n + v] = sum;
        }
    }
    return y;
}

double Norm(const CGrid &y)
{
    double s = 0;
    for (const auto &c : y) {
        s += std::norm(c);
    }
    return std::sqrt(s);
}

double DistanceTo(const Grid &got, const CGrid &want)
{
    double s = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        s += std::norm(std::complex<double>(got[2 * i], got[2 * i + 1]) - want[i]);
    }
    return std::sqrt(s);
}

// Runs the transform with the pointer pairs a caller uses: (in, in + 1, out,
// out + 1) forward, (in + 1, in, out + 1, out) inverse.
Grid Apply(const Form &form, Grid in, int size, int direction)
{
    Grid out(in.size(), 0.0f);
    if (direction == 1) {
        form.apply(in.data() + 1, in.data(), out.data() + 1, out.data(), size, direction);
    } else {
        form.apply(in.data(), in.data() + 1, out.data(), out.data() + 1, size, direction);
    }
    return out;
}

Grid RandomGrid(int size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    Grid g(2 * size * size);
    for (auto &f : g) {
        f = dist(rng);
    }
    return g;
}

// exp(2 pi i (a r + b k) / N) at row r, column k.
Grid Exponential(int size, int a, int b)
{
    Grid g(2 * size * size);
    for (int r = 0; r < size; ++r) {
        for (int k = 0; k < size; ++k) {
            const std::complex<double> e = std::polar(1.0, 2 * kPi * ((a * r + b * k) % size) / size);
            g[2 * (r * size + k)] = static_cast<float>(e.real());
            g[2 * (r * size + k) + 1] = static_cast<float>(e.imag());
        }
    }
    return g;
}

struct Case {
    int size;
    int direction;
};

const Case kCases[] = {{24, -1}, {24, 1}, {16, -1}, {16, 1}};

class FftFormTest : public ::testing::TestWithParam<Form> {};

TEST_P(FftFormTest, MatchesDirectDftOnRandomGrids)
{
    for (const Case &c : kCases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const Grid x = RandomGrid(c.size, seed);
            const CGrid want = DirectDft(x, c.size, c.direction);
            const Grid got = Apply(GetParam(), x, c.size, c.direction);
            EXPECT_LE(DistanceTo(got, want), RelativeErrorBound(c.size) * Norm(want))
                << "size " << c.size << " direction " << c.direction << " seed " << seed;
        }
    }
}

// Every single exponential must land on its one bin: this walks every column
// of the result, including columns 2, 5, .., 23, which the row pass computes
// with both vector lanes on the same column.
TEST_P(FftFormTest, EveryExponentialLandsOnItsBin)
{
    for (const Case &c : kCases) {
        const int n = c.size;
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                const Grid got = Apply(GetParam(), Exponential(n, a, b), n, c.direction);
                const int u = c.direction == -1 ? a : (n - a) % n;
                const int v = c.direction == -1 ? b : (n - b) % n;
                CGrid want(n * n, 0.0);
                want[u * n + v] = n * n;
                ASSERT_LE(DistanceTo(got, want), RelativeErrorBound(n) * Norm(want))
                    << "size " << n << " direction " << c.direction << " frequency (" << a << ", " << b << ")";
            }
        }
    }
}

TEST_P(FftFormTest, ExponentialAtRow3Column5)
{
    const Grid forward = Apply(GetParam(), Exponential(24, 3, 5), 24, -1);
    const Grid inverse = Apply(GetParam(), Exponential(24, 3, 5), 24, 1);
    EXPECT_NEAR(forward[2 * (3 * 24 + 5)], 576.0f, 576 * RelativeErrorBound(24));
    EXPECT_NEAR(inverse[2 * (21 * 24 + 19)], 576.0f, 576 * RelativeErrorBound(24));
}

TEST_P(FftFormTest, ImpulseAndAllOnes)
{
    for (const Case &c : kCases) {
        const int cells = c.size * c.size;
        Grid impulse(2 * cells, 0.0f);
        impulse[0] = 1.0f;
        const Grid flat = Apply(GetParam(), impulse, c.size, c.direction);
        Grid ones(2 * cells, 0.0f);
        for (int i = 0; i < cells; ++i) {
            ones[2 * i] = 1.0f;
        }
        const Grid peak = Apply(GetParam(), ones, c.size, c.direction);
        // ||y|| is N for the impulse and N^2 for all ones.
        const double tolerance = RelativeErrorBound(c.size) * c.size;
        for (int i = 0; i < cells; ++i) {
            EXPECT_NEAR(flat[2 * i], 1.0f, tolerance) << "impulse, size " << c.size << " bin " << i;
            EXPECT_NEAR(flat[2 * i + 1], 0.0f, tolerance) << "impulse, size " << c.size << " bin " << i;
            EXPECT_NEAR(peak[2 * i], i == 0 ? cells : 0.0f, tolerance * c.size) << "ones, size " << c.size;
            EXPECT_NEAR(peak[2 * i + 1], 0.0f, tolerance * c.size) << "ones, size " << c.size;
        }
    }
}

// Forward then inverse gives N^2 times the input: two transforms, so twice
// the bound, relative to ||N^2 x||.
TEST_P(FftFormTest, RoundTripScalesByCellCount)
{
    for (int size : {24, 16}) {
        const Grid x = RandomGrid(size, 7);
        const Grid back = Apply(GetParam(), Apply(GetParam(), x, size, -1), size, 1);
        CGrid want(size * size);
        for (int i = 0; i < size * size; ++i) {
            want[i] = std::complex<double>(x[2 * i], x[2 * i + 1]) * double(size * size);
        }
        EXPECT_LE(DistanceTo(back, want), 2 * RelativeErrorBound(size) * Norm(want)) << "size " << size;
    }
}

TEST_P(FftFormTest, LeavesInputUnchanged)
{
    for (const Case &c : kCases) {
        Grid in = RandomGrid(c.size, 3);
        const Grid copy = in;
        Grid out(in.size());
        float *i = in.data();
        float *o = out.data();
        if (c.direction == 1) {
            GetParam().apply(i + 1, i, o + 1, o, c.size, c.direction);
        } else {
            GetParam().apply(i, i + 1, o, o + 1, c.size, c.direction);
        }
        EXPECT_EQ(0, std::memcmp(in.data(), copy.data(), in.size() * sizeof(float))) << "size " << c.size;
    }
}

// Forward reads and writes only through the real-part pointers, inverse only
// through the imaginary-part ones: aim the others at a poisoned grid.
TEST_P(FftFormTest, OtherPointerOfEachPairIsNotUsed)
{
    for (const Case &c : kCases) {
        const Grid x = RandomGrid(c.size, 5);
        Grid in = x;
        Grid out(x.size(), 0.0f);
        Grid poisonIn(x.size() + 2, std::numeric_limits<float>::quiet_NaN());
        Grid poisonOut(x.size() + 2, 123.0f);
        const Grid poisonOutCopy = poisonOut;
        if (c.direction == 1) {
            GetParam().apply(poisonIn.data(), in.data(), poisonOut.data(), out.data(), c.size, c.direction);
        } else {
            GetParam().apply(in.data(), poisonIn.data(), out.data(), poisonOut.data(), c.size, c.direction);
        }
        EXPECT_EQ(poisonOut, poisonOutCopy) << "size " << c.size << " direction " << c.direction;
        const CGrid want = DirectDft(x, c.size, c.direction);
        EXPECT_LE(DistanceTo(out, want), RelativeErrorBound(c.size) * Norm(want)) << "size " << c.size;
    }
}

TEST_P(FftFormTest, OtherSizesAndDirectionsLeaveOutputUntouched)
{
    const Case kIgnored[] = {{20, -1}, {20, 1}, {24, 0}, {24, 2}, {24, -2}, {16, 2}, {16, 0}, {0, -1}, {32, 1}};
    for (const Case &c : kIgnored) {
        Grid in = RandomGrid(24, 9);
        Grid out(in.size() + 2, 42.0f);
        const Grid before = out;
        GetParam().apply(in.data(), in.data() + 1, out.data(), out.data() + 1, c.size, c.direction);
        EXPECT_EQ(out, before) << "size " << c.size << " direction " << c.direction;
    }
}

// On x86-64 every form does the same operations on each lane in the same
// order, so on finite input all of them give the scalar form's results bit
// for bit (NaN input aside: which of two NaNs an addition passes on is the
// compiler's choice of operand order). The grids span ordinary values,
// magnitudes from 2^-100 to 2^100 and subnormals; guard cells on both sides of
// the output catch a store out of place.
// On aarch64 the compiler fuses the scalar form's multiply-adds and not the
// NEON form's, so there the two differ in the last bits.
#if !defined(__aarch64__)
TEST_P(FftFormTest, MatchesScalarFormBitForBitOnFiniteGrids)
{
    constexpr int kGuard = 8;
    const auto run = [](const Form &form, Grid in, int size, int direction) {
        Grid out(in.size() + 2 * kGuard, -7.0f);
        float *o = out.data() + kGuard;
        if (direction == 1) {
            form.apply(in.data() + 1, in.data(), o + 1, o, size, direction);
        } else {
            form.apply(in.data(), in.data() + 1, o, o + 1, size, direction);
        }
        return out;
    };
    const struct {
        const char *name;
        int minExponent;
        int maxExponent;
    } kRanges[] = {{"unit", 0, 0}, {"wide", -100, 100}, {"subnormal", -140, -126}};
    for (const auto &range : kRanges) {
        for (const Case &c : kCases) {
            std::mt19937 rng(c.size * 10 + c.direction + 5);
            std::uniform_int_distribution<int> exponent(range.minExponent, range.maxExponent);
            Grid x = RandomGrid(c.size, 13);
            for (float &f : x) {
                f = std::ldexp(f, exponent(rng));
            }
            const Grid want = run(kScalarForm, x, c.size, c.direction);
            const Grid got = run(GetParam(), x, c.size, c.direction);
            EXPECT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(float)))
                << range.name << ", size " << c.size << " direction " << c.direction;
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Forms, FftFormTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form> &info) { return std::string(info.param.name); });

// FFTApply2d is the build's vector form, bit for bit.
TEST(FftApply2dTest, RunsTheBuildsVectorForm)
{
#if VOTRACKING_SIMD_SSE2
    const std::string expected = FftCpuHasAvx() ? "avx" : "sse2";
#elif VOTRACKING_SIMD_NEON
    const std::string expected = "neon";
#else
    const std::string expected = "scalar";
#endif
    ASSERT_EQ(expected, FftVectorForm());
    const Form *form = nullptr;
    for (const Form &f : kForms) {
        if (expected == f.name) {
            form = &f;
        }
    }
    ASSERT_NE(nullptr, form);
    const Form entry = {"FFTApply2d", FFTApply2d};
    for (const Case &c : kCases) {
        const Grid x = RandomGrid(c.size, 11);
        EXPECT_EQ(Apply(entry, x, c.size, c.direction), Apply(*form, x, c.size, c.direction))
            << "size " << c.size << " direction " << c.direction;
    }
}

} // namespace
} // namespace Tracking
