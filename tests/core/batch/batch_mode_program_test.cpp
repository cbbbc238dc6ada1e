// Batch mode through the built program: the dispatch, its exit statuses and messages, the sample
// letter end to end with the user's own settings and models folder, and the installation of the
// Italian model that batch mode needs.

#include "base/json_writer.h"
#include "config/settings_keys.h"
#include "core/documents/readers/reader_factory.h"
#include "core/models/models_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "../../config/scoped_env.h"
#include "../documents/readers/ocr_test_support.h"
#include "../documents/readers/pdf_fixtures.h"
#include "../documents/writers/pdf_checks.h"
#include "../process_state.h"
#include "fixture_files.h"
#include "loopback_http_server.h"
#include "zip_fixture.h"

namespace {

// What one finished child process left behind, with both streams decoded as UTF-8.
struct ProgramRun {
    int status;
    QString standard_output;
    QString standard_error;
};

// The macro must expand to a string literal, because it is joined to "/samples" at compile time.
// The static is built at the first call, and the reference stays valid until the process ends.
const QString &samples_dir() {
    static const QString value = QStringLiteral(VELMORA_SOURCE_DIR "/samples");
    return value;
}

// Runs the built executable as a child process and judges it by exit status, streams and files.
// dir_ is the child's working folder, so relative paths in the arguments, the report and the
// outputs all start there.
class BatchModeProgramTest : public test_support::ProcessStateTest {
protected:
    // The base class sets up the isolated process state first. A failed ASSERT in SetUp keeps the
    // test body from running, so a missing executable gives one clear message.
    void SetUp() override {
        ProcessStateTest::SetUp();
        // The program is looked for beside the test binary, so both have to be built into the same
        // folder.
        program_ = QCoreApplication::applicationDirPath() + "/velmora";
        ASSERT_TRUE(QFile::exists(program_)) << "build the velmora target first";
    }

