/*
 * Anonymizes a list of files one after another and gives each exactly one BatchResult, from which
 * the log, the report and the exit code are made. run first checks the report path, then makes the
 * output folder and the shared session and hands each file to process_file. A failure inside one
 * file becomes its result and the run goes on; a failure outside ends the run with 2. Output names
 * are compared by output_key and by file_identity, so an output that would replace an input or an
 * earlier output is refused.
 */
#include "core/batch/batch_processor.h"

#include "base/errors.h"
#include "base/log.h"
#include "base/path_bytes.h"
#include "base/paths.h"
#include "core/anonymization/alias_provider.h"
#include "core/anonymization/anonymizer.h"
#include "core/batch/batch_report.h"
#include "core/documents/readers/pdf_reader_internal.h"
#include "core/documents/readers/reader_factory.h"
#include "core/documents/writers/docx_writer.h"
#include "core/documents/writers/pdf_writer.h"
#include "core/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <sys/stat.h>

namespace core::batch {

namespace {

using documents::readers::AnonymizedDocument;
using documents::readers::LoadedDocument;

base::log::Logger &logger() {
    return base::log::get_logger(QStringLiteral("core.batch_processor"));
}

// A path as the platform writes it once made a path value: repeated separators and "."
// components dropped, ".." kept, "" read as ".".
QString path_text(const QString &path) {
    // For example "a//./b/../c/" becomes "a/b/../c". The ".." stays because dropping it with the
    // component before it could name another file when that component is a link.
    QString text = QDir::fromNativeSeparators(path);
    QString root;
    // Exactly two leading slashes are kept, as they can have a meaning of their own (network paths
    // on Windows); three or more shrink to one.
    if (text.startsWith(QLatin1String("//")) && !text.startsWith(QLatin1String("///"))) {
        root = QStringLiteral("//");
    } else if (text.startsWith('/')) {
        root = QStringLiteral("/");
    }
    QStringList parts;
    for (const QString &part : text.split('/', Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".")) parts.append(part);
    }
    text = root + parts.join('/');
    return QDir::toNativeSeparators(text.isEmpty() ? QStringLiteral(".") : text);
}

// A closing separator does not matter: "dir/a.txt/" gives "a.txt". The root alone gives "".
QString file_name(const QString &path) {
    return QDir::fromNativeSeparators(path_text(path)).section('/', -1);
}

// The last suffix of the file name with its dot, as written ("" when the dot opens or ends
// the name, or there is none).
QString suffix_as_written(const QString &path) {
    const QString name = file_name(path);
    const qsizetype dot = name.lastIndexOf('.');
    // "x.tar.gz" gives ".gz", while ".profile" and "name." give "".
    return dot > 0 && dot < name.size() - 1 ? name.mid(dot) : QString();
}

// Takes off just what suffix_as_written finds: "x.tar.gz" gives "x.tar", and ".profile" stays
// whole.
QString stem(const QString &path) {
    const QString name = file_name(path);
    return name.left(name.size() - suffix_as_written(path).size());
}

// The identity of an output file within the run.
QString output_key(const QString &output_path) {
    // Worked out from the text of the path alone, so it also serves for files that do not exist
    // yet: "out/../a.txt" and "a.txt" get the same key. Links are not resolved here; file_identity
    // covers those.
    const QString absolute = QDir::cleanPath(QFileInfo(output_path).absoluteFilePath());
#ifdef Q_OS_WIN
    // File names there normally differ by more than case, so "A.txt" and "a.txt" count as one
    // file.
    return absolute.toLower();
#else
    return absolute;
#endif
}

// The file at `path`: links followed (`follow`), or the name itself, which a write replaces.
std::optional<std::pair<dev_t, ino_t>> file_identity(const QString &path, bool follow) {
    // Device and inode together are the same for all hard links of a file, which paths alone
    // cannot show.
    struct stat status {};
    const QByteArray name = base::encode_path(path);
    const int result =
        follow ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status);
    // Usually the file does not exist yet. Callers then have only the key to compare.
    if (result != 0) return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

QString message_of_current_failure() {
    try {
        // Throws the exception being handled once more to learn its type, so this may only be
        // called from inside a catch block; elsewhere it would end the process.
        throw;
    } catch (const std::exception &error) {
        return base::error_message(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The PDF writer lays pages out with QPainter, which needs a GUI application; batch mode starts
// without one, so the first PDF output makes an offscreen one that lives until the process ends.
void ensure_gui_application() {
    if (QCoreApplication::instance() != nullptr) return;  // the desktop's, or one made before
    // Qt keeps using argc and argv for as long as the application object lives, so they are
    // static. The count leaves out the closing null pointer.
    static int argc = 3;
    static char name[] = "velmora";
    static char platform_option[] = "-platform";
    static char platform[] = "offscreen";
    static char *argv[] = {name, platform_option, platform, nullptr};
    // Made once and never deleted; later calls already return at the check above.
    static QGuiApplication *const application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
}

// What the reader could not read of the file (pages left out, pages read by OCR, pictures cut
// short) goes beside the file's result, so that the output is not taken for the whole file.
// The notice that every PDF carries about the preserved format says nothing of this file.
void log_reader_warnings(const QString &file, const LoadedDocument &loaded) {
    for (const QString &warning : loaded.warnings) {
        // The notice is recognised by its whole text. Warnings are only logged: a file that has
        // some can still end as OK.
        if (warning != documents::readers::_pdf_preserve_warning())
            logger().warning(file + QStringLiteral(": ") + warning);
    }
}

}  // namespace

// The three makers set the status text that _log_result, _generate_report and _compute_exit_code
// compare, so a change to one of these words has to be made in all those places. Fields that do
// not belong to the status keep their defaults.
BatchResult BatchResult::ok(QString file, QString output, qint64 entities_count) {
    BatchResult result;
    result.file = std::move(file);
    result.status = QStringLiteral("OK");
    result.output = std::move(output);
    result.entities_count = entities_count;
    return result;
}

BatchResult BatchResult::failed(QString file, QString error) {
    BatchResult result;
    result.file = std::move(file);
    result.status = QStringLiteral("FAILED");
    result.error = std::move(error);
    return result;
}

BatchResult BatchResult::skipped(QString file, QString reason) {
    BatchResult result;
    result.file = std::move(file);
    result.status = QStringLiteral("SKIPPED");
    result.reason = std::move(reason);
    return result;
}

BatchProcessor::BatchProcessor(QStringList files, const QString &out_dir, BatchOptions options,
                               BatchWriters writers)
    : files_(std::move(files)),
      out_dir_(path_text(out_dir)),
      options_(std::move(options)),
      writers_(std::move(writers)) {
    // An empty path means no report. Without this test path_text would turn it into ".", the
    // current folder.
    if (options_.report_path && !options_.report_path->isEmpty()) {
        report_path_ = path_text(*options_.report_path);
    }
    // The program entry has configured logging already, so this only counts for other callers.
    if (options_.verbose) base::log::basic_config(base::log::Level::DEBUG);
}

// Collected on first use and then kept. That is before any output is written, either in
// check_report_path or ahead of the first write, so the identities are those of the inputs as the
// run found them.
const BatchProcessor::RunInputs &BatchProcessor::run_inputs() {
    if (!run_inputs_) {
        run_inputs_.emplace();
        for (const QString &input : files_) {
            const QString file = path_text(input);
            run_inputs_->keys.insert(output_key(file));
            // Links are followed because reading an input goes through them. An input that cannot
            // be found is known by its key only.
            if (const auto identity = file_identity(file, true))
                run_inputs_->files.insert(*identity);
        }
    }
    return *run_inputs_;
}

// The key catches the same path written in another way, the identity the same file under another
// name. If the input "link.txt" points to "data.txt", an output "data.txt" is caught by its
// identity.
bool BatchProcessor::is_input_of_run(const QString &path) {
    const RunInputs &inputs = run_inputs();
    if (inputs.keys.contains(output_key(path))) return true;
    // Not followed: a write replaces the name itself, so a link that merely points to an input
    // does not count as that input.
    const auto identity = file_identity(path, false);
    return identity && inputs.files.count(*identity) > 0;
}

void BatchProcessor::check_report_path() {
    if (!report_path_) return;
    if (is_input_of_run(*report_path_)) {
        throw base::ValueError(QStringLiteral("Report path ") + *report_path_ +
                               QStringLiteral(" is an input of this run"));
    }
    const QString report_key = output_key(*report_path_);
    const auto report_identity = file_identity(*report_path_, false);
    for (const QString &file : files_) {
        // Nothing has been written yet, so the output names are worked out in advance. This holds
        // because both methods depend only on the input path and the options.
        const QString output = _generate_output_path(file, _get_output_format(file));
        // The report's identity is tested first because two empty optionals compare equal: without
        // that, a report and an output that both do not exist yet would pass for the same file.
        if (output_key(output) == report_key ||
            (report_identity && file_identity(output, false) == report_identity)) {
            throw base::ValueError(QStringLiteral("Report path ") + *report_path_ +
                                   QStringLiteral(" is an output of this run"));
        }
    }
}

// Returns 0 when no file failed, 1 when at least one did, and 2 when the run itself broke off. No
// exception from the steps below reaches the caller.
int BatchProcessor::run() {
    try {
        // Before anything is written: the report must not replace a file of the run.
        check_report_path();
        base::make_dirs(out_dir_);
        // Shared by all files, so an original met in several of them is looked up among the same
        // pairs. With a session per file it stays null and anonymize_and_write makes one each
        // time.
        if (!options_.session_per_file)
            global_session_ = std::make_shared<anonymization::Session>();
        for (const QString &file : files_) {
            results_.push_back(process_file(file));
            _log_result(results_.back());
        }
        // Comes after the loop, so each file has its result. If it throws, run answers 2, although
        // the outputs already written remain.
        if (report_path_) _generate_report();
        return _compute_exit_code();
    } catch (...) {
        logger().error(QStringLiteral("Configuration error: ") + message_of_current_failure());
        return 2;
    }
}

// Gives a result for every file and lets no exception out of its steps, so one bad file cannot
// stop the others. A missing file and a failed read get messages of their own; what else goes
// wrong is caught by the outer handler.
BatchResult BatchProcessor::process_file(const QString &input_path) {
    const QString file = path_text(input_path);
    try {
        // Tested before the suffix, so a missing file counts as FAILED even when its format is
        // unsupported.
        if (!base::path_exists(file))
            return BatchResult::failed(file, QStringLiteral("File not found"));
        // Only an unsupported suffix skips a file. The readers also raise ValueError for a
        // damaged DOCX or PDF, which is a failure, not a skip.
        if (!documents::readers::is_supported(file)) {
            return BatchResult::skipped(
                file, QStringLiteral("Unsupported format: ") + suffix_as_written(file));
        }
        // Optional because the document is made inside the inner try, which gives read errors
        // their own message, but is used after it.
        std::optional<LoadedDocument> loaded;
        try {
            loaded.emplace(documents::readers::load_document(file));
        } catch (...) {
            const QString message = message_of_current_failure();
            logger().error(QStringLiteral("Failed to read ") + file + QStringLiteral(": ") +
                           message);
            return BatchResult::failed(file, QStringLiteral("Read failed: ") + message);
        }
        log_reader_warnings(file, *loaded);
        return anonymize_and_write(file, input_path, *loaded);
    } catch (...) {
        const QString message = message_of_current_failure();
        logger().error(QStringLiteral("Unexpected error processing ") + file +
                       QStringLiteral(": ") + message);
        return BatchResult::failed(file, message);
    }
}

// `file` is the tidied path that goes into the result, while `input_path` is the path as given,
// from which the output name is made. Both checks of the output name come before the anonymizing,
// so a refused file adds nothing to the shared session.
BatchResult BatchProcessor::anonymize_and_write(const QString &file, const QString &input_path,
                                                const LoadedDocument &loaded) {
    const QString format = _get_output_format(input_path);
    const QString output_path = _generate_output_path(input_path, format);
    const auto write_failed = [&](const QString &message) {
        logger().error(QStringLiteral("Failed to write ") + output_path + QStringLiteral(": ") +
                       message);
        return BatchResult::failed(file, QStringLiteral("Write failed: ") + message);
    };
    // Two inputs with the same stem and format have the same output name: the later one fails
    // rather than silently replace what the earlier one produced.
    if (written_outputs_.contains(output_key(output_path))) {
        return write_failed(output_path +
                            QStringLiteral(" was already written for an earlier input "
                                           "of this run and is not overwritten"));
    }
    // Nor does it replace an input, read already or still to come.
    if (is_input_of_run(output_path)) {
        return write_failed(output_path +
                            QStringLiteral(" is an input of this run and is not overwritten"));
    }

    std::shared_ptr<anonymization::Session> session = global_session_;
    // The shared session normally comes from run. If there is none yet, the one made here is kept
    // for the files that follow.
    if (options_.session_per_file || !session) {
        session = std::make_shared<anonymization::Session>();
        if (!options_.session_per_file) global_session_ = session;
    }
    // An unset style compares unequal to any text, so no "--style" means plausible aliases.
    const auto style = options_.style == QStringLiteral("placeholder")
                           ? anonymization::AliasStyle::PLACEHOLDER
                           : anonymization::AliasStyle::PLAUSIBLE;
    // The anonymizer and its provider are new for each file; what carries over between files is
    // the session.
    anonymization::Anonymizer anonymizer(session,
                                         std::make_shared<anonymization::AliasProvider>(style));
    const QString anonymized = anonymizer.anonymize(loaded.plain_text);
    // Taken from the session and not from this text, so with a shared session it is not a count
    // for this file alone.
    const qint64 entities_count = session->mapping_count();

    try {
        // Passes on the mappings of the whole session, with a shared one also those from earlier
        // files.
        write_output(format, input_path, output_path, anonymized, loaded, session->iter_mappings());
    } catch (...) {
        return write_failed(message_of_current_failure());
    }
    // Noted only after the write succeeded: if it failed, a later input with the same output name
    // may still try.
    written_outputs_.insert(output_key(output_path));
    return BatchResult::ok(file, output_path, entities_count);
}

void BatchProcessor::write_output(const QString &format, const QString &input_path,
                                  const QString &output_path, const QString &anonymized_text,
                                  const LoadedDocument &loaded,
                                  const std::vector<anonymization::Mapping> &mappings) const {
    // A format other than pdf or docx, in any case of letters, is written as plain text.
    const QString lowered = format.toLower();
    if (lowered != QLatin1String("pdf") && lowered != QLatin1String("docx")) {
        write_text_file(output_path, anonymized_text);
        return;
    }
    // Only the anonymized text and the output modes of the loaded document are handed on; the
    // other parts stay empty.
    const AnonymizedDocument document(anonymized_text, QString(), QString(), std::nullopt,
                                      loaded.available_output_modes(), {});
    if (lowered == QLatin1String("pdf")) {
        // The PDF writer also gets the source file and the mappings, whereas the DOCX writer works
        // from the document alone.
        writers_.write_pdf(path_text(input_path), document, output_path, mappings,
                           QStringLiteral("auto"));
    } else {
        writers_.write_docx(document, output_path);
    }
}

// A format chosen by option holds for every file. With "auto" the suffix decides, ignoring case:
// "A.PDF" gives pdf, "a.md" gives txt.
QString BatchProcessor::_get_output_format(const QString &input_path) const {
    if (options_.format != QLatin1String("auto")) return options_.format;
    const QString suffix = suffix_as_written(input_path).toLower();
    if (suffix == QLatin1String(".pdf")) return QStringLiteral("pdf");
    if (suffix == QLatin1String(".docx")) return QStringLiteral("docx");
    return QStringLiteral("txt");
}

// With the folder "out", "in/letter.docx" and the format docx give "out/letter_anonymized.docx".
// The input's folder is not part of the name, so "a/x.pdf" and "b/x.pdf" lead to the same output,
// and anonymize_and_write refuses the second once the first is written.
QString BatchProcessor::_generate_output_path(const QString &input_path,
                                              const QString &format_ext) const {
    return path_text(
        base::join_path(out_dir_, stem(input_path) + QStringLiteral("_anonymized.") + format_ext));
}

void BatchProcessor::_log_result(const BatchResult &result) const {
    // Concatenated, not formatted: a path may hold "%1".
    if (result.status == QLatin1String("OK")) {
        logger().info(QStringLiteral("\u2713 ") + result.file + QStringLiteral(" \u2192 ") +
                      result.output + QStringLiteral(" (") +
                      QString::number(result.entities_count) + QStringLiteral(" entities)"));
    } else if (result.status == QLatin1String("FAILED")) {
        logger().error(QStringLiteral("\u2717 ") + result.file + QStringLiteral(": ") +
                       result.error);
    } else if (result.status == QLatin1String("SKIPPED")) {
        logger().warning(QStringLiteral("\u2298 ") + result.file + QStringLiteral(": ") +
                         result.reason);
    }
}

// Lists the results in the order of the inputs. Needs a report path, which run tests before the
// call.
void BatchProcessor::_generate_report() const {
    BatchReport report;
    for (const BatchResult &result : results_) {
        if (result.status == QLatin1String("OK")) {
            report.add_ok(result.file, result.output, result.entities_count);
        } else if (result.status == QLatin1String("FAILED")) {
            report.add_failed(result.file, result.error);
        } else if (result.status == QLatin1String("SKIPPED")) {
            report.add_skipped(result.file, result.reason);
        }
    }
    write_text_file(*report_path_, QString::fromUtf8(report.to_json()));
    logger().info(QStringLiteral("Report saved to ") + *report_path_);
}

// Skipped files do not count as failures: a run with only OK and SKIPPED results, or with no
// files, gives 0.
int BatchProcessor::_compute_exit_code() const {
    for (const BatchResult &result : results_) {
        if (result.status == QLatin1String("FAILED")) return 1;
    }
    return 0;
}

// The writers are held as callables, so a caller can hand others to the constructor and run the
// processor without the real ones.
BatchWriters BatchWriters::defaults() {
    BatchWriters writers;
    writers.write_pdf = [](const QString &source_pdf_path, const AnonymizedDocument &document,
                           const QString &output_path,
                           const std::vector<anonymization::Mapping> &mappings,
                           const QString &strategy) {
        // Has to come before the writer, which draws with QPainter. DOCX output does without it,
        // so a run with no PDF output never makes the application object here.
        ensure_gui_application();
        documents::writers::write_anonymized_pdf(source_pdf_path, document, output_path, mappings,
                                                 strategy);
    };
    writers.write_docx = [](const AnonymizedDocument &document, const QString &output_path) {
        documents::writers::write_anonymized_docx(document, output_path);
    };
    return writers;
}

}  // namespace core::batch
