#pragma once

#include "core/document_readers/document_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::document_readers {

// --- reading ---

// The text layer when it gives at least _MIN_DIRECT_TEXT_CHARS characters once trimmed, else
// OCR of every page rendered at scale 2.0; structured into Markdown and HTML. Throws the
// opening errors of the file (FileNotFoundError, ValueError, PermissionError) and, when the text
// layer is blank, the OCR error.
LoadedDocument load_pdf_document(const QString &path);
QString read_pdf(const QString &path);

inline constexpr int _MIN_DIRECT_TEXT_CHARS = 30;

LoadedDocument _build_loaded_pdf_document(const QString &text, const QString &path,
                                          const QStringList &warnings);
// The non-blank page texts of the text layer joined by "\n\n". When `textless_pages` is given,
// it receives the 1-based numbers of the pages that show something but have no text.
QString _extract_direct(const QString &path, QList<int> *textless_pages = nullptr);
// The non-blank OCR texts of the pages joined by "\n\n".
QString _extract_via_ocr(const QString &path);
QString _pdf_preserve_warning();

// --- structuring of the flat text into blocks (no layout information) ---

using Block = QStringList;  // non-empty trimmed lines

QList<Block> _structured_blocks_from_text(const QString &text);
bool _looks_like_heading(const QString &line);
bool _looks_like_bullet(const QString &line);
QString _structured_markdown_from_text(const QString &text);
QString _structured_html_from_text(const QString &text);

}  // namespace core::document_readers
