/*
 * Builds small PDFs in a temporary directory and checks how they are judged and rewritten: which
 * strategy is picked, whether a page shows anything, and what the stream writer replaces and
 * counts. The pages come from QPdfWriter or from fixture helpers, some of which take raw content
 * streams. A source has to be complete on disk before the function under test opens it, so
 * painters and files are closed first.
 */
#include "core/documents/writers/pdf_strategy_detector.h"
#include "core/documents/writers/pdf_stream_writer.h"
#include "core/documents/writers/pdf_visible_content.h"

#include "../readers/pdf_fixtures.h"
#include "../readers/qstring_printer.h"
#include "base/errors.h"
#include "pdf_checks.h"
#include "writer_pdf_fixtures.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core::documents::writers {
namespace {

class PdfInspectionTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }

    // A page with `characters` letters of text over an image covering `image_share` of it.
    QString page_with(int characters, double image_share) {
        const QString file = path(QStringLiteral("page_%1_%2.pdf").arg(characters).arg(image_share));
        QPdfWriter writer(file);
        // At 72 dpi one painter unit is one point, so the page size in points can be used below as
        // it is.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer and so destroyed before it on return, which completes the file
        // for the caller.
        QPainter painter(&writer);
        if (image_share > 0) {
            QImage image(20, 20, QImage::Format_RGB32);
            image.fill(Qt::gray);
            const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Point);
            painter.drawImage(QRectF(0, 0, page.width(), page.height() * image_share), image);
        }
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(8);
        painter.setFont(font);
        // 501 letters make five lines of 100 and a sixth of one; zero letters draw no line at all.
        for (int line = 0; line * 100 < characters; ++line)
            painter.drawText(QPointF(20, 20 + 10 * line), QString(std::min(100, characters - line * 100), u'x'));
        return file;
    }

    QTemporaryDir dir_;
};

TEST_F(PdfInspectionTest, DetectionLooksAtTheFirstPageAlone) {
    pdf_fixtures::write_zero_page_pdf(path("zero.pdf"));
    // A document without pages and a file that does not exist both fall back to the overlay,
    // without an exception.
    EXPECT_EQ(detect_pdf_strategy(path("zero.pdf")), QStringLiteral("visual-overlay"));
    EXPECT_EQ(detect_pdf_strategy(path("missing.pdf")), QStringLiteral("visual-overlay"));
    EXPECT_EQ(detect_pdf_strategy(page_with(501, 1.0)), QStringLiteral("stream-replacement"));
    EXPECT_EQ(detect_pdf_strategy(page_with(500, 0)), QStringLiteral("stream-replacement"));
    // Without text the image decides, and the limit is strict: 0.51 of the page leads to the
    // overlay, 0.5 does not.
    EXPECT_EQ(detect_pdf_strategy(page_with(0, 0.51)), QStringLiteral("visual-overlay"));
    EXPECT_EQ(detect_pdf_strategy(page_with(0, 0.5)), QStringLiteral("stream-replacement"));
    pdf_fixtures::write_scanned_pdf(path("cover.pdf"), {{"Copertina"}, {"Pagina scansionata"}}, {0});
    EXPECT_EQ(detect_pdf_strategy(path("cover.pdf")), QStringLiteral("stream-replacement"));
}

