#pragma once

// The dense layers of thinc models at inference time, on row-major float32 matrices (one row
// per token).

#include "nlp/thinc_model.h"

#include <Eigen/Core>

namespace nlp {

using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowVector = Eigen::Matrix<float, 1, Eigen::Dynamic>;

// Copies a param into a matrix of rows x cols (the param's C-order data read as that shape).
Matrix to_matrix(const FloatArray &array, Eigen::Index rows, Eigen::Index cols);
RowVector to_row(const FloatArray &array);

// A * B^T. The products run on OpenBLAS, which picks the CPU's vector instructions at run time.
Matrix multiply_transposed(const Matrix &A, const Matrix &B);

struct Linear {
    Matrix W;  // (nO, nI)
    RowVector b;

    static Linear load(const ThincModel &model, const ThincNode &node, std::int64_t nO,
                       std::int64_t nI);
    Matrix forward(const Matrix &X) const;
};

// Maxout: nP affine pieces per output, keeping the largest.
struct Maxout {
    Matrix W;  // (nO * nP, nI)
    RowVector b;
    std::int64_t nO = 0;
    std::int64_t nP = 0;

    static Maxout load(const ThincModel &model, const ThincNode &node, std::int64_t nO,
                       std::int64_t nP, std::int64_t nI);
    Matrix forward(const Matrix &X) const;
};

struct LayerNorm {
    RowVector G;
    RowVector b;

    static LayerNorm load(const ThincModel &model, const ThincNode &node, std::int64_t n);
    void apply(Matrix &X) const;  // in place
};

// Each row becomes the concatenation of the rows window before to window after it; rows beyond
// the ends are zero.
Matrix seq2col(const Matrix &X, int window);

}  // namespace nlp
