// Generation of the twiddle tables from their angles.
#include "kcf/fft/fft_twiddles.h"

#include <cmath>

namespace Tracking {
namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Single-precision cos and sin of 2 pi p / q; quarter turns come out exact so
// that products with them add no rounding.
void TurnCosSin(int p, int q, float &c, float &s)
{
    p %= q;
    if ((4 * p) % q == 0) {
        static const float kCos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
        static const float kSin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        const int quarter = 4 * p / q;
        c = kCos[quarter];
        s = kSin[quarter];
        return;
    }
    const double angle = kTwoPi * p / q;
    c = static_cast<float>(std::cos(angle));
    s = static_cast<float>(std::sin(angle));
}

// Fills the table of `columns` columns with legs 1..legs of angle 2 pi j m / q.
void FillTable(float *table, int columns, int legs, int q)
{
    for (int pair = 0; pair < columns / 2; ++pair) {
        for (int j = 1; j <= legs; ++j) {
            float *entry = table + (pair * legs + (j - 1)) * 4;
            for (int lane = 0; lane < 2; ++lane) {
                TurnCosSin(j * (2 * pair + lane), q, entry[lane], entry[2 + lane]);
            }
        }
    }
}

FftTwiddles BuildTwiddles()
{
    FftTwiddles tables;
    FillTable(tables.radix8, 4, 7, 24);
    FillTable(tables.radix2, 12, 1, 24);
    FillTable(tables.transpose2, 6, 1, 12);
    return tables;
}
} // namespace

const FftTwiddles &GetFftTwiddles()
{
    static const FftTwiddles kTables = BuildTwiddles();
    return kTables;
}

} // namespace Tracking
