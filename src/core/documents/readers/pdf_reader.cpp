#include "core/documents/readers/pdf_reader.h"
#include "core/documents/readers/pdf_reader_internal.h"

#include "base/errors.h"
#include "base/regular_file.h"
#include "base/text.h"
#include "core/documents/readers/ocr_reader.h"
#include "core/documents/readers/ocr_reader_internal.h"
#include "core/documents/readers/pdf_reader_pages.h"
#include "core/documents/readers/pdf_reader_pictures.h"
#include "core/documents/readers/pdf_reader_text_quality.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace core::documents::readers {

namespace {

constexpr double kOcrRenderScale = 2.0;
// Enough to tell a blank page from one that shows a scan or drawing.
constexpr double kInkProbeScale = 0.25;
// An A0 page at the OCR scale (33 million pixels, 130 MB) still gets that scale.
constexpr double kMaxOcrPixels = 40e6;
constexpr double kMaxProbePixels = 1e6;
// The OCR engine refuses pictures with a side above 32,767 pixels.
constexpr double kMaxSidePixels = 32000;
constexpr char kPageSeparator[] = "\n\n";
// Below this many characters of trimmed text, the text layer is taken for a scan.
constexpr int MIN_DIRECT_TEXT_CHARS = 30;

std::unique_ptr<QPdfDocument> open_pdf(const QString &path) {
    const base::RegularFile file(path);
    auto document = std::make_unique<QPdfDocument>();
    switch (document->load(file.stable_path())) {
        case QPdfDocument::Error::None:
            // No page at all is a damaged file, not a document whose text is empty.
            if (document->pageCount() == 0)
                throw base::ValueError(
                    QStringLiteral("Cannot read '%1': the PDF has no pages").arg(path));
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

// The scale for a page: `wanted`, or lower when the picture would pass `max_pixels` or have a
// side longer than kMaxSidePixels. Pages can be of any size (200,000 points wide: a picture of
// 9 GB at the OCR scale), so the picture is bounded, not the page.
double bounded_scale(const QSizeF &points, double wanted, double max_pixels) {
    double scale = wanted;
    const double area = points.width() * points.height();
    if (area * scale * scale > max_pixels) scale = std::sqrt(max_pixels / area);
    const double longest = std::max(points.width(), points.height());
    if (longest * scale > kMaxSidePixels) scale = kMaxSidePixels / longest;
    return scale;
}

// Renders a page onto white (the renderer leaves unpainted pixels transparent, which the OCR
// engine would read as black), at `scale` bounded as above. No picture when the page cannot
// be rendered.
std::optional<QImage> render_page(QPdfDocument &document, int page, double scale,
                                  double max_pixels) {
    const QSizeF points = document.pagePointSize(page);
    const double bounded = bounded_scale(points, scale, max_pixels);
    // Rounded down, so the bounds hold; the tiny allowance keeps 100 x 0.16 at 16.
    const auto pixels = [&](double side) {
        return std::max(1, static_cast<int>(std::floor(side * bounded + 1e-6)));
    };
    const QSize size(pixels(points.width()), pixels(points.height()));
    QImage picture = document.render(page, size);
    if (picture.isNull()) return std::nullopt;
    // Over white in place, so a page costs one picture. By hand: Qt's in-place conversion waits
    // for pool threads, which never come where memory is short.
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (!premultiplied && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    const auto over_white = [premultiplied](int colour, int alpha) {
        const int rest = 255 - alpha;
        return premultiplied ? colour + rest : (colour * alpha + 255 * rest + 127) / 255;
    };
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            row[x] = qRgb(over_white(qRed(row[x]), alpha), over_white(qGreen(row[x]), alpha),
                          over_white(qBlue(row[x]), alpha));
        }
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

// Whether the page shows anything; no value when it cannot be rendered.
std::optional<bool> shows_something(QPdfDocument &document, int page) {
    const std::optional<QImage> probe =
        render_page(document, page, kInkProbeScale, kMaxProbePixels);
    if (!probe) return std::nullopt;
    for (int y = 0; y < probe->height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(probe->constScanLine(y));
        for (int x = 0; x < probe->width(); ++x) {
            if (qGray(row[x]) < 250) return true;
        }
    }
    return false;
}

QString page_text(QPdfDocument &document, int page) {
    QString text = document.getAllText(page).text();
    // PDFium ends lines with "\r\n"; the block split and the character count expect "\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A word hyphenated at a line end comes back joined, with the noncharacter U+FFFE in place
    // of the hyphen and the line end; left in, it would split the word for detection.
    text.replace(QChar(0xFFFE), QStringLiteral("-\n"));
    return text;
}

QString page_numbers(const QList<int> &pages) {
    QStringList numbers;
    for (int page : pages) numbers.append(QString::number(page));
    return numbers.join(QStringLiteral(", "));
}

QString textless_pages_notice(const QList<int> &pages) {
    return QStringLiteral(
               "Pagine senza testo nativo, non lette: %1. Il loro contenuto manca dal testo "
               "estratto.")
        .arg(page_numbers(pages));
}

QString unrendered_pages_notice(const QList<int> &pages) {
    return QStringLiteral(
               "Pagine del PDF non visualizzabili, non lette: %1. Il loro contenuto, se ne "
               "hanno, manca dal testo estratto.")
        .arg(page_numbers(pages));
}

QString ocr_notice() {
    return QStringLiteral(
        "Il PDF è stato letto tramite riconoscimento ottico (OCR) perché non contiene testo "
        "nativo.");
}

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

namespace {

// The text layer page by page (an empty text for a page that gives none), and the pages that
// show something without text, that cannot be rendered to tell, and whose text does not decode.
struct DirectPages {
    QStringList texts;
    QList<int> textless;
    QList<int> unrendered;
    QList<int> undecodable;

    QString joined() const {
        QStringList given;
        for (const QString &text : texts)
            if (!base::text::strip(text).isEmpty()) given.append(text);
        return given.join(QLatin1String(kPageSeparator));
    }
};

// `selected`: the pages to read (select_pages); the others keep an empty text.
DirectPages read_direct_pages(QPdfDocument &document, bool probe_textless,
                              const QList<int> &selected) {
    DirectPages pages;
    QList<bool> wanted(document.pageCount(), false);
    for (const int page : selected) wanted[page] = true;
    for (int page = 0; page < document.pageCount(); ++page) {
        if (!wanted[page]) {
            pages.texts.append(QString());
            continue;
        }
        QString text = page_text(document, page);
        const bool undecodable = is_undecodable_text(text);
        if (undecodable) {
            pages.undecodable.append(page + 1);
            text.clear();
        }
        pages.texts.append(text);
        if (undecodable || !probe_textless || !base::text::strip(text).isEmpty()) continue;
        const std::optional<bool> shows = shows_something(document, page);
        if (!shows) pages.unrendered.append(page + 1);
        if (shows.value_or(false)) pages.textless.append(page + 1);
    }
    return pages;
}

// A page too large for a bounded picture at the OCR scale is read from a smaller one, where
// small print may be lost.
bool is_reduced_for_ocr(QPdfDocument &document, int page) {
    return bounded_scale(document.pagePointSize(page), kOcrRenderScale, kMaxOcrPixels) < kOcrRenderScale;
}

QString reduced_pages_notice(const QList<int> &pages) {
    return QStringLiteral(
               "Pagine molto grandi, lette tramite OCR a risoluzione ridotta: %1. Il testo "
               "piccolo può mancare dal testo estratto.")
        .arg(page_numbers(pages));
}

QString undecodable_pages_notice(const QList<int> &pages) {
    return QStringLiteral(
               "Pagine con testo non decodificabile (caratteri di controllo), lette tramite "
               "riconoscimento ottico (OCR): %1.")
        .arg(page_numbers(pages));
}

QString textless_pages_read_notice(const QList<int> &pages) {
    return QStringLiteral(
               "Pagine senza testo nativo, lette tramite riconoscimento ottico (OCR): %1.")
        .arg(page_numbers(pages));
}

QString unread_pictures_notice(const QList<int> &pages) {
    return QStringLiteral(
               "Immagini nelle pagine %1 non lette: il testo che mostrano manca dal testo "
               "estratto.")
        .arg(page_numbers(pages));
}

// What OCR could not do on the pages of a document read from its text layer.
struct OcrShortfall {
    QList<int> unread;
    QList<int> reduced;
    QString failure;

    QStringList notices(const QString &unread_notice) const {
        QStringList notices;
        if (!reduced.isEmpty()) notices.append(reduced_pages_notice(reduced));
        if (!unread.isEmpty()) notices.append(unread_notice);
        if (!failure.isEmpty()) notices.append(failure);
        return notices;
    }
};

// OCR in place of the text of the 1-based `numbers`, pages of a document read from its text
// layer that give no text (scans) or none that decodes.
OcrShortfall read_pages_by_ocr(QPdfDocument &document, const QString &path, DirectPages &pages,
                               const QList<int> &numbers) {
    OcrShortfall shortfall;
    for (int number : numbers) {
        const std::optional<QImage> picture =
            render_page(document, number - 1, kOcrRenderScale, kMaxOcrPixels);
        if (!picture) {
            shortfall.unread.append(number);
            continue;
        }
        if (is_reduced_for_ocr(document, number - 1)) shortfall.reduced.append(number);
        try {
            pages.texts[number - 1] =
                _ocr_page(*picture, QStringLiteral("page %1 of '%2'").arg(number).arg(path));
        } catch (const base::Error &error) {
            shortfall.unread.append(number);
            shortfall.failure = ocr_failure_notice(error);
        }
    }
    return shortfall;
}

// The page at the OCR scale with only its pictures (`boxes`, fractions of the page) kept and
// the rest white: one recognition reads every picture of the page and none of its text layer.
std::optional<QImage> pictures_only(QPdfDocument &document, int page, const QList<QRectF> &boxes) {
    const std::optional<QImage> rendered =
        render_page(document, page, kOcrRenderScale, kMaxOcrPixels);
    if (!rendered) return std::nullopt;
    QImage kept(rendered->size(), QImage::Format_RGB32);
    kept.fill(Qt::white);
    QPainter painter(&kept);
    for (const QRectF &box : boxes) {
        const QRect pixels = QRectF(box.x() * kept.width(), box.y() * kept.height(),
                                    box.width() * kept.width(), box.height() * kept.height())
                                 .toAlignedRect()
                                 .intersected(kept.rect());
        painter.drawImage(pixels.topLeft(), *rendered, pixels);
    }
    return kept;
}

// The text that the pictures of the pages with a text layer show, after each page's text.
OcrShortfall read_pictures_by_ocr(QPdfDocument &document, const QString &path, DirectPages &pages,
                                  const QList<int> &selected) {
    QList<int> with_text;
    for (const int page : selected)
        if (!base::text::strip(pages.texts[page]).isEmpty()) with_text.append(page);
    OcrShortfall shortfall;
    const QHash<int, QList<QRectF>> boxes = picture_boxes(path, document.pageCount(), with_text);
    for (const int page : with_text) {
        if (!boxes.contains(page)) continue;
        const std::optional<QImage> picture = pictures_only(document, page, boxes[page]);
        if (!picture) {
            shortfall.unread.append(page + 1);
            continue;
        }
        if (is_reduced_for_ocr(document, page)) shortfall.reduced.append(page + 1);
        try {
            const QString shown = _ocr_page(
                *picture, QStringLiteral("pictures of page %1 of '%2'").arg(page + 1).arg(path));
            if (!base::text::strip(shown).isEmpty())
                pages.texts[page] += QLatin1String(kPageSeparator) + shown;
        } catch (const base::Error &error) {
            shortfall.unread.append(page + 1);
            shortfall.failure = ocr_failure_notice(error);
        }
    }
    return shortfall;
}

}  // namespace

QString _extract_direct(const QString &path, QList<int> *textless_pages,
                        QList<int> *unrendered_pages) {
    const auto document = open_pdf(path);
    const DirectPages pages = read_direct_pages(*document, textless_pages != nullptr,
                                                select_pages(path, document->pageCount()).pages);
    if (textless_pages != nullptr) *textless_pages = pages.textless;
    if (unrendered_pages != nullptr) *unrendered_pages = pages.unrendered;
    return pages.joined();
}

QString _extract_via_ocr(const QString &path, QList<int> *unrendered_pages, QList<int> *reduced_pages) {
    const auto document = open_pdf(path);
    QStringList texts;
    for (const int page : select_pages(path, document->pageCount()).pages) {
        const std::optional<QImage> picture =
            render_page(*document, page, kOcrRenderScale, kMaxOcrPixels);
        if (!picture) {
            if (unrendered_pages != nullptr) unrendered_pages->append(page + 1);
            continue;
        }
        if (reduced_pages != nullptr && is_reduced_for_ocr(*document, page)) reduced_pages->append(page + 1);
        const QString text =
            _ocr_page(*picture, QStringLiteral("page %1 of '%2'").arg(page + 1).arg(path));
        if (!base::text::strip(text).isEmpty()) texts.append(text);
    }
    return texts.join(QLatin1String(kPageSeparator));
}

LoadedDocument _build_loaded_pdf_document(const QString &text, const QString &path,
                                          const QStringList &warnings) {
    return LoadedDocument(base::text::strip(text), _structured_markdown_from_text(text),
                          _structured_html_from_text(text), QStringLiteral("pdf"), path, true,
                          warnings);
}

LoadedDocument load_pdf_document(const QString &path) {
    const auto document = open_pdf(path);
    const PageSelection selection = select_pages(path, document->pageCount());
    const QStringList page_warnings = page_selection_warnings(selection);
    DirectPages pages = read_direct_pages(*document, true, selection.pages);
    const QString direct = pages.joined();
    const QString direct_stripped = base::text::strip(direct);
    if (base::text::cp_length(direct_stripped) >= MIN_DIRECT_TEXT_CHARS) {
        // The text layer is used for the whole document; say which pages it leaves out.
        QStringList warnings = page_warnings;
        // The pictures first: the pages read by OCR below are read whole.
        const OcrShortfall pictures =
            read_pictures_by_ocr(*document, path, pages, selection.pages);
        warnings += pictures.notices(unread_pictures_notice(pictures.unread));
        if (!pages.undecodable.isEmpty()) {
            warnings.append(undecodable_pages_notice(pages.undecodable));
            const OcrShortfall shortfall =
                read_pages_by_ocr(*document, path, pages, pages.undecodable);
            warnings += shortfall.notices(textless_pages_notice(shortfall.unread));
        }
        if (!pages.textless.isEmpty()) {
            const OcrShortfall shortfall =
                read_pages_by_ocr(*document, path, pages, pages.textless);
            QList<int> read = pages.textless;
            for (const int number : shortfall.unread) read.removeOne(number);
            if (!read.isEmpty()) warnings.append(textless_pages_read_notice(read));
            warnings += shortfall.notices(textless_pages_notice(shortfall.unread));
        }
        if (!pages.unrendered.isEmpty())
            warnings.append(unrendered_pages_notice(pages.unrendered));
        warnings.append(_pdf_preserve_warning());
        return _build_loaded_pdf_document(pages.joined(), path, warnings);
    }
    try {
        QList<int> unrendered_pages;
        QList<int> reduced_pages;
        const QString ocr_text = _extract_via_ocr(path, &unrendered_pages, &reduced_pages);
        QStringList warnings{ocr_notice()};
        warnings.append(page_warnings);
        if (!pages.undecodable.isEmpty()) warnings.append(undecodable_pages_notice(pages.undecodable));
        if (!reduced_pages.isEmpty()) warnings.append(reduced_pages_notice(reduced_pages));
        if (!unrendered_pages.isEmpty())
            warnings.append(unrendered_pages_notice(unrendered_pages));
        warnings.append(_pdf_preserve_warning());
        return _build_loaded_pdf_document(ocr_text, path, warnings);
    } catch (const base::Error &error) {
        if (direct_stripped.isEmpty()) throw;
        return _build_loaded_pdf_document(
            direct, path,
            QStringList{ocr_failure_notice(error)} + page_warnings + QStringList{_pdf_preserve_warning()});
    }
}

QString read_pdf(const QString &path) { return load_pdf_document(path).plain_text; }

}  // namespace core::documents::readers
