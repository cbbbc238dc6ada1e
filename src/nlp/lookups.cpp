/*
 * Reads the norms of exact word forms from a msgpack file into the NormTable that
 * LexemeAttributes::norm searches, checking the type of each level on the way down.
 */
#include "nlp/lookups.h"

#include "base/errors.h"
#include "base/paths.h"
#include "nlp/msgpack_reader.h"
#include "nlp/utf8.h"

#include <QFileInfo>

namespace nlp {

NormTable read_lexeme_norms(const QString &lookups_path) {
    if (!QFileInfo::exists(lookups_path)) return {};
    QByteArray bytes;
    try {
        bytes = base::read_file_bytes(lookups_path);
    } catch (const base::OSError &e) {
        // Rethrown so that a failed read reaches the caller as the same type that fail() throws.
        throw base::RuntimeError(e.message());
    }
    const msgpack::Value root = msgpack::parse(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), lookups_path);
    // It throws on every call, so the code after each check can rely on the type just tested.
    const auto fail = [&](const QString &what) {
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(lookups_path, what));
    };
    if (root.type != msgpack::Value::Type::Map) fail(QStringLiteral("not a map of tables"));
    const msgpack::Value *table = root.find("lexeme_norm");
    if (table == nullptr) return {};
    if (table->type != msgpack::Value::Type::Map) fail(QStringLiteral("lexeme_norm is not a map"));

    NormTable norms;
    norms.reserve(table->entries.size());
    for (const auto &[key, value] : table->entries) {
        if (key.type != msgpack::Value::Type::UInt || value.type != msgpack::Value::Type::Str) {
            fail(
                QStringLiteral("lexeme_norm maps a key that is not a string ID or to a value that "
                               "is not a string"));
        }
        // The key is stored as read and later compared with string_id(word), so the file must use
        // the same hash. If a key repeats, emplace keeps the first value.
        norms.emplace(key.uint_value, decode_utf8(value.bytes));
    }
    return norms;
}

}  // namespace nlp
