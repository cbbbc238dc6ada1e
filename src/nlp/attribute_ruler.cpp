#include "nlp/attribute_ruler.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/morphology.h"
#include "nlp/msgpack_reader.h"
#include "nlp/utf8.h"

#include <QDir>
#include <QFile>

namespace nlp {

namespace {

using Attr = AttributeRuler::Attr;
using Test = AttributeRuler::Test;

struct AttrName {
    const char *name;
    Attr attr;
};
constexpr AttrName kAttrs[] = {
    {"ORTH", Attr::Orth},       {"TEXT", Attr::Orth},         {"LOWER", Attr::Lower},
    {"NORM", Attr::Norm},       {"POS", Attr::Pos},           {"TAG", Attr::Tag},
    {"MORPH", Attr::Morph},     {"DEP", Attr::Dep},           {"LEMMA", Attr::Lemma},
    {"SHAPE", Attr::Shape},     {"PREFIX", Attr::Prefix},     {"SUFFIX", Attr::Suffix},
    {"IS_SPACE", Attr::IsSpace}, {"IS_PUNCT", Attr::IsPunct}, {"IS_ALPHA", Attr::IsAlpha},
    {"IS_DIGIT", Attr::IsDigit}, {"IS_LOWER", Attr::IsLower}, {"IS_UPPER", Attr::IsUpper},
    {"IS_TITLE", Attr::IsTitle}, {"IS_STOP", Attr::IsStop},
};

bool is_flag(Attr attr) { return attr >= Attr::IsSpace; }

QString text_of(const msgpack::Value &value) { return decode_utf8(value.bytes); }

QString flag_text(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

QString token_value(const Token &t, Attr attr) {
    switch (attr) {
        case Attr::Orth: return t.text;
        case Attr::Lower: return t.lower;
        case Attr::Norm: return t.norm;
        case Attr::Pos: return t.pos;
        case Attr::Tag: return t.tag;
        case Attr::Morph: return t.morph;
        case Attr::Dep: return t.dep;
        case Attr::Lemma: return t.lemma;
        case Attr::Shape: return t.shape;
        case Attr::Prefix: return t.prefix;
        case Attr::Suffix: return t.suffix;
        case Attr::IsSpace: return flag_text(t.is_space);
        case Attr::IsPunct: return flag_text(t.is_punct);
        case Attr::IsAlpha: return flag_text(base::text::all_letters(t.text));
        case Attr::IsDigit: return flag_text(base::text::all_digits(t.text));
        case Attr::IsLower: return flag_text(base::text::py_islower(t.text));
        case Attr::IsUpper: return flag_text(base::text::py_isupper(t.text));
        case Attr::IsTitle: return flag_text(base::text::py_istitle(t.text));
        case Attr::IsStop: return flag_text(t.is_stop);
    }
    return {};
}

bool holds(const Token &token, const AttributeRuler::Predicate &p) {
    const QString value = token_value(token, p.attr);
    switch (p.test) {
        case Test::Equal: return value == p.values.front();
        case Test::In: return p.values.contains(value);
        case Test::NotIn: return !p.values.contains(value);
        case Test::IsSubset:
        case Test::IsSuperset:
        case Test::Intersects: {
            // Features as "Name=Value" items.
            QStringList have;
            for (const auto &[k, v] : morph_to_map(value)) have << k + QLatin1Char('=') + v;
            const auto contains_all = [](const QStringList &a, const QStringList &b) {
                for (const QString &x : b)
                    if (!a.contains(x)) return false;
                return true;
            };
            if (p.test == Test::IsSubset) return contains_all(p.values, have);
            if (p.test == Test::IsSuperset) return contains_all(have, p.values);
            for (const QString &x : p.values)
                if (have.contains(x)) return true;
            return false;
        }
    }
    return false;
}

class Parser {
public:
    explicit Parser(QString source) : source_(std::move(source)) {}

    [[noreturn]] void fail(const QString &what) const {
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(source_, what));
    }

    Attr attr(const msgpack::Value &key) const {
        const std::string name(key.bytes);
        for (const AttrName &a : kAttrs)
            if (name == a.name) return a.attr;
        fail(QStringLiteral("the attribute %1 is not supported").arg(QString::fromStdString(name)));
    }

    QString scalar(const msgpack::Value &value, Attr attr) const {
        if (value.type == msgpack::Value::Type::Bool) return flag_text(value.boolean);
        if (value.is_integer() && is_flag(attr))
            return flag_text(value.type == msgpack::Value::Type::Int ? value.int_value != 0
                                                                     : value.uint_value != 0);
        if (!value.is_text()) fail(QStringLiteral("a pattern value is not a string"));
        const QString text = text_of(value);
        return attr == Attr::Morph ? normalize_morph(text) : text;
    }

    AttributeRuler::Predicate predicate(const msgpack::Value &key, const msgpack::Value &value) const {
        const Attr a = attr(key);
        if (value.type != msgpack::Value::Type::Map) return {a, Test::Equal, {scalar(value, a)}};
        if (value.entries.size() != 1)
            fail(QStringLiteral("a token test with more than one operator is not supported"));
        const auto &[op_value, list] = value.entries.front();
        const std::string op(op_value.bytes);
        Test test;
        if (op == "IN") test = Test::In;
        else if (op == "NOT_IN") test = Test::NotIn;
        else if (op == "IS_SUBSET" && a == Attr::Morph) test = Test::IsSubset;
        else if (op == "IS_SUPERSET" && a == Attr::Morph) test = Test::IsSuperset;
        else if (op == "INTERSECTS" && a == Attr::Morph) test = Test::Intersects;
        else fail(QStringLiteral("the operator %1 is not supported").arg(QString::fromStdString(op)));
        if (list.type != msgpack::Value::Type::Array)
            fail(QStringLiteral("%1 needs a list").arg(QString::fromStdString(op)));
        QStringList values;
        for (const msgpack::Value &item : list.items) values << scalar(item, a);
        if (a == Attr::Morph && test != Test::In && test != Test::NotIn) {
            // Set tests compare single features.
            QStringList features;
            for (const QString &v : values)
                for (const auto &[k, x] : morph_to_map(v)) features << k + QLatin1Char('=') + x;
            values = features;
        }
        return {a, test, values};
    }

    AttributeRuler::Rule rule(const msgpack::Value &entry) const {
        const msgpack::Value *patterns = entry.find("patterns");
        const msgpack::Value *attrs = entry.find("attrs");
        if (!patterns || patterns->type != msgpack::Value::Type::Array || !attrs ||
            attrs->type != msgpack::Value::Type::Map)
            fail(QStringLiteral("a rule without \"patterns\" and \"attrs\""));
        AttributeRuler::Rule rule;
        if (const msgpack::Value *index = entry.find("index")) {
            if (!index->is_integer()) fail(QStringLiteral("a rule index is not an integer"));
            rule.index = static_cast<int>(index->type == msgpack::Value::Type::Int
                                              ? index->int_value
                                              : std::int64_t(index->uint_value));
        }
        for (const msgpack::Value &pattern : patterns->items) {
            if (pattern.type != msgpack::Value::Type::Array || pattern.items.empty())
                fail(QStringLiteral("a pattern is not a list of token descriptions"));
            std::vector<AttributeRuler::TokenPattern> tokens;
            for (const msgpack::Value &token : pattern.items) {
                if (token.type != msgpack::Value::Type::Map)
                    fail(QStringLiteral("a token description is not a map"));
                AttributeRuler::TokenPattern tests;
                for (const auto &[key, value] : token.entries) {
                    if (std::string(key.bytes) == "OP")
                        fail(QStringLiteral("quantified token patterns (OP) are not supported"));
                    tests.push_back(predicate(key, value));
                }
                tokens.push_back(std::move(tests));
            }
            rule.patterns.push_back(std::move(tokens));
        }
        for (const auto &[key, value] : attrs->entries) {
            const Attr a = attr(key);
            if (a != Attr::Tag && a != Attr::Pos && a != Attr::Morph && a != Attr::Lemma &&
                a != Attr::Dep && a != Attr::Norm)
                fail(QStringLiteral("setting %1 is not supported").arg(text_of(key)));
            rule.assign.emplace_back(a, scalar(value, a));
        }
        return rule;
    }

private:
    QString source_;
};

void assign(Token &token, Attr attr, const QString &value) {
    switch (attr) {
        case Attr::Tag: token.tag = value; break;
        case Attr::Pos: token.pos = value; break;
        case Attr::Morph: token.morph = value; break;
        case Attr::Lemma: token.lemma = value; break;
        case Attr::Dep: token.dep = value; break;
        case Attr::Norm: token.norm = value; break;
        default: break;
    }
}

}  // namespace

std::unique_ptr<AttributeRuler> AttributeRuler::load(const QString &pipeline_dir,
                                                     const std::string &name) {
    const QString path =
        QDir(pipeline_dir).filePath(QString::fromStdString(name) + QStringLiteral("/patterns"));
    auto ruler = std::make_unique<AttributeRuler>();
    QFile file(path);
    if (!file.exists()) return ruler;  // spaCy writes no file for a ruler without patterns
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    const msgpack::Value root =
        msgpack::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), path);
    const Parser parser(path);
    if (root.type != msgpack::Value::Type::Array) parser.fail(QStringLiteral("not a list of rules"));
    for (const msgpack::Value &entry : root.items) ruler->rules_.push_back(parser.rule(entry));
    return ruler;
}

