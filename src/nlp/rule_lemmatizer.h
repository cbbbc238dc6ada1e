#pragma once

// The "lemmatizer" component in its lookup and rule modes, with the tables of
// <name>/lookups/lookups.bin. The rule mode follows the pipeline's language: English (base forms
// by POS and features are kept), French (index, exceptions, suffix rules, then the lookup table,
// for more parts of speech), and spaCy's generic rules for other languages. Like spaCy it sets
// only lemmas that no earlier component set (unless "overwrite" is on). Spanish rules have their
// own component (SpanishLemmatizer); loading one here raises.

#include "nlp/component.h"
#include "nlp/id_table.h"
#include "nlp/text_table.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nlp {

class RuleLemmatizer : public Component {
public:
    // lang: the pipeline's language. Throws base::RuntimeError.
    static std::unique_ptr<RuleLemmatizer> load(const QString &pipeline_dir,
                                                const std::string &name, const QString &lang);

    void annotate(Doc &doc, DocRun &run) const override;
    // The lemmas spaCy's lemmatize() returns for a token; the first is the one set.
    std::vector<QString> lemmatize(const Token &token) const;

    enum class Mode { Lookup, Rule, FrenchRule, EnglishRule };

private:
    using Rules = std::vector<std::pair<QString, QString>>;
    // The words of the tables stay in the file's bytes (tables_); the tables hold views and
    // offsets, and a lemma is decoded when it is looked up.
    struct PosTables {
        TextTable index;
        TextTable exceptions;  // word -> offset of its list of lemmas
        Rules rules;
    };
    struct StoredLemma {
        QString lemma;        // the first of the listed lemmas, or the text stored
        bool listed = false;  // stored as a list (spaCy's tables); a bare text is indexed too
    };

    // Reads lookups.bin into tables_ and indexes its tables.
    void read_tables(const QString &path);
    std::optional<StoredLemma> stored_lemma(std::uint64_t id) const;
    std::vector<QString> texts_at(std::uint32_t offset) const;

    std::vector<QString> lookup(const Token &token) const;
    std::vector<QString> rule(const Token &token) const;
    std::vector<QString> french_rule(const Token &token) const;
    bool english_base_form(const Token &token) const;

    Mode mode_ = Mode::Rule;
    bool overwrite_ = false;
    bool has_rules_table_ = false;
    QByteArray tables_;                 // lookups.bin as read
    IdTable lookup_;                    // string ID of the text -> offset of its lemma(s)
    QHash<QString, PosTables> by_pos_;  // lower-case POS -> its tables
};

}  // namespace nlp
