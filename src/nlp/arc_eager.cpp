/*
 * Parses a sentence into a dependency tree by a series of scored moves over a stack and a buffer
 * of tokens. Loading turns the moves file into parallel tables of actions and label ids. Each
 * round then hands the state's features to a scoring callback, and step applies the best-scored
 * action that the state allows. The rounds go on until stack and buffer are both empty; tokens
 * left without a head become roots. The validity checks protect the state changes, which do not
 * check their own preconditions.
 */
#include "nlp/arc_eager.h"

#include "nlp/moves_table.h"

#include <algorithm>

namespace nlp {

// Returns the position of the name, adding it at the end if it is new, so ids follow the order of
// first use and never change.
std::int32_t DependencyParse::label_id(const std::string &name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) return static_cast<std::int32_t>(found - names.begin());
    names.push_back(name);
    return static_cast<std::int32_t>(names.size() - 1);
}

// The parser state as spaCy keeps it: a stack, a buffer read left to right with a "rebuffer" of
// tokens put back by Reduce, the arcs by head in the order they were added, and the sentence
// starts the Break move set.
class ArcEager::State {
public:
    explicit State(const std::vector<int> &preset_sent_start)
        : preset_(preset_sent_start),
          n_(static_cast<int>(preset_sent_start.size())),
          heads_(n_, -1),
          labels_(n_, 0),
          latest_left_(n_, -1),
          latest_right_(n_, -1),
          previous_(n_, -1),
          unshiftable_(n_, false),
          break_at_(n_, false) {}

    // Counts from the top of the stack, with -1 for a missing entry.
    int S(int i) const {
        if (i < 0 || i >= static_cast<int>(stack_.size())) return -1;
        return stack_[stack_.size() - 1 - i];
    }
    // Tokens put back come before unread ones, last put back first. With 4 and then 2 put back and
    // 6 the next unread, B(0) is 2, B(1) is 4 and B(2) is 6.
    int B(int i) const {
        if (i < 0) return -1;
        const int rebuffered = static_cast<int>(rebuffer_.size());
        if (i < rebuffered) return rebuffer_[rebuffered - 1 - i];
        const int b = b_i_ + (i - rebuffered);
        return b >= n_ ? -1 : b;
    }
    int stack_depth() const { return static_cast<int>(stack_.size()); }
    int buffer_length() const { return (n_ - b_i_) + static_cast<int>(rebuffer_.size()); }
    bool is_final() const { return stack_.empty() && buffer_length() == 0; }

    bool is_sent_start(int word) const {
        if (word < 0 || word >= n_) return false;
        // A preset of 1 forces a sentence start and -1, tested below, forbids one; other values
        // leave the choice to Break.
        return preset_[word] == 1 || break_at_[word];
    }
    bool cannot_sent_start(int word) const {
        return word >= 0 && word < n_ && preset_[word] == -1;
    }
    bool is_unshiftable(int word) const { return word >= 0 && word < n_ && unshiftable_[word]; }
    // Unlike the queries above, this needs a valid token index.
    bool has_head(int word) const { return heads_[word] >= 0; }

    // The latest child on that side of head, -1 if none.
    int L(int head) const { return head < 0 ? -1 : latest_left_[head]; }
    int R(int head) const { return head < 0 ? -1 : latest_right_[head]; }

    FeatureIds features() const {
        // The order is part of the contract with the scoring callback. Missing tokens appear as
        // -1.
        return {B(0), B(1), S(0), S(1), S(2), L(B(0)), L(S(0)), R(S(0))};
    }

    // Needs a non-empty buffer; otherwise b_i_ would run past the last token.
    void push() {
        int b0;
        if (!rebuffer_.empty()) {
            b0 = rebuffer_.back();
            rebuffer_.pop_back();
        } else {
            b0 = b_i_++;
        }
        stack_.push_back(b0);
    }
    void pop() { stack_.pop_back(); }
    void unshift() {
        const int s0 = stack_.back();
        // The mark bars the token from being shifted again while the stack is not empty; without
        // it, Shift and Reduce could alternate forever.
        unshiftable_[s0] = true;
        rebuffer_.push_back(s0);
        stack_.pop_back();
    }
    void set_reshiftable(int word) {
        if (word >= 0 && word < n_) unshiftable_[word] = false;
    }
    void set_sent_start(int word) { break_at_[word] = true; }
    void force_final() {
        stack_.clear();
        rebuffer_.clear();
        b_i_ = n_;
    }

