#include "core/documents/readers/pdf_reader.h"
#include "core/documents/readers/pdf_reader_internal.h"
#include "core/documents/readers/pdf_reader_pictures.h"
#include "core/documents/readers/pdf_reader_text_quality.h"

#include "../writers/writer_pdf_fixtures.h"

#include "base/errors.h"
#include "expect_error.h"
#include "ocr_test_support.h"
#include "pdf_fixtures.h"
#include "peak_memory.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace core::documents::readers {
namespace {

constexpr char kPreserveNotice[] =
    "Formato preservato PDF disponibile in modalita best-effort (A: overlay visuale, B: fallback "
    "riformattato).";
constexpr char kOcrNotice[] =
    "Il PDF è stato letto tramite riconoscimento ottico (OCR) perché non contiene testo nativo.";

class PdfReaderTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir_.filePath(name); }

    // Points the language-data lookup at an empty folder, so OCR fails for want of a language.
    void make_ocr_languages_unavailable() { QSettings().setValue("ocr/tessdata_dir", dir_.path()); }
    OcrStateGuard ocr_state_;
    QTemporaryDir dir_;
};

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
    EXPECT_EQ(doc.plain_text,
              "CONTRATTO DI LOCAZIONE\n\nIl conduttore Mario Rossi\npaga il canone.");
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
    EXPECT_EQ(load_pdf_document(path("hyphen.pdf")).plain_text,
              "Il contratto firmato da Mario Ros-\nsi a Milano.");
}

// The scanned pages of a text PDF were only named in a warning: the names they alone hold
// never reached detection.
TEST_F(PdfReaderTest, ReadsTheScannedPagesOfATextPdfByOcrInPageOrder) {
    pdf_fixtures::write_scanned_pdf(
        path("mixed.pdf"),
        {{"Il presente contratto di locazione è stipulato tra le parti."},
         {"Pagina scansionata con Luigi Verdi"},
         {"Seconda pagina con testo nativo."},
         {"Altra scansione"}},
        {0, 2});
    const QString native =
        "Il presente contratto di locazione è stipulato tra le parti.\n\n"
        "Seconda pagina con testo nativo.";

    // Without OCR languages the pages are named as not read, with the reason.
    make_ocr_languages_unavailable();
    const LoadedDocument unread = load_pdf_document(path("mixed.pdf"));
    EXPECT_EQ(unread.plain_text, native);
    EXPECT_EQ(unread.warnings,
              (QStringList{"Pagine senza testo nativo, non lette: 2, 4. Il loro contenuto manca "
                           "dal testo estratto.",
                           "Riconoscimento ottico (OCR) non riuscito (RuntimeError); verrà usato "
                           "il testo parziale estratto.",
                           kPreserveNotice}));

    QSettings().remove("ocr");
    QSettings().setValue("ocr/tesseract_cmd", write_fake_engine(dir_.path(), "printf letto\n"));
    install_user_ocr_languages({"ita"});
    const LoadedDocument doc = load_pdf_document(path("mixed.pdf"));
    EXPECT_EQ(doc.plain_text,
              "Il presente contratto di locazione è stipulato tra le parti.\n\nletto\n\n"
              "Seconda pagina con testo nativo.\n\nletto");
    EXPECT_EQ(doc.warnings,
              (QStringList{"Pagine senza testo nativo, lette tramite riconoscimento ottico (OCR): "
                           "2, 4.",
                           kPreserveNotice}));
}

