#pragma once

// One batch run without a window: each input is read, anonymized in Italian and written as
// "<stem>_anonymized.<format>" into the output folder, one log line per file, optionally a JSON
// report, and the exit status 0 (nothing failed), 1 (a file failed) or 2 (the run could not be
// set up or finished).

#include "core/anonymization/session.h"
#include "core/documents/readers/document_models.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace core::batch {

// The outcome of one input. `status` is "OK" (with `output` and `entities_count`), "FAILED"
// (with `error`) or "SKIPPED" (with `reason`); paths are in the platform's written form.
struct BatchResult {
    QString file;
    QString status;
    QString output;
    qint64 entities_count = 0;
    QString error;
    QString reason;

    static BatchResult ok(QString file, QString output, qint64 entities_count);
    static BatchResult failed(QString file, QString error);
    static BatchResult skipped(QString file, QString reason);
    bool operator==(const BatchResult &) const = default;
};

// The writers of the PDF and DOCX outputs; defaults() binds the program's own.
struct BatchWriters {
    // (source PDF path, document, output path, the session's mappings, strategy).
    std::function<void(const QString &, const documents::readers::AnonymizedDocument &,
                       const QString &, const std::vector<anonymization::Mapping> &,
                       const QString &)>
        write_pdf;
    // (document, output path).
    std::function<void(const documents::readers::AnonymizedDocument &, const QString &)> write_docx;

    static BatchWriters defaults();
};

struct BatchOptions {
    QString format = QStringLiteral("auto");  // "auto", "pdf", "txt"; any text is accepted
    std::optional<QString> style{};           // "placeholder" gives placeholders, else plausible
    bool session_per_file = false;
    bool verbose = false;                  // asks for DEBUG logging if none is configured
    std::optional<QString> report_path{};  // none or empty: no report
};

class BatchProcessor {
public:
    // Only stores its arguments: nothing is read or written.
    BatchProcessor(QStringList files, const QString &out_dir, BatchOptions options = {},
                   BatchWriters writers = BatchWriters::defaults());

    // Creates the output folder, processes every file in order, writes the report when one was
    // asked for, and answers the exit status. Never throws: an error outside the per-file work
    // is logged as "Configuration error: ..." and answers 2.
    int run();

    // One input, start to end; never throws. Expects run() to have made the shared session
    // unless sessions are per file.
    BatchResult process_file(const QString &input_path);

    // "pdf", "docx" or "txt" from the input's suffix with the format "auto", else the format.
    QString _get_output_format(const QString &input_path) const;
    // The output folder joined with the input's stem, "_anonymized." and the format.
    QString _generate_output_path(const QString &input_path, const QString &format_ext) const;
    void _log_result(const BatchResult &result) const;
    // Writes the report of `results()` to the report path; the folder is not created.
    void _generate_report() const;
    int _compute_exit_code() const;

    const std::vector<BatchResult> &results() const { return results_; }
    const QString &out_dir() const { return out_dir_; }
    const std::optional<QString> &report_path() const { return report_path_; }
    // The run's shared session; none before run() or with a session per file.
    std::shared_ptr<const anonymization::Session> global_session() const { return global_session_; }

private:
    // The names the run reads, held to tell whether a name it would write is one of them.
    struct RunInputs {
        QSet<QString> keys;                        // output_key of each input
        std::set<std::pair<dev_t, ino_t>> files;  // each existing input, links followed
    };
    const RunInputs &run_inputs();
    // Whether writing `path` would replace an input of the run: the same name, or a name of the
    // same file (a hard link, or the same folder reached another way).
    bool is_input_of_run(const QString &path);
    // Throws ValueError when the report would replace an input or an output of the run.
    void check_report_path();

    BatchResult anonymize_and_write(const QString &file, const QString &input_path,
                                    const documents::readers::LoadedDocument &loaded);
    void write_output(const QString &format, const QString &input_path, const QString &output_path,
                      const QString &anonymized_text,
                      const documents::readers::LoadedDocument &loaded,
                      const std::vector<anonymization::Mapping> &mappings) const;

    QStringList files_;
    QString out_dir_;
    BatchOptions options_;
    std::optional<QString> report_path_;
    BatchWriters writers_;
    std::vector<BatchResult> results_;
    std::shared_ptr<anonymization::Session> global_session_;
    // Outputs written so far in this run: a later input with the same output name fails rather
    // than overwrite one of them.
    QSet<QString> written_outputs_;
    std::optional<RunInputs> run_inputs_;
};

}  // namespace core::batch
