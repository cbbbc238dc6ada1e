/*
 * Loads the suffix rules on first use and answers from memory afterwards. The rules are read as a
 * list, sorted into three sets by their leading mark, and a host's endings are then looked up in
 * those sets. Both stores are function-local statics: one thread fills them, and if the read
 * throws, the next call tries again.
 */
#include "analyzer/predefined/public_suffix_list.h"

#include "base/paths.h"
#include "base/text.h"

#include <QSet>
#include <QStringList>

namespace analyzer::predefined {

namespace {

struct SuffixRules {
    QSet<QString> exact;
    QSet<QString> wildcard;   // "*.ck" stored as "ck"
    QSet<QString> exception;  // "!www.ck" stored as "www.ck"
};

QStringList read_icann_rules() {
    const QString path =
        base::app_dir() + QStringLiteral("/resources/analyzer/public_suffix_list.dat");
    QStringList rules;
    bool icann = false;
    for (const QByteArray &raw : base::read_file_bytes(path).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The section markers are themselves comment lines in the list, so they must be tested
        // before comments are skipped.
        if (line.contains(QStringLiteral("===BEGIN ICANN DOMAINS==="))) icann = true;
        if (line.contains(QStringLiteral("===END ICANN DOMAINS==="))) break;
        if (!icann || line.isEmpty() || line.startsWith(QStringLiteral("//"))) continue;
        rules << base::text::lower(line.section(QLatin1Char(' '), 0, 0));
    }
    return rules;
}

SuffixRules load_rules() {
    SuffixRules rules;
    for (const QString &rule : icann_rules()) {
        if (rule.startsWith(QStringLiteral("*."))) {
            rules.wildcard.insert(rule.mid(2));
        } else if (rule.startsWith(QLatin1Char('!'))) {
            rules.exception.insert(rule.mid(1));
        } else {
            rules.exact.insert(rule);
        }
    }
    return rules;
}

const SuffixRules &rules() {
    static const SuffixRules loaded = load_rules();
    return loaded;
}

}  // namespace

const QStringList &icann_rules() {
    static const QStringList rules = read_icann_rules();
    return rules;
}

bool has_registrable_domain(const QString &host) {
    const QStringList labels = base::text::lower(host).split(QLatin1Char('.'));
    // A leading, trailing or doubled dot leaves an empty label, so "example.com." is turned down.
    if (labels.contains(QString())) return false;
    // The longest matching rule decides; suffix_labels counts the labels of the public suffix.
    qsizetype suffix_labels = 0;
    // Endings run from the whole host down to its last label, so the first hit is the longest.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString candidate = labels.mid(i).join(QLatin1Char('.'));
        if (rules().exception.contains(candidate)) {
            suffix_labels = labels.size() - i - 1;
            break;
        }
        // The star needs a label in front, hence i > 0, and that label joins the suffix: "b.ck"
        // has a suffix of two labels and fails, "a.b.ck" passes.
        if (i > 0 && rules().wildcard.contains(candidate)) {
            suffix_labels = labels.size() - i + 1;
            break;
        }
        if (rules().exact.contains(candidate)) {
            suffix_labels = labels.size() - i;
            break;
        }
    }
    return suffix_labels > 0 && labels.size() > suffix_labels;
}

}  // namespace analyzer::predefined
