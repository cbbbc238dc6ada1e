#pragma once

// What a new alias of one anonymize() call must not be: an original of the session (so the
// text never says one original where another stood, and de-anonymization gives the right one
// back), a text that stands in the text being anonymized, or a text holding a word of a
// person's name that the session maps (a fake "Patrizia Bernardi" would still name the real
// Lorenzo Bernardi's family).

#include "core/anonymization/session.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <unordered_set>

namespace core::anonymization {

class TakenAliases {
public:
    // Both must outlive this object.
    TakenAliases(const Session &session, const QString &text);

    // An original registered during the call.
    void add_original(const QString &original, const QString &entity_type);

    // An alias stands in the text when its words (runs of letters, digits and marks) stand
    // there in the same order, one next to the other, whatever lies between them; an alias
    // without words never does. The text's words are indexed, by hash, on the first question:
    // a collision costs no more than one more draw.
    bool operator()(const QString &alias);
    // Whether a word of `alias` is a word of a person's name of the session or, for a person,
    // of `original`, the text the alias stands for.
    bool shares_a_name(const QString &alias, const QString &original,
                       const QString &entity_type) const;

private:
    void index_text();
    void add_name_words(const QString &name);

    QSet<QString> originals_;
    const QString &text_;
    bool indexed_ = false;
    std::unordered_set<std::size_t> words_;
    std::unordered_set<std::size_t> pairs_;
    std::unordered_set<std::size_t> name_words_;
};

}  // namespace core::anonymization
