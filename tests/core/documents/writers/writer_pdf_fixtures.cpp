/*
 * Makes small PDF files on disk for tests to work on. Most functions take a page from
 * simple_font_page, change its dictionary through handles into the same QPDF document, add it to
 * the page tree and save it through write. Others load a finished PDF, alter its objects and save
 * the result under another path. The broken table is made by editing raw bytes, since QPDFWriter
 * writes a right one, and ready-made compressed streams go through write_with_stream, which has
 * its own writer settings.
 */
#include "writer_pdf_fixtures.h"

#include "../readers/pdf_fixtures.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace writer_pdf_fixtures {

namespace {

// The page is an indirect object of pdf but not yet in its page tree: the caller still has to pass
// it to addPage, and can change its resources before that.
QPDFObjectHandle simple_font_page(QPDF &pdf, const QByteArray &content) {
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 612, 792)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(content.toStdString()));
    return pdf.makeIndirectObject(page);
}

void write(QPDF &pdf, const QString &path, bool compress) {
    QPDFWriter writer(pdf, QFile::encodeName(path).constData());
    writer.setCompressStreams(compress);
    writer.setStreamDataMode(compress ? qpdf_s_compress : qpdf_s_uncompress);
    writer.write();
}

}  // namespace

QByteArray text_content(const QList<QByteArray> &lines) {
    // The first baseline lies at 72, 720, one inch from the left and top edges of a page 792
    // points high. TL sets the step that T* takes, so the second baseline is at 702.
    QByteArray content = "BT /F1 12 Tf 72 720 Td 18 TL\n";
    // The bytes go between the parentheses as they are: a line with a backslash or an unpaired
    // parenthesis has to come already escaped.
    for (const QByteArray &line : lines) content += "(" + line + ") Tj T*\n";
    return content + "ET\n";
}

void write_simple_font_pdf(const QString &path, const QList<QByteArray> &page_contents, bool compress) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    for (const QByteArray &content : page_contents)
        pages.addPage(QPDFPageObjectHelper(simple_font_page(pdf, content)), false);
    write(pdf, path, compress);
}

void write_font_pdf(const QString &path, const char *font, const QByteArray &content) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = simple_font_page(pdf, content);
    // getKey hands back handles to the page's own dictionaries, so this replaces the Helvetica
    // entry in place.
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", pdf.makeIndirectObject(QPDFObjectHandle::parse(font)));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    write(pdf, path, false);
}

void write_page_with_form_pdf(const QString &path, const QByteArray &page_content,
                              const QByteArray &form_content) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = simple_font_page(pdf, page_content);
    QPDFObjectHandle resources = page.getKey("/Resources");
    QPDFObjectHandle form = pdf.newStream(form_content.toStdString());
    // This drops the stream's whole dictionary, so it has to come before /Resources is set.
    form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] >>"));
    // Page and form share one resources dictionary: /F1 works in both, and the /XObject entry set
    // below appears in both.
    form.getDict().replaceKey("/Resources", resources);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fm1", form);
    resources.replaceKey("/XObject", xobjects);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    write(pdf, path, false);
}

void write_picture_pdf(const QString &path, const QStringList &picture_lines, const QByteArray &text,
                       double picture_top) {
    const QImage picture = pdf_fixtures::render_text_image(picture_lines, 40).convertToFormat(QImage::Format_Grayscale8);
    std::string pixels;
    // Rows are copied one at a time because QImage pads each to a multiple of 4 bytes and PDF
    // wants no padding: a row 101 pixels wide takes 104 bytes in memory and gives 101 here.
    for (int y = 0; y < picture.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(picture.constScanLine(y)), size_t(picture.width()));
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle image = pdf.newStream(pixels);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(picture.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(picture.height()));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    // Half a point per pixel, 18 points from the left edge.
    const double width = picture.width() / 2.0;
    const double height = picture.height() / 2.0;
    // An image fills the unit square, so the matrix holds its size and its lower left corner, with
    // y counted from the page's bottom. A picture 400 pixels high with picture_top 0 is 200 points
    // high and goes from 792 - 36 - 200 = 556 up to 756. The q and Q keep the scaling away from
    // the text that follows.
    const QByteArray draw = QByteArray("q ") + QByteArray::number(width) + " 0 0 " + QByteArray::number(height) + " 18 " +
                            QByteArray::number(792 - 36 - picture_top - height) + " cm /Im1 Do Q\n";
    QPDFObjectHandle page = simple_font_page(pdf, draw + text);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im1", image);
    page.getKey("/Resources").replaceKey("/XObject", xobjects);
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    write(pdf, path, true);
}

