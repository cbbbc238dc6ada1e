/*
 * Checks how the engine and its language data are located, and how an image is passed to the
 * engine and its output returned. Most tests replace the engine with a small shell script, so
 * arguments, output and exit code are under the test's control; the last one runs the real engine.
 * Lookups draw on application settings, per-user folders and environment variables, all of which
 * outlive a single call, so the order in which a test sets them matters.
 */
#include "core/document_readers/ocr_reader.h"

#include "base/errors.h"
#include "core/ocr_components_manager.h"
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

const char kNoLanguage[] =
    "Nessuna lingua OCR disponibile. Completa il setup dei file traineddata prima di usare "
    "l'OCR.";

// Each test gets its own object and so its own temporary folder. The state guard is declared
// first, so it is built before the folder and SetUp, and destroyed after the folder is gone.
class OcrReaderTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().setValue("languages/working", QStringList{"it", "en"}); }

    QString write_file(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString fake_engine(const QByteArray &body) { return write_fake_engine(dir_.path(), body); }

    OcrStateGuard ocr_state_;
    QTemporaryDir dir_;
};

TEST_F(OcrReaderTest, AcceptsOnlyAnExecutableFileAsTheStoredEngine) {
    const QString engine = fake_engine("exit 0\n");
    const QString data_file = write_file("ita.traineddata", "");
    const QString as_stored = dir_.path() + "/./engine.sh";
    // The three rejected values are a path that does not exist, a folder and an existing file
    // without execute permission. A folder can carry the execute bit, so checking permission alone
    // would not do.
    for (const QString &not_engine : {dir_.filePath("missing"), dir_.path(), data_file}) {
        QSettings().setValue("ocr/tesseract_cmd", not_engine);
        EXPECT_NE(resolve_tesseract_cmd(), not_engine);
    }
    QSettings().setValue("ocr/tesseract_cmd", as_stored);
    EXPECT_EQ(resolve_tesseract_cmd(), as_stored);  // returned as stored, not normalised
    EXPECT_TRUE(is_tesseract_available());
}

TEST_F(OcrReaderTest, EnvironmentEngineCountsAfterTheUserCopy) {
    const QString engine = fake_engine("exit 0\n");
    qputenv("TESSERACT_CMD", engine.toLocal8Bit());
    EXPECT_EQ(resolve_tesseract_cmd(), engine);
    // A per-user copy wins over the environment; asking created the per-user folder.
    EXPECT_TRUE(QFileInfo(core::user_tesseract_dir()).isDir());
    // The copy needs the folder that the lookup above created, and it keeps the script's execute
    // permission, without which it would not be accepted as an engine.
    QFile::copy(engine, core::user_tesseract_exe());
    EXPECT_EQ(resolve_tesseract_cmd(), core::user_tesseract_exe());
}

TEST_F(OcrReaderTest, LanguageDataFolderLookup) {
    qunsetenv("TESSDATA_PREFIX");
    // A stored folder that does not exist is passed over as well.
    QSettings().setValue("ocr/tessdata_dir", dir_.filePath("missing"));
    // An empty per-user folder is passed over for the environment's folder.
    qputenv("TESSDATA_PREFIX", dir_.path().toLocal8Bit());
    EXPECT_EQ(resolve_tessdata_dir(), dir_.path());
    // The name pattern is case-sensitive, as the engine's own file lookup is.
    QFile upper(core::user_tessdata_dir() + "/ITA.TRAINEDDATA");
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    EXPECT_EQ(resolve_tessdata_dir(), dir_.path());
    // With a properly named data file the per-user folder now comes before the environment.
    install_user_ocr_languages({"ita"});
    EXPECT_EQ(resolve_tessdata_dir(), core::user_tessdata_dir());
    // An existing stored folder comes before both, even though this one holds no data files.
    QSettings().setValue("ocr/tessdata_dir", dir_.path());
    EXPECT_EQ(resolve_tessdata_dir(), dir_.path());
}

TEST_F(OcrReaderTest, ConfigurationStaysSetForLaterLookups) {
    const QString engine = fake_engine("exit 0\n");
    QSettings().setValue("ocr/tesseract_cmd", engine);
    install_user_ocr_languages({"eng"});
    _configure_tesseract();
    EXPECT_EQ(_tesseract_cmd(), engine);
    EXPECT_EQ(qEnvironmentVariable("TESSDATA_PREFIX"), core::user_tessdata_dir());
    // With its only data file gone the per-user folder no longer qualifies by itself, so the next
    // result shows that configuring has set the variable.
    QFile::remove(core::user_tessdata_dir() + "/eng.traineddata");
    EXPECT_EQ(resolve_tessdata_dir(), core::user_tessdata_dir());  // now through the variable
}

