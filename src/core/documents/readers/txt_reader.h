#pragma once

#include <QString>

namespace core::documents::readers {

// Reads a text file of unknown encoding: strict UTF-8 (a leading byte-order mark dropped), then
// UTF-32 or UTF-16 when a byte-order mark says so (the mark dropped), then Windows-1252, then
// ISO-8859-1, which always succeeds. Line ends become "\n". Errors of reading
// the file (FileNotFoundError, OSError) reach the caller.
QString read_txt(const QString &path);

// Removes headings, code spans, emphasis, link targets and list markers from Markdown and trims
// the result, in time linear in the text. Never fails.
QString markdown_to_plain_text(const QString &markdown_text);

}  // namespace core::documents::readers
