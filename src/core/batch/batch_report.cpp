/*
 * Gathers the outcomes of a batch run as JSON objects in one array and renders them on demand. The
 * add methods append to that array, to_dict() counts the statuses in it and wraps it with the time
 * stamp, to_json() turns that into text and save() writes the text out. Nothing rendered is kept,
 * so entries added after one save appear in the next.
 */
#include "core/batch/batch_report.h"

#include "base/paths.h"
#include "core/text_file.h"

#include <QFileInfo>

namespace core::batch {

namespace {

using base::json::Json;
using base::json::to_std;

// The match is exact, so the literals to_dict() passes must equal those the add methods store; an
// entry without a status counts nowhere.
qint64 count_status(const Json &results, const char *status) {
    qint64 count = 0;
    for (const Json &entry : results) {
        if (entry.value("status", std::string()) == status) ++count;
    }
    return count;
}

}  // namespace

BatchReport::BatchReport() : timestamp_(base::DateTime::now_local().isoformat()) {}

void BatchReport::add_ok(const QString &file, const QString &output, qint64 entities_count) {
    Json entry = Json::object();
    entry["file"] = to_std(file);
    entry["status"] = "OK";
    entry["output"] = to_std(output);
    entry["entities_count"] = entities_count;
    results_.push_back(std::move(entry));
}

void BatchReport::add_failed(const QString &file, const QString &error) {
    Json entry = Json::object();
    entry["file"] = to_std(file);
    entry["status"] = "FAILED";
    entry["error"] = to_std(error);
    results_.push_back(std::move(entry));
}

void BatchReport::add_skipped(const QString &file, const QString &reason) {
    Json entry = Json::object();
    entry["file"] = to_std(file);
    entry["status"] = "SKIPPED";
    entry["reason"] = to_std(reason);
    results_.push_back(std::move(entry));
}

Json BatchReport::to_dict() const {
    Json statistics = Json::object();
    statistics["successful"] = count_status(results_, "OK");
    statistics["failed"] = count_status(results_, "FAILED");
    statistics["skipped"] = count_status(results_, "SKIPPED");
    Json report = Json::object();
    report["timestamp"] = to_std(timestamp_);
    report["total_files"] = static_cast<qint64>(results_.size());
    report["statistics"] = std::move(statistics);
    report["files"] = results_;
    return report;
}

QByteArray BatchReport::to_json() const {
    base::json::DumpOptions options;
    options.indent = 2;
    options.ensure_ascii = false;
    return base::json::dumps(to_dict(), options);
}

void BatchReport::save(const QString &path) const {
    // The folder has to exist before the write; making the path absolute gives a bare name such as
    // "report.json" the current folder as its parent.
    base::make_dirs(QFileInfo(path).absolutePath());
    write_text_file(path, QString::fromUtf8(to_json()));
}

}  // namespace core::batch
