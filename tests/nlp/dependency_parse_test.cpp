#include "nlp/arc_eager.h"
#include "nlp/dependency_tree.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

TEST(ArcEager, ActionOrderFollowsTheMovesTable) {
    // Shift and Reduce carry no label; labels by descending frequency, ties by label descending.
    const auto system = ArcEager::from_moves_json(
        R"({"0":{"":9},"1":{"":9},"2":{"det":5,"nsubj":7},"3":{"punct":3,"obj":3},"4":{"ROOT":2}})",
        QStringLiteral("moves"));
    const std::vector<ArcAction> want = {
        {ArcMove::Shift, ""},     {ArcMove::Reduce, ""},   {ArcMove::Left, "nsubj"},
        {ArcMove::Left, "det"},   {ArcMove::Right, "punct"}, {ArcMove::Right, "obj"},
        {ArcMove::Break, "ROOT"}};
    EXPECT_EQ(system.actions(), want);
}

// Scripted scores: the parser takes the best valid action, so a Break the model prefers ends the
// first sentence and the stack must empty before the next one starts.
TEST(ArcEager, GreedyParseWithABreakGivesTwoSentences) {
    // Actions: S D L-nsubj R-punct B-ROOT
    const auto system = ArcEager::from_moves_json(
        R"({"0":{"":1},"1":{"":1},"2":{"nsubj":1},"3":{"punct":1},"4":{"ROOT":1}})",
        QStringLiteral("moves"));
    // "Anna sings . Bo" -> Anna <-nsubj- sings -punct-> . | Bo
    const std::vector<int> script = {0, 2, 0, 3, 4, 1, 1, 0, 1};
    std::size_t step = 0;
    const DependencyParse parse =
        system.parse({1, 0, 0, 0}, [&](const ArcEager::FeatureIds &, float *scores) {
            std::fill(scores, scores + 5, 0.0f);
            scores[script.at(step++)] = 1.0f;
        });
    EXPECT_EQ(parse.heads, (std::vector<int>{1, 1, 1, 3}));
    EXPECT_EQ(parse.label(0), "nsubj");
    EXPECT_EQ(parse.label(1), "ROOT");
    EXPECT_EQ(parse.label(2), "punct");
    EXPECT_EQ(parse.label(3), "ROOT");
    EXPECT_EQ(sentence_starts(parse.heads), (std::vector<int>{1, -1, -1, 1}));
}

TEST(DependencyTree, SentenceStartsAreTheLeftEdgesOfTheRoots) {
    struct Case {
        std::vector<int> heads;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {{0}, {1}},
        {{1, 1, 1, 4, 4}, {1, -1, -1, 1, -1}},
        // The second root's subtree reaches left of it: its sentence starts at its left edge.
        {{1, 1, 4, 4, 4}, {1, -1, 1, -1, -1}},
        // Non-projective: token 1 hangs on the later root; edges widen until heads are inside.
        {{2, 2, 2, 2, 4}, {1, -1, -1, -1, 1}},
    };
    for (const Case &c : cases) EXPECT_EQ(sentence_starts(c.heads), c.starts);
}

TEST(DependencyTree, LiftedArcsAreReattachedBelowTheirHeadLabel) {
    // "a||obj" on token 0: search below its head (3) breadth-first for an "obj". Token 1 is a
    // blank "obj": passed over with its subtree; token 2 is found below token 4.
    DependencyParse parse{{3, 3, 4, 3, 3}, {0, 1, 1, 2, 3}, {"a||obj", "obj", "ROOT", "x"}};
    deprojectivize(parse, {false, true, false, false, false});
    EXPECT_EQ(parse.heads, (std::vector<int>{2, 3, 4, 3, 3}));
    EXPECT_EQ(parse.label(0), "a");
    // Without a match the head stays and only the label loses its decoration.
    DependencyParse none{{1, 1}, {0, 1}, {"b||zzz", "ROOT"}};
    deprojectivize(none, {false, false});
    EXPECT_EQ(none.heads, (std::vector<int>{1, 1}));
    EXPECT_EQ(none.label(0), "b");
}

}  // namespace
}  // namespace nlp
