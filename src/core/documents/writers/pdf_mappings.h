#pragma once

#include "core/anonymization/session.h"
#include "core/documents/readers/document_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace core::documents::writers {

// A mapping triple (entity type, original, alias), in the session's order.
using MappingTriple = core::anonymization::Mapping;
using MappingTriples = std::vector<MappingTriple>;

// One word of a page as the text extractor reports it, in points from the page's left and top
// edges ("top" above "bottom"); words come in reading order.
struct PdfWord {
    QString text;
    double x0 = 0;
    double x1 = 0;
    double top = 0;
    double bottom = 0;
};

struct PhraseCandidate {
    QString alias;
    QStringList tokens;  // never empty, no element empty
};

// One occurrence of an original among the words of a page: words [start, end) and the union
// of their boxes.
struct PhraseMatch {
    QString alias;
    qsizetype start;
    qsizetype end;
    double x0;
    double y0;
    double x1;
    double y1;
};

// The triples worth looking for: with `prefer_aliases_in_output`, those whose alias the
// anonymized text holds (all when none does); one per distinct original, the first one met.
MappingTriples _prepare_effective_mappings(const MappingTriples &mappings,
                                           const documents::readers::AnonymizedDocument &anonymized,
                                           bool prefer_aliases_in_output = true);

// Every distinct original with a fresh scramble of itself as its alias.
MappingTriples _build_scrambler_mappings(const MappingTriples &mappings,
                                         const documents::readers::AnonymizedDocument &anonymized);

// The occurrences of the originals among the words, in word order, never overlapping.
QList<PhraseMatch> _find_phrase_matches(const QList<PdfWord> &words, const MappingTriples &mappings);

// The text drawn into a box: the alias whole, or nothing for an empty alias or no width.
QString _truncate_alias_to_width(const QString &alias, double max_width);

}  // namespace core::documents::writers
