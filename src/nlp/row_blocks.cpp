/*
 * Serves single rows from a short list of equally sized token blocks. Dividing a token index by
 * the block size gives its block, which is moved to the front of the list, or computed and put
 * there if it is absent. The entry at the back is dropped once the list grows past its limit.
 */
#include "nlp/row_blocks.h"

#include <algorithm>

namespace nlp {

Eigen::Index RowBlocks::block_tokens_for(Eigen::Index n_tokens) {
    const Eigen::Index blocks = std::max<Eigen::Index>(1, n_tokens / kBlockTokens);
    // Rounds up, so the last block may be slightly shorter: 4097 tokens make two blocks, of 2049
    // and 2048.
    return std::max<Eigen::Index>(1, (n_tokens + blocks - 1) / blocks);
}

RowBlocks::RowBlocks(Eigen::Index n_tokens, Compute compute, Eigen::Index block_tokens)
    : n_tokens_(n_tokens),
      compute_(std::move(compute)),
      block_tokens_(block_tokens > 0 ? block_tokens : block_tokens_for(n_tokens)) {}

const Matrix &RowBlocks::block(Eigen::Index index) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first != index) continue;
        if (it != kept_.begin()) kept_.splice(kept_.begin(), kept_, it);
        return kept_.front().second;
    }
    const Eigen::Index begin = index * block_tokens_;
    insert(begin, compute_(begin, std::min(n_tokens_, begin + block_tokens_)));
    return kept_.front().second;
}

void RowBlocks::insert(Eigen::Index begin, Matrix rows) {
    const Eigen::Index index = begin / block_tokens_;
    kept_.remove_if([&](const auto &entry) { return entry.first == index; });
    kept_.emplace_front(index, std::move(rows));
    if (kept_.size() > kKeptBlocks) kept_.pop_back();
}

const float *RowBlocks::row(Eigen::Index t) {
    const Eigen::Index index = t / block_tokens_;
    return block(index).row(t - index * block_tokens_).data();
}

}  // namespace nlp
