// Which pages the PDF reader reads: each page object once, however often the page tree lists
// it, and no more than the configured number of pages.

#include "core/documents/readers/pdf_reader_pages.h"
#include "core/documents/readers/pdf_reader.h"
#include "core/documents/readers/pdf_reader_internal.h"

#include "config/settings.h"
#include "ocr_test_support.h"
#include "peak_memory.h"
#include "qstring_printer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace core::documents::readers {
namespace {

// A PDF written byte by byte, so that its page tree is exactly as given: `pages` are the
// distinct page objects (a text, or "" for a page that only shows a black box), `listing` the
// indices of `pages` that the tree's /Kids names, in order and with repeats.
QByteArray pdf_listing(const QStringList &pages, const std::vector<int> &listing) {
    QList<QByteArray> objects;
    QByteArray kids;
    for (int index : listing) kids += QByteArray::number(4 + 2 * index) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " +
                   QByteArray::number(qsizetype(listing.size())) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QByteArray content =
            pages[i].isEmpty() ? QByteArray("0 0 0 rg 20 20 200 100 re f")
                               : "BT /F1 14 Tf 20 100 Td (" + pages[i].toLatin1() + ") Tj ET";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font "
                   "<< /F1 3 0 R >> >> /Contents " +
                       QByteArray::number(5 + 2 * i) + " 0 R >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                       content + "\nendstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

class PdfPagesTest : public ::testing::Test {
protected:
    QString write(const char *name, const QByteArray &bytes) {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    OcrStateGuard ocr_state_;
    QTemporaryDir dir_;
};

// 20,000 listings of one text page took 32 s and 1.4 GB; 100,000 ran past 90 s.
TEST_F(PdfPagesTest, ATextPageListedManyTimesIsReadOnce) {
    const QString path = write(
        "repeated.pdf", pdf_listing({"Il conduttore Mario Rossi paga l affitto di marzo"},
                                    std::vector<int>(100000, 0)));
    QElapsedTimer clock;
    clock.start();
    const PeakMemoryGrowth memory;
    const LoadedDocument doc = load_pdf_document(path);
    EXPECT_LT(clock.elapsed(), 10000);
    if (memory.available()) EXPECT_LT(memory.megabytes(), 200);
    EXPECT_EQ(doc.plain_text, "Il conduttore Mario Rossi paga l affitto di marzo");
    EXPECT_EQ(doc.warnings.first(),
              "Il PDF elenca le stesse pagine più volte (99999 voci ripetute): ogni pagina è "
              "stata letta una volta.");
}

// One scanned page listed 1,000 times took six minutes of OCR.
TEST_F(PdfPagesTest, AScannedPageListedManyTimesIsRecognisedOnce) {
    const QString calls = dir_.filePath("calls");
    QSettings().setValue("ocr/tesseract_cmd",
                         write_fake_engine(dir_.path(), "echo x >> '" + calls.toUtf8() +
                                                            "'\nprintf 'pagina letta'\n"));
    install_user_ocr_languages({"ita"});
    const QString path = write("scan.pdf", pdf_listing({""}, std::vector<int>(1000, 0)));
    const LoadedDocument doc = load_pdf_document(path);
    EXPECT_EQ(doc.plain_text, "pagina letta");
    QFile file(calls);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "x\n");
}

TEST_F(PdfPagesTest, OrderIsTheTreesAndOnlyRepeatsAreDropped) {
    const QString path =
        write("three.pdf", pdf_listing({"uno", "due", "tre"}, {0, 1, 0, 2, 1}));
    const PageSelection all = select_pages(path, 5, 0);
    EXPECT_EQ(all.pages, (QList<int>{0, 1, 3}));
    EXPECT_EQ(all.repeated, 2);
    EXPECT_EQ(all.over_limit, 0);
    const PageSelection capped = select_pages(path, 5, 2);
    EXPECT_EQ(capped.pages, (QList<int>{0, 1}));
    EXPECT_EQ(capped.over_limit, 1);
    // A count that is not the tree's: every page is taken for distinct.
    EXPECT_EQ(select_pages(path, 4, 0).pages, (QList<int>{0, 1, 2, 3}));
}

TEST_F(PdfPagesTest, PagesPastTheConfiguredLimitAreNamedInAWarning) {
    qputenv("PDF_MAX_PAGES", "2");
    config::reload_config();
    const QString path = write(
        "long.pdf", pdf_listing({"Prima pagina con il nome di Mario Rossi",
                                 "Seconda pagina con il nome di Anna Bianchi",
                                 "Terza pagina con il nome di Luca Verdi"},
                                {0, 1, 2}));
    const LoadedDocument doc = load_pdf_document(path);
    qunsetenv("PDF_MAX_PAGES");
    config::reload_config();
    EXPECT_TRUE(doc.plain_text.contains("Anna Bianchi"));
    EXPECT_FALSE(doc.plain_text.contains("Luca Verdi"));
    EXPECT_TRUE(doc.warnings.contains(
        "Il PDF ha più di 2 pagine: lette le prime 2 (limite PDF_MAX_PAGES), il contenuto delle "
        "altre 1 manca dal testo estratto."))
        << doc.warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace core::documents::readers
