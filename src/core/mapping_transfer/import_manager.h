#pragma once

// Reads a mapping file, CSV or JSON (the export's two files, and more leniently files made by
// hand or by other tools), and compares its entries with a session's mapping.

#include "core/anonymization/session.h"
#include "core/mapping_transfer/mapping_entry.h"

#include <QString>

#include <vector>

namespace core::mapping_transfer {

// Incoming entries sorted against a session, each list in the incoming order: originals the
// session does not map, those it maps to the same alias, those it maps to another alias.
struct ImportDiff {
    std::vector<MappingEntry> new_;
    std::vector<MappingEntry> duplicates;
    std::vector<MappingEntry> conflicts;
    bool operator==(const ImportDiff &) const = default;
};

class ImportManager {
public:
    ImportManager() = delete;

    // The entries of the file, in file order. JSON when the name ends in ".json" (any case) or
    // the first character after white space is "{" or "[", else CSV whose first record is the
    // header. Rows that make no entry are skipped with a warning on "core.import_manager".
    // Throws OSError (reading), ValueError (invalid UTF-8 or JSON) and TypeError (JSON rows that
    // cannot be walked); nothing is returned then.
    static std::vector<MappingEntry> parse(const QString &path);

    // Compares by original text only (the session's last alias for it counts); reads the session
    // and changes nothing.
    static ImportDiff diff(const std::vector<MappingEntry> &incoming,
                           const anonymization::Session &session);

private:
    // The rows of an object's "mappings" member, or of the value itself when it is no object:
    // the elements of an array; rows that are not objects holding the three text members, or
    // whose original or alias is empty, are skipped with "import_manager: skipping JSON row
    // %d: %s". A string or an object there holds no rows: one warning, no entries.
    static std::vector<MappingEntry> _parse_json(const QString &text);
    // Common-dialect CSV that never fails on its quoting; records with fewer than three fields
    // are skipped with "import_manager: skipping CSV row %d (expected 3 columns, got %d)", and
    // those with an empty original or alias with "... (empty 'original')". The export's
    // formula guard is removed from each field (unguard_formula).
    static std::vector<MappingEntry> _parse_csv(const QString &text);
};

}  // namespace core::mapping_transfer
