/*
 * Turns the msgpack bytes of a saved tokenizer into TokenizerRules and builds a Tokenizer from
 * them. load_tokenizer reads the bytes and passes them to parse_tokenizer_rules, which parses the
 * whole document into a value tree and then picks entries out of the root map by name. Shape
 * errors go through fail, so they carry the source; read errors and the constructor's ValueErrors
 * are rethrown in the same form. No pattern is compiled here, and special-case tokens are not
 * compared with their text: that is left to the Tokenizer constructor.
 */
#include "nlp/tokenizer_file.h"

#include "base/errors.h"
#include "base/paths.h"
#include "nlp/msgpack_reader.h"
#include "nlp/utf8.h"

namespace nlp {

namespace {

// The integer keys under which a token map holds its text and its norm; attribute_id maps name
// keys onto the same two numbers.
constexpr std::uint64_t kOrth = 65;
constexpr std::uint64_t kNorm = 67;

[[noreturn]] void fail(const QString &source, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: tokenizer: %2").arg(source, what));
}

QString text_of(const msgpack::Value &value) { return decode_utf8(value.bytes); }

// Token attributes are keyed by their IDs, or by names as rules added by hand are saved
// ("ORTH", "orth", the old "F").
std::uint64_t attribute_id(const msgpack::Value &key) {
    if (key.type == msgpack::Value::Type::UInt) return key.uint_value;
    // 0 means "neither ORTH nor NORM": read_special_tokens skips it like any other ID it does not
    // use.
    if (key.type != msgpack::Value::Type::Str) return 0;
    const QString name = text_of(key);
    // Compared before upper-casing, so "F" is accepted but "f" is not, while "orth" and "Norm"
    // match in any case.
    if (name == QLatin1String("F")) return kOrth;
    const QString upper = name.toUpper();
    if (upper == QLatin1String("ORTH")) return kOrth;
    if (upper == QLatin1String("NORM")) return kNorm;
    return 0;
}

std::optional<QString> read_pattern(const msgpack::Value &root, const char *key,
                                    const QString &source) {
    const msgpack::Value *value = root.find(key);
    // An absent key and an explicit nil both mean "no such rule"; any other non-string is an
    // error.
    if (value == nullptr || value->is_nil()) return std::nullopt;
    if (value->type != msgpack::Value::Type::Str) {
        fail(source, QStringLiteral("\"%1\" is not a pattern string").arg(key));
    }
    return text_of(*value);
}

std::vector<SpecialCaseToken> read_special_tokens(const msgpack::Value &tokens,
                                                  const QString &chunk, const QString &source) {
    if (tokens.type != msgpack::Value::Type::Array || tokens.items.empty()) {
        fail(source, QStringLiteral("special case \"%1\" has no token list").arg(chunk));
    }
    std::vector<SpecialCaseToken> result;
    for (const msgpack::Value &token : tokens.items) {
        if (token.type != msgpack::Value::Type::Map) {
            fail(source,
                 QStringLiteral("special case \"%1\" has a token that is not a map").arg(chunk));
        }
        SpecialCaseToken special;
        bool has_orth = false;
        for (const auto &[key, value] : token.entries) {
            const std::uint64_t attr = attribute_id(key);
            if (attr != kOrth && attr != kNorm) continue;  // not used by the tokenizer
            if (value.type != msgpack::Value::Type::Str) {
                fail(source,
                     QStringLiteral("special case \"%1\" has a non-string attribute").arg(chunk));
            }
            // If one map holds the same attribute twice, say by ID and by name, the later entry
            // overwrites the earlier.
            if (attr == kOrth) {
                // UTF-32 makes one element one code point, the unit of all token offsets; a
                // character beyond U+FFFF would take two QString elements.
                special.orth = text_of(value).toStdU32String();
                has_orth = true;
            } else {
                special.norm = text_of(value);
            }
        }
        // Without its text a token could not be laid over the chunk, whereas a missing norm just
        // leaves special.norm null.
        if (!has_orth)
            fail(source, QStringLiteral("special case \"%1\" has a token without ORTH").arg(chunk));
        result.push_back(std::move(special));
    }
    return result;
}

}  // namespace

TokenizerRules parse_tokenizer_rules(std::string_view data, const QString &source) {
    const msgpack::Value root = msgpack::parse(data, source);
    if (root.type != msgpack::Value::Type::Map) fail(source, QStringLiteral("not a map"));

    TokenizerRules rules;
    rules.prefix_search = read_pattern(root, "prefix_search", source);
    rules.suffix_search = read_pattern(root, "suffix_search", source);
    rules.infix_finditer = read_pattern(root, "infix_finditer", source);
    rules.token_match = read_pattern(root, "token_match", source);
    rules.url_match = read_pattern(root, "url_match", source);
    // When the key is absent, the default of true from TokenizerRules stands.
    if (const msgpack::Value *heuristics = root.find("faster_heuristics")) {
        if (heuristics->type != msgpack::Value::Type::Bool) {
            fail(source, QStringLiteral("\"faster_heuristics\" is not a boolean"));
        }
        rules.faster_heuristics = heuristics->boolean;
    }
    if (const msgpack::Value *exceptions = root.find("exceptions")) {
        if (exceptions->type != msgpack::Value::Type::Map) {
            fail(source, QStringLiteral("\"exceptions\" is not a map"));
        }
        for (const auto &[key, tokens] : exceptions->entries) {
            if (key.type != msgpack::Value::Type::Str) {
                fail(source, QStringLiteral("a special case key is not a string"));
            }
            const QString chunk = text_of(key);
            // Appended in file order without looking for repeated keys.
            rules.exceptions.emplace_back(chunk.toStdU32String(),
                                          read_special_tokens(tokens, chunk, source));
        }
    }
    return rules;
}

std::unique_ptr<Tokenizer> load_tokenizer(const QString &path) {
    // Declared outside the try block because the string_view passed to the parser borrows this
    // buffer.
    QByteArray bytes;
    try {
        bytes = base::read_file_bytes(path);
    } catch (const base::OSError &e) {
        fail(path, e.message());
    }
    const TokenizerRules rules =
        parse_tokenizer_rules(std::string_view(bytes.constData(), std::size_t(bytes.size())), path);
    // Only construction is wrapped: a ValueError knows the pattern or special case but not the
    // file, while errors from parse_tokenizer_rules have already been given the path.
    try {
        return std::make_unique<Tokenizer>(rules);
    } catch (const base::ValueError &e) {
        fail(path, e.message());
    }
}

}  // namespace nlp