    // label: an index into the label names; 0 is "ROOT".
    void add_arc(int head, int child, std::int32_t label) {
        // The old arc must go first, while heads_ still names the old head.
        if (has_head(child)) delete_arc(heads_[child], child);
        auto &latest = head > child ? latest_left_ : latest_right_;
        // Puts the child at the front of its head's list. If head 5 takes 4 and then 2, the latest
        // left child is 2 and previous_[2] is 4.
        previous_[child] = latest[head];
        latest[head] = child;
        heads_[child] = head;
        labels_[child] = label;
    }

    DependencyParse result(const std::vector<std::string> &names) const {
        DependencyParse parse{std::vector<int>(n_), std::vector<std::int32_t>(n_), names};
        for (int i = 0; i < n_; ++i) {
            const bool root = heads_[i] < 0;
            // A root is its own head in the result, while inside the state it is marked by -1.
            parse.heads[i] = root ? i : heads_[i];
            parse.labels[i] = root ? 0 : labels_[i];
        }
        return parse;
    }

private:
    // A replaced arc is always the latest of its head (the child is on top of the stack, so the
    // head cannot have taken another child since); spaCy only ever removes the latest one. The
    // children of a head form a list through previous_, latest first.
    void delete_arc(int head, int child) {
        auto &latest = head > child ? latest_left_ : latest_right_;
        if (latest[head] == child) latest[head] = previous_[child];
    }

    // A reference, so the caller's vector must outlive the state.
    const std::vector<int> &preset_;
    int n_;
    std::vector<int> stack_;
    std::vector<int> rebuffer_;
    // The first unread token. It only moves forward; tokens put back go through rebuffer_.
    int b_i_ = 0;
    std::vector<int> heads_;
    std::vector<std::int32_t> labels_;
    std::vector<int> latest_left_;
    std::vector<int> latest_right_;
    std::vector<int> previous_;
    std::vector<bool> unshiftable_;
    std::vector<bool> break_at_;
};

namespace {

using State = ArcEager::State;

bool shift_valid(const State &st) {
    // An empty stack leaves no other way on, and the buffer then has a token, since the parse
    // would otherwise be final.
    if (st.stack_depth() == 0) return true;
    // With something on the stack, the last buffered token must be attached or the stack reduced.
    if (st.buffer_length() < 2) return false;
    return !st.is_sent_start(st.B(0)) && !st.is_unshiftable(st.B(0));
}

bool reduce_valid(const State &st) {
    if (st.stack_depth() == 0) return false;
    if (st.buffer_length() == 0) return true;
    // Removing the only stack token would cut it off from the next one, which is not allowed to
    // start a sentence.
    return !(st.stack_depth() == 1 && st.cannot_sent_start(st.B(0)));
}

// Left and Right arcs have the same conditions; an arc labelled "subtok" joins neighbours only.
bool arc_valid(const State &st, bool subtok) {
    if (st.stack_depth() == 0 || st.buffer_length() == 0) return false;
    // No arc may cross into a new sentence; the stack has to be reduced first.
    if (st.is_sent_start(st.B(0))) return false;
    return !subtok || st.S(0) == st.B(0) - 1;
}

bool break_valid(const State &st) {
    if (st.buffer_length() < 2) return false;
    // After tokens are put back, the first two in the buffer need not be neighbours, and a
    // sentence can only be split between neighbours.
    if (st.B(1) != st.B(0) + 1) return false;
    // Also keeps Break from repeating, because the token it has just marked is now a start.
    return !st.is_sent_start(st.B(1)) && !st.cannot_sent_start(st.B(1));
}

void apply(State &st, const ArcAction &action, std::int32_t label) {
    switch (action.move) {
        case ArcMove::Shift:
            st.push();
            break;
        case ArcMove::Reduce:
            // A token with a head is finished, and the last one on the stack may leave as a root.
            // A headless token above others goes back to the buffer for another chance.
            if (st.has_head(st.S(0)) || st.stack_depth() == 1)
                st.pop();
            else
                st.unshift();
            break;
        case ArcMove::Left:
            st.add_arc(st.B(0), st.S(0), label);
            // The stack is about to lose a token for good, so shifting this one again no longer
            // repeats an earlier state.
            st.set_reshiftable(st.B(0));
            st.pop();
            break;
        case ArcMove::Right:
            st.add_arc(st.S(0), st.B(0), label);
            // The new child goes on the stack so that it can take children of its own.
            st.push();
            break;
        case ArcMove::Break:
            st.set_sent_start(st.B(1));
            break;
    }
}

}  // namespace

