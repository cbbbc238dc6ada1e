#include "analyzer/predefined/top_level_domains.h"

#include "analyzer/predefined/public_suffix_list.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace analyzer::predefined {

namespace {

// The domains as a tree of their letters, written as nested groups: at each letter the
// engine follows one branch instead of trying every domain in turn, which a long run such as
// "a.a.a.a" made ruinous. Longer branches come before the end of a shorter domain, so a longer
// domain still wins over its prefix, and on backtracking the next shorter one is tried, as in a
// plain list sorted longest first.
struct Node {
    std::map<QChar, Node> children;
    bool ends = false;
};

QString written(const Node &node) {
    QStringList branches;
    for (const auto &[letter, child] : node.children) branches << QString(letter) + written(child);
    if (branches.isEmpty()) return {};
    if (node.ends) branches << QString();
    if (branches.size() == 1) return branches.front();
    return QStringLiteral("(?:") + branches.join(QLatin1Char('|')) + QLatin1Char(')');
}

QString build_alternation() {
    Node root;
    for (const QString &rule : icann_rules()) {
        const QString tld = rule.section(QLatin1Char('.'), -1);
        const bool ascii = std::all_of(tld.begin(), tld.end(),
                                       [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
        if (!ascii || tld.isEmpty()) continue;
        Node *node = &root;
        for (const QChar letter : tld) node = &node->children[letter];
        node->ends = true;
    }
    return written(root);
}

}  // namespace

const QString &top_level_domain_alternation() {
    static const QString alternation = build_alternation();
    return alternation;
}

}  // namespace analyzer::predefined
