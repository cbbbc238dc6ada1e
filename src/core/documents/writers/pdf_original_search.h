#pragma once

#include "core/documents/writers/pdf_mappings.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace core::documents::writers {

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
    // What an occurrence of the triple's original becomes: its alias as the later triples
    // rewrite it in turn (an alias that is itself a later original), and how many replacements
    // that makes.
    const QString &final_alias(qsizetype triple) const { return final_aliases_[triple]; }
    int replacements(qsizetype triple) const { return replacements_[triple]; }
    QList<Occurrence> find_all(const QString &text) const;
    // The occurrences to replace: none overlapping, the earliest first and, of those starting
    // at one place, the longest.
    QList<Occurrence> find_separate(const QString &text) const;
    // The text with every separate occurrence replaced by its final alias; `count` adds how
    // many replacements that makes.
    QString replaced(const QString &text, int &count) const;
    bool holds(const QString &text, qsizetype triple) const;

private:
    MappingTriples triples_;
    // Whether the text holds the first word of the triple's original in some letter case: far
    // cheaper than the pattern, and most texts hold none.
    bool may_hold(const QString &text, qsizetype triple) const;

    QList<QRegularExpression> patterns_;  // one per triple; invalid for an empty original
    QStringList first_words_;
    QStringList final_aliases_;
    QList<int> replacements_;
};

// The triples whose originals the text layer of the PDF holds on any page, in their order.
// When given, `undecodable_pages` receives the 0-based pages whose text layer does not decode
// (read in the same pass: extracting a page's text is the costly part). Throws RuntimeError
// when the file cannot be read.
MappingTriples originals_held_by_pdf(const QString &pdf_path, const MappingTriples &triples,
                                     QList<int> *undecodable_pages = nullptr);

}  // namespace core::documents::writers
