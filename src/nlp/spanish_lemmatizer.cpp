/*
 * Sets a lemma on each token by table lookup and suffix replacement. load() fills rules_, groups_,
 * index_ and exceptions_ from one file and then vets the patterns; after that the methods are
 * const and only read those maps. annotate() calls lemmatize(), which first settles the parts of
 * speech kept as written, then the listed exceptions, and otherwise has select_rule() pick a rule
 * list and hands it, with the index, to the procedure for that part of speech. Procedures return
 * candidates in order of preference and at least one, because annotate() takes the front without
 * checking.
 */
#include "nlp/spanish_lemmatizer.h"

#include "base/errors.h"
#include "nlp/config_cfg.h"
#include "nlp/msgpack_reader.h"
#include "nlp/strings.h"
#include "nlp/utf8.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace nlp {

namespace {

using Value = msgpack::Value;

bool contains(const std::vector<QString> &list, const QString &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Drops repeated forms, keeping the first of each (Python's dict.fromkeys).
std::vector<QString> unique(const std::vector<QString> &forms) {
    // Order matters here: the first form becomes the token's lemma, so the candidates must not be
    // sorted or passed through an unordered set.
    std::vector<QString> out;
    for (const QString &form : forms)
        if (!contains(out, form)) out.push_back(form);
    return out;
}

// re.sub(old + "$", new, word) for a literal old.
std::optional<QString> replace_suffix(const QString &word, const QString &old,
                                      const QString &replacement) {
    // An empty old matches the end of every word, so the replacement is simply appended. With
    // "amos" -> "ar", "cantamos" keeps its first 8 - 4 = 4 characters and becomes "cantar". A
    // result equal to the word is still returned, and callers that don't want it compare for
    // themselves.
    if (!word.endsWith(old)) return std::nullopt;
    return word.left(word.size() - old.size()) + replacement;
}

// The features of a "Feat=Val1,Val2|Feat=Val" analysis, one entry per value, as spaCy iterates
// them.
std::vector<QString> features_of(const QString &morph) {
    // "Case=Acc,Dat|Number=Sing" yields "Case=Acc", "Case=Dat" and "Number=Sing", so a rule group
    // can ask for one value of a feature that has several.
    std::vector<QString> out;
    for (const QString &feature : morph.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype eq = feature.indexOf(QLatin1Char('='));
        // An entry without "=" has no value to pair with a field and is skipped.
        if (eq < 0) continue;
        // The "=" stays in the field, so that adding a value gives exactly the "Feat=Val" text
        // that rule groups are compared with.
        const QString field = feature.left(eq + 1);
        for (const QString &value : feature.mid(eq + 1).split(QLatin1Char(',')))
            out.push_back(field + value);
    }
    return out;
}

bool is_regex_literal(const QString &pattern) {
    // One such character anywhere makes a pattern non-literal, even where a regular expression
    // would take it as plain text. An empty pattern passes, so callers that cannot use one must
    // test for it themselves.
    static const QString kSpecial = QStringLiteral(".^$*+?{}[]\\|()");
    return std::none_of(pattern.begin(), pattern.end(),
                        [](QChar c) { return kSpecial.contains(c); });
}

}  // namespace

bool SpanishLemmatizer::applies(const QString &pipeline_dir, const std::string &name,
                                const QString &lang) {
    // Tested first so that config.cfg is not read for other languages.
    if (lang != QLatin1String("es")) return false;
    const ConfigCfg cfg = ConfigCfg::load(QDir(pipeline_dir).filePath(QStringLiteral("config.cfg")));
    // A component without a "mode" setting does not count as rule mode.
    const auto mode = cfg.find("components." + name, "mode");
    return mode && *mode == "rule";
}

// The values of lookups.bin's tables, read with their types checked; failures name the file.
class SpanishLemmatizer::TableValues {
public:
    TableValues(const Value &root, const QString &path) : root_(root), path_(path) {}

    // Being [[noreturn]], it lets the checks below go straight on to use the value they have just
    // tested.
    [[noreturn]] void fail(const QString &what) const {
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path_, what));
    }

    QString text(const Value &v) const {
        if (!v.is_text()) fail(QStringLiteral("a table holds a value that is not a string"));
        return decode_utf8(v.bytes);
    }

