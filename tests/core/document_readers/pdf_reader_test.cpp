/*
 * Writes small PDFs, loads them and checks the text, its structured forms and the warnings. A text
 * layer that is long enough is used directly; a shorter one sends the document to OCR, and if that
 * fails the short text is kept, or the error is passed on when there is none. A scripted engine or
 * an empty language folder makes each OCR outcome repeatable. Warnings are compared as whole
 * lists, so their wording and order are part of what is fixed here.
 */
#include "core/document_readers/pdf_reader.h"
#include "core/document_readers/pdf_reader_internal.h"

#include "base/errors.h"
#include "expect_error.h"
#include "ocr_test_support.h"
#include "pdf_fixtures.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core::document_readers {
namespace {

// Comes last in each full warning list compared below, whether or not OCR was used.
const QString kPreserveNotice = QStringLiteral(
    "Formato preservato PDF disponibile in modalita best-effort (A: overlay visuale, B: fallback "
    "riformattato).");
// Expected only where the OCR result became the document's text.
const QString kOcrNotice = QStringLiteral(
    "Il PDF è stato letto tramite riconoscimento ottico (OCR) perché non contiene testo nativo.");

class PdfReaderTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir_.filePath(name); }

    // Points the language-data lookup at an empty folder, so OCR fails for want of a language.
    void make_ocr_languages_unavailable() { QSettings().setValue("ocr/tessdata_dir", dir_.path()); }
    // Members are destroyed in reverse order, so the temporary folder goes first and the guard
    // last.
    OcrStateGuard ocr_state_;
    QTemporaryDir dir_;
};

// The two files differ by one character. At 30 the text layer is taken and OCR leaves no trace in
// the warnings, although it could not have worked; at 29 it is tried.
TEST_F(PdfReaderTest, UsesTheTextLayerFromThirtyCharactersOn) {
    make_ocr_languages_unavailable();
    const QString thirty = QStringLiteral("Contratto tra Rossi e Bianchi");  // 29 + "."
    ASSERT_EQ(thirty.size(), 29);
    pdf_fixtures::write_text_pdf(path("30.pdf"), {{thirty + "."}});
    const LoadedDocument enough = load_pdf_document(path("30.pdf"));
    EXPECT_EQ(enough.plain_text, thirty + ".");
    EXPECT_EQ(enough.warnings, QStringList{kPreserveNotice});

    // 29 characters: OCR is tried, fails, and the short text layer is kept with a notice.
    pdf_fixtures::write_text_pdf(path("29.pdf"), {{thirty}});
    const LoadedDocument fallback = load_pdf_document(path("29.pdf"));
    // The kept text is the same as the written line, and the warning names only the type of the
    // error, not its message.
    EXPECT_EQ(fallback.plain_text, thirty);
    EXPECT_EQ(fallback.warnings,
              (QStringList{"Riconoscimento ottico (OCR) non riuscito (RuntimeError); verrà usato "
                           "il testo parziale estratto.",
                           kPreserveNotice}));
    EXPECT_EQ(fallback.source_format, "pdf");
    EXPECT_EQ(fallback.source_path, path("29.pdf"));
    EXPECT_TRUE(fallback.preserve_format_supported);
}

TEST_F(PdfReaderTest, JoinsPagesAndStructuresTheText) {
    pdf_fixtures::write_text_pdf(
        path("pages.pdf"),
        {{"CONTRATTO DI LOCAZIONE"}, {}, {"Il conduttore Mario Rossi", "paga il canone."}});
    const LoadedDocument doc = load_pdf_document(path("pages.pdf"));
    // The blank middle page adds no separator of its own: one empty line stands between the first
    // and third pages.
    EXPECT_EQ(doc.plain_text,
              "CONTRATTO DI LOCAZIONE\n\nIl conduttore Mario Rossi\npaga il canone.");
    // The line in capitals becomes a heading. Lines within a paragraph keep their break, through
    // two trailing blanks in Markdown and a br element in HTML.
    EXPECT_EQ(doc.markdown_text,
              "# CONTRATTO DI LOCAZIONE\n\nIl conduttore Mario Rossi  \npaga il canone.");
    EXPECT_EQ(
        doc.rich_text_html,
        "<h1>CONTRATTO DI LOCAZIONE</h1><p>Il conduttore Mario Rossi<br/>paga il canone.</p>");
    // A blank page loses nothing, so it is not reported.
    EXPECT_EQ(doc.warnings, QStringList{kPreserveNotice});
    EXPECT_EQ(read_pdf(path("pages.pdf")), doc.plain_text);
}

