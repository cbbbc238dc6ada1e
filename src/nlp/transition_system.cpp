#include "nlp/transition_system.h"

#include "base/errors.h"
#include "nlp/msgpack_reader.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace nlp {

namespace {

[[noreturn]] void fail(const QString &source, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(source, what));
}

void add_action(std::vector<Action> &actions, Move move, const std::string &label) {
    if (move == Move::Missing) return;
    if (move == Move::Out && !label.empty()) return;
    const Action action{move, label};
    if (std::find(actions.begin(), actions.end(), action) == actions.end())
        actions.push_back(action);
}

}  // namespace

TransitionSystem TransitionSystem::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot read the moves file (%1)").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    const msgpack::Value root =
        msgpack::parse(std::string_view(bytes.constData(), bytes.size()), path);
    const msgpack::Value *moves = root.find("moves");
    if (!moves || moves->type != msgpack::Value::Type::Str)
        fail(path, QStringLiteral("no \"moves\" text"));
    return from_moves_json(std::string(moves->bytes), path);
}

TransitionSystem TransitionSystem::from_moves_json(const std::string &json, const QString &source) {
    const nlohmann::json moves = nlohmann::json::parse(json, nullptr, false);
    if (!moves.is_object()) fail(source, QStringLiteral("\"moves\" is not a JSON object"));

    // Labels by action, actions visited in sorted key order; labels by descending (freq, label).
    // Negative frequencies mark labels added after training: they go last, in the same order.
    std::map<std::string, nlohmann::json> by_action;
    for (const auto &[key, labels] : moves.items()) by_action[key] = labels;
    std::vector<Action> actions;
    std::vector<std::pair<std::int64_t, std::string>> deferred;
    std::map<std::string, std::vector<Move>> deferred_moves;
    for (const auto &[key, labels] : by_action) {
        if (key.size() != 1 || key[0] < '0' || key[0] > '5')
            fail(source, QStringLiteral("unknown action \"%1\"").arg(QString::fromStdString(key)));
        const auto move = static_cast<Move>(key[0] - '0');
        if (!labels.is_object())
            fail(source,
                 QStringLiteral("action %1 has no label table").arg(QString::fromStdString(key)));
        std::vector<std::pair<std::int64_t, std::string>> sorted;
        for (const auto &[label, freq] : labels.items()) {
            if (!freq.is_number_integer())
                fail(source, QStringLiteral("label \"%1\" has no integer frequency")
                                 .arg(QString::fromStdString(label)));
            sorted.emplace_back(freq.get<std::int64_t>(), label);
        }
        std::sort(sorted.rbegin(), sorted.rend());
        for (const auto &[freq, label] : sorted) {
            if (freq < 0) {
                deferred.emplace_back(freq, label);
                deferred_moves[label].push_back(move);
            } else {
                add_action(actions, move, label);
            }
        }
    }
    std::sort(deferred.rbegin(), deferred.rend());
    for (const auto &[freq, label] : deferred)
        for (Move move : deferred_moves[label]) add_action(actions, move, label);

    TransitionSystem system;
    system.actions_ = std::move(actions);
    if (system.actions_.empty()) fail(source, QStringLiteral("no actions"));
    return system;
}

QStringList TransitionSystem::labels() const {
    std::set<std::string> labels;
    for (const Action &a : actions_)
        if (!a.label.empty()) labels.insert(a.label);
    QStringList out;
    for (const auto &label : labels) out << QString::fromStdString(label);
    return out;
}

bool TransitionSystem::is_valid(const Action &action, const State &state, int n_tokens,
                                const std::vector<bool> &is_space) const {
    const bool open = state.entity_start >= 0;
    const bool last_token = state.position >= n_tokens - 1;
    switch (action.move) {
        case Move::Begin:
            return !open && !last_token && !action.label.empty() && !is_space[state.position];
        case Move::In:
            return open && !last_token && !action.label.empty() &&
                   action.label == state.entity_label;
        case Move::Last:
            return open && !action.label.empty() && action.label == state.entity_label;
        case Move::Unit:
            return !open && !action.label.empty() && !is_space[state.position];
        case Move::Out:
            return !open;
        case Move::Missing:
            break;
    }
    return false;
}

std::vector<EntitySpan> TransitionSystem::decode_greedy(const std::vector<bool> &is_space,
                                                        const ScoreFunction &score_state) const {
    const int n = static_cast<int>(is_space.size());
    std::vector<EntitySpan> entities;
    std::vector<float> scores(actions_.size());
    State state;
    while (state.position < n) {
        score_state(state, scores.data());
        int best = -1;
        for (int i = 0; i < static_cast<int>(actions_.size()); ++i) {
            if ((best < 0 || scores[i] > scores[best]) && is_valid(actions_[i], state, n, is_space))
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
                entities.push_back({state.entity_start, state.position + 1, state.entity_label});
                state.entity_start = -1;
                state.entity_label.clear();
                break;
            case Move::Unit:
                entities.push_back({state.position, state.position + 1, action.label});
                break;
            default:
                break;
        }
        ++state.position;
    }
    return entities;
}

}  // namespace nlp
