/*
 * Reads a msgpack file of lemma tables and turns a token's text, part of speech and features into
 * candidate lemmas. Loading picks the mode from the config, walks the file once to gather words
 * and value offsets by part of speech, and then builds the tables from them. During annotation the
 * mode selects the plain lookup, the general rule path or the French path, and the first form
 * returned becomes the lemma. The tables point into tables_, so those bytes must not be changed or
 * replaced once the tables are built.
 */
#include "nlp/rule_lemmatizer.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/config_cfg.h"
#include "nlp/morphology.h"
#include "nlp/msgpack_reader.h"
#include "nlp/strings.h"
#include "nlp/utf8.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

namespace nlp {

namespace {

using Value = msgpack::Value;

// Only tables stored under the ID of one of these names are loaded. The names are lower case
// because rule() and french_rule() look up the lower-cased POS.
const char *const kPosNames[] = {"adj",  "adp",  "adv",   "aux", "cconj", "conj", "det",
                                 "intj", "noun", "num",   "part", "pron", "propn", "punct",
                                 "sconj", "sym", "verb",  "x",   "eol",   "space"};

// Drops repeated forms, keeping the first of each.
std::vector<QString> unique(std::vector<QString> forms) {
    // The order has to survive, since annotate() takes the front form as the lemma; sorting the
    // forms to find repeats would change results.
    std::vector<QString> out;
    for (QString &form : forms)
        if (std::find(out.begin(), out.end(), form) == out.end()) out.push_back(std::move(form));
    return out;
}

// The forms that strip one listed suffix and add its replacement: those in the POS's index, or
// not made of letters only, count as known; the rest are out-of-vocabulary.
struct SuffixForms {
    std::vector<QString> known;
    std::vector<QString> oov;
};

// Every matching rule adds a form, in table order, not just the first. With the rule ("ies", "y"),
// "parties" loses three characters and becomes "party", which is known if the index holds it and
// out-of-vocabulary otherwise.
SuffixForms suffix_rule_forms(const std::vector<std::pair<QString, QString>> &rules,
                              const TextTable &index, const QString &string) {
    SuffixForms out;
    for (const auto &[old, replacement] : rules) {
        if (!string.endsWith(old)) continue;
        const QString form = string.left(string.size() - old.size()) + replacement;
        // A rule that strips the whole word and adds nothing would otherwise yield an empty lemma.
        if (form.isEmpty()) continue;
        if (index.contains(form) || !base::text::all_letters(form))
            out.known.push_back(form);
        else
            out.oov.push_back(form);
    }
    return out;
}

RuleLemmatizer::Mode mode_of(const ConfigCfg &cfg, const std::string &section,
                             const QString &lang) {
    // A component without a "mode" setting runs as a lookup. That case returns before the language
    // is looked at, so the language matters for "rule" only.
    const std::string mode = cfg.find(section, "mode").value_or("lookup").get<std::string>();
    if (mode == "lookup") return RuleLemmatizer::Mode::Lookup;
    if (mode != "rule")
        cfg.fail(QStringLiteral("[%1] mode \"%2\" is not supported")
                     .arg(QString::fromStdString(section), QString::fromStdString(mode)));
    if (lang == QLatin1String("es"))
        cfg.fail(QStringLiteral("Spanish rules load as SpanishLemmatizer"));
    return lang == QLatin1String("fr")   ? RuleLemmatizer::Mode::FrenchRule
           : lang == QLatin1String("en") ? RuleLemmatizer::Mode::EnglishRule
                                         : RuleLemmatizer::Mode::Rule;
}

[[noreturn]] void fail_in(const QString &path, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, what));
}

// The text or list of texts stored at offset.
std::vector<QString> texts_in(const QByteArray &bytes, std::uint32_t offset) {
    // The offset must be the start of a value, as recorded by TablesReader. List items are not
    // type-checked here because skip_texts() did so while the file was read.
    msgpack::Reader reader(
        std::string_view(bytes.constData(), std::size_t(bytes.size())).substr(offset), QString());
    // A bare text comes back as a list of one, so callers need not tell the two stored shapes
    // apart.
    if (Value::is_text(reader.peek_type())) return {decode_utf8(reader.read_text())};
    std::vector<QString> texts;
    for (std::size_t i = 0, n = reader.read_array_header(); i < n; ++i)
        texts.push_back(decode_utf8(reader.read_text()));
    return texts;
}