void write_without_to_unicode_copy(const QString &source, const QString &path) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(source).constData());
    for (QPDFObjectHandle &object : pdf.getAllObjects()) {
        if (object.isDictionary() && object.hasKey("/ToUnicode")) object.removeKey("/ToUnicode");
    }
    write(pdf, path, true);
}

void write_vector_pdf(const QString &path, const QStringList &lines) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer, so it is destroyed first and ends the document while the writer
    // still exists.
    QPainter painter(&writer);
    painter.fillRect(QRectF(60, 300, 200, 80), QColor(200, 220, 255));
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(60, 420), QPointF(500, 420));
    QPainterPath curve(QPointF(60, 500));
    curve.cubicTo(QPointF(200, 420), QPointF(300, 600), QPointF(500, 500));
    painter.drawPath(curve);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    qreal baseline = 72;
    for (const QString &line : lines) {
        painter.drawText(QPointF(72, baseline), line);
        baseline += 18;
    }
}

void write_rotated_copy(const QString &source, const QString &path, int degrees) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(source).constData());
    // False sets the rotation instead of adding to the one a page has; qpdf throws unless degrees
    // is a multiple of 90.
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages())
        page.rotatePage(degrees, false);
    write(pdf, path, true);
}

void write_broken_xref_copy(const QString &source, const QString &path) {
    QFile in(source);
    in.open(QIODevice::ReadOnly);
    QByteArray bytes = in.readAll();
    // Every offset of the table moved by 7 bytes: no entry points at its object any more.
    const qsizetype table = bytes.lastIndexOf("\nxref");
    const qsizetype trailer = bytes.indexOf("trailer", table);
    // An entry is ten digits of offset, a space, five of generation, a space and n or f. The scan
    // steps byte by byte until that shape fits, which passes over the subsection heading and the
    // free entries: 0000000015 00000 n becomes 0000000022 00000 n.
    for (qsizetype i = bytes.indexOf('\n', table + 1) + 1; i + 18 < trailer; ++i) {
        if (bytes[i + 10] == ' ' && bytes[i + 16] == ' ' && bytes[i + 17] == 'n') {
            const qlonglong offset = bytes.mid(i, 10).toLongLong() + 7;
            // Padding back to ten digits keeps the length, so trailer and the later positions stay
            // right.
            bytes.replace(i, 10, QByteArray::number(offset).rightJustified(10, '0'));
            i += 17;
        }
    }
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
}

namespace {

// Compresses the blanks, then the text. The blanks are fed in pieces of 1 MiB, so they never stand
// in memory as a whole: 2.5 MiB makes two full pieces and a half one, 0 makes none.
std::string deflate(size_t blanks, const std::string &text) {
    Pl_Buffer buffer("compressed");
    Pl_Flate flate("flate", &buffer, Pl_Flate::a_deflate);
    const std::string chunk(1 << 20, ' ');
    for (size_t written = 0; written < blanks; written += chunk.size())
        flate.write(reinterpret_cast<const unsigned char *>(chunk.data()), std::min(chunk.size(), blanks - written));
    flate.write(reinterpret_cast<const unsigned char *>(text.data()), text.size());
    flate.finish();
    const auto data = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
}

void write_with_stream(const QString &path, const std::string &stored) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = simple_font_page(pdf, QByteArray());
    page.getKey("/Contents")
        .replaceStreamData(stored, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    QPDFWriter writer(pdf, QFile::encodeName(path).constData());
    // Preserving the streams and decoding none puts the bytes into the file as given, whether or
    // not they would inflate.
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
}

}  // namespace

void write_content_bomb_pdf(const QString &path, size_t decoded_bytes) {
    // Blanks are only white space between operators, so the page stays valid and its text comes
    // after the whole run.
    write_with_stream(path, deflate(decoded_bytes, text_content({"Mario Rossi"}).toStdString()));
}

void write_truncated_stream_pdf(const QString &path) {
    std::string compressed = deflate(0, text_content({"Mario Rossi abita a Milano, via Garibaldi 12."}).toStdString());
    // Cuts off the end of the deflate data and the checksum behind it.
    compressed.resize(compressed.size() / 2);
    write_with_stream(path, compressed);
}

}  // namespace writer_pdf_fixtures
