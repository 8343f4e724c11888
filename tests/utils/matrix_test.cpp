/*
 * Checks the matrix type against small results worked out by hand, and pins down what it gives
 * back when the operands do not fit. Most tests build a matrix from nested rows, run one operation
 * and hand the result to ExpectMatrix, which compares the size before the elements. A LogCapture
 * alive during the operation shows whether it also logged, so the silent cases are told apart from
 * the reported ones. The inverse is tested further on generated matrices, by multiplying back to
 * the identity.
 */
#include "utils/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace Tracking {
namespace {

using Rows = std::vector<std::vector<double>>;
using Platform::LogLevel;
using TestSupport::LogCapture;

// The size assertions come first because a failed ASSERT returns from this helper, so no element
// is read from a matrix of the wrong shape; the calling test still carries on. The expected width
// is taken from the first row, so expected rows must not be shorter than it. No rows at all means
// 0 x 0.
void ExpectMatrix(const Matrix &actual, const Rows &expected, double tolerance, const std::string &what)
{
    const uint32_t rows = static_cast<uint32_t>(expected.size());
    const uint32_t cols = expected.empty() ? 0U : static_cast<uint32_t>(expected[0].size());
    ASSERT_EQ(actual.Nrows(), rows) << what;
    ASSERT_EQ(actual.Ncols(), cols) << what;
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < cols; ++j) {
            EXPECT_NEAR(actual(static_cast<int>(i), static_cast<int>(j)), expected[i][j], tolerance)
                << what << " at (" << i << ", " << j << ")";
        }
    }
}

Rows Zeros(size_t rows, size_t cols)
{
    return Rows(rows, std::vector<double>(cols, 0.0));
}