TEST_F(PdfReaderTest, KeepsWordsHyphenatedAtALineEndAsWritten) {
    pdf_fixtures::write_text_pdf(path("hyphen.pdf"),
                                 {{"Il contratto firmato da Mario Ros-", "si a Milano."}});
    // The parts are not joined to "Rossi", so the text still matches the page line by line.
    EXPECT_EQ(load_pdf_document(path("hyphen.pdf")).plain_text,
              "Il contratto firmato da Mario Ros-\nsi a Milano.");
}

TEST_F(PdfReaderTest, NamesScannedPagesThatTheTextLayerLeavesOut) {
    // The last argument lists the pages that get a text layer, counted from 0, so pages 1 and 3
    // are readable. The warning counts from 1 and therefore names 2 and 4.
    pdf_fixtures::write_scanned_pdf(
        path("mixed.pdf"),
        {{"Il presente contratto di locazione è stipulato tra le parti."},
         {"Pagina scansionata con Luigi Verdi"},
         {"Seconda pagina con testo nativo."},
         {"Altra scansione"}},
        {0, 2});
    const LoadedDocument doc = load_pdf_document(path("mixed.pdf"));
    // The first page alone passes 30 characters, so the document is not sent to OCR and the
    // scanned pages are only reported.
    EXPECT_EQ(doc.plain_text,
              "Il presente contratto di locazione è stipulato tra le parti.\n\n"
              "Seconda pagina con testo nativo.");
    EXPECT_EQ(doc.warnings,
              (QStringList{"Pagine senza testo nativo, non lette: 2, 4. Il loro contenuto manca "
                           "dal testo estratto.",
                           kPreserveNotice}));
}

// Unlike the 29-character file, a scan has no text to fall back on, so the caller gets the OCR
// error itself and not an empty document.
TEST_F(PdfReaderTest, BlankTextLayerAndFailingOcrRaiseTheOcrError) {
    make_ocr_languages_unavailable();
    pdf_fixtures::write_scanned_pdf(path("scan.pdf"), {{"Mario Rossi"}});
    EXPECT_EQ(test_support::error_message<base::RuntimeError>(
                  [&] { load_pdf_document(path("scan.pdf")); }),
              "Nessuna lingua OCR disponibile. Completa il setup dei file traineddata prima "
              "di usare l'OCR.");
}

TEST_F(PdfReaderTest, ZeroPagesOrOcrThatReadsNothingGiveAnEmptyDocument) {
    // The script succeeds but prints only a blank, a line feed and a form feed, which must count
    // as no text.
    QSettings().setValue("ocr/tesseract_cmd", write_fake_engine(dir_.path(), "printf ' \\n\\f'\n"));
    install_user_ocr_languages({"ita"});
    pdf_fixtures::write_zero_page_pdf(path("zero.pdf"));
    pdf_fixtures::write_text_pdf(path("blank.pdf"), {{}, {}});
    // With no pages there is nothing to recognise, yet the result and both notices are the same as
    // for pages on which OCR finds nothing.
    for (const char *name : {"zero.pdf", "blank.pdf"}) {
        const LoadedDocument doc = load_pdf_document(path(name));
        EXPECT_EQ(doc.plain_text, "") << name;
        EXPECT_EQ(doc.markdown_text, "") << name;
        EXPECT_EQ(doc.rich_text_html, "") << name;
        EXPECT_EQ(doc.warnings, (QStringList{kOcrNotice, kPreserveNotice})) << name;
    }
}

