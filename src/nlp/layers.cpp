/*
 * Runs the dense layers of a model on matrices with one token per row. The load functions copy
 * named parameters into Eigen matrices, reading them in the shape the caller expects. Linear and
 * Maxout share multiply_transposed for their products and then add the bias, while LayerNorm
 * changes its input in place and seq2col gives each token its neighbours' vectors.
 */
#include "nlp/layers.h"

#include <cblas.h>

#include <cmath>

namespace nlp {

Matrix to_matrix(const FloatArray &array, Eigen::Index rows, Eigen::Index cols) {
    return Eigen::Map<const Matrix>(array.data.data(), rows, cols);
}

RowVector to_row(const FloatArray &array) {
    return Eigen::Map<const RowVector>(array.data.data(), Eigen::Index(array.data.size()));
}

Matrix multiply_transposed(const Matrix &A, const Matrix &B) {
    Matrix C(A.rows(), B.rows());
    // With no rows or no outputs there is nothing to compute, and BLAS is not called with a zero
    // dimension of C.
    if (C.size() == 0) return C;
    // Row-major storage makes the column count the leading dimension of each matrix. The final
    // factor of 0 makes BLAS ignore what the uninitialized C holds.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<blasint>(A.rows()),
                static_cast<blasint>(B.rows()), static_cast<blasint>(A.cols()), 1.0f, A.data(),
                static_cast<blasint>(A.cols()), B.data(), static_cast<blasint>(B.cols()), 0.0f,
                C.data(), static_cast<blasint>(C.cols()));
    return C;
}

Linear Linear::load(const ThincModel &model, const ThincNode &node, std::int64_t nO,
                    std::int64_t nI) {
    Linear layer;
    layer.W = to_matrix(model.param(node, "W", {nO, nI}), nO, nI);
    layer.b = to_row(model.param(node, "b", {nO}));
    return layer;
}

Matrix Linear::forward(const Matrix &X) const {
    Matrix Y = multiply_transposed(X, W);
    Y.rowwise() += b;
    return Y;
}

Maxout Maxout::load(const ThincModel &model, const ThincNode &node, std::int64_t nO,
                    std::int64_t nP, std::int64_t nI) {
    Maxout layer;
    layer.nO = nO;
    layer.nP = nP;
    // Flattening the first two axes puts piece k of output o in row o * nP + k, the layout forward
    // relies on. With nP = 3, output 1 owns pieces 3 to 5.
    layer.W = to_matrix(model.param(node, "W", {nO, nP, nI}), nO * nP, nI);
    layer.b = to_row(model.param(node, "b", {nO, nP}));
    return layer;
}

Matrix Maxout::forward(const Matrix &X) const {
    Matrix pieces = multiply_transposed(X, W);
    pieces.rowwise() += b;
    Matrix Y(X.rows(), nO);
    for (Eigen::Index r = 0; r < X.rows(); ++r) {
        const float *row = pieces.row(r).data();
        for (std::int64_t o = 0; o < nO; ++o) {
            const float *p = row + o * nP;
            float best = p[0];
            for (std::int64_t k = 1; k < nP; ++k) best = p[k] > best ? p[k] : best;
            Y(r, o) = best;
        }
    }
    return Y;
}

LayerNorm LayerNorm::load(const ThincModel &model, const ThincNode &node, std::int64_t n) {
    LayerNorm layer;
    layer.G = to_row(model.param(node, "G", {n}));
    layer.b = to_row(model.param(node, "b", {n}));
    return layer;
}

void LayerNorm::apply(Matrix &X) const {
    const float n = static_cast<float>(X.cols());
    for (Eigen::Index r = 0; r < X.rows(); ++r) {
        // row is a view, so assigning to it writes into X. Mean and variance are plain floats
        // computed before that.
        auto row = X.row(r);
        const float mean = row.sum() / n;
        // The small constant keeps a row of equal values from dividing by zero. For {1, 3} the
        // mean is 2 and the variance about 1, giving about {-1, 1} before G and b.
        const float var = (row.array() - mean).square().sum() / n + 1e-8f;
        row = ((row.array() - mean) * (1.0f / std::sqrt(var))).matrix().cwiseProduct(G) + b;
    }
}

Matrix seq2col(const Matrix &X, int window) {
    const Eigen::Index n = X.rows(), width = X.cols();
    Matrix out = Matrix::Zero(n, width * (2 * window + 1));
    for (Eigen::Index i = 0; i < n; ++i) {
        for (int w = -window; w <= window; ++w) {
            const Eigen::Index source = i + w;
            // Leaves the zeros from the initialization in place. With window 1 and width 2, the
            // first row is two zeros, then row 0, then row 1.
            if (source < 0 || source >= n) continue;
            out.block(i, (w + window) * width, 1, width) = X.row(source);
        }
    }
    return out;
}

}  // namespace nlp
