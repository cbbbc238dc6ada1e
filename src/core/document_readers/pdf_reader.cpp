/*
 * Extracts the text of a PDF, from its own text layer when that holds enough characters and by
 * optical recognition of the rendered pages otherwise. load_pdf_document makes the choice: it runs
 * _extract_direct, measures the result and, if it is too short, tries _extract_via_ocr, falling
 * back to the short text when recognition fails. Each extraction opens the file for itself and
 * joins its non-blank pages with the same separator. The warnings attached to the result tell the
 * reader which way was taken.
 */
#include "core/document_readers/pdf_reader.h"

#include "base/errors.h"
#include "base/regular_file.h"
#include "base/text.h"
#include "core/document_readers/ocr_reader.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

#include <memory>

namespace core::document_readers {

namespace {

// Page sizes are in points, 72 to the inch, so this scale gives 144 pixels per inch: a page of 595
// x 842 points becomes 1190 x 1684 pixels.
constexpr double kOcrRenderScale = 2.0;
// Enough to tell a blank page from one that shows a scan or drawing.
constexpr double kInkProbeScale = 0.25;
const QString kPageSeparator = QStringLiteral("\n\n");

// Failures are sorted by cause: a bad format gives ValueError, a password or an unsupported
// security scheme PermissionError, anything else OSError. The messages name the path the caller
// passed, not the one that was loaded.
std::unique_ptr<QPdfDocument> open_pdf(const QString &path) {
    const base::RegularFile file(path);
    auto document = std::make_unique<QPdfDocument>();
    switch (document->load(file.stable_path())) {
        case QPdfDocument::Error::None:
            return document;
        case QPdfDocument::Error::InvalidFileFormat:
            throw base::ValueError(
                QStringLiteral("Cannot read '%1': not a PDF file, or a damaged one").arg(path));
        case QPdfDocument::Error::IncorrectPassword:
            throw base::PermissionError(
                QStringLiteral("Cannot read '%1': the PDF is protected by a password").arg(path));
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            throw base::PermissionError(
                QStringLiteral("Cannot read '%1': unsupported PDF security scheme").arg(path));
        default:
            throw base::OSError(QStringLiteral("Cannot read PDF file '%1'").arg(path));
    }
}

// Renders a page onto white: the renderer leaves unpainted pixels transparent, which the OCR
// engine would read as black.
QImage render_page(QPdfDocument &document, int page, double scale) {
    const QSize size = (document.pagePointSize(page) * scale).toSize();
    const QImage rendered = document.render(page, size);
    // Qt reports a failed rendering as a null image rather than an error. The message counts pages
    // from 1, while the page index counts from 0.
    if (rendered.isNull())
        throw base::RuntimeError(
            QStringLiteral("Rendering della pagina %1 del PDF non riuscito.").arg(page + 1));
    // The format has 32 bits per pixel and no transparency, and shows_something relies on it when
    // it reads the scan lines as QRgb values.
    QImage page_image(rendered.size(), QImage::Format_RGB32);
    page_image.fill(Qt::white);
    QPainter painter(&page_image);
    painter.drawImage(0, 0, rendered);
    return page_image;
}

// Renders the page small and stops at the first pixel that is clearly not white. A gray value of
// 249 counts as content, 250 to 255 as empty paper, so very faint tints do not make a page count.
bool shows_something(QPdfDocument &document, int page) {
    const QImage probe = render_page(document, page, kInkProbeScale);
    for (int y = 0; y < probe.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            if (qGray(row[x]) < 250) return true;
        }
    }
    return false;
}

// For example, "ano", U+FFFE, "nym", "\r\n", "now" comes out as "ano-\nnym\nnow".
QString page_text(QPdfDocument &document, int page) {
    QString text = document.getAllText(page).text();
    // PDFium ends lines with "\r\n"; the block split and the character count expect "\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A word hyphenated at a line end comes back joined, with the noncharacter U+FFFE in place
    // of the hyphen and the line end; left in, it would split the word for detection.
    text.replace(QChar(0xFFFE), QStringLiteral("-\n"));
    return text;
}

QString textless_pages_notice(const QList<int> &pages) {
    QStringList numbers;
    for (int page : pages) numbers.append(QString::number(page));
    return QStringLiteral(
               "Pagine senza testo nativo, non lette: %1. Il loro contenuto manca dal testo "
               "estratto.")
        .arg(numbers.join(QStringLiteral(", ")));
}

QString ocr_notice() {
    return QStringLiteral(
        "Il PDF è stato letto tramite riconoscimento ottico (OCR) perché non contiene testo "
        "nativo.");
}

// Only the kind of the error goes into the notice, not its message.
QString ocr_failure_notice(const base::Error &error) {
    return QStringLiteral(
               "Riconoscimento ottico (OCR) non riuscito (%1); verrà usato il testo parziale "
               "estratto.")
        .arg(error.kind());
}

}  // namespace