TEST(MatrixTest, ArithmeticAndDimensionMismatches)
{
    const Matrix a2x3(Rows{{1, 2, 3}, {4, 5, 6}});
    const Matrix b3x2(Rows{{7, 8}, {9, 10}, {11, 12}});
    const Matrix c2x3(Rows{{0.5, -1, 2}, {3, 0, -4}});
    const Matrix i2(Rows{{1, 0}, {0, 1}});
    const Matrix i3(Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Mismatched operands still yield a zero matrix, with the rows of the left operand and the
    // columns of the right: 2x2 + 3x3 gives 2x3, and 2x3 + 3x2 gives 2x2. A product that does not
    // fit follows the same shape rule but logs nothing.
    const char *const added = "Matrices cannot be added, dimensions mismatch";
    const char *const subtracted = "Matrices cannot be subtracted, dimensions mismatch";
    const char *const inverse = "cannot evalute matrix inverse for Non-Squared matrix use pinv()";
    struct Case {
        const char *name;
        // Held as a function so that the operation runs inside the loop, while that case's
        // LogCapture exists; a ready-made Matrix would have logged before it.
        std::function<Matrix()> evaluate;
        Rows expected;
        const char *message; // the one line logged at Error, or null for none
    };
    const Case cases[] = {
        {"2x3 * 3x2", [&] { return a2x3 * b3x2; }, Rows{{58, 64}, {139, 154}}, nullptr},
        {"3x2 * 2x3", [&] { return b3x2 * a2x3; }, Rows{{39, 54, 69}, {49, 68, 87}, {59, 82, 105}}, nullptr},
        {"2x3 * 2x3 is a silent zero", [&] { return a2x3 * c2x3; }, Zeros(2, 3), nullptr},
        {"scaled", [&] { return -2.0 * a2x3; }, Rows{{-2, -4, -6}, {-8, -10, -12}}, nullptr},
        {"sum", [&] { return a2x3 + c2x3; }, Rows{{1.5, 1, 5}, {7, 5, 2}}, nullptr},
        {"difference", [&] { return a2x3 - c2x3; }, Rows{{0.5, 3, 1}, {1, 5, 10}}, nullptr},
        {"2x2 + 3x3", [&] { return i2 + i3; }, Zeros(2, 3), added},
        {"2x3 + 3x2", [&] { return a2x3 + b3x2; }, Zeros(2, 2), added},
        {"2x2 - 3x3", [&] { return i2 - i3; }, Zeros(2, 3), subtracted},
        {"transpose", [&] { return a2x3.Transpose(); }, Rows{{1, 4}, {2, 5}, {3, 6}}, nullptr},
        {"inverse of 2x3", [&] { return a2x3.Inv(); }, Zeros(3, 2), inverse},
        {"inverse",
         [] {
             // The determinant is 4 * 3 - 3 * 6 = -6, so the inverse is {{3, -3}, {-6, 4}} / -6.
             return Matrix(Rows{{4, 3}, {6, 3}}).Inv();
         },
         Rows{{-0.5, 0.5}, {1, -2.0 / 3.0}}, nullptr},
        {"inverse of 0x0", [] { return Matrix(Rows{}).Inv(); }, Rows{}, nullptr},
    };
    for (const Case &c : cases) {
        LogCapture log;
        ExpectMatrix(c.evaluate(), c.expected, 1e-12, c.name);
        if (c.message == nullptr) {
            // front() is reached only when the expectation fails, that is when there is at least
            // one line, since gtest evaluates the streamed text on failure alone.
            EXPECT_TRUE(log.Lines().empty()) << c.name << ": " << log.Lines().front().message;
        } else {
            EXPECT_EQ(log.Lines().size(), 1U) << c.name;
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.name;
        }
    }
}

TEST(MatrixTest, SetIdentity)
{
    // Starts from non-zero elements, so the off-diagonal ones must really be cleared.
    Matrix square(Rows{{5, 6}, {7, 8}});
    square.SetIdentity();
    ExpectMatrix(square, Rows{{1, 0}, {0, 1}}, 0.0, "square");

    LogCapture log;
    Matrix wide(Rows{{1, 2, 3}, {4, 5, 6}});
    wide.SetIdentity();
    ExpectMatrix(wide, Rows{{1, 2, 3}, {4, 5, 6}}, 0.0, "non-square left unchanged");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Matrices cannot be set identity, dimensions mismatch"));
}

// By hand for {{4, 3}, {6, 3}}: the first column of l is (4, 6), u(0, 1) = 3 / 4 = 0.75, and l(1,
// 1) = 3 - 6 * 0.75 = -1.5. The pivots therefore sit in l, not in u.
TEST(MatrixTest, LuIsCroutsFormWithUnitUpperDiagonal)
{
    const Matrix a(Rows{{4, 3}, {6, 3}});
    Matrix l(2, 2);
    Matrix u(2, 2);
    a.Lu(l, u);
    ExpectMatrix(l, Rows{{4, 0}, {6, -1.5}}, 1e-12, "l");
    ExpectMatrix(u, Rows{{1, 0.75}, {0, 1}}, 1e-12, "u");

    LogCapture log;
    Matrix wideL(2, 2);
    Matrix wideU(2, 2);
    Matrix(Rows{{1, 2, 3}, {4, 5, 6}}).Lu(wideL, wideU);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot evalute LU decomposition for Non-Squared Matrix"));
    ExpectMatrix(wideL, Zeros(2, 2), 0.0, "l untouched");
}

// Inverses of seeded, diagonally dominant matrices of every size the library
// uses reproduce the identity; this exercises every row and column of the
// two substitutions.
TEST(MatrixTest, InverseTimesMatrixIsIdentity)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<double> element(-1.0, 1.0);
    for (unsigned n = 1; n <= Matrix::kMaxDim; ++n) {
        Matrix a(n, n);
        for (unsigned i = 0; i < n; ++i) {
            for (unsigned j = 0; j < n; ++j) {
                // The diagonal is at least 2n - 1, while the other n - 1 elements of a row add up
                // to at most n - 1 in magnitude. That dominance keeps the pivots away from zero,
                // which matters because Inv does not exchange rows.
                a(static_cast<int>(i), static_cast<int>(j)) = element(random) + (i == j ? 2.0 * n : 0.0);
            }
        }
        Matrix identity(n, n);
        identity.SetIdentity();
        Rows expected = Zeros(n, n);
        for (unsigned i = 0; i < n; ++i) {
            expected[i][i] = 1.0;
        }
        ExpectMatrix(a * a.Inv(), expected, 1e-12, "a * inv(a), n = " + std::to_string(n));
        ExpectMatrix(a.Inv() * a, expected, 1e-12, "inv(a) * a, n = " + std::to_string(n));
    }
}

