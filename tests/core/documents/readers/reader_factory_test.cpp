/*
 * Checks how a path is matched to a reader by its suffix and what comes back from the chosen one.
 * The ReaderDispatchTest cases work on path strings alone and need no files. The ReaderFactoryTest
 * cases create real files, pipes and links in a temporary directory and load them through the same
 * entry point. They cover text, Markdown, DOCX, PDF and images, and also the errors for special
 * files and for input too large for memory.
 */
#include "core/documents/readers/reader_factory.h"

#include "base/errors.h"
#include "base/text.h"
#include "expect_error.h"
#include "ocr_test_support.h"
#include "pdf_fixtures.h"
#include "qstring_printer.h"

#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace core::documents::readers {
namespace {

class ReaderFactoryTest : public ::testing::Test {
protected:
    // Returns the full path of the new file, ready to pass to load_document. The local QFile is
    // closed on return, which flushes the bytes before a reader opens the path. The check is an
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    QString write(const char *name, const QByteArray &bytes) {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Members are destroyed in reverse order, so the temporary directory is removed before this
    // guard is destroyed.
    OcrStateGuard ocr_state_;
    QTemporaryDir dir_;
};

TEST(ReaderDispatchTest, SuffixIsTheLowerCasedTailOfTheFileName) {
    // Only the last path component counts, so the dot in "dir.d/README" is ignored. Trailing "/"
    // and "/." are dropped first, which makes "docs/Report.PDF/./." end in Report.PDF, but ".."
    // stays as a name without suffix. A dot at the very start or end of the name gives no suffix
    // either.
    const std::pair<const char *, const char *> cases[] = {
        {"report.final.txt", ".txt"},
        {"archive.tar.gz", ".gz"},
        {"Scan.JPG", ".jpg"},
        {"README", ""},
        {".md", ""},
        {"notes.", ""},
        {"dir.d/README", ""},
        {"/a/b/Notes.MD", ".md"},
        {"docs/Report.PDF/", ".pdf"},
        {"docs/Report.PDF/./.", ".pdf"},
        {"docs/x.txt/..", ""},
        {"/.", ""},
        {"", ""},
    };
    for (const auto &[path, suffix] : cases) EXPECT_EQ(_suffix(path), suffix) << path;
}

TEST(ReaderDispatchTest, SupportsTheFourKindsOfSuffix) {
    // The answer comes from the name alone: a path to a missing file is still supported.
    for (const char *path : {"scan.TIFF", "/nowhere/missing.txt", "a.md", "a.log", "a.csv",
                             "a.docx", "Report.PDF", "a.png", "a.jpeg", "a.tif", "a.bmp"})
        EXPECT_TRUE(is_supported(path)) << path;
    // ".pdf" is refused because a leading dot starts a hidden file's name, not a suffix.
    for (const char *path : {"a.doc", "a.rtf", "a.htm", "a.gif", "README", ".pdf"})
        EXPECT_FALSE(is_supported(path)) << path;
}

TEST(ReaderDispatchTest, RefusesUnsupportedSuffixesWithTheSuffix) {
    const std::pair<const char *, const char *> cases[] = {
        {"archive.tar.gz", "Estensione non supportata: .gz"},
        {"Lettera.RTF", "Estensione non supportata: .rtf"},
        {"README", "Estensione non supportata: "},
        {".md", "Estensione non supportata: "},
        {"notes.", "Estensione non supportata: "},
    };
    // None of these files is created, yet the error is a ValueError and not FileNotFoundError: the
    // suffix is checked before the file is looked for. Without a suffix the message ends after the
    // colon and space.
    for (const auto &[path, message] : cases) {
        EXPECT_EQ(test_support::error_message<base::ValueError>([&] { load_document(path); }),
                  message);
    }
}

TEST_F(ReaderFactoryTest, TextFilesKeepTheirTextAndMarkdownIsStripped) {
    // The Markdown text keeps its heading mark and has \r\n turned into \n, while the plain text
    // loses both the mark and the final line break.
    const LoadedDocument md = load_document(write("Notes.MD", "# Title\r\n"));
    EXPECT_EQ(md.plain_text, "Title");
    EXPECT_EQ(md.markdown_text, "# Title\n");
    EXPECT_EQ(md.source_format, "md");
    EXPECT_EQ(md.available_output_modes(), (OutputModes{OutputMode::PLAIN, OutputMode::MARKDOWN}));
    EXPECT_EQ(read_document(dir_.filePath("Notes.MD")), "Title");

    for (const char *name : {"data.csv", "app.log", "a.txt"}) {
        // The asterisks would vanish if these files went through Markdown stripping, so their
        // survival shows that the text is passed on untouched, final line feed included.
        const LoadedDocument doc = load_document(write(name, "nome;**iban**\nRossi;IT60\n"));
        EXPECT_EQ(doc.plain_text, "nome;**iban**\nRossi;IT60\n");
        EXPECT_EQ(doc.markdown_text, "");
        EXPECT_EQ(doc.rich_text_html, "");
        // Everything after the first dot is the expected format, which works because each name in
        // the list has exactly one dot.
        EXPECT_EQ(doc.source_format, QString(name).section('.', 1));
        EXPECT_EQ(doc.source_path, dir_.filePath(name));
        EXPECT_FALSE(doc.preserve_format_supported);
        EXPECT_TRUE(doc.warnings.isEmpty());
        EXPECT_EQ(doc.available_output_modes(), OutputModes{OutputMode::PLAIN});
    }
    EXPECT_THROW(load_document(dir_.filePath("missing.txt")), base::FileNotFoundError);
}

TEST_F(ReaderFactoryTest, RoutesDocxAndPdfWhateverTheLetterCase) {
    const LoadedDocument docx = load_document(VELMORA_FIXTURES_DIR "/document_readers/blank.docx");
    EXPECT_EQ(docx.source_format, "docx");
    // The line has 43 characters, above the 30 from which the PDF reader trusts the text layer, so
    // this test needs no OCR engine.
    pdf_fixtures::write_text_pdf(dir_.filePath("Report.PDF"),
                                 {{"Relazione annuale della società Alfa S.p.A."}});
    const LoadedDocument pdf = load_document(dir_.filePath("Report.PDF"));
    EXPECT_EQ(pdf.source_format, "pdf");
    EXPECT_EQ(pdf.plain_text, "Relazione annuale della società Alfa S.p.A.");
    // Content that does not match the suffix fails in that suffix's reader.
    EXPECT_THROW(load_document(write("fake.docx", "%PDF-1.4")), base::ValueError);
}

// A named pipe waited for a writer for ever, and /dev/zero was read until memory ran out.
TEST_F(ReaderFactoryTest, OnlyRegularFilesAreRead) {
    for (const char *name : {"pipe.txt", "pipe.md", "pipe.docx", "pipe.pdf", "pipe.png"}) {
        const QString fifo = dir_.filePath(name);
        // Nothing ever opens the pipe for writing, so a reader that opened it in blocking mode
        // would hang the test instead of failing it. The file type has to be checked before the
        // open.
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_THROW(load_document(fifo), base::OSError) << name;
    }
    for (const char *name : {"zero.txt", "zero.docx", "zero.pdf", "zero.tif"}) {
        // The link has an ordinary name and suffix, so the check must look at the link's target, a
        // device that yields zeros without end.
        ASSERT_TRUE(QFile::link("/dev/zero", dir_.filePath(name)));
        EXPECT_THROW(load_document(dir_.filePath(name)), base::OSError) << name;
    }
}

// std::bad_alloc escaped from reading and ended the program.
TEST_F(ReaderFactoryTest, MemoryRunningOutIsAClearError) {
    QFile sparse(dir_.filePath("huge.txt"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing data, so 2^40 = 1,099,511,627,776 bytes take almost
    // no disk space. That is the size the message below must report. File systems that refuse such
    // a length skip the test.
    if (!sparse.resize(qint64(1) << 40)) GTEST_SKIP() << "no sparse file of 1 TB here";
    sparse.close();
    EXPECT_EQ(
        test_support::error_message<base::MemoryError>([&] { load_document(sparse.fileName()); }),
        "Not enough memory to read '" + sparse.fileName() + "' (1099511627776 bytes)");
}

TEST_F(ReaderFactoryTest, ImagesAreReadByOcr) {
    REQUIRE_OCR_ENGINE();
    QSettings().setValue("languages/working", QStringList{"it"});
    ASSERT_TRUE(pdf_fixtures::render_text_image({"Fattura per Giulia Bianchi"})
                    .save(dir_.filePath("Scan.PNG")));
    const LoadedDocument doc = load_document(dir_.filePath("Scan.PNG"));
    EXPECT_TRUE(doc.plain_text.contains("Giulia Bianchi")) << doc.plain_text.toStdString();
    // Recognised text fills both fields, which is why Markdown output is offered here but not for
    // .txt or .csv files.
    EXPECT_EQ(doc.markdown_text, doc.plain_text);
    EXPECT_EQ(doc.source_format, "png");
    EXPECT_EQ(doc.available_output_modes(), (OutputModes{OutputMode::PLAIN, OutputMode::MARKDOWN}));

    // A picture without text must load as an empty result, not raise an error. The text is
    // stripped before comparing because the engine may still return whitespace.
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(dir_.filePath("blank.jpg")));
    const LoadedDocument empty = load_document(dir_.filePath("blank.jpg"));
    EXPECT_EQ(base::text::strip(empty.plain_text), "");
}

}  // namespace
}  // namespace core::documents::readers