// Reads the tables of lookups.bin in one pass. Words are kept as views into bytes and lemmas as
// offsets into them, so the bytes must outlive the tables built.
class TablesReader {
public:
    // The tables by POS: their words are gathered first, then indexed at once.
    struct PosEntries {
        std::vector<TextTable::Entry> index;
        std::vector<TextTable::Entry> exceptions;
        std::vector<std::pair<QString, QString>> rules;
    };

    // Both arguments are kept as references, so the path too must live as long as the reader.
    TablesReader(const QByteArray &bytes, const QString &path)
        : bytes_(bytes),
          path_(path),
          reader_(std::string_view(bytes.constData(), std::size_t(bytes.size())), path) {}

    // The tables may come in any order, as everything is gathered by name and POS and indexed only
    // afterwards. Each branch has to consume exactly one value, or the next table name would be
    // read from the middle of the data.
    void read() {
        for (std::size_t i = 0, n = reader_.read_map_header(); i < n; ++i) {
            if (!Value::is_text(reader_.peek_type()))
                fail(QStringLiteral("a table name is not a string"));
            const std::string_view table = reader_.read_text();
            if (table == "lemma_lookup") {
                read_lookup();
            } else if (table == "lemma_index") {
                by_pos("lemma_index", [&](PosEntries &pos) { read_index(pos); });
            } else if (table == "lemma_exc") {
                by_pos("lemma_exc", [&](PosEntries &pos) { read_exceptions(pos); });
            } else if (table == "lemma_rules") {
                // Set even if no POS in the table is recognised: french_rule() asks whether the
                // table exists at all, not whether it has rules for the token.
                has_rules = true;
                by_pos("lemma_rules", [&](PosEntries &pos) { read_rules(pos); });
            } else {
                reader_.skip();
            }
        }
        // The file must be a single map and nothing else.
        if (!reader_.at_end()) fail(QStringLiteral("trailing bytes after the tables"));
    }

    bool has_lookup = false;
    bool has_rules = false;
    IdTable lookup;
    std::map<QString, PosEntries> entries_by_pos;

private:
    [[noreturn]] void fail(const QString &what) const { fail_in(path_, what); }

    // The position of the next unread value. Callers must take it before reading or skipping that
    // value. The file size was checked against IdTable::kMaxValue before this reader was made.
    std::uint32_t offset() { return std::uint32_t(reader_.offset()); }

    // The view goes into a table undecoded, so its encoding is checked here, while the file path
    // is still at hand for the error message.
    std::string_view word() {
        if (!Value::is_text(reader_.peek_type()))
            fail(QStringLiteral("a table holds a value that is not a string"));
        const std::string_view utf8 = reader_.read_text();
        if (!QByteArrayView(utf8.data(), qsizetype(utf8.size())).isValidUtf8())
            fail(QStringLiteral("a table holds a string that is not UTF-8"));
        return utf8;
    }

    // A text or a list of texts: their types are checked here, they are decoded when looked up.
    void skip_text() {
        if (!Value::is_text(reader_.peek_type()))
            fail(QStringLiteral("a table holds a value that is not a string"));
        reader_.read_text();
    }
    void skip_texts() {
        if (Value::is_text(reader_.peek_type())) {
            reader_.read_text();
            return;
        }
        if (reader_.peek_type() != Value::Type::Array)
            fail(QStringLiteral("a table holds no list of strings"));
        for (std::size_t i = 0, n = reader_.read_array_header(); i < n; ++i) skip_text();
    }

