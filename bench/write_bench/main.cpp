// Reads a 50-page text PDF, then writes an anonymized copy of it by each strategy, and prints
// pages per second.
// The source draws its text with a simple font, so that every strategy, the stream replacement
// included, has its originals to replace on every page. Then "auto" on a scan of a few pages,
// which the overlay reads by OCR (and the check reads again): the cost of a page of pictures.
//
// Usage: write_bench [--pages 50] [--runs 3] [--scan-pages 3]

#include "core/documents/readers/document_models.h"
#include "core/documents/readers/pdf_reader.h"
#include "core/documents/writers/pdf_writer.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>

namespace {

using core::documents::readers::AnonymizedDocument;
using core::documents::readers::OutputMode;

// One page of 40 lines of Helvetica text in WinAnsi encoding, each naming a person and a town.
std::string page_content(int page) {
    // TL sets the 17-point step that T* moves down after each line, so the last baseline is 760 -
    // 39 * 17 = 97, still on the page. The text has no parentheses or backslashes, which would
    // need escaping inside a PDF string. The names must stay identical to the originals in main's
    // mappings.
    std::string content = "BT /F1 10 Tf 50 760 Td 17 TL\n";
    for (int line = 0; line < 40; ++line)
        content += "(Pagina " + std::to_string(page + 1) + ": Mario Rossi abita a Milano, via Garibaldi " +
                   std::to_string(line + 1) + ", e lavora con Anna Bianchi.) Tj T*\n";
    return content + "ET\n";
}

// Builds the PDF object by object, which fixes the font and the encoding of the text exactly.
void write_source(const QString &path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    // As an indirect object the font is stored once and the pages refer to it.
    fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    QPDFPageDocumentHelper helper(pdf);
    for (int page = 0; page < pages; ++page) {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        // A4 in points; write_scan uses the same size.
        dict.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 595, 842)));
        dict.replaceKey("/Resources", resources);
        dict.replaceKey("/Contents", pdf.newStream(page_content(page)));
        // The false appends the page at the end, so the page order follows the numbers in the
        // text.
        helper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
    }
    QPDFWriter writer(pdf, QFile::encodeName(path).constData());
    writer.write();
}

// Pages that are only a picture of 40 lines like those above, as a scanner gives them.
void write_scan(const QString &path, int pages) {
    // The file is complete only on return: the painter, declared after the writer, is destroyed
    // first and finishes the document.
    QPdfWriter writer(path);
    // At 72 dpi one painter unit is one point, so the 595 by 842 rectangle below fills the page.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer begins with a page already open; a call for page 0 too would leave a blank
        // page in front.
        if (page > 0) writer.newPage();
        QImage scan(1190, 1684, QImage::Format_RGB32);  // 144 dpi
        scan.fill(Qt::white);
        QPainter ink(&scan);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        ink.setFont(font);
        // Baselines run from 80 to 80 + 39 * 38 = 1562, inside the image's 1684 rows.
        for (int line = 0; line < 40; ++line)
            ink.drawText(60, 80 + line * 38, QStringLiteral("Mario Rossi abita a Milano, via Garibaldi %1.").arg(line + 1));
        // Drawing on the image has to end before the other painter reads it.
        ink.end();
        painter.drawImage(QRectF(0, 0, 595, 842), scan);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // Qt picks its platform when the application object is built, so this comes first. It lets the
    // benchmark run without a display, while a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"pages", "Pages of the source PDF.", "n", "50"});
    parser.addOption({"runs", "Runs per strategy; the best is kept.", "n", "3"});
    parser.addOption({"scan-pages", "Pages of the scan read by OCR (0: none).", "n", "3"});
    parser.addHelpOption();
    parser.process(app);
    const int pages = parser.value("pages").toInt();
    const int runs = parser.value("runs").toInt();

    // The folder and the PDFs in it are deleted when main returns.
    QTemporaryDir dir;
    const QString source = dir.filePath("source.pdf");
    write_source(source, pages);
    // Type, original, replacement. The originals have to occur literally in the generated pages,
    // or there is nothing to replace and the timings lose their meaning.
    const std::vector<core::anonymization::Mapping> mappings{
        {"PERSON", "Mario Rossi", "Luca Ferri"},
        {"PERSON", "Anna Bianchi", "Sara Neri"},
        {"LOCATION", "Milano", "Torino"}};
    const QString text = QStringLiteral("Luca Ferri abita a Torino e lavora con Sara Neri.");
    const AnonymizedDocument anonymized(text, text, QString(), std::nullopt, {OutputMode::PLAIN});
    std::printf("%d-page text PDF, %zu mapping triples, best of %d runs\n", pages, mappings.size(), runs);
    // Zero means no run yet. Runs of 0.8, 0.6 and 0.7 s leave 0.6, which for 50 pages prints 83.3
    // pages/s. The fastest run is the one least disturbed by other load.
    double best_read = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        core::documents::readers::load_pdf_document(source);
        const double seconds = timer.nsecsElapsed() / 1e9;
        best_read = best_read == 0 ? seconds : std::min(best_read, seconds);
    }
    std::printf("%-20s %8.1f pages/s  (%.2f s)\n", "reader", pages / best_read, best_read);
    for (const char *strategy : {"stream-replacement", "visual-overlay", "remove-overlay", "char-scrambler"}) {
        double best = 0;
        // Holds the count of the last run, not a sum over the runs. For comparison, 50 source
        // pages hold 50 * 40 * 3 = 6,000 occurrences of the originals.
        int count = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            count = core::documents::writers::write_anonymized_pdf(
                        source, anonymized, dir.filePath("out.pdf"), mappings,
                        QString::fromLatin1(strategy))
                        .replaced_count;
            const double seconds = timer.nsecsElapsed() / 1e9;
            best = best == 0 ? seconds : std::min(best, seconds);
        }
        std::printf("%-20s %8.1f pages/s  (%.2f s, %d replacements)\n", strategy, pages / best, best, count);
    }

    // Text that is not a number also converts to 0 and so skips the scan.
    const int scan_pages = parser.value("scan-pages").toInt();
    if (scan_pages <= 0) return 0;
    const QString scan = dir.filePath("scan.pdf");
    write_scan(scan, scan_pages);
    QElapsedTimer timer;
    timer.start();
    // Measured once, whatever --runs says. The scan's lines name Mario Rossi and Milano but not
    // Anna Bianchi, so one triple has nothing to match there.
    const auto result = core::documents::writers::write_anonymized_pdf(
        scan, anonymized, dir.filePath("scan_out.pdf"), mappings, QStringLiteral("auto"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Prints the strategy reported in the result, since "auto" was what was asked for.
    std::printf("%d-page scan, auto: %s, %.2f s a page (%d replacements)\n", scan_pages,
                qUtf8Printable(result.strategy), seconds / scan_pages, result.replaced_count);
    return 0;
}