    std::vector<QString> texts(const Value &v) const {
        if (v.type != Value::Type::Array) fail(QStringLiteral("a table holds no list of strings"));
        std::vector<QString> out;
        for (const Value &item : v.items) out.push_back(text(item));
        return out;
    }

    // Each table maps string IDs (of a POS or a rule list's name) to its values.
    template <typename Each>
    void table(const char *table_name, Each &&each) const {
        const Value *found = root_.find(table_name);
        if (!found) fail(QStringLiteral("no %1 table").arg(QLatin1String(table_name)));
        if (found->type != Value::Type::Map)
            fail(QStringLiteral("%1 is not a map").arg(QLatin1String(table_name)));
        // An empty map is accepted: the callback is then not called, and later lookups find
        // nothing. The callback runs in the order of the file's entries.
        for (const auto &[key, value] : found->entries) {
            // The type is checked before uint_value is read, as that field is only meaningful for
            // an unsigned integer key.
            if (key.type != Value::Type::UInt)
                fail(QStringLiteral("%1 has a key that is not a string ID")
                         .arg(QLatin1String(table_name)));
            each(key.uint_value, value);
        }
    }

private:
    // References, not copies: the parsed root and the path must outlive this object. load()
    // declares both before it, so they are destroyed after it.
    const Value &root_;
    const QString &path_;
};

std::unique_ptr<SpanishLemmatizer> SpanishLemmatizer::load(const QString &pipeline_dir,
                                                           const std::string &name) {
    const QDir dir(pipeline_dir);
    const ConfigCfg cfg = ConfigCfg::load(dir.filePath(QStringLiteral("config.cfg")));
    auto lemmatizer = std::make_unique<SpanishLemmatizer>();
    // A missing setting counts as false, which keeps lemmas that are already set.
    lemmatizer->overwrite_ = cfg.find("components." + name, "overwrite").value_or(false) == true;

    const QString path =
        dir.filePath(QString::fromStdString(name) + QStringLiteral("/lookups/lookups.bin"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // The parsed texts point into these bytes.
    const QByteArray bytes = file.readAll();
    const Value root =
        msgpack::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), path);
    const TableValues values(root, path);
    lemmatizer->read_tables(values);
    // Must come after read_tables(): the check walks groups_ and rules_, and with both still empty
    // it would accept anything.
    if (const auto rule = lemmatizer->first_unsupported_rule())
        values.fail(QStringLiteral("the rule \"%1\" -> \"%2\" is not a literal suffix; such rules "
                                   "are not supported")
                        .arg(rule->first, rule->second));
    return lemmatizer;
}

// Fills the four maps, and any malformed value throws. A half-filled lemmatizer never reaches the
// caller, since load() still owns it at that point and destroys it as the exception passes.
void SpanishLemmatizer::read_tables(const TableValues &values) {
    values.table("lemma_rules", [&](std::uint64_t id, const Value &value) {
        Rules &rules = rules_[id];
        if (value.type != Value::Type::Array) values.fail(QStringLiteral("lemma_rules holds no list"));
        // Rules keep the order of the file. That order decides the order of the candidate forms,
        // and so which one ends up as the lemma.
        for (const Value &rule : value.items) {
            const std::vector<QString> pair = values.texts(rule);
            if (pair.size() != 2) values.fail(QStringLiteral("a lemma rule is not a pair"));
            rules.emplace_back(pair[0], pair[1]);
        }
    });
    values.table("lemma_rules_groups", [&](std::uint64_t id, const Value &value) {
        if (value.type != Value::Type::Array)
            values.fail(QStringLiteral("lemma_rules_groups holds no list"));
        for (const Value &group : value.items) {
            if (group.type != Value::Type::Array || group.items.size() != 2)
                values.fail(QStringLiteral("a rule group is not a name and its features"));
            // The list's name is stored as its string ID, the same kind of key that rules_ uses,
            // so a selected group leads to its rules without another conversion. Groups also stay
            // in file order, because select_rule() takes the first that fits.
            groups_[id].push_back(
                RuleGroup{string_id(values.text(group.items[0])), values.texts(group.items[1])});
        }
    });
    values.table("lemma_index", [&](std::uint64_t id, const Value &value) {
        QSet<QString> &index = index_[id];
        for (const QString &word : values.texts(value)) index.insert(word);
    });
    values.table("lemma_exc", [&](std::uint64_t id, const Value &value) {
        if (value.type != Value::Type::Map) values.fail(QStringLiteral("lemma_exc holds no map"));
        for (const auto &[word, lemmas] : value.entries) {
            std::vector<QString> forms = values.texts(lemmas);
            // Refused here because annotate() and verb_with_pronouns() call front() on exception
            // lists, which is undefined on an empty vector.
            if (forms.empty()) values.fail(QStringLiteral("lemma_exc lists no lemma"));
            exceptions_[id][values.text(word)] = std::move(forms);
        }
    });
}