    // The child sees this process's isolated home, settings and data folders.
    ProgramRun run(const QStringList &arguments) {
        QProcess process;
        // Relative arguments such as "out" or "rotto.pdf" resolve in the temporary folder and
        // leave the source tree alone.
        process.setWorkingDirectory(dir_.path());
        process.start(program_, arguments);
        // False both on a timeout after two minutes and when the program did not start. EXPECT is
        // used because the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Prepares what an anonymizing run needs: Italian as the working language, and the small
    // fixture pipeline stored under the name it_core_news_lg in the user's models folder. Call it
    // before run, since the child reads both from disk.
    static void install_model() {
        QSettings().setValue(config::settings_keys::WORKING_LANGUAGES.name(), QStringList{"it"});
        // Writes pending settings to storage now; the child is another process and cannot see
        // values still held in this one.
        QSettings().sync();
        ASSERT_TRUE(test_support::copy_tree(
            QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
            QDir(core::models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"))));
    }

    // Removes the folder and its contents when the fixture is destroyed, which is after the locals
    // of the test body are gone.
    QTemporaryDir dir_;
    QString program_;
};

TEST_F(BatchModeProgramTest, CommandLineFailuresEndWithStatusTwo) {
    // last_line includes the newline and is compared with endsWith, so nothing may follow it on
    // the error stream. The second row puts the file first: "--batch" is still recognised there,
    // and the parse then fails because --out is missing.
    const struct {
        QStringList arguments;
        const char *last_line;
    } cases[] = {
        {{"--batch", "--out", "o", "--nope", "a.txt"},
         "Batch mode error: Argument parsing failed: 2\n"},
        {{"a.txt", "--batch"}, "Batch mode error: Argument parsing failed: 2\n"},
        {{"--batch", "--help"}, "Batch mode error: Argument parsing failed: 0\n"},
        {{"--batch", "--out", "o"},
         "Batch mode error: --batch flag specified but no files given\n"},
    };
    for (const auto &c : cases) {
        const ProgramRun result = run(c.arguments);
        // The process ends with 2 even for help, whose message carries the parser's own status 0.
        // That inner status shows in the text and does not become the exit status.
        EXPECT_EQ(result.status, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.standard_error.endsWith(c.last_line))
            << result.standard_error.toStdString();
    }
    EXPECT_TRUE(run({"--batch", "-h"}).standard_output.contains("Velmora batch mode"));
}

TEST_F(BatchModeProgramTest, AFileNameThatIsNotUtf8IsReadAndItsOutputNamedAfterIt) {
    install_model();
    const QByteArray folder = QFile::encodeName(dir_.path());
    // The byte 0xff does not occur in valid UTF-8, so the file is made through POSIX calls that
    // take the name as plain bytes. In the literals, the "." or "_" after \xff also ends the hex
    // escape, which would otherwise take in further hex digits.
    const auto write_raw = [](const QByteArray &path, const QByteArray &bytes) {
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, bytes.constData(), bytes.size()), bytes.size());
        ::close(descriptor);
    };
    // QTemporaryDir cannot remove names that are not UTF-8: this test does.
    struct RemoveRaw {
        // A copy of its own, so the destructor can build both paths again when the test ends.
        QByteArray folder;
        // Runs also when an ASSERT leaves the test early, and before dir_ removes the folder. If a
        // file was not made, unlink fails and the result is ignored.
        ~RemoveRaw() {
            ::unlink((folder + "/out/x\xff_anonymized.txt").constData());
            ::unlink((folder + "/x\xff.txt").constData());
        }
    } remove_raw{folder};
    write_raw(folder + "/x\xff.txt", "Scrivete a mario.rossi@azienda.it.");
    // The name goes to the program as the very bytes, as a shell passes it.
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    // With sh -c, the first argument after the script becomes $0, here the program's path, so a
    // path with spaces needs no further quoting. printf turns the octal \377 into the byte 0xff,
    // which a QString argument could not be relied on to carry. exec puts the program in the
    // shell's place, so the exit code read below is the program's own.
    process.start("/bin/sh", {"-c", "exec \"$0\" --batch --out out --style placeholder "
                                    "\"$(printf 'x\\377.txt')\"",
                              program_});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("File not found")) << errors.toStdString();
    const int descriptor = ::open((folder + "/out/x\xff_anonymized.txt").constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0) << errors.toStdString();
    char buffer[256] = {};
    // Leaves the last byte of the zero-filled buffer untouched, so the text always ends in a zero.
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer - 1);
    ::close(descriptor);
    // Compares exactly the bytes read, so an added newline would fail too. If read failed, count
    // is -1; QByteArray then measures up to the first zero and the result is empty. The address is
    // replaced as a whole and the full stop after it stays.
    EXPECT_EQ(QByteArray(buffer, int(count)), "Scrivete a [EMAIL_1].");
}

TEST_F(BatchModeProgramTest, SampleSetEndToEnd) {
    install_model();
    // The report goes into the output folder, which does not exist yet. This works because the run
    // makes the folder before the report is written at the end.
    const ProgramRun result =
        run({"--batch", "--out", "out", "--style", "placeholder", "--report", "out/report.json",
             samples_dir() + "/lettera.txt", samples_dir() + "/lettera.docx",
             samples_dir() + "/lettera.pdf"});
    ASSERT_EQ(result.status, 0) << result.standard_error.toStdString();

    QFile report_file(dir_.filePath("out/report.json"));
    ASSERT_TRUE(report_file.open(QIODevice::ReadOnly));
    const base::json::Json report = base::json::loads(report_file.readAll());
    // Keys are collected in the order the report holds them, so a changed order fails just like a
    // missing or an extra key.
    std::vector<std::string> keys;
    for (const auto &member : report.items()) keys.push_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"timestamp", "total_files", "statistics", "files"}));
    EXPECT_EQ(report["total_files"], 3);
    // Compares parsed values, so the spacing in the report does not matter.
    EXPECT_EQ(report["statistics"],
              base::json::Json::parse(R"({"successful": 3, "failed": 0, "skipped": 0})"));
    for (const auto &entry : report["files"]) {
        std::vector<std::string> entry_keys;
        for (const auto &member : entry.items()) entry_keys.push_back(member.key());
        // An entry that succeeded has these fields and no others; in particular it has no error
        // field.
        EXPECT_EQ(entry_keys,
                  (std::vector<std::string>{"file", "status", "output", "entities_count"}));
        // The outputs, read back as any input is, hold none of the letter's data.
        const QString text = core::documents::readers::read_document(
            dir_.filePath(base::json::to_q(entry["output"])));
        // Nothing can be found in an empty text, so the searches below would pass without proving
        // anything.
        EXPECT_FALSE(text.isEmpty());
        for (const char *data :
             {"Giovanna Ferraresi", "FRRGNN79C54F257Y", "IT29I0306902480100000012345",
              "giovanna.ferraresi@posta-esempio.it"}) {
            EXPECT_FALSE(text.contains(data)) << data << " in\n" << text.toStdString();
        }
    }
    // --out was given as a relative path and is reported as such, so a reader of the report has to
    // resolve it against the run's working folder. The entries follow the order of the command
    // line.
    EXPECT_EQ(report["files"][0]["output"], "out/lettera_anonymized.txt");
    EXPECT_EQ(report["files"][1]["output"], "out/lettera_anonymized.docx");
    EXPECT_EQ(report["files"][2]["output"], "out/lettera_anonymized.pdf");
    EXPECT_TRUE(result.standard_error.contains(
        "INFO  core.batch_processor  Report saved to out/report.json"));

    // An unreadable input fails alone.
    QFile broken(dir_.filePath("rotto.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no PDF at all");
    // Flushes the bytes to disk before the child opens the file.
    broken.close();
    // The good file comes after the broken one, so its "OK" shows that the run goes on past a
    // failure.
    const ProgramRun with_broken = run({"--batch", "--out", "out2", "--report", "out2/report.json",
                                        "rotto.pdf", samples_dir() + "/lettera.txt"});
    // Status 1 means that the run finished with at least one failed file and still wrote its
    // report; 2 is kept for a run that could not be carried out as asked.
    EXPECT_EQ(with_broken.status, 1) << with_broken.standard_error.toStdString();
    QFile second(dir_.filePath("out2/report.json"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const base::json::Json second_report = base::json::loads(second.readAll());
    EXPECT_EQ(second_report["files"][0]["status"], "FAILED");
    EXPECT_EQ(second_report["files"][1]["status"], "OK");
}

// "--format pdf" makes a PDF of every input: the laid-out text of those that are no PDF, and an
// anonymized copy of a PDF on which qpdf warns (every file pdfunite writes).
TEST_F(BatchModeProgramTest, FormatPdfWritesAPdfForEveryInput) {
    const QString pdfunite = QStandardPaths::findExecutable("pdfunite");
    // Without the tool the test is skipped on a developer's machine but fails on CI, so it cannot
    // drop out there unnoticed. Both macros return from the test.
    if (pdfunite.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "pdfunite (poppler-utils) is not installed";
        GTEST_SKIP() << "pdfunite (poppler-utils) is not installed";
    }
    install_model();
    // Joins the letter with itself, which yields a PDF written by pdfunite. execute answers a
    // negative number when the tool cannot be started or crashes, so 0 stands for success alone.
    ASSERT_EQ(QProcess::execute(pdfunite, {samples_dir() + "/lettera.pdf", samples_dir() + "/lettera.pdf",
                                           dir_.filePath("unita.pdf")}),
              0);
    // The copies get different base names because the format is "pdf" for all of them: lettera.txt
    // and lettera.docx would both become lettera_anonymized.pdf, and the second would be refused.
    ASSERT_TRUE(QFile::copy(samples_dir() + "/lettera.txt", dir_.filePath("testo.txt")));
    ASSERT_TRUE(QFile::copy(samples_dir() + "/lettera.docx", dir_.filePath("documento.docx")));
    const ProgramRun result =
        run({"--batch", "--format", "pdf", "--out", "out", "testo.txt", "documento.docx", "unita.pdf"});
    ASSERT_EQ(result.status, 0) << result.standard_error.toStdString();
    for (const char *name : {"testo_anonymized.pdf", "documento_anonymized.pdf", "unita_anonymized.pdf"}) {
        QFile output(dir_.filePath(QStringLiteral("out/") + name));
        ASSERT_TRUE(output.open(QIODevice::ReadOnly)) << name;
        // Checks the signature in the first five bytes, since the name's extension alone does not
        // show that the content is a PDF.
        EXPECT_TRUE(output.read(5) == "%PDF-") << name;
        const QString text = core::documents::readers::read_document(output.fileName());
        EXPECT_FALSE(text.isEmpty()) << name;
        for (const char *data : {"Giovanna Ferraresi", "FRRGNN79C54F257Y", "IT29I0306902480100000012345"})
            EXPECT_FALSE(text.contains(data)) << data << " in " << name << ":\n" << text.toStdString();
    }
}

}  // namespace

// A scanned page after a text page, and a picture of a name on a text page, were never read:
// their names stayed unknown and the output showed them, reported as a success.
TEST_F(BatchModeProgramTest, FormatPdfHidesTheNamesThatOnlyScansAndPicturesShow) {
    REQUIRE_OCR_ENGINE();
    // The check below has to read the finished pages as a picture, so it needs this tool besides
    // the OCR engine.
    if (!pdf_checks::page_ocr_available()) {
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "pdftoppm (poppler-utils) is not installed";
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    }
    install_model();
    // Holds no personal data. It must survive in both outputs, which tells a properly hidden name
    // from a page that was simply blanked.
    const QString letter = "Gentile avvocato, le scrivo per la pratica di rimborso delle spese.";
    // These lines exist in the inputs as pixels only, so the program can learn the name and the
    // code through OCR alone.
    const QStringList signed_by{"io sottoscritta Giovanna Ferraresi,", "codice fiscale FRRGNN79C54F257Y"};
    pdf_fixtures::write_scanned_pdf(dir_.filePath("scansione.pdf"), {{letter}, signed_by}, {0});
    pdf_fixtures::write_text_and_picture_pdf(dir_.filePath("firma.pdf"), {letter}, signed_by,
                                             QRectF(72, 200, 300, 60));
    const ProgramRun result = run({"--batch", "--format", "pdf", "--out", "out", "scansione.pdf", "firma.pdf"});
    ASSERT_EQ(result.status, 0) << result.standard_error.toStdString();
    for (const char *name : {"scansione_anonymized.pdf", "firma_anonymized.pdf"}) {
        const QString output = dir_.filePath(QStringLiteral("out/") + name);
        ASSERT_TRUE(QFile::exists(output)) << name;
        // Two views of the same output: what a person sees on the rendered pages, and what the
        // file itself contains. A name covered by a box would pass the first and could still fail
        // the second.
        const QString shown = pdf_checks::ocr_of_pages(output);
        // Also proves that OCR of the output worked at all; with an empty result the searches
        // below would pass for the wrong reason.
        EXPECT_TRUE(shown.contains("pratica di rimborso")) << name << ":\n" << shown.toStdString();
        const QByteArray file = pdf_checks::qdf_dump(output);
        // The surname is searched by itself, so an output that still shows half of the name fails
        // as well.
        for (const char *data : {"Ferraresi", "FRRGNN79C54F257Y"}) {
            EXPECT_FALSE(shown.contains(data)) << data << " shown in " << name << ":\n" << shown.toStdString();
            EXPECT_FALSE(file.contains(data)) << data << " in the file " << name;
        }
    }
}

TEST_F(BatchModeProgramTest, InstallModelInstallsTheItalianModelOrSaysWhatToDo) {
    // Serves the wheel from this machine, so the test needs no network. install_model is not
    // called here: the models folder must hold just what the program itself puts there.
    test_support::LoopbackHttpServer server;
    const QString wheel = dir_.filePath("it.whl");
    // A wheel is a zip archive. The version given here returns in the name of the installed inner
    // folder, it_core_news_lg-3.7.0, which is checked further down.
    ASSERT_TRUE(test_support::write_zip(
        wheel, test_support::pipeline_wheel(
                   QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
                   "it_core_news_lg", "3.7.0")));
    QFile wheel_file(wheel);
    ASSERT_TRUE(wheel_file.open(QIODevice::ReadOnly));
    // This is the one path with a route, so the request for "/missing.whl" finds no wheel.
    server.route("/it.whl", {test_support::HttpResponse::ok(wheel_file.readAll())});

    {
        // Nothing answers: one line that names the model, the reason and the folder to use.
        test_support::ScopedEnv env{{"SPACY_IT_MODEL_URL", server.url("/missing.whl").toUtf8()}};
        // The child inherits this process's environment and with it the address set above. The
        // enclosing block drops that setting before the working address is set.
        const ProgramRun failed = run({"--install-model"});
        EXPECT_EQ(failed.status, 1);
        // Trimmed before the split; otherwise the final newline would make the last piece an empty
        // string.
        const QString last_line = failed.standard_error.trimmed().split('\n').last();
        EXPECT_TRUE(last_line.startsWith("it_core_news_lg could not be installed"))
            << failed.standard_error.toStdString();
        EXPECT_TRUE(last_line.contains(core::models::user_models_dir())) << last_line.toStdString();
        // A failed installation must not leave a model folder behind, not even an empty one.
        EXPECT_FALSE(QDir(core::models::user_models_dir()).exists("it_core_news_lg"));
    }

    // Stays in force to the end of the test, so the repeated installation and the batch run see it
    // too.
    test_support::ScopedEnv env{{"SPACY_IT_MODEL_URL", server.url("/it.whl").toUtf8()}};
    const ProgramRun installed = run({"--install-model"});
    ASSERT_EQ(installed.status, 0) << installed.standard_error.toStdString();
    // The progress is written to the error stream and has to reach the full hundred.
    EXPECT_TRUE(installed.standard_error.contains("Downloading it_core_news_lg: 100 %"));
    EXPECT_TRUE(QFile::exists(QDir(core::models::user_models_dir())
                                  .filePath("it_core_news_lg/it_core_news_lg-3.7.0/config.cfg")));
    // Run again, it says the model is there and downloads nothing.
    EXPECT_EQ(run({"--install-model"}).status, 0);
    // Counts over both successful runs, so 1 means that the second made no request. The failed
    // attempt asked for another path and does not count here.
    EXPECT_EQ(server.requests("/it.whl"), 1);

    // Batch mode then finds it.
    QSettings().setValue(config::settings_keys::WORKING_LANGUAGES.name(), QStringList{"it"});
    // As in install_model, the setting must be on disk before the child starts.
    QSettings().sync();
    // No copied fixture helps here: status 0 shows that the folder layout the installer made is
    // one that batch mode can load.
    const ProgramRun batch = run({"--batch", "--out", "out", samples_dir() + "/lettera.txt"});
    EXPECT_EQ(batch.status, 0) << batch.standard_error.toStdString();
}
