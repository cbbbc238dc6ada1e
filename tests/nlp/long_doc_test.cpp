// Long docs are processed a block of tokens at a time; the blocks must give exactly what the
// whole doc gives.

#include "nlp/config_cfg.h"
#include "nlp/pipeline.h"
#include "nlp/row_blocks.h"
#include "nlp/tok2vec.h"

#include "ner_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace nlp {
namespace {

// The encoder looks at neighbouring tokens, so a range can only match the whole doc's rows if
// forward also takes in the tokens around it.
TEST(LongDoc, Tok2VecRowsOfAnyRangeEqualTheWholeDocs) {
    const QString dir = testing::tiny_pipeline_dir("fr_fulllike");
    const auto config =
        Tok2VecConfig::read(ConfigCfg::load(dir + QStringLiteral("/config.cfg")), "components.tok2vec.model");
    const Tok2Vec model =
        Tok2Vec::load(ThincModel::load(dir + QStringLiteral("/tok2vec/model")), config, nullptr);
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/text/fr.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto pipeline = Pipeline::load(dir);
    // The text is repeated so that the doc is longer than two blocks, which the check below makes
    // sure of.
    const Doc doc = pipeline->tokenize(QString::fromUtf8(file.readAll()).repeated(30));
    const auto n = static_cast<Eigen::Index>(doc.tokens.size());
    ASSERT_GT(n, 2 * RowBlocks::kBlockTokens);
    const Matrix whole = model.forward(doc.tokens);
    // Cuts at the doc's ends, inside the encoder's reach of them, and in the middle.
    const std::pair<Eigen::Index, Eigen::Index> ranges[] = {
        {0, 1}, {0, 3}, {2, 7}, {n - 3, n}, {1000, 3001}, {0, RowBlocks::kBlockTokens}, {n - 1, n}};
    for (const auto &[begin, end] : ranges) {
        const Matrix part = model.forward(doc.tokens, begin, end);
        ASSERT_EQ(part.rows(), end - begin);
        // Products over matrices of different sizes may round differently, hence a tolerance and
        // not equality.
        EXPECT_LE((part - whole.middleRows(begin, end - begin)).cwiseAbs().maxCoeff(), 1e-5f)
            << begin << "-" << end;
    }
}

TEST(LongDoc, BlocksAreEqualAndNoShorterThanTheBlockSize) {
    constexpr Eigen::Index kB = RowBlocks::kBlockTokens;
    // Each pair is a token count and its block size. The doc is cut into as many blocks as fit at
    // full size, at least one, and the size is rounded up: 2 * kB - 1 tokens stay one block, 2 *
    // kB + 1 make two, and 10000 make four of 2500.
    const std::pair<Eigen::Index, Eigen::Index> cases[] = {
        {0, 1},          {1, 1},          {kB - 1, kB - 1}, {kB, kB},
        {kB + 61, kB + 61}, {2 * kB - 1, 2 * kB - 1}, {2 * kB, kB}, {2 * kB + 1, kB + 1},
        {10000, 2500}};
    for (const auto &[n, expected] : cases)
        EXPECT_EQ(RowBlocks::block_tokens_for(n), expected) << n;
}

TEST(LongDoc, EvictedBlocksAreComputedAgain) {
    int computed = 0;
    RowBlocks blocks(10, [&](Eigen::Index begin, Eigen::Index end) {
        ++computed;
        Matrix rows(end - begin, 1);
        // Rows are placed relative to the block's start, while the value is the doc-wide index, so
        // a wrong offset shows up.
        for (Eigen::Index i = begin; i < end; ++i) rows(i - begin, 0) = float(i);
        return rows;
    }, 2);
    // Blocks of two rows over ten rows: reading in order computes each block once, five in all.
    for (Eigen::Index t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(*blocks.row(t), float(t));
    EXPECT_EQ(computed, 5);
    EXPECT_EQ(*blocks.row(0), 0.0f);  // long evicted: computed again
    EXPECT_EQ(computed, 6);
    EXPECT_EQ(*blocks.row(9), 9.0f);  // still kept
    EXPECT_EQ(computed, 6);
}

}  // namespace
}  // namespace nlp
