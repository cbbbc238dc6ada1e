/*
 * Runs all patterns over the tokens at once as a set of live states, each one attempt at one
 * pattern from one start token. find_token_matches opens a state per pattern at each token,
 * transition moves the states over that token by the verdict of action_of, and finish closes what
 * is left after the last token. Spans are collected with empties and repeats, which are removed at
 * the end. A pattern needs at least one step, because a new state reads step 0 straight away.
 */
#include "nlp/token_matcher.h"

#include <algorithm>

namespace nlp {

namespace {

// length counts the tokens taken so far, so the span is [start, start + length). pattern points
// into the caller's vector, which must not change during the search.
struct State {
    const MatcherPattern *pattern;
    std::size_t step;
    int start;
    int length;
};

enum class Action { Reject, Match, Advance, Retry, MatchExtend, RetryAdvance, RetryExtend,
                    MatchReject, MatchDouble };

bool is_final(const State &s) { return s.step + 1 == s.pattern->steps.size(); }

Action action_of(const State &s, const MatcherTokens &tokens, int token) {
    const PatternStep &step = s.pattern->steps[s.step];
    bool match = std::all_of(step.tests.begin(), step.tests.end(),
                             [&](const TokenTest &t) { return t.holds(tokens, token); });
    Quantifier q = step.quantifier;
    // A Zero step still takes one token, one that fails its tests. A step without tests matches
    // any token, so negated it matches none.
    if (q == Quantifier::Zero) {
        match = !match;
        q = Quantifier::One;
    }
    const bool final = is_final(s);
    switch (q) {
        case Quantifier::One:
            return !match ? Action::Reject : final ? Action::Match : Action::Advance;
        case Quantifier::ZeroPlus:
            if (match) return final ? Action::MatchExtend : Action::RetryExtend;
            return final ? Action::MatchReject : Action::Retry;
        case Quantifier::ZeroOne:
            if (match) return final ? Action::MatchDouble : Action::RetryAdvance;
            return final ? Action::MatchReject : Action::Retry;
        case Quantifier::Zero: break;
    }
    return Action::Reject;
}

bool is_retry(Action a) {
    return a == Action::Retry || a == Action::RetryAdvance || a == Action::RetryExtend;
}

// One token through every live state, as spaCy's transition_states does.
// added: scratch space for the states a token opens.
void transition(std::vector<State> &states, std::vector<State> &added,
                std::vector<TokenMatch> &matches, const MatcherTokens &tokens, int token) {
    added.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Copied first because live may be the same slot. kept never passes i, so compacting in
        // place overwrites no state still to be read.
        const State state = states[i];
        Action action = action_of(state, tokens, token);
        if (action == Action::Reject) continue;
        State &live = states[kept];
        live = state;
        // A retry means the step may be skipped, so the same token is put to the next step. A
        // final step gives no retry, which keeps step in range. The variants that do take the
        // token go to added with length + 1.
        while (is_retry(action)) {
            if (action == Action::RetryExtend)
                added.push_back({live.pattern, live.step, state.start, state.length + 1});
            if (action == Action::RetryAdvance)
                added.push_back({live.pattern, live.step + 1, state.start, state.length + 1});
            ++live.step;
            action = action_of(live, tokens, token);
        }
        const int key = state.pattern->key;
        switch (action) {
            case Action::Advance:
                ++live.step;
                ++live.length;
                ++kept;
                break;
            case Action::Match:
                matches.push_back({key, state.start, state.start + state.length + 1});
                break;
            case Action::MatchDouble:
                if (state.length > 0)
                    matches.push_back({key, state.start, state.start + state.length});
                matches.push_back({key, state.start, state.start + state.length + 1});
                break;
            case Action::MatchReject:
                matches.push_back({key, state.start, state.start + state.length});
                break;
            case Action::MatchExtend:
                // The span without this token is reported now, the longer one at the next token or
                // in finish. With steps One, ZeroPlus and two matching tokens, (0,1) comes at
                // token 1, then (0,2) and (1,2) from finish.
                matches.push_back({key, state.start, state.start + state.length});
                ++live.length;
                ++kept;
                break;
            default: break;  // rejected after its retries
        }
    }
    states.resize(kept);
    // Appended only now, since these states have already taken this token.
    states.insert(states.end(), added.begin(), added.end());
}

// States still open at the end of the doc whose remaining steps may all match nothing.
void finish(const std::vector<State> &states, std::vector<TokenMatch> &matches) {
    for (State state : states) {
        while (state.step < state.pattern->steps.size()) {
            const Quantifier q = state.pattern->steps[state.step].quantifier;
            if (q != Quantifier::ZeroPlus && q != Quantifier::ZeroOne) break;
            if (is_final(state)) {
                matches.push_back({state.pattern->key, state.start, state.start + state.length});
                break;
            }
            ++state.step;
        }
    }
}

}  // namespace

std::vector<TokenMatch> find_token_matches(const std::vector<MatcherPattern> &patterns,
                                           const MatcherTokens &tokens, int token_count) {
    std::vector<TokenMatch> matches;
    std::vector<State> states;
    std::vector<State> added;
    for (int i = 0; i < token_count; ++i) {
        for (const MatcherPattern &p : patterns) states.push_back({&p, 0, i, 0});
        transition(states, added, matches, tokens, i);
    }
    finish(states, matches);
    std::erase_if(matches, [](const TokenMatch &m) { return m.end == m.start; });
    std::sort(matches.begin(), matches.end());
    matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    return matches;
}

}  // namespace nlp
