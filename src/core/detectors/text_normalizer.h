#pragma once

// Rewrites a text into the form the NER pipelines segment best, remembering for every character
// the index of the original character it came from. Offsets count code points.

#include <QString>

#include <utility>
#include <vector>

namespace core::detectors {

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

// The span [start, end) of norm.text as a span of the original text; bounds are clamped.
std::pair<qsizetype, qsizetype> translate_span(const NormalizedText &norm, qsizetype start,
                                               qsizetype end);

}  // namespace core::detectors
