#pragma once

// The "lemmatizer" component of a Spanish pipeline in rule mode (spaCy's SpanishLemmatizer): the
// token's part of speech picks a procedure, and its morphological features pick a named list of
// suffix rules ("lemma_rules_groups"); forms found in the POS's index win over the others. Verbs
// with attached pronouns ("dámelo") are lemmatized in parts ("dar yo él"). Tables come from
// <name>/lookups/lookups.bin, keyed by string IDs as spaCy stores them.
//
// spaCy's rules are regular expressions; the published tables only hold literal suffixes, and a
// table holding any other pattern is refused at load rather than matched differently.

#include "nlp/component.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace nlp {

class SpanishLemmatizer : public Component {
public:
    // Whether spaCy runs these rules for the component: a Spanish "lemmatizer" in rule mode.
    static bool applies(const QString &pipeline_dir, const std::string &name, const QString &lang);
    // Throws base::RuntimeError naming the file on a missing or malformed table.
    static std::unique_ptr<SpanishLemmatizer> load(const QString &pipeline_dir,
                                                   const std::string &name);

    void annotate(Doc &doc, DocRun &run) const override;
    // The lemmas spaCy's rule_lemmatize returns for the token; the first is the one set.
    std::vector<QString> lemmatize(const Token &token) const;

private:
    using Rules = std::vector<std::pair<QString, QString>>;
    using Features = std::vector<QString>;  // "Feat=Val", one entry per value
    struct RuleGroup {
        std::uint64_t rules;  // string ID of the rule list's name
        Features features;    // all must be present
    };
    using Lemmatize = std::vector<QString> (SpanishLemmatizer::*)(
        const QString &word, const Features &features, std::optional<std::uint64_t> rule,
        const QSet<QString> &index) const;

    class TableValues;  // the tables of lookups.bin as parsed
    void read_tables(const TableValues &values);
    // A rule that is not literal text, which these rules cannot match as spaCy would.
    std::optional<std::pair<QString, QString>> first_unsupported_rule() const;
    const Rules &rules(std::uint64_t id) const;
    const Rules &rules(const char *name) const;
    std::optional<std::uint64_t> select_rule(const QString &pos, const Features &features) const;
    const QSet<QString> &index(const QString &pos) const;
    const std::vector<QString> *exception(const QString &pos, const QString &word) const;

    std::vector<QString> adj_or_noun(const QString &word, const Features &features,
                                     std::optional<std::uint64_t> rule,
                                     const QSet<QString> &index) const;
    std::vector<QString> adv(const QString &word, const Features &features,
                             std::optional<std::uint64_t> rule, const QSet<QString> &index) const;
    std::vector<QString> det_or_pron(const QString &word, const char *fixed, bool keep_unchanged,
                                     const QSet<QString> &index) const;
    std::vector<QString> det(const QString &word, const Features &features,
                             std::optional<std::uint64_t> rule, const QSet<QString> &index) const;
    std::vector<QString> pron(const QString &word, const Features &features,
                              std::optional<std::uint64_t> rule, const QSet<QString> &index) const;
    std::vector<QString> num(const QString &word, const Features &features,
                             std::optional<std::uint64_t> rule, const QSet<QString> &index) const;
    std::vector<QString> verb(const QString &word, const Features &features,
                              std::optional<std::uint64_t> rule, const QSet<QString> &index) const;
    std::vector<QString> verb_with_pronouns(const QString &word, const Features &features,
                                            const QSet<QString> &index) const;
    QString strip_accents(QString word) const;

    bool overwrite_ = false;
    std::unordered_map<std::uint64_t, Rules> rules_;                  // list name -> rules
    std::unordered_map<std::uint64_t, std::vector<RuleGroup>> groups_;  // POS -> groups
    std::unordered_map<std::uint64_t, QSet<QString>> index_;          // POS -> known lemmas
    std::unordered_map<std::uint64_t, QHash<QString, std::vector<QString>>> exceptions_;  // POS
};

}  // namespace nlp