// The rule lists used as regular expressions must be literal text: suffixes (an empty one
// appends), and the accent replacements made anywhere in a word (never empty).
std::optional<std::pair<QString, QString>> SpanishLemmatizer::first_unsupported_rule() const {
    const std::uint64_t accents = string_id(std::string_view("accents"));
    // Collects the lists whose entries act as patterns. Lists compared with whole words, such as
    // "adverbs" or "num", are left out, since a plain == gives special characters no meaning.
    std::vector<std::uint64_t> patterns = {accents,
                                           string_id(std::string_view("det_and_pron_general"))};
    for (const auto &[pos, groups] : groups_)
        for (const RuleGroup &group : groups) patterns.push_back(group.rules);
    // A backslash in a replacement would be an escape or a group reference to Python's re.sub, but
    // QString would copy it as it stands. An empty accent pattern is refused because it would
    // match at every position of a word, while an empty suffix matches just once, at the end. An
    // ID without a list adds nothing to check.
    for (const std::uint64_t id : patterns)
        for (const auto &[old, replacement] : rules(id))
            if (!is_regex_literal(old) || replacement.contains(QLatin1Char('\\')) ||
                (old.isEmpty() && id == accents))
                return std::pair(old, replacement);
    return std::nullopt;
}

void SpanishLemmatizer::annotate(Doc &doc, DocRun &) const {
    for (Token &token : doc.tokens)
        if (overwrite_ || token.lemma.isEmpty()) token.lemma = lemmatize(token).front();
}

const SpanishLemmatizer::Rules &SpanishLemmatizer::rules(std::uint64_t id) const {
    // Static because a reference to it is returned. A missing list thus behaves like an empty one,
    // and callers can loop over the result without a test.
    static const Rules kNone;
    const auto found = rules_.find(id);
    return found == rules_.end() ? kNone : found->second;
}

const SpanishLemmatizer::Rules &SpanishLemmatizer::rules(const char *name) const {
    return rules(string_id(std::string_view(name)));
}

std::optional<std::uint64_t> SpanishLemmatizer::select_rule(const QString &pos,
                                                            const Features &features) const {
    const auto found = groups_.find(string_id(pos));
    if (found == groups_.end()) return std::nullopt;
    // The first group whose features are all present wins, so a group asking for less hides any
    // later one that asks for more. A group with no features fits every token, as all_of is true
    // for an empty range.
    for (const RuleGroup &group : found->second)
        if (std::all_of(group.features.begin(), group.features.end(),
                        [&](const QString &f) { return contains(features, f); }))
            return group.rules;
    return std::nullopt;
}

const QSet<QString> &SpanishLemmatizer::index(const QString &pos) const {
    static const QSet<QString> kNone;
    const auto found = index_.find(string_id(pos));
    return found == index_.end() ? kNone : found->second;
}

// Returns null when the word has no exception. The pointer refers into exceptions_, which does not
// change after loading, so it stays valid as long as the lemmatizer does.
const std::vector<QString> *SpanishLemmatizer::exception(const QString &pos,
                                                         const QString &word) const {
    const auto table = exceptions_.find(string_id(pos));
    if (table == exceptions_.end()) return nullptr;
    const auto found = table->second.constFind(word);
    return found == table->second.cend() ? nullptr : &*found;
}

