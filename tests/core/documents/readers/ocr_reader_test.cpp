/*
 * Tests how the reader finds the OCR engine and its language data, what it hands to the engine,
 * and how it copes with engines and images that misbehave. Most tests replace the engine with a
 * small shell script that prints its arguments, fails, hangs or measures its input, so the outcome
 * depends on the reader and not on recognition; the last two run the real engine. Engine and data
 * folder are chosen through settings, environment variables and per-user folders, so a test sets
 * these before it calls the reader. Process tests look into /proc and therefore need Linux.
 */
#include "core/documents/readers/ocr_reader.h"
#include "core/documents/readers/ocr_reader_internal.h"

#include "base/errors.h"
#include "config/settings_keys.h"
#include "core/models/ocr_components_manager.h"
#include "expect_error.h"
#include "image_fixtures.h"
#include "ocr_test_support.h"
#include "pdf_fixtures.h"
#include "peak_memory.h"
#include "qstring_printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace core::documents::readers {
namespace {

const char kNoLanguage[] =
    "Nessuna lingua OCR disponibile. Completa il setup dei file traineddata prima di usare "
    "l'OCR.";

class OcrReaderTest : public ::testing::Test {
protected:
    // The working languages are two-letter codes, while data files carry three letters: it and en
    // need ita and eng.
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
    // Names the same file by a detour, so that a normalised path would differ from the stored one.
    const QString as_stored = dir_.path() + "/./engine.sh";
    // One path that does not exist, one folder, and one file without permission to execute.
    for (const QString &not_engine : {dir_.filePath("missing"), dir_.path(), data_file}) {
        QSettings().setValue("ocr/tesseract_cmd", not_engine);
        // The lookup may still find an engine elsewhere on the machine, so the test can demand no
        // more than that this path is not the answer.
        EXPECT_NE(resolve_tesseract_cmd(), not_engine);
    }
    QSettings().setValue("ocr/tesseract_cmd", as_stored);
    EXPECT_EQ(resolve_tesseract_cmd(), as_stored);  // returned as stored, not normalised
    EXPECT_TRUE(is_tesseract_available());
}

TEST_F(OcrReaderTest, OnlyAProgramThatAnswersAsTheEngineIsTheEngine) {
    // The exit code and the output both count. The older script answers on standard error and is
    // accepted; the failing one prints the right line but exits with 1 and is not. /bin/true
    // succeeds but prints nothing.
    const struct {
        QString command;
        bool engine;
    } cases[] = {
        {write_engine_script(dir_.filePath("current"),
                             "#!/bin/sh\necho 'tesseract 5.5.0'\necho ' leptonica-1.84.1'\n"),
         true},
        {write_engine_script(dir_.filePath("older"), "#!/bin/sh\necho 'tesseract 4.1.1' >&2\n"),
         true},
        {QStringLiteral("/bin/true"), false},
        {QStringLiteral("/usr/bin/ls"), false},
        {QStringLiteral("/usr/bin/python3"), false},
        {write_engine_script(dir_.filePath("failing"), "#!/bin/sh\necho 'tesseract 5.5.0'\nexit 1\n"),
         false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(answers_as_tesseract(c.command), c.engine) << c.command.toStdString();
    }
    if (QFile::exists("/usr/bin/tesseract")) EXPECT_TRUE(answers_as_tesseract("/usr/bin/tesseract"));
}

TEST_F(OcrReaderTest, EnvironmentEngineCountsAfterTheUserCopy) {
    const QString engine = fake_engine("exit 0\n");
    qputenv("TESSERACT_CMD", engine.toLocal8Bit());
    EXPECT_EQ(resolve_tesseract_cmd(), engine);
    // A per-user copy wins over the environment; asking created the per-user folder.
    EXPECT_TRUE(QFileInfo(core::models::user_tesseract_dir()).isDir());
    // QFile::copy carries the permissions over, so the copy is executable and can count as an
    // engine.
    QFile::copy(engine, core::models::user_tesseract_exe());
    EXPECT_EQ(resolve_tesseract_cmd(), core::models::user_tesseract_exe());
}

TEST_F(OcrReaderTest, LanguageDataFolderLookup) {
    qunsetenv("TESSDATA_PREFIX");
    // A stored folder that does not exist is passed over, and the search goes on to the per-user
    // folder and the environment.
    QSettings().setValue("ocr/tessdata_dir", dir_.filePath("missing"));
    // An empty per-user folder is passed over for the environment's folder.
    qputenv("TESSDATA_PREFIX", dir_.path().toLocal8Bit());
    EXPECT_EQ(resolve_tessdata_dir(), dir_.path());
    // The name pattern is case-sensitive, as the engine's own file lookup is.
    QFile upper(core::models::user_tessdata_dir() + "/ITA.TRAINEDDATA");
    // Opening for writing creates the file. Empty as it is, it would count if its name matched.
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    EXPECT_EQ(resolve_tessdata_dir(), dir_.path());
    install_user_ocr_languages({"ita"});
    EXPECT_EQ(resolve_tessdata_dir(), core::models::user_tessdata_dir());
    // The stored folder now exists and wins over the per-user one, although it holds no language
    // data.
    QSettings().setValue("ocr/tessdata_dir", dir_.path());
    EXPECT_EQ(resolve_tessdata_dir(), dir_.path());
}

TEST_F(OcrReaderTest, ConfigurationStaysSetForLaterLookups) {
    const QString engine = fake_engine("exit 0\n");
    QSettings().setValue("ocr/tesseract_cmd", engine);
    install_user_ocr_languages({"eng"});
    _configure_tesseract();
    EXPECT_EQ(_tesseract_cmd(), engine);
    EXPECT_EQ(qEnvironmentVariable("TESSDATA_PREFIX"), core::models::user_tessdata_dir());
    // Without this file the per-user folder has no data and would be passed over, as in the test
    // above. That it is still the answer shows that the configuration exported it.
    QFile::remove(core::models::user_tessdata_dir() + "/eng.traineddata");
    EXPECT_EQ(resolve_tessdata_dir(),
              core::models::user_tessdata_dir());  // now through the variable
}

TEST_F(OcrReaderTest, HandsTheImageToTheEngineAndReturnsItsTextUnchanged) {
    // The script echoes what it was given: printf repeats its format for each argument, so a space
    // precedes every one of them, then come the two environment variables and at last a space and
    // a form feed. A reader that trimmed the output would lose those two characters.
    QSettings().setValue(
        "ocr/tesseract_cmd",
        fake_engine(
            "printf ' %s' \"$@\" \"$TESSDATA_PREFIX\" \"$OMP_THREAD_LIMIT\"; printf ' \\f'\n"));
    // German is installed but is not a working language, so deu must not appear in the arguments.
    install_user_ocr_languages({"osd", "ita", "eng", "deu"});
    const QString text = ocr_pil_image(pdf_fixtures::render_text_image({"x"}));
    // The working languages' data (it, en), "osd" after them, one engine thread; nothing trimmed.
    EXPECT_EQ(text, " stdin stdout -l ita+eng+osd " + core::models::user_tessdata_dir() + " 1 \f");
}

TEST_F(OcrReaderTest, ReadsAColourPageScannedAt600Dpi) {
    QSettings().setValue("ocr/tesseract_cmd", fake_engine("printf letto\n"));
    install_user_ocr_languages({"ita"});
    QImage scan(4960, 7016, QImage::Format_RGB32);  // A4: 139 MB decoded
    scan.fill(QColor(250, 245, 235));
    const QString path = dir_.filePath("scan.png");
    ASSERT_TRUE(scan.save(path));
    EXPECT_EQ(ocr_image(path), "letto");
}

TEST_F(OcrReaderTest, ReportsEngineAndLanguageFailures) {
    const QImage image = pdf_fixtures::render_text_image({"x"});
    // The folder exists and is therefore used, which leaves no language to work with, whatever is
    // installed elsewhere.
    QSettings().setValue("ocr/tessdata_dir", dir_.path());  // no data files
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] { ocr_pil_image(image); }),
              kNoLanguage);
    // An image that cannot be opened fails first, whatever the languages.
    EXPECT_THROW(ocr_image(dir_.filePath("missing.png")), base::FileNotFoundError);
    EXPECT_THROW(ocr_image(write_file("text.png", "no image")), base::OSError);

    // With the setting gone, the lookup falls back to the per-user folder, where a language is
    // installed next; otherwise the language error would hide the engine's own.
    QSettings().remove("ocr/tessdata_dir");
    install_user_ocr_languages({"ita"});
    QSettings().setValue("ocr/tesseract_cmd", fake_engine("echo 'Failed loading' >&2\nexit 1\n"));
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] { ocr_pil_image(image); }),
              "(1, 'Failed loading')");
}

