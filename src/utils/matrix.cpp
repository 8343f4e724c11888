/*
 * Implements the filter's matrix arithmetic on storage inside the object, where rows lie kMaxDim
 * elements apart whatever the logical size. The sizing constructors set dimensions only after the
 * limit check, so an oversized request becomes an empty 0 x 0 matrix and loops bounded by the
 * dimensions stay inside the array. Inv factors the matrix through Lu, then solves two triangular
 * systems against the identity.
 */
#include "utils/matrix.h"

#include <cstddef>

#include "vo_log.h"

namespace Tracking {

namespace {

bool FitsStorage(size_t rows, size_t cols)
{
    if (rows > Matrix::kMaxDim || cols > Matrix::kMaxDim) {
        VO_LOGE("Matrix of %zu x %zu exceeds the largest size %u x %u", rows, cols, Matrix::kMaxDim, Matrix::kMaxDim);
        return false;
    }
    return true;
}

} // namespace

Matrix::Matrix(unsigned rows, unsigned cols)
{
    // The elements are already zeroed by the member initialiser, which the products and the
    // triangular solves rely on.
    if (FitsStorage(rows, cols)) {
        mRows = rows;
        mCols = cols;
    }
}

Matrix::Matrix(const std::vector<std::vector<double>> &rows)
{
    const size_t nrows = rows.size();
    // The first row fixes the column count. Rows of 3, 2 and 4 entries give 3 columns: the second
    // row ends in a zero and the third loses its last entry.
    const size_t ncols = rows.empty() ? 0U : rows[0].size();
    if (!FitsStorage(nrows, ncols)) {
        return;
    }
    mRows = static_cast<uint32_t>(nrows);
    mCols = static_cast<uint32_t>(ncols);
    bool ragged = false;
    for (uint32_t i = 0; i < mRows; ++i) {
        // A short row is completed with zeros, a long one cut, so every row
        // keeps mCols entries.
        ragged = ragged || rows[i].size() != mCols;
        for (uint32_t j = 0; j < mCols && j < rows[i].size(); ++j) {
            At(i, j) = rows[i][j];
        }
    }
    if (ragged) {
        VO_LOGE("Matrix rows differ in length, each row kept at %u entries", mCols);
    }
}

Matrix::Matrix(const Matrix &other)
{
    CopyFrom(other);
}

Matrix &Matrix::operator=(const Matrix &other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

void Matrix::CopyFrom(const Matrix &other)
{
    // Sizes are derived from the rows copied: without rows there are no columns.
    mRows = other.mRows;
    mCols = other.mRows == 0 ? 0U : other.mCols;
    // The row spacing is the same for every size, so the array is copied whole without moving
    // rows. The scratch element mOutside is not part of the value and is not copied.
    mData = other.mData;
}

double &Matrix::operator()(int i, int j)
{
    if (i < 0 || j < 0 || static_cast<uint32_t>(i) >= mRows || static_cast<uint32_t>(j) >= mCols) {
        VO_LOGE("Matrix element (%d, %d) outside %u x %u", i, j, mRows, mCols);
        // Cleared on each miss, so a value written through an earlier outside reference is not
        // read back here.
        mOutside = 0.0;
        return mOutside;
    }
    return At(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

double Matrix::operator()(int i, int j) const
{
    if (i < 0 || j < 0 || static_cast<uint32_t>(i) >= mRows || static_cast<uint32_t>(j) >= mCols) {
        VO_LOGE("Matrix element (%d, %d) outside %u x %u", i, j, mRows, mCols);
        return 0.0;
    }
    return At(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

Matrix Matrix::operator*(const Matrix &b) const
{
    Matrix result(mRows, b.mCols);
    // When the inner sizes differ the result is still rows of this by columns of b, all zero.
    if (mCols != b.mRows) {
        return result;
    }
    for (uint32_t i = 0; i < mRows; ++i) {
        for (uint32_t j = 0; j < b.mCols; ++j) {
            for (uint32_t k = 0; k < mCols; ++k) {
                result.At(i, j) += At(i, k) * b.At(k, j);
            }
        }
    }
    return result;
}

Matrix operator*(double s, const Matrix &m)
{
    Matrix result(m);
    for (uint32_t i = 0; i < m.Nrows(); ++i) {
        for (uint32_t j = 0; j < m.Ncols(); ++j) {
            result(static_cast<int>(i), static_cast<int>(j)) *= s;
        }
    }
    return result;
}

template <typename Op> Matrix Matrix::ElementWise(const Matrix &b, Op op, const char *mismatchMessage) const
{
    if (mCols != b.mCols || mRows != b.mRows) {
        VO_LOGE("%s", mismatchMessage);
        // The zero result takes its rows from this and its columns from b: a 2 x 3 and a 4 x 5
        // operand give 2 x 5.
        return Matrix(mRows, b.mCols);
    }
    Matrix result(mRows, mCols);
    for (uint32_t i = 0; i < mRows; ++i) {
        for (uint32_t j = 0; j < mCols; ++j) {
            result.At(i, j) = op(At(i, j), b.At(i, j));
        }
    }
    return result;
}

Matrix Matrix::operator+(const Matrix &b) const
{
    return ElementWise(
        b, [](double x, double y) { return x + y; }, "Matrices cannot be added, dimensions mismatch");
}

Matrix Matrix::operator-(const Matrix &b) const
{
    return ElementWise(
        b, [](double x, double y) { return x - y; }, "Matrices cannot be subtracted, dimensions mismatch");
}

Matrix Matrix::Transpose() const
{
    Matrix result(mCols, mRows);
    for (uint32_t i = 0; i < mCols; ++i) {
        for (uint32_t j = 0; j < mRows; ++j) {
            result.At(i, j) = At(j, i);
        }
    }
    return result;
}

void Matrix::SetIdentity()
{
    // A matrix that is not square keeps its elements unchanged.
    if (mRows != mCols) {
        VO_LOGE("Matrices cannot be set identity, dimensions mismatch");
        return;
    }
    for (uint32_t i = 0; i < mRows; ++i) {
        for (uint32_t j = 0; j < mCols; ++j) {
            At(i, j) = i == j ? 1.0 : 0.0;
        }
    }
}

// Crout's form: l lower triangular, u upper triangular with a unit diagonal,
// no pivoting.
void Matrix::Lu(Matrix &l, Matrix &u) const
{
    if (mRows != mCols) {
        VO_LOGE("cannot evalute LU decomposition for Non-Squared Matrix");
        return;
    }
    const uint32_t n = mRows;
    // The caller must pass factors already sized n x n; on a mismatch both are left as they were.
    if (l.mRows != n || l.mCols != n || u.mRows != n || u.mCols != n) {
        VO_LOGE("LU factors must be %u x %u, got %u x %u and %u x %u", n, n, l.mRows, l.mCols, u.mRows, u.mCols);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        l.At(i, 0) = At(i, 0);
        u.At(i, i) = 1.0;
    }
    // Step i fills column i of l before row i of u, because that row is divided by the new pivot
    // l(i, i). For rows (4, 2) and (2, 3), l becomes (4, 0), (2, 2) and u becomes (1, 0.5), (0,
    // 1).
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = i; j < n; ++j) {
            double sum = 0.0;
            for (uint32_t k = 0; k < i; ++k) {
                sum += l.At(j, k) * u.At(k, i);
            }
            l.At(j, i) = At(j, i) - sum;
        }
        for (uint32_t k = i; k < n; ++k) {
            double sum = 0.0;
            for (uint32_t m = 0; m < i; ++m) {
                sum += l.At(i, m) * u.At(m, k);
            }
            // Without pivoting, a zero pivot yields infinities or NaN here, and they carry on into
            // the inverse.
            u.At(i, k) = (At(i, k) - sum) / l.At(i, i);
        }
    }
}

Matrix Matrix::Inv() const
{
    if (mRows != mCols) {
        VO_LOGE("cannot evalute matrix inverse for Non-Squared matrix use pinv()");
        // The zero answer has the transposed shape, which is the shape a pseudo-inverse would
        // have.
        return Matrix(mCols, mRows);
    }
    const uint32_t n = mRows;
    Matrix l(n, n);
    Matrix u(n, n);
    Lu(l, u);

    // Forward substitution l * y = I.
    Matrix y(n, n);
    // The loop below starts at row 1, so y(0, 0) must be seeded here; the other diagonal entries
    // are overwritten there.
    for (uint32_t i = 0; i < n; ++i) {
        y.At(i, i) = 1.0 / l.At(i, i);
    }
    for (uint32_t j = 0; j < n; ++j) {
        for (uint32_t k = 1; k < n; ++k) {
            double sum = 0.0;
            for (uint32_t m = 0; m < k; ++m) {
                sum += l.At(k, m) * y.At(m, j);
            }
            const double identity = k == j ? 1.0 : 0.0;
            // Row k needs the rows above it finished. Continuing the example, y becomes (0.25, 0),
            // (-0.25, 0.5).
            y.At(k, j) = (identity - sum) / l.At(k, k);
        }
    }

    // Back substitution u * x = y; u has a unit diagonal.
    Matrix x(n, n);
    // The unsigned n - 1 below would wrap around for an empty matrix.
    if (n == 0) {
        return x;
    }
    // The last row of u holds only its unit diagonal, so the last row of x equals that of y.
    for (uint32_t j = 0; j < n; ++j) {
        x.At(n - 1, j) = y.At(n - 1, j);
    }
    for (uint32_t j = 0; j < n; ++j) {
        // Rows are solved upwards, since each needs those below it. Testing before decrementing
        // lets the unsigned counter stop after row 0: n = 4 visits 2, 1, 0 and n = 1 visits none.
        // The example ends with x as (0.375, -0.25), (-0.25, 0.5).
        for (uint32_t r = n - 1; r-- > 0;) {
            double sum = 0.0;
            for (uint32_t m = r + 1; m < n; ++m) {
                sum += u.At(r, m) * x.At(m, j);
            }
            x.At(r, j) = y.At(r, j) - sum;
        }
    }
    return x;
}

} // namespace Tracking
