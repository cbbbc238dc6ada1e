// The batch processor over the real detector with the tiny Italian pipeline: outcomes per file,
// output names, sessions, run-level failures, and the sample letter leaving without its data.

#include "core/batch/batch_processor.h"
#include "base/errors.h"
#include "base/log.h"
#include "config/settings_keys.h"
#include "core/documents/readers/reader_factory.h"
#include "core/models/models_manager.h"

#include "../documents/readers/ocr_test_support.h"
#include "../documents/readers/pdf_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

#include "../process_state.h"
#include "fixture_files.h"
#include "scratch_files.h"

namespace core {
namespace {

using documents::readers::AnonymizedDocument;
using test_support::write_file;

// Built once, at the first call; the macro must expand to a string literal for the join with
// "/samples".
const QString &samples_dir() {
    static const QString value = QStringLiteral(VELMORA_SOURCE_DIR "/samples");
    return value;
}

// A file that cannot be opened is recorded as a failure and read as empty text. A caller that
// checks for the absence of something then still fails, through the EXPECT in here.
QString read_text(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// What the fake writers were handed.
struct WriterCall {
    // Either "pdf" or "docx". Text output reaches neither fake; the tests read it from disk.
    QString kind;
    // Empty for "docx", whose writer is not given the input's path.
    QString source;
    QString plain_text;
    QString output;
    // The number of pairs at the moment of the call, and 0 for "docx", whose writer gets no
    // mappings.
    size_t mapping_count;
    QString strategy;
};

// Collects log lines in memory, already formatted, so the tests can check their wording and their
// order.
class CapturedLog : public base::log::Handler {
public:
    QStringList lines;

protected:
    void write_line(const QString &line) override { lines.append(line); }
};

// Runs the processor in this process with the real detector and the small fixture pipeline, but
// with fake PDF and DOCX writers. A test looks at three places: the processor's results, calls_
// for what the writers were handed, and log_ for what was said.
class BatchProcessorTest : public test_support::ProcessStateTest {
protected:
    void SetUp() override {
        // Comes first, so that the settings and the model below are written into the isolated
        // state and not into the user's own.
        ProcessStateTest::SetUp();
        QSettings().setValue(config::settings_keys::WORKING_LANGUAGES.name(), QStringList{"it"});
        install_model();
        // Shared, because the logger keeps the handler after the fixture has let go of it.
        log_ = std::make_shared<CapturedLog>();
        // Makes lines such as "INFO Report saved to ...", with no time or logger name, so the
        // tests can compare them whole.
        log_->set_formatter(base::log::Formatter(QStringLiteral("%(levelname)s %(message)s")));
        // The logger is found by name and must be the one the processor writes to; under another
        // name, lines would stay empty.
        base::log::Logger &logger = base::log::get_logger("core.batch_processor");
        logger.add_handler(log_);
        logger.set_level(base::log::Level::INFO);  // as the program entry configures it
    }
    void TearDown() override {
        // The handler stays attached for the tests that follow. At this level it ignores their
        // ordinary lines instead of gathering them.
        log_->set_level(base::log::Level::CRITICAL);  // loggers keep their handlers
        ProcessStateTest::TearDown();
    }

    // The folder name has to be it_core_news_lg, the name the model is looked up by; the content
    // is the small fixture pipeline.
    static void install_model() {
        ASSERT_TRUE(test_support::copy_tree(
            QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
            QDir(models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"))));
    }

    // Each fake records its call and leaves a stub at the output path, so a file is there as after
    // a real write. The lambdas hold this, so the writers must not be used after the fixture is
    // gone.
    batch::BatchWriters fake_writers() {
        batch::BatchWriters writers;
        writers.write_pdf = [this](const QString &source, const AnonymizedDocument &document,
                                   const QString &output,
                                   const std::vector<anonymization::Mapping> &mappings,
                                   const QString &strategy) {
            // Copies what is needed, since the references are not to be relied on once the call
            // has returned.
            calls_.push_back(
                {"pdf", source, document.plain_text, output, mappings.size(), strategy});
            write_file(output, "%PDF fake");
        };
        writers.write_docx = [this](const AnonymizedDocument &document, const QString &output) {
            calls_.push_back({"docx", {}, document.plain_text, output, 0, {}});
            write_file(output, "fake docx");
        };
        return writers;
    }

    // Sets the style to "placeholder" unless the test chose one, because its aliases, such as
    // [EMAIL_1], can be predicted. options is taken by value, so the caller's copy keeps its empty
    // style.
    batch::BatchProcessor processor(const QStringList &files, batch::BatchOptions options = {}) {
        if (!options.style) options.style = QStringLiteral("placeholder");
        return batch::BatchProcessor(files, out(), options, fake_writers());
    }

    // Only names the folder. It is not created here, so a test can tell whether the run made it.
    QString out() const { return dir_.filePath("out"); }
    // The name may contain folders: "a/lettera.txt" becomes in/a/lettera.txt. That lets two inputs
    // share a file name.
    QString input(const QString &name, const QByteArray &text) const {
        const QString path = dir_.filePath("in/" + name);
        write_file(path, text);
        return path;
    }

    QTemporaryDir dir_;
    // In order of the calls, which follows the order of the inputs but leaves out those written as
    // text.
    std::vector<WriterCall> calls_;
    std::shared_ptr<CapturedLog> log_;
};

TEST_F(BatchProcessorTest, SampleLetterLeavesInEveryFormatWithoutItsData) {
    batch::BatchOptions options;
    options.report_path = dir_.filePath("report.json");
    batch::BatchProcessor run =
        processor({samples_dir() + "/lettera.txt", samples_dir() + "/lettera.docx",
                   samples_dir() + "/lettera.pdf"},
                  options);
    ASSERT_EQ(run.run(), 0) << log_->lines.join('\n').toStdString();

    ASSERT_EQ(run.results().size(), 3u);
    EXPECT_EQ(run.results()[0].output, out() + "/lettera_anonymized.txt");
    // Three inputs but two calls, since the text output bypasses the fakes. The indexes therefore
    // shift: calls_[0] belongs to results()[1].
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].kind, "docx");
    EXPECT_EQ(calls_[0].output, out() + "/lettera_anonymized.docx");
    EXPECT_EQ(calls_[1].kind, "pdf");
    EXPECT_EQ(calls_[1].source, samples_dir() + "/lettera.pdf");
    EXPECT_EQ(calls_[1].strategy, "auto");
    // The PDF writer gets the session's whole mapping, the earlier files' pairs included.
    EXPECT_EQ(calls_[1].mapping_count, size_t(run.global_session()->mapping_count()));
    // With a shared session the count is the size of the whole session after the file, not what
    // the file alone contained; for the last file it equals the session's total.
    EXPECT_EQ(run.results()[2].entities_count, run.global_session()->mapping_count());
    EXPECT_TRUE(read_text(dir_.filePath("report.json")).contains("\"successful\": 3"));
    EXPECT_TRUE(log_->lines.contains("INFO Report saved to " + dir_.filePath("report.json")));

    // For DOCX and PDF the text is what the fakes were handed, as their files on disk are just
    // stubs.
    const QStringList texts{read_text(out() + "/lettera_anonymized.txt"), calls_[0].plain_text,
                            calls_[1].plain_text};
    for (const QString &text : texts) {
        for (const char *data :
             {"Giovanna Ferraresi", "FRRGNN79C54F257Y", "IT29I0306902480100000012345",
              "giovanna.ferraresi@posta-esempio.it", "348 765 4321"}) {
            EXPECT_FALSE(text.contains(data)) << data;
        }
    }
}

TEST_F(BatchProcessorTest, NoOriginalOfAFilesMappingIsLeftInItsOutput) {
    for (const char *name : {"lettera.txt", "lettera.docx", "lettera.pdf"}) {
        batch::BatchOptions options;
        // Makes every sample end as plain text on disk, where it can be searched, whatever its
        // input format.
        options.format = QStringLiteral("txt");
        batch::BatchProcessor run = processor({samples_dir() + "/" + name}, options);
        // The three runs write the same output name. This is allowed because the refusal to
        // overwrite applies to outputs of the same run, and each pass has a processor of its own.
        ASSERT_EQ(run.run(), 0) << name;
        const QString text = read_text(out() + "/lettera_anonymized.txt");
        // Guards the loop below, which would pass without checking anything if the session were
        // empty.
        ASSERT_GE(run.global_session()->mapping_count(), 5) << name;
        // Takes the values to search for from the session, so whatever the detector replaced once
        // must be gone everywhere in the text.
        for (const anonymization::Mapping &mapping : run.global_session()->iter_mappings()) {
            EXPECT_FALSE(text.contains(mapping.original))
                << name << ": " << mapping.original.toStdString() << " in\n"
                << text.toStdString();
        }
    }
}

TEST_F(BatchProcessorTest, EachFileEndsWithItsOwnOutcome) {
    const QString good = input("buono.txt", "Scrivete a mario.rossi@azienda.it per favore.");
    // A folder with a readable extension: it exists and its format is accepted, so the failure
    // comes from the read itself and not from an earlier check.
    const QString folder = dir_.filePath("in/cartella.txt");
    QDir().mkpath(folder);
    // A DOCX is a zip archive, so these bytes fail when the reader opens it.
    const QString corrupt = input("rotto.docx", "not a zip archive");
    const QString unknown = input("dati.xyz", "whatever");
    // Only a path; nothing is created there.
    const QString missing = dir_.filePath("in/assente.txt");
    batch::BatchProcessor run = processor({good, folder, corrupt, unknown, missing});
    // One failed file is enough for status 1, though the first file succeeded and another was
    // merely skipped.
    EXPECT_EQ(run.run(), 1);

    const auto &results = run.results();
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0].status, "OK");
    EXPECT_EQ(results[1].status, "FAILED");
    EXPECT_TRUE(results[1].error.startsWith("Read failed: ")) << results[1].error.toStdString();
    EXPECT_EQ(results[2].status, "FAILED");
    EXPECT_TRUE(results[2].error.startsWith("Read failed: ")) << results[2].error.toStdString();
    // Compares the whole result, so any other field that differs from a plain skip fails as well.
    EXPECT_EQ(results[3], batch::BatchResult::skipped(unknown, "Unsupported format: .xyz"));
    EXPECT_EQ(results[4], batch::BatchResult::failed(missing, "File not found"));
    EXPECT_FALSE(read_text(out() + "/buono_anonymized.txt").contains("mario.rossi@azienda.it"));

    // A read failure logs its own line before the result line; a skip is a warning.
    const QString read_line = "ERROR Failed to read " + corrupt + ": ";
    // Gives the index of the first line that starts with the prefix, or -1. The cast in the last
    // return is needed because a lambda without a declared return type must return the same type
    // everywhere.
    const auto at = [this](const QString &prefix) {
        for (qsizetype i = 0; i < log_->lines.size(); ++i) {
            if (log_->lines[i].startsWith(prefix)) return i;
        }
        return qsizetype(-1);
    };
    // Must be checked before the comparison below: with read_line missing, at answers -1 and any
    // found line would count as later.
    EXPECT_GE(at(read_line), 0) << log_->lines.join('\n').toStdString();
    // The two lines start differently, "ERROR Failed to read" and "ERROR" with a cross, so each
    // search finds its own line.
    EXPECT_GT(at("ERROR \u2717 " + corrupt + ": Read failed: "), at(read_line));
    // The prefix stops at the opening bracket; what the processor writes inside it is left open.
    EXPECT_GE(at("INFO \u2713 " + good + " \u2192 " + out() + "/buono_anonymized.txt ("), 0);
    EXPECT_GE(at("WARNING \u2298 " + unknown + ": Unsupported format: .xyz"), 0);
    EXPECT_GE(at("ERROR \u2717 " + missing + ": File not found"), 0);

    // Skipped files alone do not fail a run.
    EXPECT_EQ(processor({unknown}).run(), 0);
}

// A text PDF whose second page is a scan: the reader leaves the page out and says so, and the
// run says it beside the file's result, not only the window.
TEST_F(BatchProcessorTest, TheReadersWarningsAreLoggedBesideTheResult) {
    const QString file = dir_.filePath("in/misto.pdf");
    // The other inputs come from input(), which makes the folder through write_file; here the
    // folder is made by hand before the PDF is written.
    QDir().mkpath(dir_.filePath("in"));
    pdf_fixtures::write_scanned_pdf(file, {{"Contratto tra Mario Rossi e la ditta Bianchi di Milano."},
                                           {"Firma di Giulia Verdi"}},
                                    {0});
    const OcrStateGuard ocr_state;
    // The engine is a script that prints one fixed word, so the outcome does not depend on an
    // installed OCR engine or on how well it reads.
    QSettings().setValue("ocr/tesseract_cmd", write_fake_engine(dir_.path(), "printf letto\n"));
    install_user_ocr_languages({"ita"});
    batch::BatchProcessor run = processor({file});
    ASSERT_EQ(run.run(), 0) << log_->lines.join('\n').toStdString();
    // indexOf with a regular expression has to match the entire line, hence the ".*" before and
    // after the file name.
    const qsizetype result_line = log_->lines.indexOf(QRegularExpression("INFO \u2713 .*misto\\.pdf.*"));
    // The 2 at the end is the page number counted from one: the scan is the second page.
    const qsizetype warning_line = log_->lines.indexOf(
        "WARNING " + file + ": Pagine senza testo nativo, lette tramite riconoscimento ottico (OCR): 2.");
    ASSERT_GE(result_line, 0) << log_->lines.join('\n').toStdString();
    // The warning stands directly before the result line, so in a run of many files it is clear
    // which file it belongs to.
    EXPECT_EQ(warning_line, result_line - 1) << log_->lines.join('\n').toStdString();
    // The notice every PDF carries says nothing of this file.
    EXPECT_FALSE(log_->lines.join('\n').contains("Formato preservato")) << log_->lines.join('\n').toStdString();
}

TEST_F(BatchProcessorTest, LaterInputWithTheSameOutputNameFailsAndTheEarlierOutputStays) {
    const QString first = input("a/lettera.txt", "Scrivete a mario.rossi@azienda.it.");
    const QString second = input("b/lettera.txt", "Chiamate Giovanna al 3487654321.");
    // The third input is the first file given again. It is refused too: the rule looks at the
    // output's name, not at whether the content would be the same.
    batch::BatchProcessor run = processor({first, second, first});
    EXPECT_EQ(run.run(), 1);
    const QString output = out() + "/lettera_anonymized.txt";
    EXPECT_EQ(run.results()[0].status, "OK");
    for (size_t later : {1u, 2u}) {
        EXPECT_EQ(run.results()[later].status, "FAILED");
        // The message names the output path, while the result itself belongs to the later input.
        EXPECT_EQ(run.results()[later].error,
                  "Write failed: " + output +
                      " was already written for an earlier input of this run and is not "
                      "overwritten");
    }
    // The text begins as the first input does, so neither later input touched the file.
    EXPECT_TRUE(read_text(output).startsWith("Scrivete a "));
}

TEST_F(BatchProcessorTest, AReportPathThatIsAFileOfTheRunIsRefusedBeforeAnythingIsWritten) {
    const QString a = input("a.txt", "Scrivete a mario.rossi@azienda.it.");
    const QString b = input("b.txt", "Chiamate Giovanna al 3487654321.");
    // In the second row the path is typed with "/./sub/../": the message drops the "." and keeps
    // the "..", yet the path is recognised as b's output even though sub does not exist. The last
    // row has a path unlike any input; it is caught because a hard link is the same file under a
    // second name.
    const struct {
        const char *what;
        QString report;
        QString message;
    } cases[] = {
        {"an output", out() + "/a_anonymized.txt",
         "Report path " + out() + "/a_anonymized.txt is an output of this run"},
        {"an output spelt otherwise", out() + "/./sub/../b_anonymized.txt",
         "Report path " + out() + "/sub/../b_anonymized.txt is an output of this run"},
        {"an input", b, "Report path " + b + " is an input of this run"},
        {"a hard link to an input", dir_.filePath("in/hard.json"),
         "Report path " + dir_.filePath("in/hard.json") + " is an input of this run"},
    };
    ASSERT_TRUE(QFile::exists(b));
    // Made before the loop, as the last row needs it. Both names lie under dir_, since a hard link
    // cannot cross file systems.
    ASSERT_EQ(::link(QFile::encodeName(b).constData(),
                     QFile::encodeName(dir_.filePath("in/hard.json")).constData()),
              0);
    for (const auto &c : cases) {
        batch::BatchOptions options;
        options.report_path = c.report;
        batch::BatchProcessor run = processor({a, b}, options);
        // A refused report path is a run-level failure: status 2 with no results, not a failed
        // file.
        EXPECT_EQ(run.run(), 2) << c.what;
        EXPECT_TRUE(run.results().empty()) << c.what;
        EXPECT_EQ(log_->lines.last(), "ERROR Configuration error: " + c.message) << c.what;
        // Not even the output folder exists, so the check comes before the run's first change on
        // disk.
        EXPECT_FALSE(QDir(out()).exists()) << c.what;
    }
    // Writing a report through the hard link would have changed this content.
    EXPECT_EQ(read_text(b), "Chiamate Giovanna al 3487654321.");
}

TEST_F(BatchProcessorTest, AnOutputThatWouldReplaceAnInputOfTheRunFailsThatFileAlone) {
    // With the output folder set to the inputs' folder, x.txt's output is the input
    // x_anonymized.txt, which comes later in the run.
    const QString x = input("x.txt", "Scrivete a mario.rossi@azienda.it.");
    const QString later = input("x_anonymized.txt", "Chiamate Giovanna al 3487654321.");
    // Built directly because processor() always uses out(). The braces fill the options by
    // position: first the format, then the style.
    batch::BatchProcessor run(QStringList{x, later}, dir_.filePath("in"),
                              {QStringLiteral("auto"), QStringLiteral("placeholder")},
                              fake_writers());
    EXPECT_EQ(run.run(), 1);
    // The check looks ahead in the list: x is refused because of an input whose turn has not come
    // yet.
    EXPECT_EQ(run.results()[0],
              batch::BatchResult::failed(
                  x, "Write failed: " + later + " is an input of this run and is not overwritten"));
    EXPECT_EQ(run.results()[1].status, "OK");
    // The second input is read after the first was refused, and its text is still the one written
    // above.
    EXPECT_EQ(read_text(later), "Chiamate Giovanna al 3487654321.");
    // The suffix is added to the name as it stands, so an input already called x_anonymized gets
    // it twice.
    EXPECT_TRUE(read_text(dir_.filePath("in/x_anonymized_anonymized.txt")).startsWith("Chiamate "));
}

TEST_F(BatchProcessorTest, ALinkPlantedAtAnOutputsNameIsReplacedNotWrittenThrough) {
    const QString text = input("x.txt", "Scrivete a mario.rossi@azienda.it.");
    const QString victim = input("victim.txt", "not to be touched");
    QDir().mkpath(out());
    // On Unix this makes a symbolic link; the second argument is the link's name and the first its
    // target.
    ASSERT_TRUE(QFile::link(victim, out() + "/x_anonymized.txt"));
    batch::BatchOptions options;
    options.report_path = dir_.filePath("report.json");
    // The report is tested the same way, as it is written to a path of its own outside the output
    // folder.
    ASSERT_TRUE(QFile::link(victim, dir_.filePath("report.json")));
    EXPECT_EQ(processor({text}, options).run(), 0);
    // Opening either link for writing would have emptied this file.
    EXPECT_EQ(read_text(victim), "not to be touched");
    // The name now belongs to an ordinary file, so the link itself was replaced.
    EXPECT_FALSE(QFileInfo(out() + "/x_anonymized.txt").isSymLink());
    EXPECT_TRUE(read_text(out() + "/x_anonymized.txt").startsWith("Scrivete a [EMAIL_1]"));
    EXPECT_TRUE(read_text(dir_.filePath("report.json")).contains("\"successful\": 1"));
}

TEST_F(BatchProcessorTest, SharedSessionReusesAliasesAndCountsGrowSessionPerFileDoesNot) {
    const QString a = input("a.txt", "Scrivete a mario.rossi@azienda.it.");
    const QString b = input("b.txt", "Oppure a mario.rossi@azienda.it o a anna.verdi@studio.it.");
    batch::BatchProcessor shared = processor({a, b});
    ASSERT_EQ(shared.run(), 0);
    EXPECT_EQ(shared.results()[0].entities_count, 1);
    // The second file repeats the first one's address and adds another. The shared session then
    // holds two pairs: one from a.txt and one new.
    EXPECT_EQ(shared.results()[1].entities_count, 2);
    EXPECT_TRUE(read_text(out() + "/a_anonymized.txt").contains("[EMAIL_1]"));
    const QString second = read_text(out() + "/b_anonymized.txt");
    // The repeated address gets the alias it had in a.txt. The alias of the second address is left
    // open.
    EXPECT_TRUE(second.startsWith("Oppure a [EMAIL_1] o a ")) << second.toStdString();
    EXPECT_FALSE(second.contains("anna.verdi"));

    // Clears the first run's files, so what is read next can come from the new run alone.
    QDir(out()).removeRecursively();
    batch::BatchOptions options;
    options.session_per_file = true;
    // The order is reversed on purpose of the count: a shared session would give 2 and 2, while
    // separate ones give 2 for b and then 1 for a.
    batch::BatchProcessor separate = processor({b, a}, options);
    ASSERT_EQ(separate.run(), 0);
    EXPECT_EQ(separate.results()[0].entities_count, 2);
    EXPECT_EQ(separate.results()[1].entities_count, 1);
    // With a session for each file there is none that spans the run.
    EXPECT_FALSE(separate.global_session());

    // Any style but "placeholder" gives plausible aliases.
    QDir(out()).removeRecursively();
    // Differs from "placeholder" by its capital letter alone: the comparison is case-sensitive, so
    // this counts as another style.
    options.style = QStringLiteral("Placeholder");
    ASSERT_EQ(processor({a}, options).run(), 0);
    EXPECT_FALSE(read_text(out() + "/a_anonymized.txt").contains("[EMAIL_1]"));
}

TEST_F(BatchProcessorTest, OutputFormatAndName) {
    // With "auto" the input's extension is compared in lower case, so report.PDF gives "pdf"; a
    // format that is given is kept as typed, so "PDF" gives a.PDF's ending. Inputs that are
    // neither PDF nor DOCX become "txt". Only the last extension is cut, so archive.tar.gz keeps
    // "archive.tar", and the leading dot of .hidden does not begin an extension.
    const struct {
        const char *format;
        const char *input;
        const char *output;
    } cases[] = {
        {"auto", "x/report.PDF", "report_anonymized.pdf"},
        {"auto", "letter.docx", "letter_anonymized.docx"},
        {"auto", "notes.md", "notes_anonymized.txt"},
        {"auto", "scan.png", "scan_anonymized.txt"},
        {"auto", "archive.tar.gz", "archive.tar_anonymized.txt"},
        {"auto", "README", "README_anonymized.txt"},
        {"auto", ".hidden", ".hidden_anonymized.txt"},
        {"txt", "a.pdf", "a_anonymized.txt"},
        {"PDF", "a.txt", "a_anonymized.PDF"},
    };
    for (const auto &c : cases) {
        batch::BatchOptions options;
        options.format = c.format;
        // The folder "./o//" must come out as "o/", so it is cleaned before the name is joined to
        // it. Nothing is run, so none of these paths needs to exist.
        const batch::BatchProcessor run({}, "./o//", options);
        EXPECT_EQ(run._generate_output_path(c.input, run._get_output_format(c.input)),
                  QString("o/") + c.output)
            << c.format << " " << c.input;
    }
}

TEST_F(BatchProcessorTest, WriterFailuresFailTheFileAndEveryFormatReachesItsWriter) {
    const QString text = input("nota.txt", "Scrivete a mario.rossi@azienda.it.");
    batch::BatchOptions options;
    options.format = QStringLiteral("pdf");
    batch::BatchWriters writers = fake_writers();
    // Replaces the PDF fake alone. As this one throws before recording, calls_ stays empty for
    // this run.
    writers.write_pdf = [](const QString &, const AnonymizedDocument &, const QString &,
                           const std::vector<anonymization::Mapping> &,
                           const QString &) { throw base::OSError("disco pieno"); };
    batch::BatchProcessor run({text}, out(), options, writers);
    EXPECT_EQ(run.run(), 1);
    // The exception's message is passed on after a fixed prefix, and the exception does not leave
    // run().
    EXPECT_EQ(run.results()[0], batch::BatchResult::failed(text, "Write failed: disco pieno"));
    // The log line names the output path, where the result names the input.
    EXPECT_TRUE(log_->lines.contains("ERROR Failed to write " + out() +
                                     "/nota_anonymized.pdf: disco pieno"));

    // With the format "pdf" a text input goes to the PDF writer as its own source.
    batch::BatchProcessor to_pdf = processor({text}, options);
    EXPECT_EQ(to_pdf.run(), 0);
    // Just the second run's call is counted, since the throwing writer recorded none.
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].source, text);
}