std::vector<QString> SpanishLemmatizer::lemmatize(const Token &token) const {
    // The names compared below, and the string IDs made from this value, are in lower case, while
    // the tag may be written "VERB".
    const QString pos = token.pos.toLower();
    if (pos.isEmpty() || pos == QLatin1String("eol") || pos == QLatin1String("space"))
        return {token.lower};
    // These parts of speech never reach the exceptions or the rules. At a sentence start the
    // capital is taken as mere position and dropped, so "En" becomes "en", but a proper noun such
    // as "Madrid" keeps its capital wherever it stands.
    static const char *const kKeptAsWritten[] = {"adp",  "cconj", "intj", "part", "propn",
                                                 "punct", "sconj", "sym", "x"};
    for (const char *kept : kKeptAsWritten)
        if (pos == QLatin1String(kept))
            return {token.sent_start == 1 && pos != QLatin1String("propn") ? token.lower
                                                                           : token.text};

    const QString &word = token.lower;
    if (const std::vector<QString> *exc = exception(pos, word)) return *exc;
    // Auxiliaries borrow the rules, groups and index of verbs. The exception lookup above uses the
    // unmapped name, so "aux" needs exceptions of its own.
    const QString rule_pos = pos == QLatin1String("aux") ? QStringLiteral("verb") : pos;
    // The procedures share one signature so that they fit this table, which is why several ignore
    // the rule, the features or the index. A new part of speech needs an entry here as well as its
    // method.
    static const std::pair<const char *, Lemmatize> kByPos[] = {
        {"adj", &SpanishLemmatizer::adj_or_noun}, {"adv", &SpanishLemmatizer::adv},
        {"det", &SpanishLemmatizer::det},         {"noun", &SpanishLemmatizer::adj_or_noun},
        {"num", &SpanishLemmatizer::num},         {"pron", &SpanishLemmatizer::pron},
        {"verb", &SpanishLemmatizer::verb}};
    for (const auto &[name, procedure] : kByPos) {
        if (rule_pos != QLatin1String(name)) continue;
        const Features features = features_of(token.morph);
        return unique((this->*procedure)(word, features, select_rule(rule_pos, features),
                                         index(rule_pos)));
    }
    // spaCy has no procedure for any other part of speech (it stops with an error).
    return {word};
}

QString SpanishLemmatizer::strip_accents(QString word) const {
    // Applies the replacements one after another to the same word, each at every place it occurs,
    // so one call can remove several different accents. The candidate loops in adj_or_noun() and
    // verb() instead make a separate copy for each replacement.
    for (const auto &[old, replacement] : rules("accents")) word.replace(old, replacement);
    return word;
}

// Nouns and adjectives: the suffix rules, then for plurals the forms without an accent ("jóvenes"
// -> "joven"); the forms in the index if any.
std::vector<QString> SpanishLemmatizer::adj_or_noun(const QString &word, const Features &features,
                                                    std::optional<std::uint64_t> rule,
                                                    const QSet<QString> &index) const {
    std::vector<QString> possible;
    if (rule)
        for (const auto &[old, replacement] : rules(*rule))
            if (const auto form = replace_suffix(word, old, replacement); form && *form != word)
                possible.push_back(*form);
    if (contains(features, QStringLiteral("Number=Plur"))) {
        // The count is fixed before the loop because the loop appends to the same vector; with
        // size() as the bound, it would go on to process its own additions.
        const std::size_t formed = possible.size();
        // With a rule "es" -> "" and an accent pair "ó" -> "o", "jóvenes" first gives "jóven",
        // which ends in "n", and then "joven". A pair that changes nothing adds a repeat, which
        // unique() drops later.
        for (std::size_t i = 0; i < formed; ++i)
            if (possible[i].endsWith(QLatin1Char('n')) || possible[i].endsWith(QLatin1Char('s')))
                for (const auto &[old, replacement] : rules("accents"))
                    possible.push_back(QString(possible[i]).replace(old, replacement));
    }
    std::vector<QString> selected;
    for (const QString &form : possible)
        if (index.contains(form)) selected.push_back(form);
    // If the index knows none of the forms, all of them are returned unfiltered, so a word missing
    // from the index still gets its suffix removed.
    if (!selected.empty()) return selected;
    if (!possible.empty()) return possible;
    return {word};
}

std::vector<QString> SpanishLemmatizer::adv(const QString &word, const Features &,
                                            std::optional<std::uint64_t>,
                                            const QSet<QString> &) const {
    // Here the pair is a whole word and its lemma, not a suffix and its replacement; the first
    // match ends the search.
    for (const auto &[old, replacement] : rules("adverbs"))
        if (word == old) return {replacement};
    return {word};
}

