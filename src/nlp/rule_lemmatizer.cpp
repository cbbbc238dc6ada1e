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

const char *const kPosNames[] = {"adj",  "adp",  "adv",   "aux", "cconj", "conj", "det",
                                 "intj", "noun", "num",   "part", "pron", "propn", "punct",
                                 "sconj", "sym", "verb",  "x",   "eol",   "space"};

// Drops repeated forms, keeping the first of each.
std::vector<QString> unique(std::vector<QString> forms) {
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

SuffixForms suffix_rule_forms(const std::vector<std::pair<QString, QString>> &rules,
                              const QSet<QString> &index, const QString &string) {
    SuffixForms out;
    for (const auto &[old, replacement] : rules) {
        if (!string.endsWith(old)) continue;
        const QString form = string.left(string.size() - old.size()) + replacement;
        if (form.isEmpty()) continue;
        if (index.contains(form) || !base::text::all_letters(form))
            out.known.push_back(form);
        else
            out.oov.push_back(form);
    }
    return out;
}

}  // namespace

std::unique_ptr<RuleLemmatizer> RuleLemmatizer::load(const QString &pipeline_dir,
                                                     const std::string &name, const QString &lang) {
    const QDir dir(pipeline_dir);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    const std::string section = "components." + name;
    const std::string mode = cfg.find(section, "mode").value_or("lookup").get<std::string>();
    auto lemmatizer = std::make_unique<RuleLemmatizer>();
    lemmatizer->overwrite_ = cfg.find(section, "overwrite").value_or(false) == true;
    if (mode == "lookup") {
        lemmatizer->mode_ = Mode::Lookup;
    } else if (mode == "rule") {
        if (lang == QLatin1String("es"))
            cfg.fail(QStringLiteral("Spanish rules load as SpanishLemmatizer"));
        lemmatizer->mode_ = lang == QLatin1String("fr")   ? Mode::FrenchRule
                            : lang == QLatin1String("en") ? Mode::EnglishRule
                                                          : Mode::Rule;
    } else {
        cfg.fail(QStringLiteral("[%1] mode \"%2\" is not supported")
                     .arg(QString::fromStdString(section), QString::fromStdString(mode)));
    }

    const QString path =
        dir.filePath(QString::fromStdString(name) + QStringLiteral("/lookups/lookups.bin"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const auto fail = [&](const QString &what) {
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, what));
    };
    const auto text = [&](const Value &v) {
        if (!v.is_text()) fail(QStringLiteral("a table holds a value that is not a string"));
        return decode_utf8(v.bytes);
    };
    const auto texts = [&](const Value &v) {
        std::vector<QString> out;
        if (v.is_text()) return std::vector<QString>{text(v)};
        if (v.type != Value::Type::Array) fail(QStringLiteral("a table holds no list of strings"));
        for (const Value &item : v.items) out.push_back(text(item));
        return out;
    };
    // The lookup table (hundreds of thousands of words) is read entry by entry rather than as one
    // decoded tree; the tables by POS are small.
    msgpack::Reader reader(std::string_view(bytes.constData(), std::size_t(bytes.size())), path);
    std::map<std::string, Value> tables;
    bool has_lookup = false;
    for (std::size_t i = 0, n = reader.read_map_header(); i < n; ++i) {
        const Value key = reader.read();
        if (!key.is_text()) fail(QStringLiteral("a table name is not a string"));
        if (key.bytes != "lemma_lookup") {
            tables[std::string(key.bytes)] = reader.read();
            continue;
        }
        has_lookup = true;
        const std::size_t entries = reader.read_map_header();
        lemmatizer->lookup_.reserve(entries);
        for (std::size_t j = 0; j < entries; ++j) {
            const std::uint64_t word = reader.read_uint();
            const Value value = reader.read();
            const std::vector<QString> lemmas = texts(value);
            if (!lemmas.empty())
                lemmatizer->lookup_.emplace(word, LookupEntry{lemmas.front(), !value.is_text()});
        }
    }
    if (!reader.at_end()) fail(QStringLiteral("trailing bytes after the tables"));
    if (!has_lookup && (mode == "lookup" || lemmatizer->mode_ == Mode::FrenchRule))
        fail(QStringLiteral("no lemma_lookup table"));
    // Tables keyed by the string ID of a POS name.
    const auto pos_entries = [&](const char *table, auto &&each) {
        const auto entry = tables.find(table);
        if (entry == tables.end()) return;
        const Value *found = &entry->second;
        if (found->type != Value::Type::Map) fail(QStringLiteral("%1 is not a map").arg(table));
        for (const char *pos : kPosNames) {
            const std::uint64_t id = string_id(std::string_view(pos));
            for (const auto &[key, value] : found->entries)
                if (key.type == Value::Type::UInt && key.uint_value == id)
                    each(lemmatizer->by_pos_[QString::fromLatin1(pos)], value);
        }
    };
    pos_entries("lemma_index", [&](PosTables &pos, const Value &value) {
        for (const QString &word : texts(value)) pos.index.insert(word);
    });
    pos_entries("lemma_exc", [&](PosTables &pos, const Value &value) {
        if (value.type != Value::Type::Map) fail(QStringLiteral("lemma_exc holds no map"));
        for (const auto &[word, lemmas] : value.entries) pos.exceptions[text(word)] = texts(lemmas);
    });
    lemmatizer->has_rules_table_ = tables.count("lemma_rules") != 0;
    pos_entries("lemma_rules", [&](PosTables &pos, const Value &value) {
        if (value.type != Value::Type::Array) fail(QStringLiteral("lemma_rules holds no list"));
        for (const Value &rule : value.items) {
            const std::vector<QString> pair = texts(rule);
            if (pair.size() != 2) fail(QStringLiteral("a lemma rule is not a pair"));
            pos.rules.emplace_back(pair[0], pair[1]);
        }
    });
    return lemmatizer;
}