    // The tables by POS are maps keyed by the string ID of a POS name; other keys are ignored.
    template <typename Each>
    void by_pos(const char *table, Each &&each) {
        if (reader_.peek_type() != Value::Type::Map)
            fail(QStringLiteral("%1 is not a map").arg(QLatin1String(table)));
        for (std::size_t i = 0, n = reader_.read_map_header(); i < n; ++i) {
            const Value key = reader_.read();
            const char *pos = nullptr;
            for (const char *name : kPosNames)
                if (key.type == Value::Type::UInt &&
                    key.uint_value == string_id(std::string_view(name)))
                    pos = name;
            if (pos == nullptr)
                reader_.skip();
            else
                each(entries_by_pos[QString::fromLatin1(pos)]);
        }
    }

    void read_lookup() {
        has_lookup = true;
        if (reader_.peek_type() != Value::Type::Map)
            fail(QStringLiteral("lemma_lookup is not a map"));
        std::vector<IdTable::Entry> entries(reader_.read_map_header());
        for (IdTable::Entry &entry : entries) {
            // Braces evaluate from left to right, so the ID is read first and offset() then points
            // at the lemma value behind it. Reading them in the other order would store the
            // position of the key.
            entry = {reader_.read_uint(), offset()};
            skip_texts();
        }
        lookup = IdTable(entries);
    }

    void read_index(PosEntries &pos) {
        // The index serves as a set: only contains() and empty() are asked of it, so the 0 stored
        // with each word is never used.
        if (Value::is_text(reader_.peek_type())) return pos.index.push_back({word(), 0});
        if (reader_.peek_type() != Value::Type::Array)
            fail(QStringLiteral("a table holds no list of strings"));
        for (std::size_t j = 0, m = reader_.read_array_header(); j < m; ++j)
            pos.index.push_back({word(), 0});
    }

    void read_exceptions(PosEntries &pos) {
        if (reader_.peek_type() != Value::Type::Map) fail(QStringLiteral("lemma_exc holds no map"));
        for (std::size_t j = 0, m = reader_.read_map_header(); j < m; ++j) {
            const std::string_view text = word();
            // The word has already been read, so this offset is that of its lemmas, which
            // skip_texts() then checks and passes over.
            pos.exceptions.push_back({text, offset()});
            skip_texts();
        }
    }

    void read_rules(PosEntries &pos) {
        if (reader_.peek_type() != Value::Type::Array)
            fail(QStringLiteral("lemma_rules holds no list"));
        for (std::size_t j = 0, m = reader_.read_array_header(); j < m; ++j) {
            // The start is noted first, then skip_texts() checks the value and moves the reader
            // past it, and texts_in() reads the same bytes again to decode them. Unlike lemmas,
            // rules are decoded at load time, because suffix_rule_forms() goes through the whole
            // list for a word.
            const std::uint32_t rule = offset();
            skip_texts();
            const std::vector<QString> pair = texts_in(bytes_, rule);
            if (pair.size() != 2) fail(QStringLiteral("a lemma rule is not a pair"));
            pos.rules.emplace_back(pair[0], pair[1]);
        }
    }

    const QByteArray &bytes_;
    const QString &path_;
    msgpack::Reader reader_;
};

}  // namespace

std::unique_ptr<RuleLemmatizer> RuleLemmatizer::load(const QString &pipeline_dir,
                                                     const std::string &name, const QString &lang) {
    const QDir dir(pipeline_dir);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::string section = "components." + name;
    auto lemmatizer = std::make_unique<RuleLemmatizer>();
    lemmatizer->mode_ = mode_of(cfg, section, lang);
    lemmatizer->overwrite_ = cfg.find(section, "overwrite").value_or(false) == true;
    // The mode must be set by now, since read_tables() uses it to decide whether a missing
    // lemma_lookup is an error.
    lemmatizer->read_tables(
        dir.filePath(QString::fromStdString(name) + QStringLiteral("/lookups/lookups.bin")));
    return lemmatizer;
}

