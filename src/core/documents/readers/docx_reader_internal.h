#pragma once

// Steps of the DOCX reader that tests check on their own.

#include <QString>

namespace core::documents::readers {

// 0 for an ordinary paragraph, else the heading level 1-6 of a style name ("Heading 2" is 2).
int _heading_level(const QString &style_name);
QString _escape_markdown_table_cell(const QString &text);

}  // namespace core::documents::readers
