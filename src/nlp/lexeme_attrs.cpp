/*
 * Computes the lexical attributes of a token from its text, with a norm table and a stop-word set
 * supplied at construction. LexemeAttributes::fill writes them into a Token through the free
 * functions and norm(), which tries the supplied table, the base exceptions and lower-casing in
 * turn. read_stop_words loads such a stop-word set from disk.
 */
#include "nlp/lexeme_attrs.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/base_norms.h"
#include "nlp/strings.h"
#include "nlp/utf8.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace nlp {

namespace {

namespace text = base::text;

// Built on the first call and shared from then on. If a key occurs twice in base_norms(), insert()
// keeps the later value.
const QHash<QString, QString> &base_norm_table() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        for (const auto &[key, value] : base_norms()) {
            map.insert(QStringView(key.data(), qsizetype(key.size())).toString(),
                       QStringView(value.data(), qsizetype(value.size())).toString());
        }
        return map;
    }();
    return table;
}

}  // namespace

QString word_shape(const QString &word) {
    const std::u32string chars = word.toStdU32String();
    if (chars.size() >= 100) return QStringLiteral("LONG");
    std::u32string shape;
    char32_t last = 0;
    int run = 0;
    for (const char32_t c : chars) {
        char32_t shape_char = c;
        if (text::is_letter(c)) {
            shape_char = text::is_upper(c) ? U'X' : U'x';
        } else if (text::is_digit(c)) {
            shape_char = U'd';
        }
        // Runs are counted on the mapped characters, so the "pple" of "Apple" is one run of x. run
        // is 0 at the first character of a run, so positions 0 to 3 are kept: "12345678" counts up
        // to 7 and yields "dddd".
        if (shape_char == last) {
            ++run;
        } else {
            run = 0;
            last = shape_char;
        }
        if (run < 4) shape += shape_char;
    }
    return text::from_u32(shape);
}

QString lexeme_prefix(const QString &word) { return text::cp_slice(word, 0, 1); }

QString lexeme_suffix(const QString &word) {
    return text::cp_slice(word, -3, text::cp_length(word));
}

// Empty text passes too, since all_of over no code points is true.
bool is_punct_text(const QString &word) {
    const std::u32string chars = word.toStdU32String();
    return std::all_of(chars.begin(), chars.end(), text::is_punct);
}

bool is_space_text(const QString &word) { return text::all_space(word); }

LexemeAttributes::LexemeAttributes(NormTable lexeme_norms, QSet<QString> stop_words)
    : lexeme_norms_(std::move(lexeme_norms)), stop_words_(std::move(stop_words)) {}

QString LexemeAttributes::norm(const QString &word) const {
    if (!lexeme_norms_.empty()) {
        if (const auto it = lexeme_norms_.find(string_id(word)); it != lexeme_norms_.end()) {
            return it->second;
        }
    }
    if (const auto it = base_norm_table().constFind(word); it != base_norm_table().constEnd()) {
        return *it;
    }
    return text::lower(word);
}

bool LexemeAttributes::is_stop(const QString &word) const {
    return stop_words_.contains(text::lower(word));
}

void LexemeAttributes::fill(Token &token) const {
    token.lower = text::lower(token.text);
    // The test is for null, not for empty, so a norm set to an empty string is kept as well.
    if (token.norm.isNull()) token.norm = norm(token.text);
    token.prefix = lexeme_prefix(token.text);
    token.suffix = lexeme_suffix(token.text);
    token.shape = word_shape(token.text);
    token.is_space = is_space_text(token.text);
    token.is_punct = is_punct_text(token.text);
    // Reads the lower-cased text stored above, so token.lower has to be set first.
    token.is_stop = stop_words_.contains(token.lower);
}

QSet<QString> read_stop_words(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::RuntimeError(
            QStringLiteral("%1: cannot read the stop-word list: %2").arg(path, file.errorString()));
    }
    QSet<QString> words;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Only '\n' ends a word; spaces or other characters on the line become part of it.
        if (!line.isEmpty())
            words.insert(decode_utf8(std::string_view(line.constData(), std::size_t(line.size()))));
    }
    return words;
}

}  // namespace nlp
