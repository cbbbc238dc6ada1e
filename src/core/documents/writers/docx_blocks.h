#pragma once

#include "core/documents/readers/document_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace core::documents::writers {

// The blocks a new DOCX is built from, in document order. Texts of headings, paragraphs and
// list items are trimmed and never empty (only the plain-text fallback paragraph keeps its text
// as it is); cell texts are trimmed and may be empty.
struct HeadingBlock {
    int level;  // 1 to 6
    QString text;
    bool operator==(const HeadingBlock &) const = default;
};
struct ParagraphBlock {
    QString text;
    bool operator==(const ParagraphBlock &) const = default;
};
struct ListItemBlock {
    QString text;
    bool operator==(const ListItemBlock &) const = default;
};
struct TableBlock {
    QList<QStringList> rows;  // rows may hold different numbers of cells
    bool operator==(const TableBlock &) const = default;
};
using Block = std::variant<HeadingBlock, ParagraphBlock, ListItemBlock, TableBlock>;

// The blocks of the HTML form; when it gives none, of the Markdown form; when that gives none,
// the whole plain text as one paragraph; empty when all three are empty.
QList<Block> _build_blocks(const documents::readers::AnonymizedDocument &anonymized);

}  // namespace core::documents::writers