// A picture on a text page (a scanned signature, a photo of an identity card) was never read.
// Rules and small logos are not worth a recognition.
TEST_F(PdfReaderTest, ReadsThePicturesOfTextPagesAfterTheirText) {
    const QString native = "Il presente contratto di locazione è stipulato tra le parti.";
    const QString failure =
        "Riconoscimento ottico (OCR) non riuscito (RuntimeError); verrà usato il testo parziale "
        "estratto.";
    const QString unread = "Immagini nelle pagine 1 non lette: il testo che mostrano manca dal "
                           "testo estratto.";
    struct Case {
        const char *name;
        QRectF picture;
        bool engine_answers;
        QString text;
        QStringList warnings;
    };
    const QRectF signature(72, 300, 200, 40);
    for (const Case &c : {
             Case{"signature", signature, true, native + "\n\nletto", {kPreserveNotice}},
             Case{"rule", QRectF(72, 300, 400, 2), false, native, {kPreserveNotice}},
             Case{"logo", QRectF(500, 20, 18, 18), false, native, {kPreserveNotice}},
             Case{"unread", signature, false, native, {unread, failure, kPreserveNotice}},
         }) {
        QSettings().remove("ocr");
        if (c.engine_answers) {
            QSettings().setValue("ocr/tesseract_cmd", write_fake_engine(dir_.path(), "printf letto\n"));
            install_user_ocr_languages({"ita"});
        } else {
            make_ocr_languages_unavailable();
        }
        const QString file = path(c.name) + QStringLiteral(".pdf");
        pdf_fixtures::write_text_and_picture_pdf(file, {native}, {"Firmato: Luigi Verdi"}, c.picture);
        const LoadedDocument doc = load_pdf_document(file);
        EXPECT_EQ(doc.plain_text, c.text) << c.name;
        EXPECT_EQ(doc.warnings, c.warnings) << c.name;
    }
}

// The picture is cut from the page as shown: a turned page shows it elsewhere.
TEST_F(PdfReaderTest, PictureBoxesAreWhereTheRenderedPageShowsThem) {
    pdf_fixtures::write_text_and_picture_pdf(path("upright.pdf"), {"Testo"}, {"Luigi Verdi"},
                                             QRectF(72, 200, 300, 60));
    writer_pdf_fixtures::write_rotated_copy(path("upright.pdf"), path("turned.pdf"), 90);
    const double width = 595.276;
    const double height = 841.89;
    struct Case {
        const char *name;
        QRectF expected;
    };
    for (const Case &c :
         {Case{"upright.pdf", QRectF(72 / width, 200 / height, 300 / width, 60 / height)},
          // Turned clockwise: the page's left edge is now its top.
          Case{"turned.pdf", QRectF((height - 260) / height, 72 / width, 60 / height, 300 / width)}}) {
        const QList<QRectF> boxes = picture_boxes(path(c.name), 1, {0}).value(0);
        ASSERT_EQ(boxes.size(), 1) << c.name;
        for (const auto &[found, wanted] :
             {std::pair{boxes[0].left(), c.expected.left()}, std::pair{boxes[0].top(), c.expected.top()},
              std::pair{boxes[0].width(), c.expected.width()},
              std::pair{boxes[0].height(), c.expected.height()}})
            EXPECT_NEAR(found, wanted, 0.01) << c.name;
    }
}

// What only a scan or a picture shows reaches the text that detection reads.
TEST_F(PdfReaderTest, ReadsTheNamesThatOnlyScansAndPicturesShow) {
    REQUIRE_OCR_ENGINE();
    QSettings().setValue("languages/working", QStringList{"it"});
    const QString native = "Il presente contratto di locazione è stipulato tra le parti.";
    pdf_fixtures::write_scanned_pdf(path("scan.pdf"),
                                    {{native}, {"Il conduttore Luigi Verdi", "RSSMRA85T10A562S"}}, {0});
    pdf_fixtures::write_text_and_picture_pdf(path("picture.pdf"), {native}, {"Firmato: Luigi Verdi"},
                                             QRectF(72, 300, 220, 40));
    for (const char *name : {"scan.pdf", "picture.pdf"}) {
        const QString text = load_pdf_document(path(name)).plain_text;
        EXPECT_TRUE(text.startsWith(native + "\n\n")) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("Luigi Verdi")) << name << ": " << text.toStdString();
    }
    EXPECT_TRUE(load_pdf_document(path("scan.pdf")).plain_text.contains("RSSMRA85T10A562S"));
}