// Determiners and pronouns: their own fixed forms, the forms both share, then the general
// suffix rules beside the word itself. keep_unchanged: a rule that leaves the word as it is still
// adds a form (determiners).
std::vector<QString> SpanishLemmatizer::det_or_pron(const QString &word, const char *fixed,
                                                    bool keep_unchanged,
                                                    const QSet<QString> &index) const {
    // The list specific to the part of speech is searched first, so its entry wins over one for
    // the same word in the shared list.
    for (const char *table : {fixed, "det_and_pron_fixed"})
        for (const auto &[old, replacement] : rules(table))
            if (word == old) return {replacement};
    std::vector<QString> possible;
    for (const auto &[old, replacement] : rules("det_and_pron_general")) {
        // A rule that does not fit yields the word itself. If only the second of two rules fits,
        // determiners get word, form, word and pronouns get form, word. When the index holds all
        // of these or none, the determiner's lemma is therefore the word and the pronoun's is the
        // shortened form.
        const QString form = replace_suffix(word, old, replacement).value_or(word);
        if (keep_unchanged || form != word) possible.push_back(form);
    }
    possible.push_back(word);
    if (possible.size() == 1) return possible;
    std::vector<QString> selected;
    for (const QString &form : possible)
        if (index.contains(form)) selected.push_back(form);
    return selected.empty() ? possible : selected;
}

std::vector<QString> SpanishLemmatizer::det(const QString &word, const Features &,
                                            std::optional<std::uint64_t>,
                                            const QSet<QString> &index) const {
    return det_or_pron(word, "det", true, index);
}

std::vector<QString> SpanishLemmatizer::pron(const QString &word, const Features &,
                                             std::optional<std::uint64_t>,
                                             const QSet<QString> &index) const {
    return det_or_pron(word, "pron", false, index);
}

// Numerals: fixed forms, else the number written with a decimal point and no thousands dots
// ("1.234,5" -> "1234.5").
std::vector<QString> SpanishLemmatizer::num(const QString &word, const Features &,
                                            std::optional<std::uint64_t>,
                                            const QSet<QString> &) const {
    for (const auto &[old, replacement] : rules("num"))
        if (word == old) return {replacement};
    // Without a comma this is the whole word.
    const QString integer_part = word.section(QLatin1Char(','), 0, 0);
    const qsizetype n = integer_part.size();
    const auto ascii_digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    QString out = word;
    // Dots count as thousands separators only if the integer part ends in a dot and exactly three
    // digits. "1.234,5" has the integer part "1.234", so n is 5, the dot sits at index 1 and every
    // dot goes. In "3.14" index 0 holds "3", so the dot stays. Testing n >= 4 first keeps n - 4
    // from going negative.
    if (n >= 4 && integer_part[n - 4] == QLatin1Char('.') && ascii_digit(integer_part[n - 3]) &&
        ascii_digit(integer_part[n - 2]) && ascii_digit(integer_part[n - 1]))
        out.remove(QLatin1Char('.'));
    // Has to follow the removal of the dots, or the new decimal point would be removed with them.
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return {out};
}