// The engine was waited for without limit: one that never answered blocked the program for ever.
TEST_F(OcrReaderTest, AnEngineThatGivesNoAnswerIsStoppedAfterThePageTimeOut) {
    const QString child_pid = dir_.filePath("child.pid");
    // The script starts a child, records its process number and waits for it, so at the time-out
    // two processes are alive. Stopping just the shell would leave the sleep running.
    QSettings().setValue(config::settings_keys::OCR_TESSERACT_CMD.name(),
                         fake_engine("sleep 60 &\necho $! > '" + child_pid.toUtf8() + "'\nwait\n"));
    QSettings().setValue(config::settings_keys::OCR_PAGE_TIMEOUT_SECONDS.name(), 1);
    install_user_ocr_languages({"ita"});
    const QString path = write_file("scan.png", image_fixtures::encoded(
                                                    pdf_fixtures::render_text_image({"x"}), "PNG"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] { ocr_image(path); }),
              "Tesseract process timeout: no answer for '" + path + "' after 1 s");
    // Well above the time-out of 1 s to allow for a slow machine, and well below the 60 s that the
    // child sleeps.
    EXPECT_LT(timer.elapsed(), 10000);
    // What the engine started went with it.
    QFile pid_file(child_pid);
    ASSERT_TRUE(pid_file.open(QIODevice::ReadOnly));
    const QByteArray pid = pid_file.readAll().trimmed();
    QFile status("/proc/" + pid + "/stat");
    // The entry in /proc disappears some time after the kill, hence up to 50 waits of 100 ms.
    for (int wait = 0; wait < 50 && status.exists(); ++wait) QThread::msleep(100);
    // An ended process that nobody has reaped keeps its entry. In stat the state follows the name
    // in parentheses, and Z stands for a zombie, which no longer runs.
    if (status.open(QIODevice::ReadOnly))
        EXPECT_TRUE(status.readAll().contains(") Z ")) << "the engine's child still runs";
}

