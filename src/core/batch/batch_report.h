#pragma once

// The machine-readable account of one batch run: one entry per input with its outcome, the time
// the report was made, and the counts by outcome. Users and scripts read the JSON it renders, so
// its keys, their order and its layout are fixed.

#include "base/datetime.h"
#include "base/json_writer.h"

#include <QByteArray>
#include <QString>

namespace core::batch {

class BatchReport {
public:
    // No entries; the time stamp is the local time now, fixed from then on.
    BatchReport();

    // Each appends one entry as given; nothing is checked or merged.
    void add_ok(const QString &file, const QString &output, qint64 entities_count);
    void add_failed(const QString &file, const QString &error);
    void add_skipped(const QString &file, const QString &reason);

    // {timestamp, total_files, statistics {successful, failed, skipped}, files [...]}.
    base::json::Json to_dict() const;
    // to_dict() indented by two blanks, non-ASCII written as itself, no final line break.
    QByteArray to_json() const;
    // Creates the missing parent folders and replaces the file with to_json(). Throws the file
    // system's OSError; the report keeps its entries.
    void save(const QString &path) const;

    const QString &timestamp() const { return timestamp_; }

private:
    base::json::Json results_ = base::json::Json::array();
    QString timestamp_;
};

}  // namespace core::batch
