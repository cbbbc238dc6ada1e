#pragma once

// Writes JSON with the exact layouts of Python's json.dumps, for files whose bytes are fixed
// (session plaintext, batch report, mapping export).

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace base::json {

using Json = nlohmann::ordered_json;

struct DumpOptions {
    std::optional<int> indent;  // json.dumps indent=; none gives one line
    bool ensure_ascii = true;   // escape every non-ASCII code point as \uXXXX (surrogate pairs)
    QString item_separator;     // empty: ", " without indent, "," with indent (Python's default)
    QString key_separator = ": ";
    bool sort_keys = false;
};

// json.dumps(value, ...) as UTF-8 bytes. Floats use Python's repr (shortest round trip).
QByteArray dumps(const Json &value, const DumpOptions &options = {});

// Arrays and objects nested deeper than this are refused.
constexpr int kMaxDepth = 512;

// Parses UTF-8 JSON; throws base::ValueError with the parser's message on malformed input, on a
// number out of range ("1e999999") and on nesting deeper than kMaxDepth.
Json loads(const QByteArray &utf8);

inline std::string to_std(const QString &s) { return s.toStdString(); }
inline QString to_q(const Json &j) { return QString::fromStdString(j.get<std::string>()); }

}  // namespace base::json