QString _pdf_preserve_warning() {
    return QStringLiteral(
        "Formato preservato PDF disponibile in modalita best-effort (A: overlay visuale, B: "
        "fallback riformattato).");
}

// Pages are tested after stripping but added unstripped, so their inner layout survives and a
// blank page leaves no doubled separator. Page numbers, counted from 1, are appended to
// `textless_pages` without clearing it first.
QString _extract_direct(const QString &path, QList<int> *textless_pages) {
    const auto document = open_pdf(path);
    QStringList texts;
    for (int page = 0; page < document->pageCount(); ++page) {
        const QString text = page_text(*document, page);
        if (!base::text::strip(text).isEmpty()) {
            // The null test comes before the probe, so a caller that does not ask for the list is
            // spared the rendering, as are pages that have text.
            texts.append(text);
        } else if (textless_pages != nullptr && shows_something(*document, page)) {
            textless_pages->append(page + 1);
        }
    }
    return texts.join(kPageSeparator);
}

// Recognises every page, including those that have a text layer. An error on one page ends the
// whole extraction, and the text of the pages before it is not returned.
QString _extract_via_ocr(const QString &path) {
    const auto document = open_pdf(path);
    QStringList texts;
    for (int page = 0; page < document->pageCount(); ++page) {
        const QString text = ocr_pil_image(render_page(*document, page, kOcrRenderScale));
        if (!base::text::strip(text).isEmpty()) texts.append(text);
    }
    return texts.join(kPageSeparator);
}

// Only the plain text is stripped; the Markdown and HTML forms are built from the text as it was
// extracted.
LoadedDocument _build_loaded_pdf_document(const QString &text, const QString &path,
                                          const QStringList &warnings) {
    return LoadedDocument(base::text::strip(text), _structured_markdown_from_text(text),
                          _structured_html_from_text(text), QStringLiteral("pdf"), path, true,
                          warnings);
}

LoadedDocument load_pdf_document(const QString &path) {
    QList<int> textless_pages;
    const QString direct = _extract_direct(path, &textless_pages);
    const QString direct_stripped = base::text::strip(direct);
    // The length is that of the whole document in code points, not per page, and blanks at either
    // end do not count towards the minimum.
    if (base::text::cp_length(direct_stripped) >= _MIN_DIRECT_TEXT_CHARS) {
        // The text layer is used for the whole document; say which pages it leaves out.
        QStringList warnings;
        if (!textless_pages.isEmpty()) warnings.append(textless_pages_notice(textless_pages));
        warnings.append(_pdf_preserve_warning());
        return _build_loaded_pdf_document(direct, path, warnings);
    }
    // From here the text layer is too short. A successful recognition replaces it rather than
    // adding to it, so text is not repeated.
    try {
        const QString ocr_text = _extract_via_ocr(path);
        return _build_loaded_pdf_document(ocr_text, path, {ocr_notice(), _pdf_preserve_warning()});
    } catch (const base::Error &error) {
        // With no direct text to fall back on, the error goes on to the caller; returning an empty
        // document would look like a successful read. Even a few characters are enough to return
        // them with a notice instead.
        if (direct_stripped.isEmpty()) throw;
        return _build_loaded_pdf_document(direct, path,
                                          {ocr_failure_notice(error), _pdf_preserve_warning()});
    }
}

// Takes the same route as a full load, recognition included, but the warnings are dropped with the
// rest of the document.
QString read_pdf(const QString &path) { return load_pdf_document(path).plain_text; }

}  // namespace core::document_readers
