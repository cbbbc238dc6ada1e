#include "analyzer/predefined/top_level_domains.h"

#include "analyzer/predefined/public_suffix_list.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace analyzer::predefined {

namespace {

QString build_alternation() {
    QSet<QString> domains;
    for (const QString &rule : icann_rules()) {
        const QString tld = rule.section(QLatin1Char('.'), -1);
        const bool ascii = std::all_of(tld.begin(), tld.end(),
                                       [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
        if (ascii && !tld.isEmpty()) domains.insert(tld);
    }
    QStringList sorted(domains.begin(), domains.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    return sorted.join(QLatin1Char('|'));
}

}  // namespace

const QString &top_level_domain_alternation() {
    static const QString alternation = build_alternation();
    return alternation;
}

}  // namespace analyzer::predefined