TEST_F(PdfInspectionTest, VisibleContentIsTextImagesOrDrawings) {
    QPdfWriter writer(path("rect.pdf"));
    {
        // The block ends the painter, and so completes the file, before it is read; the writer
        // itself lives until the end of the test.
        QPainter painter(&writer);
        painter.fillRect(QRectF(100, 100, 500, 300), Qt::blue);
    }
    EXPECT_TRUE(_pdf_has_visible_content(path("rect.pdf")));
    writer_pdf_fixtures::write_simple_font_pdf(path("blank_text.pdf"), {"BT /F1 12 Tf 72 720 Td (   ) Tj T* ( ) Tj ET\n"});
    EXPECT_FALSE(_pdf_has_visible_content(path("blank_text.pdf")));
    // The path is built but ended by n, which neither strokes nor fills, so nothing is drawn.
    writer_pdf_fixtures::write_simple_font_pdf(path("empty.pdf"), {"q 1 0 0 1 0 0 cm 10 10 m 20 20 l n Q\n"});
    EXPECT_FALSE(_pdf_has_visible_content(path("empty.pdf")));
    pdf_fixtures::write_scanned_pdf(path("scan.pdf"), {{"Scansione"}});
    EXPECT_TRUE(_pdf_has_visible_content(path("scan.pdf")));
    EXPECT_FALSE(_pdf_has_visible_content(path("missing.pdf")));
}

TEST_F(PdfInspectionTest, StreamWriterCountsEveryOccurrenceAndChainsTriples) {
    // Two streams on the first page (a /Contents array) and one on the second.
    writer_pdf_fixtures::write_simple_font_pdf(
        path("source.pdf"),
        {"BT /F1 12 Tf 72 720 Td (Rossi e Rossi) Tj 0 -18 Td [(Ros) -20 (si) 10 ( con Niccol\xF2)] TJ ET\n",
         "BT /F1 12 Tf 72 720 Td (Firma: Rossi) Tj ET\n"},
        true);
    // Triples run in order, each over the result of the one before, so Rossi turns into Bianchini
    // and then into Verdi, and both steps count. The third Rossi is split by a kerning number into
    // (Ros) and (si) and must still be found. An empty alias deletes the original: "Firma: Rossi"
    // ends as ": Verdi".
    const MappingTriples mappings{{"PERSON", "Rossi", "Bianchini"},
                                  {"PERSON", "Bianchini", "Verdi"},
                                  {"PERSON", QString::fromUtf8("Niccolò"), QString::fromUtf8("Jacopo")},
                                  {"PERSON", "Firma", ""}};
    const auto result = write_anonymized_pdf_stream(path("source.pdf"), path("out.pdf"), mappings);
    EXPECT_EQ(result.strategy, QStringLiteral("stream-replacement"));
    EXPECT_EQ(result.destination, path("out.pdf"));
    // Four Rossi, each then rewritten again as Verdi, one Niccolò and one removal.
    EXPECT_EQ(result.replaced_count, 10);
    EXPECT_TRUE(pdf_checks::qpdf_check(path("out.pdf")));
    const QString text = pdf_checks::qtpdf_text(path("out.pdf")).simplified();
    EXPECT_EQ(text, QStringLiteral("Verdi e Verdi Verdi con Jacopo : Verdi"));
}

TEST_F(PdfInspectionTest, StreamWriterFailuresNameTheSource) {
    QFile text(path("text.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a PDF");
    text.close();
    for (const auto &[source, output] : {std::pair{path("text.pdf"), path("out.pdf")},
                                         std::pair{path("missing.pdf"), path("out.pdf")}}) {
        try {
            write_anonymized_pdf_stream(source, output, {});
            ADD_FAILURE() << "no error for " << source.toStdString();
        } catch (const base::RuntimeError &error) {
            EXPECT_TRUE(error.message().startsWith("Failed to process PDF at " + source + ": "))
                << error.message().toStdString();
        }
    }
    writer_pdf_fixtures::write_simple_font_pdf(path("good.pdf"), {"BT ET\n"});
    // The source is a valid PDF here, so the error comes from the destination, whose folder does
    // not exist.
    EXPECT_THROW(write_anonymized_pdf_stream(path("good.pdf"), path("no/such/folder/out.pdf"), {}), base::RuntimeError);
    EXPECT_EQ(write_anonymized_pdf_stream(path("good.pdf"), path("copy.pdf"), {}).replaced_count, 0);
}

}  // namespace
}  // namespace core::documents::writers