// Verbs: the suffix rules of the form's tense and person; when no form is in the index, vowel
// alternations of the stem ("duermen" -> "dormir"); then the forms without an accent.
std::vector<QString> SpanishLemmatizer::verb(const QString &word, const Features &features,
                                             std::optional<std::uint64_t> rule,
                                             const QSet<QString> &index) const {
    if (contains(features, QStringLiteral("PronType=Prs")))
        return verb_with_pronouns(word, features, index);
    std::vector<QString> possible;
    for (const auto &[old, replacement] : rules(rule.value_or(string_id(std::string_view()))))
        if (const auto form = replace_suffix(word, old, replacement); form && *form != word)
            possible.push_back(*form);
    std::vector<QString> selected;
    for (const QString &form : possible)
        if (index.contains(form)) selected.push_back(form);
    // Stem changes are tried only when the suffix rules gave no known form, and a changed form
    // counts only if the index has it, so wrong guesses are discarded.
    if (selected.empty()) {
        for (const QString &form : possible) {
            // One vowel changed at one place: each place of it in turn.
            for (const auto &[old, replacement] : rules("voc_alt_1")) {
                const std::u32string vowel = old.toStdU32String();
                // The comparison below goes code point by code point, so an entry of any other
                // length cannot be used here.
                if (vowel.size() != 1) continue;
                const std::u32string chars = form.toStdU32String();
                // With "i" -> "e", "pidir" gives "pedir" and "pider", one change each; the index
                // then decides which of them is a word.
                for (std::size_t i = 0; i < chars.size(); ++i) {
                    if (chars[i] != vowel[0]) continue;
                    const QString changed = QString::fromStdU32String(chars.substr(0, i)) +
                                            replacement +
                                            QString::fromStdU32String(chars.substr(i + 1));
                    if (index.contains(changed)) selected.push_back(changed);
                }
            }
            // A diphthong changed at its first place.
            for (const auto &[old, replacement] : rules("voc_alt_2")) {
                // With "ue" -> "o", "duermir" has its match at 1, so "d" + "o" + "rmir" gives
                // "dormir". Later occurrences are left alone.
                const qsizetype at = form.indexOf(old);
                if (at < 0) continue;
                const QString changed = form.left(at) + replacement + form.mid(at + old.size());
                if (index.contains(changed)) selected.push_back(changed);
            }
        }
    }
    // These forms are added after the index has been consulted and are returned only if nothing
    // was selected. They go behind the suffix forms, so the first candidate stays the same.
    const std::size_t formed = possible.size();
    for (std::size_t i = 0; i < formed; ++i)
        for (const auto &[old, replacement] : rules("accents"))
            possible.push_back(QString(possible[i]).replace(old, replacement));
    if (!selected.empty()) return selected;
    if (!possible.empty()) return possible;
    return {word};
}

// A verb with up to four attached pronouns ("dándonoslas"): the verb without them and its accents,
// then each pronoun, joined by spaces ("dar yo él").
std::vector<QString> SpanishLemmatizer::verb_with_pronouns(const QString &word,
                                                           const Features &features,
                                                           const QSet<QString> &index) const {
    // The longest ending among the attached pronouns (spaCy's "^(.*?)([mts]e|l[aeo]s?|n?os)$").
    const auto pronoun_ending = [](const QString &form) -> qsizetype {
        // Longer endings come first because the first match is taken: with "os" ahead of "nos",
        // "dándonos" would lose only "os" and leave a stray "n" on the verb.
        static const char *const kEndings[] = {"las", "les", "los", "nos", "me", "te",
                                               "se",  "la",  "le",  "lo",  "os"};
        for (const char *ending : kEndings)
            if (form.endsWith(QLatin1String(ending))) return qsizetype(std::strlen(ending));
        return 0;
    };
    QString verb_form = word;
    std::vector<QString> pronouns;
    // "dándonoslas" loses "las", then "nos", and stops at "dándo", which has no such ending. The
    // size is tested before each cut, so the fourth pronoun is the last one taken. Cutting runs
    // from right to left, and inserting at the front restores the spoken order: "nos", "las".
    for (qsizetype n = pronoun_ending(verb_form); n > 0 && pronouns.size() <= 3;
         n = pronoun_ending(verb_form)) {
        pronouns.insert(pronouns.begin(), verb_form.right(n));
        verb_form.chop(n);
    }
    // Done before the lookups because the accent is often there only on account of the attached
    // pronouns: "dándo" has to become "dando" to be found.
    verb_form = strip_accents(verb_form);
    QString verb_lemma;
    if (const std::vector<QString> *exc = exception(QStringLiteral("verb"), verb_form)) {
        verb_lemma = exc->front();
    } else {
        Features without = features;
        // Without this, verb() would see the feature and call back into this method without end.
        // The rule is still selected with the full features, so a group that asks for
        // "PronType=Prs" can match.
        std::erase(without, QStringLiteral("PronType=Prs"));
        verb_lemma = verb(verb_form, without, select_rule(QStringLiteral("verb"), features), index)
                         .front();
    }
    QStringList pronoun_lemmas;
    for (const QString &pronoun : pronouns) {
        // Listed exceptions come first here too, as in lemmatize(), and only then the fixed forms
        // and general rules of pron(). That method ignores its rule argument, hence the nullopt.
        if (const std::vector<QString> *exc = exception(QStringLiteral("pron"), pronoun))
            pronoun_lemmas.push_back(exc->front());
        else
            pronoun_lemmas.push_back(this->pron(pronoun, features, std::nullopt, index).front());
    }
    return {verb_lemma + QLatin1Char(' ') + pronoun_lemmas.join(QLatin1Char(' '))};
}

}  // namespace nlp
