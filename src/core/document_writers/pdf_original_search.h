#pragma once

#include "core/document_writers/pdf_mappings.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace core::document_writers {

// Finds the originals of mapping triples in extracted text the way a reader would see them:
// letter case ignored, any run of white space (a line break included) between their words,
// and not as part of a longer word.
class OriginalSearch {
public:
    struct Occurrence {
        qsizetype triple;  // index into the triples
        qsizetype start;   // position in the searched text
        qsizetype length;
    };

    explicit OriginalSearch(const MappingTriples &triples);

    const MappingTriples &triples() const { return triples_; }
    QList<Occurrence> find_all(const QString &text) const;
    bool holds(const QString &text, qsizetype triple) const;

private:
    MappingTriples triples_;
    QList<QRegularExpression> patterns_;  // one per triple; invalid for an empty original
};

// The triples whose originals the text layer of the PDF holds on any page, in their order.
// Throws RuntimeError when the file cannot be read.
MappingTriples originals_held_by_pdf(const QString &pdf_path, const MappingTriples &triples);

}  // namespace core::document_writers
