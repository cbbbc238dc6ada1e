#pragma once

// What a new alias of one anonymize() call must not be: an original of the session (so the
// text never says one original where another stood, and de-anonymization gives the right one
// back), or a text that stands in the text being anonymized.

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
    void add_original(const QString &original) { originals_.insert(original); }

    // An alias stands in the text when its words (runs of letters, digits and marks) stand
    // there in the same order, one next to the other, whatever lies between them; an alias
    // without words never does. The text's words are indexed, by hash, on the first question:
    // a collision costs no more than one more draw.
    bool operator()(const QString &alias);

private:
    void index_text();

    QSet<QString> originals_;
    const QString &text_;
    bool indexed_ = false;
    std::unordered_set<std::size_t> words_;
    std::unordered_set<std::size_t> pairs_;
};

}  // namespace core::anonymization