TEST_F(BatchProcessorTest, RunLevelFailuresAnswerTwo) {
    const QString text = input("nota.txt", "Scrivete a mario.rossi@azienda.it.");
    // The output folder's name is taken by a file: nothing is processed.
    write_file(out(), "a file");
    // A folder cannot be made where a file has that name, so the run stops before the first input.
    batch::BatchProcessor blocked = processor({text});
    EXPECT_EQ(blocked.run(), 2);
    EXPECT_TRUE(blocked.results().empty());
    EXPECT_TRUE(log_->lines.last().startsWith("ERROR Configuration error: "));
    // Frees the name, so that the next run can make its output folder.
    QFile::remove(out());

    // The report's folder is missing: the files are done, then no report.
    batch::BatchOptions options;
    options.report_path = dir_.filePath("missing/report.json");
    batch::BatchProcessor no_report = processor({text}, options);
    // The missing report outweighs the files that succeeded: the status is 2 although the output
    // exists. The report's folder is not created for the caller, unlike the output folder.
    EXPECT_EQ(no_report.run(), 2);
    EXPECT_TRUE(QFile::exists(out() + "/nota_anonymized.txt"));
    EXPECT_FALSE(QFile::exists(dir_.filePath("missing/report.json")));
    EXPECT_TRUE(log_->lines.last().startsWith("ERROR Configuration error: "));

    // An empty list makes the folder and an empty report; an empty report path means none.
    options.report_path = dir_.filePath("empty.json");
    // No writers are passed, as an empty list gives them nothing to write. The status is 0,
    // because no file failed.
    EXPECT_EQ(batch::BatchProcessor({}, dir_.filePath("fresh"), options).run(), 0);
    EXPECT_TRUE(QDir(dir_.filePath("fresh")).exists());
    EXPECT_TRUE(read_text(dir_.filePath("empty.json")).contains("\"files\": []"));
    options.report_path = QString();
    EXPECT_FALSE(batch::BatchProcessor({}, out(), options).report_path());
}

TEST_F(BatchProcessorTest, WithoutAModelEveryLoadedFileFailsWithTheDetectorsMessage) {
    // Takes away the model that SetUp installed, so the detector finds nothing to load.
    QDir(models::user_models_dir()).removeRecursively();
    const QString a = input("a.txt", "Mario Rossi");
    const QString b = input("b.txt", "Anna Verdi");
    batch::BatchProcessor run = processor({a, b});
    // Status 1 and not 2: the missing model is noticed while a file is processed and is counted as
    // that file's failure.
    EXPECT_EQ(run.run(), 1);
    // Both files carry the message, so the first failure does not end the run.
    for (const batch::BatchResult &result : run.results()) {
        EXPECT_EQ(result.status, "FAILED");
        EXPECT_TRUE(result.error.startsWith("Modelli linguistici non trovati."))
            << result.error.toStdString();
    }
    // The first line of the log already names the first file, so nothing was logged before its
    // detection failed.
    EXPECT_TRUE(log_->lines.first().startsWith("ERROR Unexpected error processing " + a + ": "));
}

}  // namespace
}  // namespace core
