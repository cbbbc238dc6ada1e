#pragma once

// spaCy's arc-eager transition system for dependency parsing (non-monotonic, with a Break move
// that starts a sentence): the action list in the order the model's output rows follow (derived
// from parser/moves), the validity rules, the transitions and greedy decoding.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nlp {

enum class ArcMove { Shift = 0, Reduce = 1, Left = 2, Right = 3, Break = 4 };

struct ArcAction {
    ArcMove move;
    std::string label;
    bool operator==(const ArcAction &other) const = default;
};

// The parse of one doc: per token the index of its head (itself for a root) and its label (an
// index into names).
struct DependencyParse {
    std::vector<int> heads;
    std::vector<std::int32_t> labels;
    std::vector<std::string> names;

    const std::string &label(std::size_t token) const { return names[std::size_t(labels[token])]; }
    // The index of a label text, added when new.
    std::int32_t label_id(const std::string &name);
};

class ArcEager {
public:
    static constexpr int kFeatures = 8;  // state_type "parser" without extra state tokens

    // The moves file: a msgpack map whose "moves" is a JSON text {action code: {label: freq}}.
    static ArcEager load(const QString &path);
    static ArcEager from_moves_json(const std::string &json, const QString &source);

    const std::vector<ArcAction> &actions() const { return actions_; }

    class State;
    // The tokens the model looks at: B0, B1, S0, S1, S2, the latest left child of B0 and the
    // latest left and right children of S0; -1 where there is none.
    using FeatureIds = std::array<int, kFeatures>;
    using ScoreFunction = std::function<void(const FeatureIds &, float *scores)>;

    // Picks the best valid action at each step (ties to the lowest index) until every token is
    // attached. preset_sent_start: per token 1 where a sentence must start, -1 where it must not,
    // 0 where it is open.
    DependencyParse parse(const std::vector<int> &preset_sent_start,
                          const ScoreFunction &score_state) const;

    // A parse in progress, for callers that feed the model's inputs as they become available:
    // the state only looks ahead to the second buffer token (lookahead()).
    class Parse {
    public:
        Parse(const ArcEager &system, const std::vector<int> &preset_sent_start);
        ~Parse();
        bool is_final() const;
        FeatureIds features() const;
        // The furthest token the next step's features read (B1, else B0), -1 when none.
        int lookahead() const;
        // Takes the best valid action for these scores (one per action).
        void step(const float *scores);
        DependencyParse result() const;

    private:
        const ArcEager &system_;
        std::unique_ptr<State> state_;
    };

private:
    std::vector<ArcAction> actions_;
    std::vector<bool> is_subtok_;
    std::vector<std::string> label_names_;  // "ROOT" first, then the actions' labels
    std::vector<std::int32_t> action_label_;  // per action, into label_names_  // actions with the label "subtok" check adjacency
};

}  // namespace nlp
