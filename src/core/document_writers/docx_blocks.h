#pragma once

#include "core/document_readers/document_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace core::document_writers {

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
QList<Block> _build_blocks(const document_readers::AnonymizedDocument &anonymized);

// Headings (h1-h6), paragraphs, list items and tables of an HTML fragment. Nothing is inferred:
// a block left open yields nothing, a second block of a kind replaces the first.
QList<Block> _parse_html_blocks(const QString &html);

// Headings, bullets, pipe tables and paragraphs of a Markdown text, line by line.
QList<Block> _parse_markdown_blocks(const QString &markdown_text);

// The cells of one pipe-table line; never empty. "\|" is a literal pipe.
QStringList _split_markdown_table_row(const QString &row_text);

// Whether the character at `index` is escaped: an odd number of backslashes stands before it.
bool _is_escaped(const QString &text, qsizetype index);

}  // namespace core::document_writers
