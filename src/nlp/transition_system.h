#pragma once

// spaCy's BILUO transition system for entity recognition: the action list in the order the
// model's output rows follow (derived from ner/moves), the validity rules, and greedy decoding.
// No component of these pipelines presets entities, so the rules for preset tags never apply;
// sentence starts (set by a parser before this runs) keep a multi-token entity inside a sentence.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace nlp {

enum class Move { Missing = 0, Begin = 1, In = 2, Last = 3, Unit = 4, Out = 5 };

struct Action {
    Move move;
    std::string label;  // "" for O and for the unlabelled U
    bool operator==(const Action &other) const = default;
};

struct EntitySpan {
    int start = 0;
    int end = 0;  // exclusive
    std::string label;
};

class TransitionSystem {
public:
    // The moves file: a msgpack map whose "moves" is a JSON text {action code: {label: freq}}.
    static TransitionSystem load(const QString &path);
    static TransitionSystem from_moves_json(const std::string &json, const QString &source);

    const std::vector<Action> &actions() const { return actions_; }
    QStringList labels() const;  // entity labels, sorted

    struct State {
        int position = 0;       // next token
        int entity_start = -1;  // -1 when no entity is open
        std::string entity_label;
    };
    // Per token: is_space, and sent_start (the token starts a sentence; sent_start == 1).
    struct TokenFlags {
        std::vector<bool> is_space;
        std::vector<bool> sent_start;
    };
    bool is_valid(const Action &action, const State &state, const TokenFlags &tokens) const;

    // Picks the best valid action at each token (ties to the lowest index) from the scores that
    // score_state writes for the state; returns the entities.
    using ScoreFunction = std::function<void(const State &, float *scores)>;
    std::vector<EntitySpan> decode_greedy(const TokenFlags &tokens,
                                          const ScoreFunction &score_state) const;

private:
    std::vector<Action> actions_;
};

}  // namespace nlp