// Whether the process `pid` is gone or a zombie that nobody reaped, waiting up to 5 s for it.
bool process_ended(const QByteArray &pid) {
    for (int wait = 0; wait < 50; ++wait, QThread::msleep(100)) {
        // The file is opened anew in each round, because the entry may vanish or change its state
        // between two looks.
        QFile status("/proc/" + pid + "/stat");
        if (!status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ")) return true;
    }
    return false;
}

// The engine runs in a process group of its own; when the program is killed during OCR, that
// group must not keep running.
TEST_F(OcrReaderTest, TheEngineEndsWithTheProgram) {
    // In this style the process that is to die starts the test program afresh instead of going on
    // from a fork, which matters because the body starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying process runs this test again from the start: it finds this run's folder here.
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_ENGINE_PIDS"))
        qputenv("VELMORA_TEST_ENGINE_PIDS", dir_.filePath("engine.pids").toUtf8());
    const QString pids = qEnvironmentVariable("VELMORA_TEST_ENGINE_PIDS");
    // The script writes its own number and that of its child, so that both can be looked up after
    // the program has died.
    QSettings().setValue(config::settings_keys::OCR_TESSERACT_CMD.name(),
                         fake_engine("sleep 60 &\necho $$ $! > '" + pids.toUtf8() + "'\nwait\n"));
    install_user_ocr_languages({"ita"});
    const QString path = write_file("scan.png", image_fixtures::encoded(
                                                    pdf_fixtures::render_text_image({"x"}), "PNG"));
    for (const int signal_number : {SIGTERM, SIGSEGV}) {
        SCOPED_TRACE(signal_number);
        // The killer thread waits for this file to have content. One left by the case before would
        // set it off too early, before the new engine runs.
        QFile::remove(pids);
        QElapsedTimer clock;
        clock.start();
        // If ocr_image came back, _Exit would end the process with a normal status, which does not
        // match a death by signal, so the case fails. The signal goes to the process itself and
        // not to the engine; the engine has to end as a consequence.
        EXPECT_EXIT(
            {
                // Signalled once the engine and its child run.
                std::thread killer([&] {
                    while (!QFileInfo(pids).size()) QThread::msleep(20);
                    ::kill(::getpid(), signal_number);
                });
                killer.detach();
                ocr_image(path);
                std::_Exit(0);
            },
            testing::KilledBySignal(signal_number), "");
        // The death is seen once every process holding its pipe has gone: an engine that lives
        // on (it sleeps 60 s) holds it.
        EXPECT_LT(clock.elapsed(), 30000);
        // No early return: the dying process must go on to the statement of its own case.
        QFile file(pids);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> started = file.readAll().trimmed().split(' ');
        EXPECT_EQ(started.size(), 2);
        for (const QByteArray &pid : started)
            EXPECT_TRUE(process_ended(pid)) << "engine process " << pid.toStdString() << " runs";
    }
    // Left set, the variable would make a repetition of this test in the same process use the
    // folder of this run, which is deleted by then.
    qunsetenv("VELMORA_TEST_ENGINE_PIDS");
}

// A little-endian TIFF of one uncompressed frame whose header declares `width` x `height`
// pixels of `samples` samples of 8 bits; the data holds what a 10 x 10 grey frame needs.
QByteArray declared_tiff(quint32 width, quint32 height, quint16 samples) {
    QByteArray tiff("II*\0", 4);
    const auto u16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) { u16(quint16(v & 0xFFFF)), u16(quint16(v >> 16)); };
    u32(8);
    // The strip offset is 8 + 2 + 9 * 12 + 4 = 122, right behind header and directory. The last
    // entry declares 100 bytes of data whatever the dimensions say, so large dimensions contradict
    // the data without making the file larger.
    const std::vector<std::array<quint32, 3>> entries{
        {256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
        {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, samples}, {278, 4, height}, {279, 4, 100}};
    u16(quint16(entries.size()));
    for (const auto &[tag, type, value] : entries) {
        u16(quint16(tag));
        u16(quint16(type));
        u32(1);
        // Type 3 is a 16-bit value: it takes the first half of the four-byte field, and zeros fill
        // the rest.
        if (type == 3) {
            u16(quint16(value));
            u16(0);
        } else {
            u32(value);
        }
    }
    // A zero offset ends the chain of directories, so the file has a single frame.
    u32(0);
    tiff += QByteArray(6000, char(0x80));
    return tiff;
}

// A 6 KB TIFF that declared 65,535 samples per pixel took 7.7 GB before the decoder gave up.
TEST_F(OcrReaderTest, ImageHeadersPastThePixelAndByteBudgetAreRefusedBeforeDecoding) {
    QSettings().setValue(config::settings_keys::OCR_TESSERACT_CMD.name(),
                         fake_engine("printf letto\n"));
    install_user_ocr_languages({"ita"});
    // The first case has a modest million pixels, but with 65,535 bytes each they would need about
    // 65 GB. The second is plain grey, but has 4,000,000,000,000 pixels. A check on pixels alone
    // would let the first one pass.
    const struct {
        const char *name;
        QByteArray tiff;
        const char *reason;
    } cases[] = {
        {"samples", declared_tiff(1000, 1000, 65535), "65535"},
        {"pixels", declared_tiff(2000000, 2000000, 1), "2000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write_file(QString(c.name) + ".tif", c.tiff);
        ASSERT_LT(QFileInfo(path).size(), 7000);
        const PeakMemoryGrowth memory;
        // The message must contain the offending number, which shows that the refusal came from
        // the declared header and not from some later decoding error.
        const QString message =
            test_support::error_message<base::ValueError>([&] { ocr_image(path); });
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        if (memory.available()) EXPECT_LT(memory.megabytes(), 200);
    }
    // Within the budget the same kind of file is read.
    EXPECT_EQ(ocr_image(write_file("fine.tif", declared_tiff(10, 10, 1))), "letto");
}

TEST_F(OcrReaderTest, EveryPageOfAMultiPageTiffIsRecognised) {
    // The fake engine answers with the height of the picture it gets (PNG header bytes 22-23).
    const QString engine =
        write_engine_script(dir_.filePath("height.sh"),
                            "#!/bin/sh\nod -An -tu1 -j22 -N2 | tr -d ' \\n'\nprintf '\\f'\n");
    QSettings().setValue(config::settings_keys::OCR_TESSERACT_CMD.name(), engine);
    install_user_ocr_languages({"ita"});
    QList<QImage> pages;
    for (int height : {100, 120, 140}) {
        QImage page(50, height, QImage::Format_RGB32);
        page.fill(Qt::white);
        pages.append(page);
    }
    // The three heights differ, so a page that is skipped, repeated or out of order changes the
    // answer.
    const QString path = write_file("scan.tif", image_fixtures::multi_page_tiff(pages));
    QStringList warnings;
    // The script prints two header bytes as decimals without a gap: height 100 is stored as 0 and
    // 100 and reads 0100. The form feed after each page comes from the script, and the pages are
    // joined with nothing added.
    EXPECT_EQ(ocr_image(path, &warnings), "0100\f0120\f0140\f");
    EXPECT_TRUE(warnings.isEmpty());
}

// The decoders fill a file that ends early with grey and report success.
TEST_F(OcrReaderTest, AnImageFileCutShortGivesAWarning) {
    QSettings().setValue(config::settings_keys::OCR_TESSERACT_CMD.name(),
                         fake_engine("printf x\n"));
    install_user_ocr_languages({"ita"});
    QImage picture(300, 200, QImage::Format_RGB32);
    // Neighbouring pixels differ, so the encoded picture has real content up to its end, and
    // cutting off a third removes image data.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y, x ^ y));
    for (const char *format : {"JPEG", "BMP"}) {
        SCOPED_TRACE(format);
        const QByteArray whole = image_fixtures::encoded(picture, format);
        QStringList warnings;
        // The extension names no format, so the reader has to go by the content.
        EXPECT_EQ(ocr_image(write_file("whole.img", whole), &warnings), "x");
        EXPECT_TRUE(warnings.isEmpty());
        // The text is still returned: a file cut short is a warning, not an error. The same list
        // served the intact file and was empty after it, so the one entry checked next belongs to
        // this read.
        EXPECT_EQ(ocr_image(write_file("cut.img", whole.left(whole.size() * 2 / 3)), &warnings),
                  "x");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains("troncato"));
    }
}

TEST_F(OcrReaderTest, ReadsImagesOfTheFiveLanguagesWithTheRealEngine) {
    REQUIRE_OCR_ENGINE();
    struct Case {
        QStringList working_languages;
        QStringList lines;
        QStringList expected;
    };
    // The expected strings are the names and numbers within the lines, not the lines themselves,
    // so a slip of recognition elsewhere does not fail the case. The accented letters need the
    // data of the language in question.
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
        for (const QString &expected : c.expected)
            EXPECT_TRUE(text.contains(expected))
                << expected.toStdString() << " in " << text.toStdString();
    }
}

TEST_F(OcrReaderTest, ReadsTheSecondPageOfATiffWithTheRealEngine) {
    REQUIRE_OCR_ENGINE();
    // Each page has a word that the other lacks, so a reader that stopped after the first page
    // would fail the second check.
    const QList<QImage> pages{pdf_fixtures::render_text_image({"Prima pagina Rossi"}),
                              pdf_fixtures::render_text_image({"Seconda pagina Verdi"})};
    const QString path = write_file("scan.tiff", image_fixtures::multi_page_tiff(pages));
    const QString text = ocr_image(path);
    EXPECT_TRUE(text.contains("Rossi")) << text.toStdString();
    EXPECT_TRUE(text.contains("Seconda pagina Verdi")) << text.toStdString();
}

}  // namespace
}  // namespace core::documents::readers