void RuleLemmatizer::read_tables(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail_in(path, file.errorString());
    // The bytes must be in their final place before the reader is made, as the words it collects
    // are views into them.
    tables_ = file.readAll();
    // Offsets into the file are kept as 32-bit values.
    if (std::uint64_t(tables_.size()) > IdTable::kMaxValue) fail_in(path, QStringLiteral("too large"));
    TablesReader reader(tables_, path);
    reader.read();
    if (reader.has_lookup) lookup_ = std::move(reader.lookup);
    has_rules_table_ = reader.has_rules;
    for (auto &[pos, entries] : reader.entries_by_pos) {
        PosTables &tables = by_pos_[pos];
        tables.index = TextTable(std::move(entries.index));
        tables.exceptions = TextTable(std::move(entries.exceptions));
        tables.rules = std::move(entries.rules);
    }
    // These two modes end in the lookup table when nothing else applies. The other two fall back
    // on the token's own text and can do without it.
    if (!reader.has_lookup && (mode_ == Mode::Lookup || mode_ == Mode::FrenchRule))
        fail_in(path, QStringLiteral("no lemma_lookup table"));
}

std::vector<QString> RuleLemmatizer::texts_at(std::uint32_t offset) const {
    return texts_in(tables_, offset);
}

std::optional<RuleLemmatizer::StoredLemma> RuleLemmatizer::stored_lemma(std::uint64_t id) const {
    const std::uint32_t *offset = lookup_.find(id);
    if (offset == nullptr) return std::nullopt;
    msgpack::Reader reader(
        std::string_view(tables_.constData(), std::size_t(tables_.size())).substr(*offset),
        QString());
    if (Value::is_text(reader.peek_type()))
        return StoredLemma{decode_utf8(reader.read_text()), false};
    // An empty list counts as no entry, so callers fall back just as they do for an unknown ID. Of
    // a longer list only the first item is decoded.
    if (reader.read_array_header() == 0) return std::nullopt;
    return StoredLemma{decode_utf8(reader.read_text()), true};
}

void RuleLemmatizer::annotate(Doc &doc, DocRun &) const {
    // Calling front() relies on each path through lemmatize() returning at least one form, so any
    // new path must end in a fallback as well.
    for (Token &token : doc.tokens)
        if (overwrite_ || token.lemma.isEmpty()) token.lemma = lemmatize(token).front();
}

std::vector<QString> RuleLemmatizer::lemmatize(const Token &token) const {
    switch (mode_) {
        case Mode::Lookup: return lookup(token);
        case Mode::FrenchRule: return french_rule(token);
        case Mode::Rule:
        case Mode::EnglishRule: return rule(token);
    }
    return {token.text};
}

std::vector<QString> RuleLemmatizer::lookup(const Token &token) const {
    // The ID is that of the text with its case kept, whereas french_rule() falls back on the ID of
    // the lower-cased text. A text without an entry is its own lemma.
    const auto found = stored_lemma(string_id(token.text));
    return {found ? found->lemma : token.text};
}

// True if the features say that the word is already its own lemma, in which case rule() returns
// the lower-cased text without consulting any table.
bool RuleLemmatizer::english_base_form(const Token &token) const {
    const QString pos = token.pos.toLower();
    const auto morph = morph_to_map(token.morph);
    // An absent feature reads as an empty string, which equals none of the values tested below.
    const auto get = [&](const char *feature) {
        const auto it = morph.find(QString::fromLatin1(feature));
        return it == morph.end() ? QString() : it->second;
    };
    const bool has_number = morph.count(QStringLiteral("Number")) > 0;
    if (pos == QLatin1String("noun") && get("Number") == QLatin1String("Sing")) return true;
    if (pos == QLatin1String("verb") && get("VerbForm") == QLatin1String("Inf")) return true;
    // A finite present verb counts as a base form only without a Number feature: "walk" with
    // VerbForm=Fin and Tense=Pres passes, while "walks", which also has Number=Sing, goes on to
    // the rules.
    if (pos == QLatin1String("verb") && get("VerbForm") == QLatin1String("Fin") &&
        get("Tense") == QLatin1String("Pres") && !has_number)
        return true;
    if (pos == QLatin1String("adj") && get("Degree") == QLatin1String("Pos")) return true;
    // These tests hold for any part of speech, so an auxiliary "be" with VerbForm=Inf is kept too.
    return get("VerbForm") == QLatin1String("Inf") || get("VerbForm") == QLatin1String("None") ||
           get("Degree") == QLatin1String("Pos");
}

