/*
 * Picks the reader for a document by the suffix of its path and returns the result as a
 * LoadedDocument. The support check and the dispatch consult the same suffix sets, so a suffix
 * added to a set takes effect in both. The DOCX and PDF readers deliver a finished document, while
 * the text and image readers give bare strings that are wrapped here.
 */
#include "core/documents/readers/reader_factory.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/documents/readers/docx_reader.h"
#include "core/documents/readers/ocr_reader.h"
#include "core/documents/readers/pdf_reader.h"
#include "core/documents/readers/txt_reader.h"

#include <new>

namespace core::documents::readers {

// Built on the first call and shared from then on, so it can be used during static initialisation
// too.
const QSet<QString> &SUPPORTED_TEXT_EXTS() {
    static const QSet<QString> exts{".txt", ".md", ".log", ".csv"};
    return exts;
}

const QSet<QString> &SUPPORTED_DOCX_EXTS() {
    static const QSet<QString> exts{".docx"};
    return exts;
}

const QSet<QString> &SUPPORTED_PDF_EXTS() {
    static const QSet<QString> exts{".pdf"};
    return exts;
}

const QSet<QString> &SUPPORTED_IMAGE_EXTS() {
    static const QSet<QString> exts{".png", ".jpg", ".jpeg", ".tif", ".tiff", ".bmp"};
    return exts;
}

// Works on the string alone: "/a/Report.PDF/." loses its last two characters, the name is then
// "Report.PDF" and the result ".pdf".
QString _suffix(const QString &path) {
    QString trimmed = path;
    // Trailing separators and "." components name no file of their own.
    while (trimmed.size() > 1 && (trimmed.endsWith('/') || trimmed.endsWith(QLatin1String("/."))))
        trimmed.chop(trimmed.endsWith('/') ? 1 : 2);
    const QString name = trimmed.mid(trimmed.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // Covers a name without a dot (-1), a hidden file such as ".pdf" (0) and a name ending in a
    // dot. "a.tar.gz" gives ".gz".
    if (dot <= 0 || dot == name.size() - 1) return {};
    return base::text::lower(name.mid(dot));
}

bool is_supported(const QString &path) {
    const QString suffix = _suffix(path);
    return SUPPORTED_TEXT_EXTS().contains(suffix) || SUPPORTED_DOCX_EXTS().contains(suffix) ||
           SUPPORTED_PDF_EXTS().contains(suffix) || SUPPORTED_IMAGE_EXTS().contains(suffix);
}

namespace {

LoadedDocument load_by_suffix(const QString &path) {
    const QString suffix = _suffix(path);
    // The suffix without its dot; an empty suffix stays empty and ends at the throw below.
    const QString format = suffix.mid(1);
    if (SUPPORTED_TEXT_EXTS().contains(suffix)) {
        const QString raw = read_txt(path);
        // Markdown alone among the text formats passes on its source beside the plain text.
        if (suffix == QLatin1String(".md"))
            return LoadedDocument(markdown_to_plain_text(raw), raw, {}, format, path, false);
        return LoadedDocument(raw, {}, {}, format, path, false);
    }
    if (SUPPORTED_DOCX_EXTS().contains(suffix)) return load_docx_document(path);
    if (SUPPORTED_PDF_EXTS().contains(suffix)) return load_pdf_document(path);
    if (SUPPORTED_IMAGE_EXTS().contains(suffix)) {
        QStringList warnings;
        const QString text = ocr_image(path, &warnings);
        // The recognised text serves as both the first and second form, and the warnings gathered
        // by OCR travel with the document.
        return LoadedDocument(text, text, {}, format, path, false, warnings);
    }
    throw base::ValueError("Estensione non supportata: " + suffix);
}

}  // namespace

LoadedDocument load_document(const QString &path) {
    try {
        return load_by_suffix(path);
    } catch (const std::bad_alloc &) {
        // Whatever part of reading ran out, the caller gets an error it handles, not a crash.
        throw base::MemoryError(QStringLiteral("Not enough memory to read '%1'").arg(path));
    }
}

// Does the full work of load_document, then drops the warnings and the other forms.
QString read_document(const QString &path) { return load_document(path).plain_text; }

}  // namespace core::documents::readers
