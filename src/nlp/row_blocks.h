#pragma once

// Per-token rows of a long doc (token vectors, precomputed parser features) kept a block of
// tokens at a time: a block is computed when first asked for, the most recent few are kept, and
// an evicted block is computed again from the tokens when asked for once more (the same values).
// This bounds memory on very long docs without changing a single output.

#include "nlp/layers.h"

#include <functional>
#include <list>
#include <utility>

namespace nlp {

class RowBlocks {
public:
    static constexpr Eigen::Index kBlockTokens = 2048;
    static constexpr std::size_t kKeptBlocks = 4;

    // compute(begin, end): the rows of tokens [begin, end).
    using Compute = std::function<Matrix(Eigen::Index begin, Eigen::Index end)>;
    RowBlocks(Eigen::Index n_tokens, Compute compute, Eigen::Index block_tokens = kBlockTokens);

    Eigen::Index block_tokens() const { return block_tokens_; }
    Eigen::Index n_tokens() const { return n_tokens_; }
    // The row of token t; valid until the next call.
    const float *row(Eigen::Index t);
    // Hands over the rows of the block starting at begin, computed elsewhere.
    void insert(Eigen::Index begin, Matrix rows);

private:
    const Matrix &block(Eigen::Index index);

    Eigen::Index n_tokens_;
    Compute compute_;
    Eigen::Index block_tokens_;
    std::list<std::pair<Eigen::Index, Matrix>> kept_;  // most recently used first
};

}  // namespace nlp
