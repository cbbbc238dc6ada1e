/*
 * Writes a JSON tree as text through a recursive Writer and parses text back into a tree. dumps
 * settles the separators once, and Writer then appends to a single buffer, passing the nesting
 * depth down for the indentation. loads scans the nesting before it parses, and turns the parser's
 * exceptions into ValueError.
 */
#include "base/json_writer.h"

#include "base/errors.h"
#include "base/number_format.h"

#include <algorithm>
#include <cmath>

namespace base::json {

namespace {

// Works on UTF-16 units, so with ensure_ascii a character above U+FFFF comes out as two escapes:
// U+1F600 is written as the units d83d and de00.
void write_string(QByteArray &out, const std::string &utf8, bool ensure_ascii) {
    static const char hex[] = "0123456789abcdef";
    const auto escape_unit = [&out](char16_t unit) {
        out += "\\u";
        // Takes four bits at a time from the top, which keeps leading zeros: U+00E9 gives 00e9.
        out += hex[(unit >> 12) & 0xF];
        out += hex[(unit >> 8) & 0xF];
        out += hex[(unit >> 4) & 0xF];
        out += hex[unit & 0xF];
    };
    out += '"';
    const QString text = QString::fromStdString(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The short escapes use continue to go on to the next character; break leaves only the
        // switch and reaches the tests below.
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            default:
                break;
        }
        // Control characters are escaped even without ensure_ascii, because JSON forbids them raw
        // inside a string.
        if (c < 0x20 || (ensure_ascii && c > 0x7F)) {
            escape_unit(c);
        } else if (c <= 0x7F) {
            out += char(c);
        } else {
            // Both halves of a surrogate pair must be converted together, since neither half has a
            // UTF-8 form of its own. The extra step of i then skips the second half.
            const bool pair =
                QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            out += text.mid(i, pair ? 2 : 1).toUtf8();
            if (pair) ++i;
        }
    }
    out += '"';
}

struct Writer {
    const DumpOptions &options;
    QByteArray item_separator;
    QByteArray key_separator;
    QByteArray out;

    // Does nothing without an indent, so the containers can call it freely. An indent of 2 at
    // depth 3 gives a line break and six spaces; an indent of 0 still breaks the line.
    void newline(int depth) {
        if (!options.indent) return;
        out += '\n';
        out += QByteArray(qsizetype(*options.indent) * depth, ' ');
    }

    void write(const Json &value, int depth) {
        switch (value.type()) {
            case Json::value_t::null:
                out += "null";
                return;
            case Json::value_t::boolean:
                out += value.get<bool>() ? "true" : "false";
                return;
            case Json::value_t::number_integer:
                out += QByteArray::number(qlonglong(value.get<std::int64_t>()));
                return;
            // Kept apart from the signed case so that values above the signed 64-bit maximum, such
            // as 18446744073709551615, keep their digits.
            case Json::value_t::number_unsigned:
                out += QByteArray::number(qulonglong(value.get<std::uint64_t>()));
                return;
            case Json::value_t::number_float: {
                const double d = value.get<double>();
                // These three words follow Python and are not standard JSON; loads does not accept
                // them.
                if (std::isnan(d))
                    out += "NaN";
                else if (std::isinf(d))
                    out += d < 0 ? "-Infinity" : "Infinity";
                else
                    out += float_repr(d).toLatin1();
                return;
            }
            case Json::value_t::string:
                write_string(out, value.get_ref<const std::string &>(), options.ensure_ascii);
                return;
            case Json::value_t::array:
                write_array(value, depth);
                return;
            case Json::value_t::object:
                write_object(value, depth);
                return;
            case Json::value_t::binary:
            case Json::value_t::discarded:
                throw ValueError(QStringLiteral("Object is not JSON serializable"));
        }
    }

    // With an indent of 2, [1,2] at depth 0 becomes "[", "  1,", "  2" and "]" on four lines:
    // items sit one level deeper and the closing bracket returns to the container's own depth. An
    // empty array stays "[]" on one line.
    void write_array(const Json &value, int depth) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto &item : value) {
            if (!first) out += item_separator;
            first = false;
            newline(depth + 1);
            write(item, depth + 1);
        }
        newline(depth);
        out += ']';
    }

    void write_object(const Json &value, int depth) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        // Holds pointers to avoid copying whole subtrees; they stay valid because value is not
        // changed while it is written.
        std::vector<std::pair<const std::string *, const Json *>> items;
        for (auto it = value.begin(); it != value.end(); ++it)
            items.emplace_back(&it.key(), &it.value());
        // Json keeps insertion order, which is the order written unless sorting is asked for. Keys
        // compare by UTF-16 units, and only the pointers move.
        if (options.sort_keys)
            std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
                return QString::fromStdString(*a.first) < QString::fromStdString(*b.first);
            });
        out += '{';
        bool first = true;
        for (const auto &[key, item] : items) {
            if (!first) out += item_separator;
            first = false;
            newline(depth + 1);
            write_string(out, *key, options.ensure_ascii);
            out += key_separator;
            write(*item, depth + 1);
        }
        newline(depth);
        out += '}';
    }
};

}  // namespace

QByteArray dumps(const Json &value, const DumpOptions &options) {
    Writer writer{options, {}, options.key_separator.toUtf8(), {}};
    // An explicit separator wins. Otherwise the space is left out with an indent, because a line
    // break follows the comma and the space would trail at the line's end.
    writer.item_separator = !options.item_separator.isEmpty() ? options.item_separator.toUtf8()
                            : options.indent                  ? QByteArray(",")
                                                              : QByteArray(", ");
    writer.write(value, 0);
    return writer.out;
}

namespace {

// The parser walks any depth, but copying, comparing and writing a value recurse: a deeper
// text is refused before it is parsed.
void check_depth(const QByteArray &utf8) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : utf8) {
        // Brackets inside a string do not nest, so strings are skipped, and a backslash shields
        // the next character: the quote in \" does not end the string. Going byte by byte is
        // enough, as the bytes of multi-byte UTF-8 characters never equal these ASCII signs.
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Level 512 still passes; opening level 513 throws.
            if (++depth > kMaxDepth)
                throw ValueError(
                    QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxDepth));
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the count below zero; the parser rejects such text
            // afterwards.
            --depth;
        }
    }
}

}  // namespace

Json loads(const QByteArray &utf8) {
    // Must come before the parse, so that no tree is built that is too deep for the recursive
    // functions.
    check_depth(utf8);
    try {
        return Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const nlohmann::json::exception &e) {  // parse errors, numbers out of range
        throw ValueError(QString::fromUtf8(e.what()));
    }
}

}  // namespace base::json
