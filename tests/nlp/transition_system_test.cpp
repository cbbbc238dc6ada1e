#include "nlp/transition_system.h"

#include "base/errors.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

std::vector<std::string> names(const TransitionSystem &system) {
    const char *codes = "MBILUO";
    std::vector<std::string> out;
    for (const Action &a : system.actions())
        out.push_back(std::string(1, codes[static_cast<int>(a.move)]) + "-" + a.label);
    return out;
}

TEST(TransitionSystem, ActionOrderFollowsTheMovesTable) {
    struct Case {
        const char *json;
        std::vector<std::string> actions;
    };
    const Case cases[] = {
        // Frequencies descending; ties by label descending; U-"" and O; MISSING never.
        {R"({"0":{},"1":{"LOC":5,"PER":9,"ORG":5},"3":{"LOC":5,"PER":9,"ORG":5},)"
         R"("4":{"LOC":5,"PER":9,"ORG":5,"":1},"5":{"":1}})",
         {"B-PER", "B-ORG", "B-LOC", "L-PER", "L-ORG", "L-LOC", "U-PER", "U-ORG", "U-LOC", "U-",
          "O-"}},
        // Negative frequencies (labels added late) go last, in (freq, label) descending order,
        // each for the actions it was listed under; O with a label is skipped.
        {R"({"1":{"A":3,"NEW":-1,"OLD":-2},"2":{"A":3,"NEW":-1},"5":{"":1,"X":2}})",
         {"B-A", "I-A", "O-", "B-NEW", "I-NEW", "B-OLD"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(TransitionSystem::from_moves_json(c.json, QStringLiteral("moves"))),
                  c.actions)
            << c.json;
}

TEST(TransitionSystem, BadMovesTablesRaise) {
    for (const char *json : {R"({"7":{"PER":1}})", R"({"1":{"PER":"x"}})", "[1]", "{}", "{"}) {
        EXPECT_THROW(TransitionSystem::from_moves_json(json, QStringLiteral("ner/moves")),
                     base::RuntimeError)
            << json;
    }
}

TEST(TransitionSystem, ValidityRules) {
    const auto system = TransitionSystem::from_moves_json(
        R"({"1":{"PER":1,"LOC":1},"2":{"PER":1},"3":{"PER":1},"4":{"PER":1,"":1},"5":{"":1}})",
        QStringLiteral("moves"));
    // The middle token is a blank.
    const TransitionSystem::TokenFlags flags{{false, true, false}, {true, false, false}};
    using S = TransitionSystem::State;
    struct Case {
        Action action;
        S state;
        bool valid;
    };
    const Case cases[] = {
        {{Move::Begin, "PER"}, {0, -1, ""}, true},
        {{Move::Begin, "PER"}, {1, -1, ""}, false},    // never start on white space
        {{Move::Begin, "PER"}, {2, -1, ""}, false},    // the last token cannot begin
        {{Move::Begin, "PER"}, {0, 0, "PER"}, false},  // an entity is open
        {{Move::In, "PER"}, {1, 0, "PER"}, true},      // white space inside an entity is fine
        {{Move::In, "PER"}, {2, 0, "PER"}, false},     // the last token must close
        {{Move::In, "LOC"}, {1, 0, "PER"}, false},     // another label
        {{Move::Last, "PER"}, {2, 0, "PER"}, true},
        {{Move::Last, "PER"}, {1, 0, "PER"}, true},  // may end on white space
        {{Move::Last, "PER"}, {1, -1, ""}, false},
        {{Move::Unit, "PER"}, {2, -1, ""}, true},
        {{Move::Unit, "PER"}, {1, -1, ""}, false},
        {{Move::Unit, ""}, {0, -1, ""}, false},  // only for preset blocked tokens
        {{Move::Out, ""}, {1, -1, ""}, true},
        {{Move::Out, ""}, {1, 0, "PER"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(system.is_valid(c.action, c.state, flags), c.valid)
            << static_cast<int>(c.action.move) << c.action.label << " at " << c.state.position;
}

TEST(TransitionSystem, GreedyDecodingTakesTheBestValidActionLowestIndexOnTies) {
    // Actions: B-PER I-PER L-PER U-PER U- O
    const auto system = TransitionSystem::from_moves_json(
        R"({"1":{"PER":1},"2":{"PER":1},"3":{"PER":1},"4":{"PER":1,"":1},"5":{"":1}})",
        QStringLiteral("moves"));
    ASSERT_EQ(system.actions().size(), 6u);
    // Per token, the scores the model gives; invalid favourites must be passed over.
    const std::vector<std::vector<float>> scores = {
        {5, 9, 9, 1, 9, 0},  // I, L, U- invalid without an open entity: B-PER
        {0, 3, 3, 0, 0, 9},  // O invalid inside an entity; I and L tie: I (lower index)
        {0, 9, 2, 0, 0, 0},  // I-PER
        {9, 1, 5, 0, 0, 9},  // B and O invalid inside an entity: L-PER closes tokens 0-3
        {1, 1, 1, 1, 1, 1},  // all tie: B-PER would be lowest but is invalid at the end: U-PER
    };
    const TransitionSystem::TokenFlags flags{std::vector<bool>(5, false),
                                             std::vector<bool>(5, false)};
    const auto entities = system.decode_greedy(flags, [&](const auto &state, float *out) {
        std::copy(scores[state.position].begin(), scores[state.position].end(), out);
    });
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].start, 0);
    EXPECT_EQ(entities[0].end, 4);
    EXPECT_EQ(entities[1].start, 4);
    EXPECT_EQ(entities[1].end, 5);
    EXPECT_EQ(entities[1].label, "PER");
}

}  // namespace
}  // namespace nlp
