// qpdf asks its users to state that they no longer use its old smart pointer.
#define POINTERHOLDER_TRANSITION 4

#include "pdf_fixtures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <string>

namespace pdf_fixtures {

namespace {

// The size is in device pixels: in an image these are picture pixels, in the PDFs written here
// they equal points, since write_pdf sets 72 dots per inch.
QFont body_font(int pixel_size) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixel_size);
    return font;
}

// Draws the pages; `draw_page` paints page `index` with the painter in points.
template <typename DrawPage>
void write_pdf(const QString &path, qsizetype page_count, DrawPage draw_page) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's origin is the page's corner, so positions given to `draw_page`
    // count from there.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (qsizetype index = 0; index < page_count; ++index) {
        // The writer already has its first page open when painting begins, so a new one is needed
        // only between pages. A `page_count` of 0 therefore still leaves one blank page, and
        // write_zero_page_pdf has to go through qpdf instead.
        if (index > 0) writer.newPage();
        draw_page(painter, index);
    }
}

// Baselines fall at 72, 90, 108 and so on. Nothing wraps or moves to a new page: A4 is about 842
// points high, so a 44th line (baseline 846) would land below the edge.
void draw_text_lines(QPainter &painter, const QStringList &lines) {
    painter.setFont(body_font(12));
    qreal baseline = 72;
    for (const QString &line : lines) {
        painter.drawText(QPointF(72, baseline), line);
        baseline += 18;
    }
}

}  // namespace

void write_text_pdf(const QString &path, const QList<QStringList> &pages) {
    write_pdf(path, pages.size(),
              [&](QPainter &painter, qsizetype index) { draw_text_lines(painter, pages[index]); });
}

QImage render_text_image(const QStringList &lines, int pixel_size) {
    const QFont font = body_font(pixel_size);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const int line_height = pixel_size * 3 / 2;
    // One `pixel_size` of margin on each side, and one line more than the text needs. Two lines at
    // 40 pixels give a height of 60 * 3 = 180 with baselines at 80 and 140; an empty list still
    // gives a white 80 by 60 image.
    QImage image(width + 2 * pixel_size, line_height * (int(lines.size()) + 1),
                 QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before any drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(font);
    int baseline = line_height + pixel_size / 2;
    for (const QString &line : lines) {
        painter.drawText(QPoint(pixel_size, baseline), line);
        baseline += line_height;
    }
    return image;
}

void write_scanned_pdf(const QString &path, const QList<QStringList> &pages,
                       const QList<int> &text_layer_pages) {
    write_pdf(path, pages.size(), [&](QPainter &painter, qsizetype index) {
        if (text_layer_pages.contains(index)) return draw_text_lines(painter, pages[index]);
        // Drawn at half a point per pixel: 40-pixel letters become 20-point text.
        const QImage scan = render_text_image(pages[index], 40);
        painter.drawImage(QRectF(18, 36, scan.width() / 2.0, scan.height() / 2.0), scan);
    });
}

void write_text_and_picture_pdf(const QString &path, const QStringList &lines,
                                const QStringList &picture_lines, const QRectF &picture_box) {
    write_pdf(path, 1, [&](QPainter &painter, qsizetype) {
        draw_text_lines(painter, lines);
        // The picture is stretched to the box whatever its proportions, and its opaque white
        // background covers any text line beneath it.
        painter.drawImage(picture_box, render_text_image(picture_lines, 40));
    });
}

void write_zero_page_pdf(const QString &path) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFWriter writer(pdf, path.toLocal8Bit().constData());
    writer.write();
}

// `path` must differ from `source`: qpdf still reads from the source while it writes.
void write_with_blank_page(const QString &source, const QString &path, double width,
                           double height) {
    QPDF pdf;
    if (source.isEmpty()) {
        pdf.emptyPDF();
    } else {
        pdf.processFile(source.toLocal8Bit().constData());
    }
    const std::string page = "<< /Type /Page /MediaBox [0 0 " + std::to_string(width) + " " +
                             std::to_string(height) + "] /Resources << >> >>";
    // `false` appends the page at the end instead of putting it first.
    QPDFPageDocumentHelper(pdf).addPage(
        pdf.makeIndirectObject(QPDFObjectHandle::parse(page)), false);
    QPDFWriter writer(pdf, path.toLocal8Bit().constData());
    writer.write();
}

void write_encrypted_copy(const QString &source, const QString &path, const char *user_password) {
    QPDF pdf;
    pdf.processFile(source.toLocal8Bit().constData());
    QPDFWriter writer(pdf, path.toLocal8Bit().constData());
    // Every permission is granted, so only the user password can keep a reader out.
    writer.setR6EncryptionParameters(user_password, "proprietario", true, true, true, true, true,
                                     true, qpdf_r3p_full, true);
    writer.write();
}

}  // namespace pdf_fixtures