// Each page starts a new engine process, so the script keeps its call count in a file beside
// itself. Calls 1 and 2 print a line and call 3 exits with an error.
TEST_F(PdfReaderTest, OcrFailingOnALaterPageDropsThePagesAlreadyRead) {
    // Reads pages 1 and 2, fails on page 3.
    QSettings().setValue("ocr/tesseract_cmd",
                         write_fake_engine(dir_.path(),
                                           "n=$(cat \"$0.count\" 2>/dev/null || echo 0)\n"
                                           "n=$((n+1)); echo $n > \"$0.count\"\n"
                                           "[ $n -ge 3 ] && { echo rotto >&2; exit 1; }\n"
                                           "echo Pagina letta $n\n"));
    install_user_ocr_languages({"ita"});
    pdf_fixtures::write_text_pdf(path("short.pdf"), {{"12"}, {}, {}});
    const LoadedDocument doc = load_pdf_document(path("short.pdf"));
    // The text layer "12" comes back, not the two pages the engine had read: OCR output is used
    // for the whole document or not at all.
    EXPECT_EQ(doc.plain_text, "12");
    EXPECT_EQ(doc.warnings[0],
              "Riconoscimento ottico (OCR) non riuscito (RuntimeError); verrà usato il testo "
              "parziale estratto.");

    // The counter stands at 3 by now. Without this the next document would fail on its first page
    // and no longer show a failure after pages had been read.
    QFile::remove(dir_.filePath("engine.sh.count"));
    pdf_fixtures::write_text_pdf(path("blank.pdf"), {{}, {}, {}});
    EXPECT_THROW(load_pdf_document(path("blank.pdf")), base::RuntimeError);
}

TEST_F(PdfReaderTest, FilesThatCannotBeOpenedFailWithTheirReason) {
    EXPECT_THROW(load_pdf_document(path("missing.pdf")), base::FileNotFoundError);
    // A folder exists but cannot be read as a file, so it is reported differently from a path that
    // is not there.
    EXPECT_THROW(load_pdf_document(dir_.path()), base::OSError);
    QFile text(path("text.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text, no PDF\n");
    // Closing writes out the buffered bytes; the loader opens the file by its path and could
    // otherwise see it empty.
    text.close();
    EXPECT_THROW(load_pdf_document(path("text.pdf")), base::ValueError);
    QFile empty(path("empty.pdf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_THROW(load_pdf_document(path("empty.pdf")), base::ValueError);

    // The sentence has 38 characters, enough for the text layer to be used without OCR.
    pdf_fixtures::write_text_pdf(path("plain.pdf"), {{"Dati riservati di Mario Rossi, Milano."}});
    // A password needed to open the file gives a permission error, which callers can tell apart
    // from a damaged or foreign file.
    pdf_fixtures::write_encrypted_copy(path("plain.pdf"), path("locked.pdf"), "segreta");
    EXPECT_THROW(load_pdf_document(path("locked.pdf")), base::PermissionError);
    // An owner password alone does not stop reading.
    pdf_fixtures::write_encrypted_copy(path("plain.pdf"), path("owner.pdf"), "");
    EXPECT_EQ(load_pdf_document(path("owner.pdf")).plain_text,
              "Dati riservati di Mario Rossi, Milano.");
}

TEST_F(PdfReaderTest, ReadsScannedPagesByOcr) {
    REQUIRE_OCR_ENGINE();
    // The fixture sets no working languages, so the test chooses the one its pages are written in.
    QSettings().setValue("languages/working", QStringList{"it"});
    pdf_fixtures::write_scanned_pdf(path("scan.pdf"), {{"Il signor Mario Rossi abita a Milano."},
                                                       {"Il canone mensile è di 800 euro."}});
    const LoadedDocument doc = load_pdf_document(path("scan.pdf"));
    // Fragments are compared because recognised text may vary in spacing and line breaks; the
    // warnings do not depend on that and are compared exactly.
    EXPECT_TRUE(doc.plain_text.contains("Mario Rossi")) << doc.plain_text.toStdString();
    EXPECT_TRUE(doc.plain_text.contains("800 euro")) << doc.plain_text.toStdString();
    EXPECT_TRUE(doc.plain_text.contains("\n\n"));  // one block per page at least
    EXPECT_EQ(doc.warnings, (QStringList{kOcrNotice, kPreserveNotice}));
}

}  // namespace
}  // namespace core::document_readers