// spaCy's Lemmatizer.rule_lemmatize.
std::vector<QString> RuleLemmatizer::rule(const Token &token) const {
    const QString pos = token.pos.toLower();
    if (pos.isEmpty() || pos == QLatin1String("eol") || pos == QLatin1String("space"))
        return {token.lower};
    if (mode_ == Mode::EnglishRule && english_base_form(token)) return {token.lower};
    const auto tables = by_pos_.constFind(pos);
    const bool any = tables != by_pos_.cend() &&
                     (!tables->index.empty() || !tables->exceptions.empty() ||
                      !tables->rules.empty());
    // With no table for the POS there is nothing to apply. Proper nouns keep their case, other
    // words are lower-cased.
    if (!any) return {pos == QLatin1String("propn") ? token.text : token.lower};
    const PosTables &t = *tables;
    const QString &string = token.lower;
    auto [forms, oov_forms] = suffix_rule_forms(t.rules, t.index, string);
    // Known forms come first in rule order. If they are [a] and the exceptions list [b, c], the
    // insertions below give [c, b, a], so c is the lemma set. An exception already among the forms
    // stays where it is.
    forms = unique(std::move(forms));
    // Exceptions go first, the last listed in front.
    if (const std::uint32_t *exc = t.exceptions.find(string))
        for (const QString &form : texts_at(*exc))
            if (std::find(forms.begin(), forms.end(), form) == forms.end())
                forms.insert(forms.begin(), form);
    // Out-of-vocabulary forms count only if neither a known suffix form nor an exception was
    // found.
    if (forms.empty()) forms = std::move(oov_forms);
    // The last resort is the text in its original case, not the lower-cased string that the rules
    // were applied to.
    if (forms.empty()) forms.push_back(token.text);
    return forms;
}

// spaCy's FrenchLemmatizer.rule_lemmatize.
std::vector<QString> RuleLemmatizer::french_rule(const Token &token) const {
    static const char *const kRulePos[] = {"noun", "verb", "adj",  "adp",   "adv", "aux",
                                           "cconj", "det", "pron", "punct", "sconj"};
    const QString pos = token.pos.toLower();
    if (pos.isEmpty() || pos == QLatin1String("eol") || pos == QLatin1String("space"))
        return {token.lower};
    bool rule_pos = false;
    for (const char *p : kRulePos) rule_pos = rule_pos || pos == QLatin1String(p);
    // Other parts of speech, such as "propn" or "num", go straight to the lookup table even if the
    // file has tables for them.
    if (!has_rules_table_ || !rule_pos) return lookup(token);

    // An empty set of tables lets a POS without an entry run through the same steps and arrive at
    // the lookup fallback at the end.
    static const PosTables kNone;
    const auto found = by_pos_.constFind(pos);
    const PosTables &t = found == by_pos_.cend() ? kNone : *found;
    const QString &string = token.lower;
    // A word in the index is its own lemma and ends the search before the exceptions are
    // consulted, whereas rule() uses the index only to sort suffix forms.
    if (t.index.contains(string)) return {string};
    std::vector<QString> forms;
    // Exceptions replace the suffix rules here: the rules run only if this list is missing or
    // empty, while rule() merges both.
    if (const std::uint32_t *exc = t.exceptions.find(string)) forms = texts_at(*exc);
    std::vector<QString> oov_forms;
    if (forms.empty()) {
        SuffixForms suffixed = suffix_rule_forms(t.rules, t.index, string);
        forms = std::move(suffixed.known);
        oov_forms = std::move(suffixed.oov);
    }
    if (forms.empty()) forms = std::move(oov_forms);
    if (forms.empty()) {
        // The lookup table is keyed by the lower-cased text here, and spaCy takes the first item
        // of the value: of a bare text, its first character.
        const auto hit = stored_lemma(string_id(string));
        // Without an entry the lower-cased text is the lemma. A stored list ["avoir"] gives
        // "avoir", while the bare text "avoir" gives "a".
        if (!hit)
            forms.push_back(string);
        else if (hit->listed)
            forms.push_back(hit->lemma);
        else
            forms.push_back(base::text::cp_slice(hit->lemma, 0, 1));
    }
    return unique(std::move(forms));
}

}  // namespace nlp