TEST_F(PdfReaderTest, BlankTextLayerAndFailingOcrRaiseTheOcrError) {
    make_ocr_languages_unavailable();
    pdf_fixtures::write_scanned_pdf(path("scan.pdf"), {{"Mario Rossi"}});
    EXPECT_EQ(test_support::error_message<base::RuntimeError>(
                  [&] { load_pdf_document(path("scan.pdf")); }),
              "Nessuna lingua OCR disponibile. Completa il setup dei file traineddata prima "
              "di usare l'OCR.");
}

TEST_F(PdfReaderTest, OcrThatReadsNothingGivesAnEmptyDocument) {
    QSettings().setValue("ocr/tesseract_cmd", write_fake_engine(dir_.path(), "printf ' \\n\\f'\n"));
    install_user_ocr_languages({"ita"});
    pdf_fixtures::write_text_pdf(path("blank.pdf"), {{}, {}});
    const LoadedDocument doc = load_pdf_document(path("blank.pdf"));
    EXPECT_EQ(doc.plain_text, "");
    EXPECT_EQ(doc.markdown_text, "");
    EXPECT_EQ(doc.rich_text_html, "");
    EXPECT_EQ(doc.warnings, (QStringList{kOcrNotice, kPreserveNotice}));
}

// A file without pages came back as an empty document read by OCR.
TEST_F(PdfReaderTest, APdfWithoutPagesIsAnError) {
    pdf_fixtures::write_zero_page_pdf(path("zero.pdf"));
    EXPECT_EQ(
        test_support::error_message<base::ValueError>([&] { load_pdf_document(path("zero.pdf")); }),
        "Cannot read '" + path("zero.pdf") + "': the PDF has no pages");
}

// A 200,000-point page took 9.5 GB to render at the OCR scale, and a blank one that could not
// be rendered for the content check failed the whole file.
TEST_F(PdfReaderTest, HugePagesAreRenderedWithinBoundedMemory) {
    // The fake engine answers with the picture's width and height (PNG header bytes 16-23).
    const QString engine = write_engine_script(
        dir_.filePath("size.sh"), "#!/bin/sh\nod -An -tu1 -j16 -N8 | tr -s ' \\n' ' '\n");
    QSettings().setValue("ocr/tesseract_cmd", engine);
    install_user_ocr_languages({"ita"});
    pdf_fixtures::write_with_blank_page({}, path("huge.pdf"), 200000, 200000);
    pdf_fixtures::write_with_blank_page({}, path("long.pdf"), 200000, 100);
    pdf_fixtures::write_text_pdf(path("text.pdf"),
                                 {{"Relazione annuale della società Alfa S.p.A."}});
    pdf_fixtures::write_with_blank_page(path("text.pdf"), path("text_huge.pdf"), 200000, 200000);
    EXPECT_LT(QFileInfo(path("huge.pdf")).size(), 1000);

    const PeakMemoryGrowth memory;
    // 6,324 pixels a side: the largest square within the OCR picture's bound, and a notice.
    const LoadedDocument huge = load_pdf_document(path("huge.pdf"));
    EXPECT_EQ(huge.plain_text, "0 0 24 180 0 0 24 180");
    EXPECT_EQ(huge.warnings, (QStringList{kOcrNotice,
                                          "Pagine molto grandi, lette tramite OCR a risoluzione ridotta: 1. Il "
                                          "testo piccolo può mancare dal testo estratto.",
                                          kPreserveNotice}));
    // The side is bounded too: the engine refuses pictures above 32,767 pixels.
    EXPECT_EQ(load_pdf_document(path("long.pdf")).plain_text, "0 0 125 0 0 0 0 16");
    const LoadedDocument mixed = load_pdf_document(path("text_huge.pdf"));
    EXPECT_EQ(mixed.plain_text, "Relazione annuale della società Alfa S.p.A.");
    EXPECT_EQ(mixed.warnings, QStringList{kPreserveNotice});  // the blank page shows nothing
    if (memory.available()) EXPECT_LT(memory.megabytes(), 1024);
}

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
    EXPECT_EQ(doc.plain_text, "12");
    EXPECT_EQ(doc.warnings[0],
              "Riconoscimento ottico (OCR) non riuscito (RuntimeError); verrà usato il testo "
              "parziale estratto.");

    QFile::remove(dir_.filePath("engine.sh.count"));
    pdf_fixtures::write_text_pdf(path("blank.pdf"), {{}, {}, {}});
    EXPECT_THROW(load_pdf_document(path("blank.pdf")), base::RuntimeError);
}