// This matrix is its own inverse, yet its first pivot is 0 and no rows are swapped, so infinities
// or NaN come out. Nothing is logged either: a caller has to test the elements to notice.
TEST(MatrixTest, ZeroPivotGivesNonFiniteInverse)
{
    LogCapture log;
    const Matrix inverse = Matrix(Rows{{0, 1}, {1, 0}}).Inv();
    bool nonFinite = false;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            nonFinite = nonFinite || !std::isfinite(inverse(i, j));
        }
    }
    EXPECT_TRUE(nonFinite);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(MatrixTest, CopiesAndSizes)
{
    Matrix a(Rows{{1, 2}, {3, 4}});
    const Matrix &alias = a;
    a = alias;
    ExpectMatrix(a, Rows{{1, 2}, {3, 4}}, 0.0, "self-assignment");

    Matrix b(3, 1);
    // The target takes over the size of the source, 3 x 1 becoming 2 x 2, as well as its elements.
    b = a;
    ExpectMatrix(b, Rows{{1, 2}, {3, 4}}, 0.0, "assigned over a different size");
    b(0, 0) = 9;
    EXPECT_EQ(a(0, 0), 1.0) << "copies are independent";

    ExpectMatrix(Matrix(3, 2), Zeros(3, 2), 0.0, "zero-filled");
    EXPECT_EQ(Matrix(Rows{}).Nrows(), 0U);
    EXPECT_EQ(Matrix(Rows{}).Ncols(), 0U);
    // Without rows there are no columns once copied.
    const Matrix noRows(0, 5);
    EXPECT_EQ(Matrix(noRows).Ncols(), 0U);
}

// Misuse that would otherwise write or read outside the storage is logged
// and contained.
TEST(MatrixTest, MisuseIsContained)
{
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas can capture nothing and each builds its own
        // matrices.
        void (*misuse)();
        const char *substring;
    };
    const Case cases[] = {
        {"too many rows", [] { EXPECT_EQ(Matrix(9, 2).Nrows(), 0U); }, "exceeds the largest size"},
        {"too many columns", [] { EXPECT_EQ(Matrix(Rows{std::vector<double>(9, 1.0)}).Ncols(), 0U); },
         "exceeds the largest size"},
        {"ragged rows",
         [] {
             // The first row fixes the width at 2: the short row is filled up with 0 and the 6 in
             // the long one is dropped.
             ExpectMatrix(Matrix(Rows{{1, 2}, {3}, {4, 5, 6}}), Rows{{1, 2}, {3, 0}, {4, 5}}, 0.0, "ragged");
         },
         "rows differ in length"},
        {"element outside",
         [] {
             Matrix m(2, 2);
             // Writes through an outside index, past the end or negative, must leave all four
             // elements at 0; the const read below yields 0.0.
             m(2, 0) = 7;
             m(-1, 1) = 7;
             const Matrix &c = m;
             EXPECT_EQ(c(0, 2), 0.0);
             ExpectMatrix(m, Zeros(2, 2), 0.0, "untouched");
         },
         "outside 2 x 2"},
        {"wrong LU factors",
         [] {
             Matrix l(1, 1);
             Matrix u(2, 2);
             Matrix(Rows{{4, 3}, {6, 3}}).Lu(l, u);
             ExpectMatrix(u, Zeros(2, 2), 0.0, "untouched");
         },
         "LU factors must be 2 x 2"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        c.misuse();
        EXPECT_TRUE(log.ContainsSubstring(c.substring)) << c.name;
        // Further lines are allowed beside the expected one, but they too must be at Error level.
        for (const auto &line : log.Lines()) {
            EXPECT_EQ(line.level, LogLevel::Error) << c.name;
        }
    }
}

} // namespace
} // namespace Tracking
