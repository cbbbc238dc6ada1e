/*
 * Turns a session's mappings into the bytes of one CSV or JSON file and writes them in one call.
 * Both exports first refuse an empty session, then build the whole content in memory, and open the
 * output after that, so a failure while building leaves the path alone. CSV text passes through
 * the formula guard and the quoting field by field; JSON is built as a document and dumped at the
 * end.
 */
#include "core/mapping_transfer/export_manager.h"

#include "base/atomic_write.h"
#include "base/errors.h"
#include "base/paths.h"
#include "core/mapping_transfer/spreadsheet_guard.h"
#include "core/text_file.h"

namespace core::mapping_transfer {

namespace {

using base::json::Json;
using base::json::to_std;

// The guard has to see the bare text, because once the field is wrapped its first character is a
// quote. For example =A"1 becomes '=A"1 by the guard, '=A""1 by the doubling, and is then enclosed
// in quotes. The import undoes these steps in reverse.
void append_csv_field(QByteArray &out, const QString &field) {
    QString quoted = guard_formula(field);
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    out += '"';
    out += quoted.toUtf8();
    out += '"';
}

void append_csv_record(QByteArray &out, const QString &a, const QString &b, const QString &c) {
    append_csv_field(out, a);
    out += ',';
    append_csv_field(out, b);
    out += ',';
    append_csv_field(out, c);
    out += "\r\n";
}

QByteArray csv_bytes(const anonymization::Session &session) {
    QByteArray out("\xEF\xBB\xBF");
    append_csv_record(out, QStringLiteral("entity_type"), QStringLiteral("original"),
                      QStringLiteral("alias"));
    for (const anonymization::Mapping &mapping : session.iter_mappings()) {
        append_csv_record(out, mapping.entity_type, mapping.original, mapping.alias);
    }
    return out;
}

Json json_document(const anonymization::Session &session) {
    Json document = Json::object();
    document["session_id"] = to_std(session.id());
    document["created_at"] = to_std(session.created_at().isoformat());
    document["mapping_count"] = static_cast<qint64>(session.mapping_count());
    // The import reads this member alone; the three above it are information for a reader of the
    // file.
    document["mappings"] = mappings_json(session.iter_mappings());
    return document;
}

}  // namespace

void ExportManager::_validate_session(const anonymization::Session &session) {
    if (session.mapping_count() == 0) {
        throw base::ValueError(QStringLiteral("Session has no mappings to export"));
    }
}

void ExportManager::export_to_csv(const anonymization::Session &session,
                                  const QString &output_path) {
    _validate_session(session);
    // Owner-only, as both files hold the originals in clear. Bytes as they are: the CR LF record
    // ends hold on every platform.
    base::write_file_atomic(output_path, csv_bytes(session), base::FileAccess::OWNER_ONLY);
}

void ExportManager::export_to_json(const anonymization::Session &session,
                                   const QString &output_path) {
    _validate_session(session);
    base::json::DumpOptions options;
    options.indent = 2;
    options.ensure_ascii = false;
    write_text_file(output_path,
                    QString::fromUtf8(base::json::dumps(json_document(session), options)),
                    base::FileAccess::OWNER_ONLY);
}

}  // namespace core::mapping_transfer
