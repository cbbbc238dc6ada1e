/*
 * Loads token patterns with the attributes they set from a msgpack list, and applies them to a
 * doc. RuleReader turns each entry into one Rule and a MatcherPattern for each of its
 * alternatives; the pattern's key is the rule's position in rules_, which leads annotate() from a
 * match back to its rule. Bad rules are refused while loading, apart from an index outside its
 * match, which shows only once a match is found.
 */
#include "nlp/attribute_ruler.h"

#include "base/errors.h"
#include "nlp/morphology.h"
#include "nlp/msgpack_reader.h"
#include "nlp/utf8.h"

#include <QDir>
#include <QFile>

namespace nlp {

namespace {

using Attr = AttributeRuler::Attr;

struct AttrName {
    const char *name;
    Attr attr;
};
// The keys a rule's "attrs" may hold; assignments() fails on a name that is not in this table.
constexpr AttrName kSettable[] = {
    {"TAG", Attr::Tag}, {"POS", Attr::Pos},     {"MORPH", Attr::Morph},
    {"LEMMA", Attr::Lemma}, {"DEP", Attr::Dep}, {"NORM", Attr::Norm},
};

class RuleReader {
public:
    explicit RuleReader(QString source) : source_(std::move(source)) {}

    // Being noreturn, it lets the code after a failed check use the pointer or value that was
    // checked.
    [[noreturn]] void fail(const QString &what) const {
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(source_, what));
    }

    // Appends exactly one rule, even when "patterns" is an empty list, so that rule positions and
    // keys stay in step. key must be the size of rules before the call.
    void read(const msgpack::Value &entry, int key, std::vector<MatcherPattern> &patterns,
              std::vector<AttributeRuler::Rule> &rules) const {
        const msgpack::Value *list = entry.find("patterns");
        const msgpack::Value *attrs = entry.find("attrs");
        if (!list || list->type != msgpack::Value::Type::Array || !attrs ||
            attrs->type != msgpack::Value::Type::Map)
            fail(QStringLiteral("a rule without \"patterns\" and \"attrs\""));
        const QString where = QStringLiteral("%1: rule %2").arg(source_).arg(key);
        for (const msgpack::Value &pattern : list->items)
            patterns.push_back({compile_token_pattern(pattern, where), key});
        rules.push_back({assignments(*attrs), index(entry)});
    }

private:
    // Without an "index" the rule changes the first token of its match. Negative values are kept
    // as they are and resolved in annotate(), where the length of the match is known.
    int index(const msgpack::Value &entry) const {
        const msgpack::Value *index = entry.find("index");
        if (!index) return 0;
        if (!index->is_integer()) fail(QStringLiteral("a rule index is not an integer"));
        // The reader keeps signed and unsigned integers in separate members, so the type decides
        // which one holds the number.
        return static_cast<int>(index->type == msgpack::Value::Type::Int
                                    ? index->int_value
                                    : std::int64_t(index->uint_value));
    }

    // Keeps the order of the map in the file, which is also the order in which assign() later
    // runs. Morph values are normalized here, once per rule instead of once per match.
    std::vector<std::pair<Attr, QString>> assignments(const msgpack::Value &attrs) const {
        std::vector<std::pair<Attr, QString>> out;
        for (const auto &[key, value] : attrs.entries) {
            const std::string name(key.bytes);
            const auto found = std::find_if(std::begin(kSettable), std::end(kSettable),
                                            [&](const AttrName &a) { return name == a.name; });
            if (found == std::end(kSettable))
                fail(QStringLiteral("setting %1 is not supported").arg(decode_utf8(key.bytes)));
            if (!value.is_text()) fail(QStringLiteral("a value to set is not a string"));
            const QString text = decode_utf8(value.bytes);
            out.emplace_back(found->attr, found->attr == Attr::Morph ? normalize_morph(text) : text);
        }
        return out;
    }

    QString source_;
};

void assign(Token &token, Attr attr, const QString &value) {
    switch (attr) {
        case Attr::Tag: token.tag = value; break;
        case Attr::Pos: token.pos = value; break;
        case Attr::Morph:
            token.morph = value;
            // Raised together with the value, even when that value is an empty text.
            token.morph_set = true;
            break;
        case Attr::Lemma: token.lemma = value; break;
        case Attr::Dep: token.dep = value; break;
        case Attr::Norm: token.norm = value; break;
    }
}

}  // namespace

std::unique_ptr<AttributeRuler> AttributeRuler::load(const QString &pipeline_dir,
                                                     const std::string &name,
                                                     const QString &lang) {
    const QString path =
        QDir(pipeline_dir).filePath(QString::fromStdString(name) + QStringLiteral("/patterns"));
    auto ruler = std::make_unique<AttributeRuler>();
    ruler->lang_ = lang;
    QFile file(path);
    if (!file.exists()) return ruler;  // spaCy writes no file for a ruler without patterns
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // The parser gets only a view of bytes, which therefore stays alive until the rules are built.
    const msgpack::Value root =
        msgpack::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), path);
    const RuleReader reader(path);
    if (root.type != msgpack::Value::Type::Array) reader.fail(QStringLiteral("not a list of rules"));
    // The size before the call is the key: the first entry gets 0, the second 1.
    for (const msgpack::Value &entry : root.items)
        reader.read(entry, int(ruler->rules_.size()), ruler->patterns_, ruler->rules_);
    // Marks the union of the attributes tested by the patterns, so that annotate() can tell
    // MatcherTokens which ones matter.
    for (const MatcherPattern &pattern : ruler->patterns_)
        for (const PatternStep &step : pattern.steps)
            for (const TokenTest &test : step.tests) ruler->used_[std::size_t(test.attr)] = true;
    return ruler;
}

void AttributeRuler::annotate(Doc &doc, DocRun &) const {
    if (patterns_.empty()) return;
    // All matches are found on the incoming doc, then applied rule by rule.
    std::vector<std::pair<int, const Rule *>> changes;
    {
        // The inner block ends the life of the matcher's token data before the loop below starts
        // to change the doc.
        const MatcherTokens tokens(doc, lang_, used_);
        for (const TokenMatch &m :
             find_token_matches(patterns_, tokens, static_cast<int>(doc.tokens.size()))) {
            const Rule &rule = rules_[std::size_t(m.key)];
            // The end of a match is exclusive. For a match with start 4 and end 7, index 1 gives
            // token 5 and index -1 gives token 6, while 3 gives 7 and -4 gives 3, both outside.
            const int target = rule.index >= 0 ? m.start + rule.index : m.end + rule.index;
            // Thrown while matches are still being collected, so this ruler has not yet changed a
            // token.
            if (target < m.start || target >= m.end)
                throw base::RuntimeError(
                    QStringLiteral("an attribute rule's index %1 lies outside its match of %2 "
                                   "tokens")
                        .arg(rule.index)
                        .arg(m.end - m.start));
            changes.emplace_back(target, &rule);
        }
    }
    // Where two changes set the same attribute of a token, the later one in the list stays.
    for (const auto &[token, rule] : changes)
        for (const auto &[attr, value] : rule->assign) assign(doc.tokens[std::size_t(token)], attr, value);
}

}  // namespace nlp