void RuleLemmatizer::annotate(Doc &doc, DocRun &) const {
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
    const auto found = lookup_.find(string_id(token.text));
    return {found == lookup_.end() ? token.text : found->second.lemma};
}

bool RuleLemmatizer::english_base_form(const Token &token) const {
    const QString pos = token.pos.toLower();
    const auto morph = morph_to_map(token.morph);
    const auto get = [&](const char *feature) {
        const auto it = morph.find(QString::fromLatin1(feature));
        return it == morph.end() ? QString() : it->second;
    };
    const bool has_number = morph.count(QStringLiteral("Number")) > 0;
    if (pos == QLatin1String("noun") && get("Number") == QLatin1String("Sing")) return true;
    if (pos == QLatin1String("verb") && get("VerbForm") == QLatin1String("Inf")) return true;
    if (pos == QLatin1String("verb") && get("VerbForm") == QLatin1String("Fin") &&
        get("Tense") == QLatin1String("Pres") && !has_number)
        return true;
    if (pos == QLatin1String("adj") && get("Degree") == QLatin1String("Pos")) return true;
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
                     (!tables->index.isEmpty() || !tables->exceptions.isEmpty() ||
                      !tables->rules.empty());
    if (!any) return {pos == QLatin1String("propn") ? token.text : token.lower};
    const PosTables &t = *tables;
    const QString &string = token.lower;
    auto [forms, oov_forms] = suffix_rule_forms(t.rules, t.index, string);
    forms = unique(std::move(forms));
    // Exceptions go first, the last listed in front.
    if (const auto exc = t.exceptions.constFind(string); exc != t.exceptions.cend())
        for (const QString &form : *exc)
            if (std::find(forms.begin(), forms.end(), form) == forms.end())
                forms.insert(forms.begin(), form);
    if (forms.empty()) forms = std::move(oov_forms);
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
    if (!has_rules_table_ || !rule_pos) return lookup(token);

    static const PosTables kNone;
    const auto found = by_pos_.constFind(pos);
    const PosTables &t = found == by_pos_.cend() ? kNone : *found;
    const QString &string = token.lower;
    if (t.index.contains(string)) return {string};
    std::vector<QString> forms;
    if (const auto exc = t.exceptions.constFind(string); exc != t.exceptions.cend())
        forms = *exc;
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
        const auto hit = lookup_.find(string_id(string));
        if (hit == lookup_.end())
            forms.push_back(string);
        else if (hit->second.listed)
            forms.push_back(hit->second.lemma);
        else
            forms.push_back(base::text::cp_slice(hit->second.lemma, 0, 1));
    }
    return unique(std::move(forms));
}

}  // namespace nlp
