#pragma once

#include "core/document_readers/document_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::document_readers {

// --- reading ---

// The text layer when it gives at least _MIN_DIRECT_TEXT_CHARS characters once trimmed, else
// OCR of every page rendered at scale 2.0 (lower for a page too large for a bounded picture);
// structured into Markdown and HTML. A page that cannot be rendered is named in a warning and
// the other pages are read. Throws the opening errors of the file (those of base::RegularFile,
// ValueError for a damaged file or one without pages, PermissionError) and, when the text layer
// is blank, the OCR error.
LoadedDocument load_pdf_document(const QString &path);
QString read_pdf(const QString &path);

inline constexpr int _MIN_DIRECT_TEXT_CHARS = 30;

LoadedDocument _build_loaded_pdf_document(const QString &text, const QString &path,
                                          const QStringList &warnings);
// The non-blank page texts of the text layer joined by "\n\n". When `textless_pages` is given,
// it receives the 1-based numbers of the pages that show something but have no text, and
// `unrendered_pages` (when given too) those without text that could not be rendered to tell.
QString _extract_direct(const QString &path, QList<int> *textless_pages = nullptr,
                        QList<int> *unrendered_pages = nullptr);
// The non-blank OCR texts of the pages joined by "\n\n"; `unrendered_pages` receives the
// 1-based numbers of the pages that could not be rendered, which are left out.
QString _extract_via_ocr(const QString &path, QList<int> *unrendered_pages = nullptr);
QString _pdf_preserve_warning();

// --- structuring of the flat text into blocks (no layout information) ---

using Block = QStringList;  // non-empty trimmed lines

QList<Block> _structured_blocks_from_text(const QString &text);
bool _looks_like_heading(const QString &line);
bool _looks_like_bullet(const QString &line);
QString _structured_markdown_from_text(const QString &text);
QString _structured_html_from_text(const QString &text);

}  // namespace core::document_readers
