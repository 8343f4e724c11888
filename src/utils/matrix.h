// Small dense matrix of doubles for the Kalman filter. Every operation returns
// a new matrix by value; dimension errors are logged and answered with a zero
// matrix. The elements live inside the object (at most kMaxDim x kMaxDim), so
// no operation allocates and the per-frame filter costs no heap traffic.
#ifndef UTILS_MATRIX_H
#define UTILS_MATRIX_H

#include <array>
#include <cstdint>
#include <vector>

namespace Tracking {

class Matrix {
public:
    // Largest row or column count this library needs (the 8-state filter).
    static constexpr uint32_t kMaxDim = 8;

    Matrix() : Matrix(0U, 0U) {}
    Matrix(unsigned rows, unsigned cols);
    explicit Matrix(const std::vector<std::vector<double>> &rows);
    Matrix(const Matrix &other);
    ~Matrix() = default;
    Matrix &operator=(const Matrix &other);

    uint32_t Nrows() const { return mRows; }
    uint32_t Ncols() const { return mCols; }

    // Element (i, j). An index outside the matrix is logged and lands on a
    // scratch element instead of memory the matrix does not own.
    double &operator()(int i, int j);
    double operator()(int i, int j) const;

    Matrix operator*(const Matrix &b) const;
    Matrix operator+(const Matrix &b) const;
    Matrix operator-(const Matrix &b) const;
    Matrix Transpose() const;
    void SetIdentity();
    void Lu(Matrix &l, Matrix &u) const;
    Matrix Inv() const;

private:
    double &At(uint32_t i, uint32_t j) { return mData[i * kMaxDim + j]; }
    double At(uint32_t i, uint32_t j) const { return mData[i * kMaxDim + j]; }
    void CopyFrom(const Matrix &other);
    template <typename Op> Matrix ElementWise(const Matrix &b, Op op, const char *mismatchMessage) const;

    uint32_t mRows = 0;
    uint32_t mCols = 0;
    std::array<double, kMaxDim * kMaxDim> mData{};
    double mOutside = 0.0;
};

Matrix operator*(double s, const Matrix &m);

} // namespace Tracking

#endif // UTILS_MATRIX_H