void AttributeRuler::annotate(Doc &doc, DocRun &) const {
    const int n = static_cast<int>(doc.tokens.size());
    // All matches are found on the incoming doc, then applied rule by rule.
    struct Change {
        int token;
        const Rule *rule;
    };
    std::vector<Change> changes;
    for (const Rule &rule : rules_) {
        std::vector<std::pair<int, int>> spans;
        for (const auto &pattern : rule.patterns) {
            const int length = static_cast<int>(pattern.size());
            for (int start = 0; start + length <= n; ++start) {
                bool match = true;
                for (int k = 0; k < length && match; ++k)
                    for (const Predicate &p : pattern[k])
                        if (!holds(doc.tokens[start + k], p)) {
                            match = false;
                            break;
                        }
                if (match) spans.emplace_back(start, start + length);
            }
        }
        std::sort(spans.begin(), spans.end());
        for (const auto &[start, end] : spans) {
            const int target = rule.index >= 0 ? start + rule.index : end + rule.index;
            if (target < start || target >= end)
                throw base::RuntimeError(
                    QStringLiteral("an attribute rule's index %1 lies outside its match of %2 "
                                   "tokens")
                        .arg(rule.index)
                        .arg(end - start));
            changes.push_back({target, &rule});
        }
    }
    for (const Change &change : changes)
        for (const auto &[attr, value] : change.rule->assign)
            assign(doc.tokens[change.token], attr, value);
}

}  // namespace nlp
