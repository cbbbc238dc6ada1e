#pragma once

// The parsers behind _build_blocks, which tests check on their own.

#include "core/documents/writers/docx_blocks.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::documents::writers {

// Headings (h1-h6), paragraphs, list items and tables of an HTML fragment. Nothing is inferred:
// a block left open yields nothing, a second block of a kind replaces the first.
QList<Block> _parse_html_blocks(const QString &html);

// Headings, bullets, pipe tables and paragraphs of a Markdown text, line by line.
QList<Block> _parse_markdown_blocks(const QString &markdown_text);

// The cells of one pipe-table line; never empty. "\|" is a literal pipe.
QStringList _split_markdown_table_row(const QString &row_text);

// Whether the character at `index` is escaped: an odd number of backslashes stands before it.
bool _is_escaped(const QString &text, qsizetype index);

}  // namespace core::documents::writers