ArcEager ArcEager::load(const QString &path) { return from_moves_json(read_moves_json(path), path); }

ArcEager ArcEager::from_moves_json(const std::string &json, const QString &source) {
    ArcEager system;
    DependencyParse names;
    // Registered before the labels are read, so that id 0 is ROOT, as result() assumes.
    names.label_id("ROOT");
    for (auto &[code, label] : ordered_moves(json, 5, source)) {
        // The three tables share one index, which is also the index of the action's score. The
        // label is moved last because the first two lines still read it.
        system.is_subtok_.push_back(label == "subtok");
        system.action_label_.push_back(names.label_id(label));
        system.actions_.push_back({static_cast<ArcMove>(code), std::move(label)});
    }
    system.label_names_ = std::move(names.names);
    return system;
}

ArcEager::Parse::Parse(const ArcEager &system, const std::vector<int> &preset_sent_start)
    : system_(system), state_(std::make_unique<State>(preset_sent_start)) {}
ArcEager::Parse::~Parse() = default;

bool ArcEager::Parse::is_final() const { return state_->is_final(); }
ArcEager::FeatureIds ArcEager::Parse::features() const { return state_->features(); }
int ArcEager::Parse::lookahead() const {
    const int b1 = state_->B(1);
    // The higher of the first two buffered tokens, as put-back ones need not be in order. With one
    // token left it is that token, and with none it is -1.
    return b1 >= 0 ? std::max(b1, state_->B(0)) : state_->B(0);
}
DependencyParse ArcEager::Parse::result() const { return state_->result(system_.label_names_); }

void ArcEager::Parse::step(const float *scores) {
    State &state = *state_;
    // Indexed by the move code, so the order must match ArcMove. Validity depends on the move and
    // not the label, except for subtok, so it is computed once per step.
    const bool valid[] = {shift_valid(state), reduce_valid(state), arc_valid(state, false),
                          arc_valid(state, false), break_valid(state)};
    const auto &actions = system_.actions_;
    int best = -1;
    for (int i = 0; i < static_cast<int>(actions.size()); ++i) {
        // Skips actions that cannot win before testing validity. On equal scores the earlier
        // action stays: 0.2, 0.9, 0.9 picks the second if it is valid.
        if (best >= 0 && !(scores[i] > scores[best])) continue;
        const ArcAction &action = actions[i];
        const bool ok =
            system_.is_subtok_[i] && (action.move == ArcMove::Left || action.move == ArcMove::Right)
                ? arc_valid(state, true)
                : valid[static_cast<int>(action.move)];
        if (ok) best = i;
    }
    if (best < 0) {  // no valid action: spaCy ends the parse, leaving the rest as roots
        state.force_final();
        return;
    }
    apply(state, actions[best], system_.action_label_[best]);
}

DependencyParse ArcEager::parse(const std::vector<int> &preset_sent_start,
                                const ScoreFunction &score_state) const {
    Parse parse(*this, preset_sent_start);
    // One slot per action, reused in each round; the callback has to fill them all.
    std::vector<float> scores(actions_.size());
    while (!parse.is_final()) {
        score_state(parse.features(), scores.data());
        parse.step(scores.data());
    }
    return parse.result();
}

}  // namespace nlp
