#pragma once

// The steps of PDF reading, and the structuring of its flat text, that tests check on their own.

#include "core/documents/readers/document_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::documents::readers {

LoadedDocument _build_loaded_pdf_document(const QString &text, const QString &path,
                                          const QStringList &warnings);
// The non-blank page texts of the text layer joined by "\n\n". When `textless_pages` is given,
// it receives the 1-based numbers of the pages that show something but have no text, and
// `unrendered_pages` (when given too) those without text that could not be rendered to tell.
QString _extract_direct(const QString &path, QList<int> *textless_pages = nullptr,
                        QList<int> *unrendered_pages = nullptr);
// The non-blank OCR texts of the pages joined by "\n\n"; `unrendered_pages` receives the
// 1-based numbers of the pages that could not be rendered, which are left out, and
// `reduced_pages` those too large to be read at the OCR scale, read from a smaller picture.
QString _extract_via_ocr(const QString &path, QList<int> *unrendered_pages = nullptr,
                         QList<int> *reduced_pages = nullptr);
QString _pdf_preserve_warning();

// --- structuring of the flat text into blocks (no layout information) ---

using Block = QStringList;  // non-empty trimmed lines

QList<Block> _structured_blocks_from_text(const QString &text);
bool _looks_like_heading(const QString &line);
bool _looks_like_bullet(const QString &line);
QString _structured_markdown_from_text(const QString &text);
QString _structured_html_from_text(const QString &text);

}  // namespace core::documents::readers
