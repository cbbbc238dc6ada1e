#pragma once

// Rewrites a text into the form the NER pipelines segment best, remembering for every character
// the index of the original character it came from. Offsets count code points.

#include <QString>

#include <utility>
#include <vector>

namespace core::detection {

struct NormalizedText {
    QString text;
    // offset_map[k]: index in the original text of character k of `text`; never decreasing.
    std::vector<qsizetype> offset_map;
};

// Drops invisible formatting characters, puts blanks around a lone slash and around a comma
// between two letters.
NormalizedText normalize(const QString &text);

// Words of two or more capitals (outside a list of acronyms) become capitalised words; the
// length, and so the offset map, is unchanged.
NormalizedText normalize_caps_for_ner(const NormalizedText &norm);

// Drops the invisible format characters that may sit inside a word (soft hyphen, zero-width
// space, non-joiner and joiner, word joiner, byte order mark) and nothing else: the form the
// pattern recognizers read, so that such a character neither hides an identifier nor moves a
// separator. The no-break space stays, being a visible blank.
NormalizedText strip_invisible(const QString &text);

// Whether strip_invisible drops the character; whether the text holds one.
bool is_invisible_format_char(char32_t c);
bool has_invisible_format_chars(const QString &text);

// normalize() then normalize_caps_for_ner(): the form the NER models read.
NormalizedText ner_form(const QString &text);

// The span [start, end) of norm.text as a span of the original text; bounds are clamped.
std::pair<qsizetype, qsizetype> translate_span(const NormalizedText &norm, qsizetype start,
                                               qsizetype end);

}  // namespace core::detection
