/*
 * Loads an entity recognizer's action list and turns per-token scores into entity spans. An
 * action's index in actions_ is also its index in the score buffer, so the order delivered by
 * ordered_moves must be kept. decode_greedy walks the tokens once from left to right: the callback
 * scores the current State, is_valid rules out actions that do not fit it, and the winner updates
 * the open entity that State carries to the next token.
 */
#include "nlp/transition_system.h"

#include "nlp/moves_table.h"

#include <set>

namespace nlp {

namespace {

// spaCy's entity recognizer never adds MISSING, nor OUT with a label.
bool is_entity_action(const MoveLabel &item) {
    const auto move = static_cast<Move>(item.first);
    return move != Move::Missing && !(move == Move::Out && !item.second.empty());
}

}  // namespace

TransitionSystem TransitionSystem::load(const QString &path) {
    return from_moves_json(read_moves_json(path), path);
}

TransitionSystem TransitionSystem::from_moves_json(const std::string &json, const QString &source) {
    TransitionSystem system;
    for (auto &[code, label] : ordered_moves(json, 6, source, is_entity_action))
        system.actions_.push_back({static_cast<Move>(code), std::move(label)});
    return system;
}

QStringList TransitionSystem::labels() const {
    // The set both sorts the labels and merges repeats, since one label usually occurs under
    // several moves.
    std::set<std::string> labels;
    for (const Action &a : actions_)
        if (!a.label.empty()) labels.insert(a.label);
    QStringList out;
    for (const auto &label : labels) out << QString::fromStdString(label);
    return out;
}

// Needs state.position to be below the token count, and sent_start to be as long as is_space.
bool TransitionSystem::is_valid(const Action &action, const State &state,
                                const TokenFlags &tokens) const {
    const int n_tokens = static_cast<int>(tokens.is_space.size());
    const bool open = state.entity_start >= 0;
    // With 5 tokens this is true at position 4. It also guards the read of sent_start at position
    // + 1 below.
    const bool last_token = state.position >= n_tokens - 1;
    // An entity that goes on past this token must not cross into the next sentence.
    const bool next_starts_sentence = !last_token && tokens.sent_start[state.position + 1];
    const bool is_space = tokens.is_space[state.position];
    switch (action.move) {
        case Move::Begin:
            // Begin and In both need a further token for the entity to end on. Whitespace cannot
            // begin an entity or be one, but In and Last accept it.
            return !open && !last_token && !action.label.empty() && !next_starts_sentence &&
                   !is_space;
        case Move::In:
            return open && !last_token && !action.label.empty() && !next_starts_sentence &&
                   action.label == state.entity_label;
        case Move::Last:
            // On the last token, or just before a sentence start, this is the only move an open
            // entity has left, so decoding cannot run off the end with an entity still open.
            return open && !action.label.empty() && action.label == state.entity_label;
        case Move::Unit:
            return !open && !action.label.empty() && !is_space;
        case Move::Out:
            return !open;
        case Move::Missing:
            break;
    }
    return false;
}

std::vector<EntitySpan> TransitionSystem::decode_greedy(const TokenFlags &tokens,
                                                        const ScoreFunction &score_state) const {
    const int n = static_cast<int>(tokens.is_space.size());
    std::vector<EntitySpan> entities;
    std::vector<float> scores(actions_.size());
    State state;
    while (state.position < n) {
        score_state(state, scores.data());
        int best = -1;
        for (int i = 0; i < static_cast<int>(actions_.size()); ++i) {
            // The strict comparison keeps the lowest index on a tie, and validity is only checked
            // for a score that would win.
            if ((best < 0 || scores[i] > scores[best]) && is_valid(actions_[i], state, tokens))
                best = i;
        }
        if (best < 0) break;  // no valid action: spaCy ends the state; an open entity is dropped
        const Action &action = actions_[best];
        switch (action.move) {
            case Move::Begin:
                state.entity_start = state.position;
                state.entity_label = action.label;
                break;
            case Move::Last:
                // Begin at token 2, In at 3 and Last at 4 give the span 2 to 5, as the end is
                // exclusive.
                entities.push_back({state.entity_start, state.position + 1, state.entity_label});
                state.entity_start = -1;
                state.entity_label.clear();
                break;
            case Move::Unit:
                entities.push_back({state.position, state.position + 1, action.label});
                break;
            // In and Out leave the entity state as it is; only the position moves on.
            default:
                break;
        }
        ++state.position;
    }
    return entities;
}

}  // namespace nlp
