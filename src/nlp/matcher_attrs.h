#pragma once

// The token attributes spaCy's Matcher reads, as it reads them: every value is a 64-bit number
// (a string attribute's string ID, a flag's 0 or 1, a length), and the predicates that work on
// text (REGEX, FUZZY) read the string that number stands for.

#include "nlp/doc.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nlp {

enum class MatchAttr {
    // String attributes.
    Orth, Lower, Norm, Shape, Prefix, Suffix, Pos, Tag, Morph, Dep, Lemma, EntType, EntId, EntKbId,
    // Numbers.
    Length, EntIob, SentStart, Spacy,
    // Lexeme flags.
    IsAlpha, IsAscii, IsDigit, IsLower, IsUpper, IsTitle, IsPunct, IsSpace, IsBracket, IsQuote,
    IsLeftPunct, IsRightPunct, IsCurrency, IsStop, LikeNum, LikeUrl, LikeEmail,
};
inline constexpr int kMatchAttrCount = int(MatchAttr::LikeEmail) + 1;

// The attribute of an upper-cased pattern key ("TEXT" is ORTH, "IS_SENT_START" SENT_START when
// as_value is true, as spaCy maps it only for plain values); nullopt for a name this runtime
// does not know.
std::optional<MatchAttr> match_attr_named(std::string_view name, bool as_value);
bool is_string_attr(MatchAttr attr);

// The string ID of a MORPH value as spaCy keys it: "" and "_" are the empty analysis.
std::uint64_t morph_id(const QString &normalized_features);

// Which attributes some pattern reads.
using MatchAttrSet = std::array<bool, kMatchAttrCount>;

// The values of one doc's tokens, computed on first use.
class MatcherTokens {
public:
    // used: the attributes the patterns read; id() of any other is a programming error.
    MatcherTokens(const Doc &doc, QString lang, const MatchAttrSet &used);

    std::uint64_t id(int token, MatchAttr attr) const;
    // The string spaCy's string store gives for id(token, attr). Throws base::RuntimeError for a
    // number that names no string (spaCy's KeyError).
    QString text(int token, MatchAttr attr) const;
    // MORPH as single "Feat=Val" features (multiple values apart), as string IDs.
    std::vector<std::uint64_t> morph_features(int token) const;

private:
    std::uint64_t compute(int token, MatchAttr attr) const;
    QString string_value(int token, MatchAttr attr) const;

    const Doc &doc_;
    QString lang_;
    // By token, when some pattern reads them: the entity label (empty outside entities) and
    // spaCy's IOB code (0 unset, 1 I, 2 O, 3 B).
    std::vector<QString> ent_types_;
    std::vector<int> ent_iob_;
    std::array<int, kMatchAttrCount> slot_{};  // of each used attribute in a token's values
    int slots_ = 0;
    mutable std::vector<std::uint64_t> ids_;
    mutable std::vector<bool> known_;
};

// Lexeme flags spaCy computes from the text alone (with the language's number words for
// LIKE_NUM).
bool like_num(const QString &text, const QString &lang);
bool like_url(const QString &text);
bool like_email(const QString &text);

}  // namespace nlp
