#pragma once

// Writes the session's mapping (entity type, original, alias) to a file the user chose, as a CSV
// table or as a JSON document: the two mapping files the import reads back.

#include "core/anonymization/session.h"

#include <QString>

namespace core::mapping_transfer {

class ExportManager {
public:
    ExportManager() = delete;

    // UTF-8 with byte-order mark; the header "entity_type","original","alias", then one record
    // per mapping in the session's order; every field quoted, every record ends with CR LF, and
    // a field that a spreadsheet would run as a formula behind an apostrophe (guard_formula).
    // Throws ValueError "Session has no mappings to export" for an empty session before the
    // file is touched, and the file system's OSError. The path is used as it is.
    static void export_to_csv(const anonymization::Session &session, const QString &output_path);
    // {session_id, created_at, mapping_count, mappings [{entity_type, original, alias}]},
    // indented by two blanks, non-ASCII written as itself, no final line break. Same failures.
    static void export_to_json(const anonymization::Session &session, const QString &output_path);

private:
    // Throws ValueError "Session has no mappings to export" when the session maps nothing.
    static void _validate_session(const anonymization::Session &session);
};

}  // namespace core::mapping_transfer
