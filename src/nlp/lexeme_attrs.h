#pragma once

// spaCy's lexeme attributes, computed from the token text on code points (Python str
// semantics): NORM, LOWER, PREFIX, SUFFIX, SHAPE, IS_SPACE, IS_PUNCT, IS_STOP.

#include "nlp/doc.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <unordered_map>

namespace nlp {

// "Xxxxx" for "Apple", "dddd" for "12345678": letters by case, digits as "d", anything else
// kept, runs cut after four; "LONG" from 100 code points on.
QString word_shape(const QString &text);
QString lexeme_prefix(const QString &text);  // first code point
QString lexeme_suffix(const QString &text);  // last three code points
bool is_punct_text(const QString &text);     // every code point is punctuation (P*)
bool is_space_text(const QString &text);     // Python's str.isspace

// Keys of a lexeme_norm table: the string IDs of the exact texts.
using NormTable = std::unordered_map<std::uint64_t, QString>;

class LexemeAttributes {
public:
    LexemeAttributes(NormTable lexeme_norms, QSet<QString> stop_words);

    // The pipeline's lexeme_norm table, then the base norm exceptions, then lower case.
    QString norm(const QString &text) const;
    // True when the lower-cased text is one of the language's stop words.
    bool is_stop(const QString &text) const;
    // Sets every lexeme attribute of token from token.text; a norm already present (from a
    // tokenizer exception) is kept.
    void fill(Token &token) const;

private:
    NormTable lexeme_norms_;
    QSet<QString> stop_words_;
};

// One word a line (UTF-8). Throws base::RuntimeError naming the file when it cannot be read.
QSet<QString> read_stop_words(const QString &path);

}  // namespace nlp
