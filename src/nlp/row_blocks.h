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

    // The block size for a doc of n tokens: the doc cut into as many blocks of kBlockTokens as it
    // holds whole (at least one), of equal size, so that no block is a short remainder. Each
    // block has a fixed cost (every matrix product repacks the weights), which is then shared by
    // at least kBlockTokens tokens once the doc has that many.
    static Eigen::Index block_tokens_for(Eigen::Index n_tokens);

    // compute(begin, end): the rows of tokens [begin, end). block_tokens 0: block_tokens_for().
    using Compute = std::function<Matrix(Eigen::Index begin, Eigen::Index end)>;
    RowBlocks(Eigen::Index n_tokens, Compute compute, Eigen::Index block_tokens = 0);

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
