/*
 * Turns an array of heads into sentence starts and moves lifted arcs to their proper heads. Heads
 * are absolute token indexes, and a root is a token that is its own head. sentence_starts widens
 * subtree edges pass by pass, then marks the left edge of each root. deprojectivize edits heads
 * and labels in place, so it must run first if the starts are to reflect the moved arcs.
 */
#include "nlp/dependency_tree.h"

#include <algorithm>

namespace nlp {

namespace {

struct Edges {
    std::vector<int> left;
    std::vector<int> right;
};

// One pass of spaCy's _set_lr_kids_and_edges; true when every head lies inside the sentence
// its token is in.
bool widen_edges(const std::vector<int> &heads, Edges &edges) {
    const int n = static_cast<int>(heads.size());
    // Going forward carries edges up chains whose heads lie to the right; the backward loop does
    // the same for heads to the left. With heads {0, 0, 1} only the backward loop brings right[0]
    // to 2.
    for (int i = 0; i < n; ++i) {
        const int h = heads[i];
        edges.left[h] = std::min(edges.left[h], edges.left[i]);
        edges.right[h] = std::max(edges.right[h], edges.right[i]);
    }
    for (int i = n - 1; i >= 0; --i) {
        const int h = heads[i];
        edges.right[h] = std::max(edges.right[h], edges.right[i]);
        edges.left[h] = std::min(edges.left[h], edges.left[i]);
    }
    std::vector<bool> starts(n, false);
    for (int i = 0; i < n; ++i)
        if (heads[i] == i) starts[edges.left[i]] = true;
    int sent_start = 0;
    for (int i = 0; i < n; ++i) {
        if ((i > 0 && starts[i]) || i == n - 1) {
            for (int j = sent_start; j < i; ++j)
                if (heads[j] < sent_start || heads[j] >= i + 1) return false;
            sent_start = i;
        }
    }
    return true;
}

}  // namespace

std::vector<int> sentence_starts(const std::vector<int> &heads) {
    const int n = static_cast<int>(heads.size());
    Edges edges{std::vector<int>(n), std::vector<int>(n)};
    // Each token starts as its own subtree, and the edges persist between passes, so a further
    // pass only widens them. Heads {1, 1, 1, 3} give left[1] = 0 and left[3] = 3, hence starts {1,
    // -1, -1, 1}.
    for (int i = 0; i < n; ++i) edges.left[i] = edges.right[i] = i;
    // spaCy gives up after a dozen passes; deep non-projective trees may need several.
    for (int pass = 0; pass <= 11; ++pass)
        if (widen_edges(heads, edges)) break;
    std::vector<int> starts(n, -1);
    for (int i = 0; i < n; ++i)
        if (heads[i] == i) starts[edges.left[i]] = 1;
    return starts;
}

void deprojectivize(DependencyParse &parse, const std::vector<bool> &is_space) {
    static const std::string kDelimiter = "||";
    const int n = static_cast<int>(parse.heads.size());
    bool decorated = false;
    for (const std::string &name : parse.names)
        decorated = decorated || name.find(kDelimiter) != std::string::npos;
    if (!decorated) return;
    std::vector<std::vector<int>> children(n);  // in document order
    for (int c = 0; c < n; ++c)
        if (parse.heads[c] != c) children[parse.heads[c]].push_back(c);
    for (int i = 0; i < n; ++i) {
        const std::string label = parse.label(i);
        const auto at = label.find(kDelimiter);
        if (at == std::string::npos) continue;
        const std::string new_label = label.substr(0, at);
        // "nsubj||conj" splits into the new label "nsubj" and the label "conj" to look for.
        const std::int32_t head_label = parse.label_id(label.substr(at + kDelimiter.size()));
        const int old_head = parse.heads[i];
        if (old_head == i) continue;
        int new_head = old_head;
        std::vector<int> queue{old_head};
        while (!queue.empty() && new_head == old_head) {
            std::vector<int> next;
            for (int q : queue) {
                for (int c : children[q]) {
                    // Passing over i also passes over its subtree, so i cannot be attached below
                    // itself and form a cycle. The subtree of a blank token is left out as well.
                    if (is_space[c] || c == i) continue;
                    if (parse.labels[c] == head_label) {
                        new_head = c;
                        break;
                    }
                    next.push_back(c);
                }
                if (new_head != old_head) break;
            }
            queue = std::move(next);
        }
        // The label is shortened even if no new head was found; the token then stays where it is.
        parse.labels[i] = parse.label_id(new_label);
        if (new_head == old_head) continue;
        parse.heads[i] = new_head;
        // Later tokens search the tree as already changed. Both lists must stay sorted, since the
        // first match within a level wins.
        auto &from = children[old_head];
        from.erase(std::find(from.begin(), from.end(), i));
        auto &to = children[new_head];
        to.insert(std::lower_bound(to.begin(), to.end(), i), i);
    }
}

}  // namespace nlp