TEST_F(OcrReaderTest, HandsTheImageToTheEngineAndReturnsItsTextUnchanged) {
    // The script echoes its call. The shell's printf repeats its format for each argument, so each
    // one appears with a blank before it, followed by the two environment values. The final blank
    // and form feed show that the output is not trimmed.
    QSettings().setValue(
        "ocr/tesseract_cmd",
        fake_engine(
            "printf ' %s' \"$@\" \"$TESSDATA_PREFIX\" \"$OMP_THREAD_LIMIT\"; printf ' \\f'\n"));
    // German is installed but is not a working language, so it must not appear in the call.
    install_user_ocr_languages({"osd", "ita", "eng", "deu"});
    const QString text = ocr_pil_image(pdf_fixtures::render_text_image({"x"}));
    // The working languages' data (it, en), "osd" after them, one engine thread; nothing trimmed.
    EXPECT_EQ(text, " stdin stdout -l ita+eng+osd " + core::user_tessdata_dir() + " 1 \f");
}

TEST_F(OcrReaderTest, ReadsAColourPageScannedAt600Dpi) {
    QSettings().setValue("ocr/tesseract_cmd", fake_engine("printf letto\n"));
    install_user_ocr_languages({"ita"});
    // 4960 x 7016 pixels at 4 bytes each make 139,197,440 bytes, enough to meet an allocation
    // limit in image reading. The unequal colour channels keep the saved file from being plain
    // grey.
    QImage scan(4960, 7016, QImage::Format_RGB32);  // A4: 139 MB decoded
    scan.fill(QColor(250, 245, 235));
    const QString path = dir_.filePath("scan.png");
    ASSERT_TRUE(scan.save(path));
    EXPECT_EQ(ocr_image(path), "letto");
}

TEST_F(OcrReaderTest, ReportsEngineAndLanguageFailures) {
    const QImage image = pdf_fixtures::render_text_image({"x"});
    QSettings().setValue("ocr/tessdata_dir", dir_.path());  // no data files
    try {
        ocr_pil_image(image);
        FAIL() << "no error";
    } catch (const base::RuntimeError &error) {
        EXPECT_EQ(error.message(), kNoLanguage);
    }
    // An image that cannot be opened fails first, whatever the languages.
    EXPECT_THROW(ocr_image(dir_.filePath("missing.png")), base::FileNotFoundError);
    EXPECT_THROW(ocr_image(write_file("text.png", "no image")), base::OSError);

    // While it is set, the stored empty folder would hide the language installed next, and the
    // call would fail before reaching the engine.
    QSettings().remove("ocr/tessdata_dir");
    install_user_ocr_languages({"ita"});
    QSettings().setValue("ocr/tesseract_cmd", fake_engine("echo 'Failed loading' >&2\nexit 1\n"));
    try {
        ocr_pil_image(image);
        FAIL() << "no error";
    } catch (const base::RuntimeError &error) {
        // The message joins the exit code and the error output, without the line end that echo
        // adds.
        EXPECT_EQ(error.message(), "(1, 'Failed loading')");
    }
}

TEST_F(OcrReaderTest, ReadsImagesOfTheFiveLanguagesWithTheRealEngine) {
    // The macro skips or fails by returning from the current function, so it must stand in the
    // test body itself.
    REQUIRE_OCR_ENGINE();
    struct Case {
        QStringList working_languages;
        QStringList lines;
        QStringList expected;
    };
    const Case cases[] = {
        {{"it", "en"},
         {"Il signor Mario Rossi, codice fiscale RSSMRA85T10A562S,",
          "versa l'affitto sul conto IBAN IT60X0542811101000000123456."},
         {"Mario Rossi", "RSSMRA85T10A562S", "IT60X0542811101000000123456"}},
        {{"en"},
         {"John Smith lives at 221B Baker Street, London."},
         {"John Smith", "Baker Street"}},
        {{"de"}, {"Herr Jürgen Müller wohnt in München."}, {"Jürgen Müller", "München"}},
        {{"fr"}, {"Madame Françoise Lefèvre habite à Lyon."}, {"Françoise Lefèvre"}},
        {{"es"}, {"La señora Begoña Ibáñez vive en Málaga."}, {"Begoña Ibáñez", "Málaga"}},
    };
    for (const Case &c : cases) {
        QSettings().setValue("languages/working", c.working_languages);
        const QString path = dir_.filePath("scan.png");
        ASSERT_TRUE(pdf_fixtures::render_text_image(c.lines).save(path));
        const QString text = ocr_image(path);
        // Only names and codes are looked for, since recognised text may differ in line breaks or
        // punctuation.
        for (const QString &expected : c.expected)
            EXPECT_TRUE(text.contains(expected))
                << expected.toStdString() << " in " << text.toStdString();
    }
}

}  // namespace
}  // namespace core::document_readers
