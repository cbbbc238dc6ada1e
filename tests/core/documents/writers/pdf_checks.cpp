/*
 * Reads a written PDF back through QtPdf and through the command-line programs of Poppler, qpdf
 * and Tesseract, so that tests can compare several independent views of it. Each function opens
 * the file afresh and keeps no state between calls. Positions are in points from the top-left
 * corner of the page, and page numbers passed in start at 0.
 */
#include "pdf_checks.h"

#include "external_tools.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdf_checks {

QString qtpdf_text(const QString &path) {
    QPdfDocument document;
    // A file that does not load gives the empty text, the same answer as a PDF without text.
    if (document.load(path) != QPdfDocument::Error::None) return QString();
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages.append(document.getAllText(page).text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return pages.join(u'\n');
}

bool pdftotext_available() { return !external_tools::find_tool("pdftotext").isEmpty(); }

QString poppler_text(const QString &path) {
    return external_tools::run_tool("pdftotext", {path, "-"}).output;
}

// Uses QProcess directly because run_tool decodes the output as UTF-8, which would alter the
// binary bytes in such a dump.
QByteArray qdf_dump(const QString &path) {
    QProcess process;
    process.start("qpdf", {"--qdf", "--object-streams=disable", path, "-"});
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return process.readAllStandardOutput();
}

bool qpdf_check(const QString &path, QString *report) {
    const auto run = external_tools::run_tool("qpdf", {"--check", path});
    if (report != nullptr) *report = run.output + run.errors;
    // qpdf exits with 3 for warnings and 2 for errors, so 0 means neither.
    return run.exit_code == 0;
}

QList<QSizeF> page_sizes(const QString &path) {
    QPdfDocument document;
    document.load(path);
    QList<QSizeF> sizes;
    for (int page = 0; page < document.pageCount(); ++page) sizes.append(document.pagePointSize(page));
    return sizes;
}

double white_fraction(const QString &path, int page, const QRectF &box) {
    QPdfDocument document;
    document.load(path);
    const QSizeF size = document.pagePointSize(page);
    // Two pixels per point: a box at (72, 100) of 50 by 10 points covers 100 by 20 pixels from
    // (144, 200).
    const QImage rendered = document.render(page, (size * 2).toSize());
    QImage image(rendered.size(), QImage::Format_RGB32);
    // The rendered page may have a transparent background, so it is drawn over white before pixels
    // are counted.
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, rendered);
    // Rounded outwards to whole pixels, then cut to the image so that pixel() stays in range.
    const QRect pixels = QRectF(box.topLeft() * 2, box.size() * 2).toAlignedRect() & image.rect();
    int white = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) white += qGray(image.pixel(x, y)) >= 245;
    // A box wholly off the page gives 0, which cannot be taken for a blank area.
    return pixels.isEmpty() ? 0 : double(white) / (pixels.width() * pixels.height());
}

QRectF text_box(const QString &path, int page, const QString &text) {
    QPdfDocument document;
    document.load(path);
    const QString all = document.getAllText(page).text();
    const qsizetype start = all.indexOf(text);
    if (start < 0) return QRectF();
    // The position found in the extracted text serves as the character index of the selection, so
    // both must come from the same page.
    return document.getSelectionAtIndex(page, int(start), int(text.size())).boundingRectangle();
}

QRectF poppler_word_box(const QString &path, const QString &word) {
    const auto run = external_tools::run_tool("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"});
    // The first four groups are the corners of the box and the fifth is the word itself.
    static const QRegularExpression line(
        R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    auto matches = line.globalMatch(run.output);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.captured(5).startsWith(word))
            return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                          QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
    }
    return QRectF();
}

bool page_ocr_available() {
    return !external_tools::find_tool("pdftoppm").isEmpty() && !external_tools::find_tool("tesseract").isEmpty();
}

QString ocr_of_pages(const QString &path) {
    QTemporaryDir dir;
    if (external_tools::run_tool("pdftoppm", {"-r", "150", "-png", path, dir.filePath("page")}).exit_code != 0)
        return QString();
    QStringList texts;
    // pdftoppm pads page numbers with zeros to equal width, so order by name is page order.
    for (const QString &picture : QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name))
        texts.append(external_tools::run_tool("tesseract", {dir.filePath(picture), "-", "-l", "ita+eng"}).output);
    return texts.join(u'\n');
}

}  // namespace pdf_checks