TEST_F(PdfReaderTest, FilesThatCannotBeOpenedFailWithTheirReason) {
    EXPECT_THROW(load_pdf_document(path("missing.pdf")), base::FileNotFoundError);
    EXPECT_THROW(load_pdf_document(dir_.path()), base::OSError);
    QFile text(path("text.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text, no PDF\n");
    text.close();
    EXPECT_THROW(load_pdf_document(path("text.pdf")), base::ValueError);
    QFile empty(path("empty.pdf"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_THROW(load_pdf_document(path("empty.pdf")), base::ValueError);

    pdf_fixtures::write_text_pdf(path("plain.pdf"), {{"Dati riservati di Mario Rossi, Milano."}});
    pdf_fixtures::write_encrypted_copy(path("plain.pdf"), path("locked.pdf"), "segreta");
    EXPECT_THROW(load_pdf_document(path("locked.pdf")), base::PermissionError);
    // An owner password alone does not stop reading.
    pdf_fixtures::write_encrypted_copy(path("plain.pdf"), path("owner.pdf"), "");
    EXPECT_EQ(load_pdf_document(path("owner.pdf")).plain_text,
              "Dati riservati di Mario Rossi, Milano.");
}

TEST_F(PdfReaderTest, ReadsScannedPagesByOcr) {
    REQUIRE_OCR_ENGINE();
    QSettings().setValue("languages/working", QStringList{"it"});
    pdf_fixtures::write_scanned_pdf(path("scan.pdf"), {{"Il signor Mario Rossi abita a Milano."},
                                                       {"Il canone mensile è di 800 euro."}});
    const LoadedDocument doc = load_pdf_document(path("scan.pdf"));
    EXPECT_TRUE(doc.plain_text.contains("Mario Rossi")) << doc.plain_text.toStdString();
    EXPECT_TRUE(doc.plain_text.contains("800 euro")) << doc.plain_text.toStdString();
    EXPECT_TRUE(doc.plain_text.contains("\n\n"));  // one block per page at least
    EXPECT_EQ(doc.warnings, (QStringList{kOcrNotice, kPreserveNotice}));
}

TEST(PdfTextQuality, ControlAndPrivateUseCharactersAreNoText) {
    struct Case {
        QString text;
        bool undecodable;
    };
    for (const Case &c : {Case{QString::fromUcs4(U"\x01\x04\x05\x06\x06 \x05\x04\x07\x08\r\n\x09"), true},
                          Case{QString::fromUcs4(U"\xE001\xE002\xE003 \xE004"), true},
                          Case{QString::fromUcs4(U"\xFFFD\xFFFD\xFFFD ab"), true},
                          Case{"Mario Rossi abita a Milano.", false},
                          // A stray control character in real text is no reason to read by OCR.
                          Case{QString::fromUcs4(U"Mario\x02 Rossi abita a Milano."), false},
                          Case{QString::fromUcs4(U"Firma \U0001F600 \x01\x02"), false},
                          Case{" \n\r\n", false}}) {
        EXPECT_EQ(is_undecodable_text(c.text), c.undecodable) << c.text.toStdString();
    }
}

// A font without a map to Unicode gave a text layer of control characters, which counted as
// text: the page was never read and what it shows went unseen.
TEST_F(PdfReaderTest, APageWhoseTextLayerDoesNotDecodeIsReadByOcr) {
    REQUIRE_OCR_ENGINE();
    QSettings().setValue("languages/working", QStringList{"it"});
    pdf_fixtures::write_text_pdf(path("decodable.pdf"), {{"Il signor Mario Rossi abita a Milano."}});
    writer_pdf_fixtures::write_without_to_unicode_copy(path("decodable.pdf"), path("garbled.pdf"));
    writer_pdf_fixtures::write_simple_font_pdf(
        path("letter.pdf"), {writer_pdf_fixtures::text_content({"Contratto di locazione tra le parti sotto indicate."})});
    {
        // The letter's page, then the garbled one.
        QPDF joined;
        joined.processFile(QFile::encodeName(path("letter.pdf")).constData());
        QPDF garbled;
        garbled.processFile(QFile::encodeName(path("garbled.pdf")).constData());
        QPDFPageDocumentHelper(joined).addPage(QPDFPageDocumentHelper(garbled).getAllPages().front(), false);
        QPDFWriter writer(joined, QFile::encodeName(path("mixed.pdf")).constData());
        writer.write();
    }
    const QString undecodable_notice =
        "Pagine con testo non decodificabile (caratteri di controllo), lette tramite riconoscimento "
        "ottico (OCR): %1.";

    // Alone, the page gives no text layer at all: the whole file is read by OCR.
    const LoadedDocument alone = load_pdf_document(path("garbled.pdf"));
    EXPECT_TRUE(alone.plain_text.contains("Mario Rossi")) << alone.plain_text.toStdString();
    EXPECT_EQ(alone.warnings, (QStringList{kOcrNotice, undecodable_notice.arg(1), kPreserveNotice}));

    // After a text page, only that page is read by OCR, in its place.
    const LoadedDocument mixed = load_pdf_document(path("mixed.pdf"));
    EXPECT_TRUE(mixed.plain_text.startsWith("Contratto di locazione")) << mixed.plain_text.toStdString();
    EXPECT_TRUE(mixed.plain_text.contains("Mario Rossi")) << mixed.plain_text.toStdString();
    EXPECT_EQ(mixed.warnings, (QStringList{undecodable_notice.arg(2), kPreserveNotice}));
}

// Reads `file` with address space for 100 MB more than is in use, prints its text and warnings
// and ends the process: with status 0 when the warnings are `expected`.
[[noreturn]] void read_with_little_memory(const QString &file, const QStringList &expected) {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    const qint64 used_kb = QRegularExpression("VmSize:\\s+(\\d+)")
                               .match(QString::fromLatin1(status.readAll()))
                               .captured(1)
                               .toLongLong();
    const rlimit limit{rlim_t(used_kb + 100 * 1024) * 1024, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    const LoadedDocument doc = load_pdf_document(file);
    std::fprintf(stderr, "TEXT %s|%s\n", qUtf8Printable(doc.plain_text),
                 qUtf8Printable(doc.warnings.join('|')));
    std::exit(doc.warnings == expected ? 0 : 1);
}

// Under a memory limit, a page whose picture did not fit was the end of the whole file.
TEST_F(PdfReaderTest, APageThatCannotBeRenderedIsNamedAndTheOthersAreKept) {
    // A child of its own: a forked copy lacks the threads that Qt's image conversions wait for.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QSettings().setValue("ocr/tesseract_cmd", write_fake_engine(dir_.path(), "printf letto\n"));
    install_user_ocr_languages({"ita"});
    pdf_fixtures::write_with_blank_page({}, path("small.pdf"), 200, 200);
    pdf_fixtures::write_with_blank_page(path("small.pdf"), path("two.pdf"), 200000, 200000);
    const QStringList expected{
        kOcrNotice,
        "Pagine del PDF non visualizzabili, non lette: 2. Il loro contenuto, se ne hanno, manca "
        "dal testo estratto.",
        kPreserveNotice};
    EXPECT_EXIT(read_with_little_memory(path("two.pdf"), expected), ::testing::ExitedWithCode(0),
                "TEXT letto\\|");
}

}  // namespace
}  // namespace core::documents::readers
