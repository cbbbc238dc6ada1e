#include "core/documents/writers/pdf_overlay_writer.h"

#include "base/atomic_write.h"
#include "base/errors.h"
#include "core/documents/writers/pdf_fonts.h"
#include "core/documents/writers/pdf_original_search.h"
#include "core/documents/writers/pdf_page_ocr.h"
#include "core/documents/writers/pdf_text_layer.h"
#include "core/documents/writers/pdf_visible_content.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>

namespace core::documents::writers {

namespace {

constexpr double kRenderScale = 2.0;
constexpr double kPadding = 1.0;
constexpr double kMinBoxSide = 4.0;
constexpr double kMinFontSize = 6.0;
constexpr double kMaxFontSize = 14.0;
constexpr QColor kTextColour(17, 24, 39);
// A box of the text layer within this distance of a painted box counts as covered by it.
constexpr double kCoverTolerance = 0.5;

struct Cover {
    QRectF box;
    QString alias;  // empty: nothing written
};

QRectF padded_box(double x0, double y0, double x1, double y1) {
    return QRectF(std::max(0.0, x0 - kPadding), std::max(0.0, y0 - kPadding),
                  std::max(kMinBoxSide, x1 - x0 + 2 * kPadding),
                  std::max(kMinBoxSide, y1 - y0 + 2 * kPadding));
}

bool covered(const QRectF &box, const QList<Cover> &covers) {
    const QRectF inner = box.adjusted(kCoverTolerance, kCoverTolerance, -kCoverTolerance, -kCoverTolerance);
    return std::any_of(covers.cbegin(), covers.cend(),
                       [&](const Cover &cover) { return cover.box.contains(inner.normalized()); });
}

// The phrase matches, then every occurrence of an original in the page's text that no match
// holds; an occurrence on two lines gets a box per line and its alias in the first.
QList<Cover> covers_of_page(PdfTextLayer &layer, int page, const MappingTriples &mappings,
                            const OriginalSearch &search) {
    const PdfTextLayer::PageText text = layer.read_page(page);
    QList<Cover> covers;
    QList<std::pair<qsizetype, qsizetype>> matched_spans;
    QHash<int, QRectF> line_boxes;
    for (const PhraseMatch &match : _find_phrase_matches(text.words, mappings)) {
        const QRectF box = layer.words_box(page, text, match.start, match.end, line_boxes);
        covers.append(Cover{padded_box(box.left(), box.top(), box.right(), box.bottom()), match.alias});
        matched_spans.append({text.word_spans[match.start].first, text.word_spans[match.end - 1].second});
    }
    for (const auto &occurrence : search.find_all(text.text)) {
        const qsizetype end = occurrence.start + occurrence.length;
        const bool in_a_match = std::any_of(matched_spans.cbegin(), matched_spans.cend(), [&](const auto &span) {
            return span.first <= occurrence.start && end <= span.second;
        });
        if (in_a_match) continue;
        QString alias = search.triples()[occurrence.triple].alias;
        for (const QRectF &box : layer.text_boxes(page, occurrence.start, occurrence.length)) {
            if (covered(box, covers)) continue;
            covers.append(Cover{padded_box(box.left(), box.top(), box.right(), box.bottom()), alias});
            alias.clear();
        }
    }
    return covers;
}

// Whether most of the box lies under a box painted already: the text layer and OCR place the
// same word a little apart.
bool mostly_covered(const QRectF &box, const QList<Cover> &covers) {
    const double area = box.width() * box.height();
    return std::any_of(covers.cbegin(), covers.cend(), [&](const Cover &cover) {
        const QRectF common = cover.box & box;
        return area > 0 && common.width() * common.height() >= 0.5 * area;
    });
}

// The originals that OCR reads on a page whose pictures the text layer does not describe.
void add_ocr_covers(const OcrPageText &ocr, const OriginalSearch &search, QList<Cover> &covers) {
    for (const auto &occurrence : search.find_all(ocr.text())) {
        QString alias = search.triples()[occurrence.triple].alias;
        for (const QRectF &box : ocr.boxes(occurrence.start, occurrence.length)) {
            const QRectF padded = padded_box(box.left(), box.top(), box.right(), box.bottom());
            if (mostly_covered(padded, covers)) continue;
            covers.append(Cover{padded, alias});
            alias.clear();
        }
    }
}

// A box much taller than wide covers text that runs down a turned page: its alias is written
// down the page too, sized by the box's width.
void paint_cover(QPainter &painter, const Cover &cover, const QString &family, bool draw_alias_text) {
    painter.fillRect(cover.box, Qt::white);
    if (!draw_alias_text) return;
    const bool runs_down = cover.box.height() > 2 * cover.box.width();
    const double thickness = runs_down ? cover.box.width() : cover.box.height();
    const double length = runs_down ? cover.box.height() : cover.box.width();
    const double font_size = std::clamp(0.8 * thickness, kMinFontSize, kMaxFontSize);
    const QString text = _truncate_alias_to_width(cover.alias, length);
    if (text.isEmpty()) return;
    check_font_covers(family, text);
    painter.setPen(kTextColour);
    painter.setFont(pdf_font(family, font_size));
    const double baseline_offset = (thickness + 0.35 * font_size) / 2.0;
    if (!runs_down) {
        painter.drawText(QPointF(cover.box.left(), cover.box.top() + baseline_offset), text);
        return;
    }
    painter.save();
    painter.translate(cover.box.right() - baseline_offset, cover.box.top());
    painter.rotate(90);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

// The overlay writer, with or without the aliases written into the boxes.
int _write_overlay_pdf_core(const QString &source_pdf_path, const QString &output_path,
                            const MappingTriples &mappings, bool draw_alias_text) {
    require_gui_application();
    const QString family = _add_unicode_font();
    PdfTextLayer layer(source_pdf_path);
    QPdfDocument *document = &layer.document();
    const OriginalSearch search(mappings);
    // Laid out in memory and written by the checked writer: QPdfWriter drops write errors.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Velmora"));
    // Nothing to look for, nothing to read.
    const QList<int> ocr_pages = mappings.empty() ? QList<int>() : _pages_needing_ocr(source_pdf_path);
    QPainter painter;
    int count = 0;
    for (int page = 0; page < document->pageCount(); ++page) {
        const QSizeF size = document->pagePointSize(page);
        writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
        if (page == 0) {
            if (!painter.begin(&writer))
                throw base::OSError(QStringLiteral("Cannot write '%1'").arg(output_path));
        } else {
            writer.newPage();
        }
        painter.drawImage(QRectF(QPointF(0, 0), size), render_page_on_white(*document, page, kRenderScale));
        QList<Cover> covers = covers_of_page(layer, page, mappings, search);
        if (ocr_pages.contains(page)) add_ocr_covers(OcrPageText::read(*document, page), search, covers);
        count += int(covers.size());
        for (const Cover &cover : covers) paint_cover(painter, cover, family, draw_alias_text);
    }
    if (!painter.isActive())
        throw base::RuntimeError(QStringLiteral("Il PDF non ha pagine: %1").arg(source_pdf_path));
    if (!painter.end()) throw base::OSError(QStringLiteral("Cannot write '%1'").arg(output_path));
    base::write_file_atomic(output_path, buffer.data());
    return count;
}

}  // namespace

int _write_overlay_pdf(const QString &source_pdf_path, const QString &output_path,
                       const MappingTriples &mappings) {
    return _write_overlay_pdf_core(source_pdf_path, output_path, mappings, true);
}

int _write_removal_overlay_pdf(const QString &source_pdf_path, const QString &output_path,
                               const MappingTriples &mappings) {
    return _write_overlay_pdf_core(source_pdf_path, output_path, mappings, false);
}

}  // namespace core::documents::writers
