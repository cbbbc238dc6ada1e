/*
 * Turns a msgpack token pattern into steps the matcher can run, and evaluates their tests on
 * tokens. Compiler walks the list of maps: add_tests handles plain values and passes nested maps
 * to add_predicates, which recurses for REGEX and FUZZY maps and leaves set operands to fill_set,
 * while quantifiers expands the operator into steps. Types and bounds are checked there, so
 * TokenTest::holds can rely on the fields its kind needs. Refusals go through fail, which throws
 * with the whole pattern in the message.
 */
#include "nlp/token_pattern.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/morphology.h"
#include "nlp/strings.h"
#include "nlp/utf8.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace nlp {

namespace {

using Value = msgpack::Value;
using Kind = TokenTest::Kind;
using Flavour = TokenTest::Flavour;

QString json_string(std::string_view bytes) {
    QString out = QStringLiteral("\"");
    for (const QChar c : decode_utf8(bytes)) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u'"';
}

// The pattern as JSON, for error messages.
QString describe(const Value &v) {
    switch (v.type) {
        case Value::Type::Nil: return QStringLiteral("null");
        case Value::Type::Bool: return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
        case Value::Type::Int: return QString::number(v.int_value);
        case Value::Type::UInt: return QString::number(v.uint_value);
        case Value::Type::Float: return QString::number(v.float_value);
        case Value::Type::Str:
        case Value::Type::Bin: return json_string(v.bytes);
        case Value::Type::Array: {
            QStringList items;
            for (const Value &item : v.items) items << describe(item);
            return u'[' + items.join(QStringLiteral(", ")) + u']';
        }
        case Value::Type::Map: {
            QStringList items;
            for (const auto &[key, value] : v.entries)
                items << describe(key) + QStringLiteral(": ") + describe(value);
            return u'{' + items.join(QStringLiteral(", ")) + u'}';
        }
    }
    return {};
}

// Makes key names case-insensitive, so "op" and "OP" are the same. A key that is not text gives an
// empty name, which matches no predicate in add_predicates and is skipped there; compile refuses
// such keys before calling this.
std::string upper_key(const Value &key) {
    std::string name(key.is_text() ? key.bytes : std::string_view());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

// Keeps references to the pattern and the location text, so both must outlive it;
// compile_token_pattern uses it as a temporary within one call.
class Compiler {
public:
    Compiler(const Value &pattern, const QString &where) : pattern_(pattern), where_(where) {}

    [[noreturn]] void fail(const QString &what) const {
        throw base::RuntimeError(
            QStringLiteral("%1: %2 in the pattern %3").arg(where_, what, describe(pattern_)));
    }

    std::vector<PatternStep> compile() const {
        if (pattern_.type != Value::Type::Array || pattern_.items.empty())
            fail(QStringLiteral("a pattern that is not a non-empty list"));
        std::vector<PatternStep> steps;
        for (const Value &description : pattern_.items) {
            if (description.type != Value::Type::Map)
                fail(QStringLiteral("a token description that is not a map"));
            // An empty map leaves this list empty, and such a step accepts any token.
            std::vector<TokenTest> tests;
            // The operator may stand anywhere among the keys, so it is only remembered here and
            // applied once all tests are gathered. If the key occurs twice, the last one counts.
            const Value *op = nullptr;
            for (const auto &[key, value] : description.entries) {
                if (!key.is_text()) fail(QStringLiteral("a key that is not a string"));
                const std::string name = upper_key(key);
                if (name == "OP") op = &value;
                else if (name == "_")
                    fail(QStringLiteral("a custom attribute (\"_\"), which no pipeline file can "
                                        "define,"));
                else add_tests(name, value, tests);
            }
            // One description can give several steps, each with its own copy of the tests: "+"
            // yields a One step and a ZeroPlus step. "{0}" yields none, so the description
            // vanishes.
            for (const Quantifier q : quantifiers(op)) steps.push_back({q, tests});
        }
        // The matcher reads the first step of a pattern without checking, so a list made only of
        // "{0}" descriptions must not get through as an empty one.
        if (steps.empty()) fail(QStringLiteral("no token left after the quantifiers"));
        return steps;
    }

private:
    MatchAttr attr(const std::string &name, bool as_value) const {
        const auto found = match_attr_named(name, as_value);
        if (!found)
            fail(QStringLiteral("the attribute %1, which is not supported,")
                     .arg(QString::fromStdString(name)));
        return *found;
    }

    void add_tests(const std::string &name, const Value &value,
                   std::vector<TokenTest> &tests) const {
        if (value.type == Value::Type::Map) {
            add_predicates(attr(name, false), value, Flavour::Plain, -1, tests);
            return;
        }
        TokenTest test;
        test.attr = attr(name, true);
        test.kind = Kind::Equal;
        if (value.is_text()) {
            const QString text = decode_utf8(value.bytes);
            static const QStringList iob{QString(), QStringLiteral("I"), QStringLiteral("O"),
                                         QStringLiteral("B")};
            // The IOB tag is compared by its position in this list, so "I" is 1, "O" is 2 and "B"
            // is 3. Other text, and text for other attributes, is compared by its string ID.
            test.id = test.attr == MatchAttr::EntIob && iob.contains(text)
                          ? std::uint64_t(iob.indexOf(text))
                          : string_id(text);
        } else if (value.type == Value::Type::Bool) {
            test.id = value.boolean;
        } else if (value.type == Value::Type::UInt) {
            test.id = value.uint_value;
        } else {
            fail(QStringLiteral("a value that is not a string, a boolean or a non-negative "
                                "integer"));
        }
        tests.push_back(std::move(test));
    }

    // Turns one set item into the number holds looks for among the token's values. MORPH is tested
    // first, since its items may be maps and need normalizing before they get an ID.
    std::uint64_t set_item_id(MatchAttr attr, const Value &item) const {
        if (attr == MatchAttr::Morph) return morph_id(morph_text(item));
        if (item.is_text()) return string_id(decode_utf8(item.bytes));
        if (item.type == Value::Type::Bool) return item.boolean;
        if (item.type == Value::Type::UInt) return item.uint_value;
        fail(QStringLiteral("a set item that is not a string or a non-negative integer"));
    }

    // Brings the text and map forms of the same features to one string, with "_" for no features.
    // {"Case": "Nom", "Number": "Sing"} is joined to "Case=Nom|Number=Sing" and then normalized
    // like the text form.
    QString morph_text(const Value &item) const {
        if (item.is_text()) {
            const QString features = normalize_morph(decode_utf8(item.bytes));
            return features.isEmpty() ? QStringLiteral("_") : features;
        }
        if (item.type == Value::Type::Map) {
            QStringList features;
            for (const auto &[k, v] : item.entries) {
                if (!k.is_text() || !v.is_text()) fail(QStringLiteral("a malformed MORPH map"));
                features << decode_utf8(k.bytes) + u'=' + decode_utf8(v.bytes);
            }
            return morph_text_of(features.join(u'|'));
        }
        fail(QStringLiteral("a MORPH value that is not a string or a map"));
    }

    static QString morph_text_of(const QString &features) {
        const QString normalized = normalize_morph(features);
        return normalized.isEmpty() ? QStringLiteral("_") : normalized;
    }

    // The result is shared, so the copies of a test that an operator such as "{2,4}" creates use
    // one compiled expression. A ValueError from compiling is passed on through fail, so that the
    // message names the pattern.
    std::shared_ptr<const PythonRegex> regex(const Value &value) const {
        if (!value.is_text()) fail(QStringLiteral("a REGEX that is not a string"));
        try {
            return std::make_shared<const PythonRegex>(decode_utf8(value.bytes));
        } catch (const base::ValueError &e) {
            fail(e.message());
        }
    }

    // Adds one test per known predicate, and since a step needs all its tests, several predicates
    // in one map are joined by "and". flavour and fuzzy carry what an enclosing REGEX or FUZZY map
    // imposes; only the set predicates take both over into their test.
    void add_predicates(MatchAttr attr, const Value &map, Flavour flavour, int fuzzy,
                        std::vector<TokenTest> &tests) const {
        for (const auto &[key, value] : map.entries) {
            const std::string type = upper_key(key);
            TokenTest test;
            test.attr = attr;
            test.flavour = flavour;
            if (type == "REGEX") {
                if (value.type == Value::Type::Map) {
                    add_predicates(attr, value, Flavour::Regex, -1, tests);
                    continue;
                }
                test.kind = Kind::Regex;
                test.flavour = Flavour::Plain;
                test.regexes.push_back(regex(value));
            } else if (type.rfind("FUZZY", 0) == 0 &&
                       (type.size() == 5 || (type.size() == 6 && type[5] >= '1' && type[5] <= '9'))) {
                // The digit of FUZZY1 to FUZZY9 is the number of edits; plain FUZZY gives -1,
                // which leaves it to fuzzy_equal to derive one. FUZZY0 or FUZZY12 does not get
                // here and is ignored like an unknown name.
                const int edits = type.size() == 5 ? -1 : type[5] - '0';
                if (value.type == Value::Type::Map) {
                    if (flavour == Flavour::Regex)
                        fail(QStringLiteral("FUZZY inside REGEX, which spaCy cannot run,"));
                    add_predicates(attr, value, Flavour::Fuzzy, edits, tests);
                    continue;
                }
                if (!value.is_text()) fail(QStringLiteral("a FUZZY that is not a string"));
                if (flavour == Flavour::Regex)
                    fail(QStringLiteral("FUZZY inside REGEX, which spaCy cannot run,"));
                test.kind = Kind::Fuzzy;
                test.flavour = Flavour::Plain;
                test.fuzzy = edits;
                test.texts.push_back(decode_utf8(value.bytes));
            } else if (type == "IN" || type == "NOT_IN" || type == "IS_SUBSET" ||
                       type == "IS_SUPERSET" || type == "INTERSECTS") {
                test.kind = type == "IN"           ? Kind::In
                            : type == "NOT_IN"     ? Kind::NotIn
                            : type == "IS_SUBSET"  ? Kind::IsSubset
                            : type == "IS_SUPERSET" ? Kind::IsSuperset
                                                    : Kind::Intersects;
                test.fuzzy = fuzzy;
                fill_set(test, value);
            } else if (type == "==" || type == "!=" || type == ">=" || type == "<=" ||
                       type == ">" || type == "<") {
                test.kind = type == "==" ? Kind::Eq : type == "!=" ? Kind::Ne
                            : type == ">=" ? Kind::Ge : type == "<=" ? Kind::Le
                            : type == ">" ? Kind::Gt : Kind::Lt;
                // Comparisons work on numbers, so an enclosing REGEX or FUZZY has no effect on
                // them.
                test.flavour = Flavour::Plain;
                if (value.type == Value::Type::UInt) test.number = value.uint_value;
                else if (value.type == Value::Type::Int) test.number = value.int_value;
                else if (value.type == Value::Type::Float) test.number = value.float_value;
                else if (value.type == Value::Type::Bool) test.number = value.boolean;
                else test.number_operand = false;
                if (!test.number_operand && test.kind != Kind::Eq && test.kind != Kind::Ne)
                    fail(QStringLiteral("an order comparison with something not a number"));
            } else {
                // Skipped before the push below, so an unknown predicate adds no restriction; if
                // it is the only one in its map, the attribute is not tested at all.
                continue;  // spaCy warns and ignores a predicate it does not know
            }
            tests.push_back(std::move(test));
        }
    }

    // The operand is a list, or a string whose characters are the items (Python iterates both).
    void fill_set(TokenTest &test, const Value &operand) const {
        if (operand.type != Value::Type::Array && !operand.is_text())
            fail(QStringLiteral("a set predicate without a list"));
        std::vector<std::string> chars;
        std::vector<Value> items = operand.items;
        if (operand.is_text()) {
            // Split by code points, not UTF-16 units, so a character beyond the basic plane stays
            // one item. "abc" acts like ["a", "b", "c"]. chars is complete before the items take
            // their bytes from it, so no string moves while an item may refer to it.
            const std::u32string text = decode_utf8(operand.bytes).toStdU32String();
            chars.reserve(text.size());
            for (const char32_t c : text)
                chars.push_back(QString::fromStdU32String(std::u32string(1, c)).toStdString());
            for (const std::string &c : chars) {
                Value item;
                item.type = Value::Type::Str;
                item.bytes = c;
                items.push_back(item);
            }
        }
        const bool morph = test.attr == MatchAttr::Morph;
        const bool membership = test.kind == Kind::In || test.kind == Kind::NotIn;
        if (morph && test.flavour == Flavour::Regex && membership)
            fail(QStringLiteral("a REGEX set on MORPH, which spaCy cannot run,"));
        for (const Value &item : items) {
            // An item is stored where holds will read it: regexes, texts or ids. A regular
            // expression set other than IN and NOT_IN leaves ids empty, so holds finds no equal
            // value for it.
            if (test.flavour == Flavour::Regex && !morph) {
                test.regexes.push_back(regex(item));
            } else if (test.flavour == Flavour::Fuzzy && membership) {
                if (morph) test.texts.push_back(morph_text(item));
                else if (item.is_text()) test.texts.push_back(decode_utf8(item.bytes));
                else fail(QStringLiteral("a FUZZY set item that is not a string"));
            } else {
                test.ids.push_back(set_item_id(test.attr, item));
            }
        }
        // Of the MORPH sets, only the subset, superset and intersection kinds get here with Regex,
        // and their items went into ids, so they are plain sets. The next line does the same for
        // fuzzy sets of those kinds.
        if (morph && test.flavour == Flavour::Regex) test.flavour = Flavour::Plain;
        if (test.flavour == Flavour::Fuzzy && !membership) test.flavour = Flavour::Plain;
    }

    // Expands an operator into quantifiers: "{2,4}" into One, One, ZeroOne, ZeroOne, "{2,}" into
    // One, One, ZeroPlus, and "{,3}" into three ZeroOne. No OP means exactly one token.
    std::vector<Quantifier> quantifiers(const Value *op) const {
        using Q = Quantifier;
        if (!op) return {Q::One};
        if (!op->is_text()) fail(QStringLiteral("an OP that is not a string"));
        const std::string text(op->bytes);
        if (text == "*") return {Q::ZeroPlus};
        if (text == "+") return {Q::One, Q::ZeroPlus};
        if (text == "?") return {Q::ZeroOne};
        if (text == "1") return {Q::One};
        if (text == "!") return {Q::Zero};
        const QString inner = decode_utf8(op->bytes);
        if (inner.size() < 2 || !inner.startsWith(u'{') || !inner.endsWith(u'}'))
            fail(QStringLiteral("the operator %1, which is not one of ! ? + * 1 {n} {n,m} {n,} "
                                "{,m},").arg(inner));
        QStringList bounds = inner.mid(1, inner.size() - 2).split(u',');
        // A single number serves as both bounds, so "{3}" is read as "{3,3}".
        if (bounds.size() == 1) bounds << bounds.front();
        // An empty bound is open and gives nullopt, which is distinct from 0: "{2,}" has no upper
        // limit, while "{2,0}" is refused.
        const auto number = [&](const QString &s) -> std::optional<std::int64_t> {
            if (s.isEmpty()) return std::nullopt;
            std::int64_t n = 0;
            for (const char32_t c : s.toStdU32String()) {
                if (!base::text::is_decimal(c))
                    fail(QStringLiteral("the operator %1, whose bounds are not numbers,").arg(inner));
                // Checked before the next digit is added, so n cannot overflow and the step list
                // stays bounded: 1000000 may still take one more digit, which makes 10000009 the
                // largest bound.
                if (n > 1000000)
                    fail(QStringLiteral("the operator %1, whose bounds are too large,").arg(inner));
                n = n * 10 + QChar::digitValue(c);
            }
            return n;
        };
        if (bounds.size() != 2) fail(QStringLiteral("the malformed operator %1").arg(inner));
        const auto low = number(bounds[0]);
        const auto high = number(bounds[1]);
        if ((!low && !high) || (low && high && *low > *high))
            fail(QStringLiteral("the operator %1, whose bounds are not n <= m,").arg(inner));
        std::vector<Q> out(std::size_t(low.value_or(0)), Q::One);
        if (high) out.insert(out.end(), std::size_t(*high - low.value_or(0)), Q::ZeroOne);
        else out.push_back(Q::ZeroPlus);
        return out;
    }

    const Value &pattern_;
    const QString &where_;
};

}  // namespace

std::vector<PatternStep> compile_token_pattern(const msgpack::Value &pattern,
                                               const QString &where) {
    return Compiler(pattern, where).compile();
}

// Keeps a single row of the edit distance table: after round i, row[j] is the distance between the
// first i code points of input and the first j of pattern. "kitten" against the pattern "sitting"
// comes to 3; with fuzzy -1, 7 code points allow max(2, 2) = 2 edits, so the result is false.
bool fuzzy_equal(const QString &input, const QString &pattern, int fuzzy) {
    const std::u32string a = input.toStdU32String();
    const std::u32string b = pattern.toStdU32String();
    // In the default rounding mode nearbyint takes halves to the even number, which lround alone
    // would not: 15 code points give 4.5 and so 4 edits.
    const long max_edits =
        fuzzy >= 0 ? fuzzy : std::max(2L, std::lround(std::nearbyint(0.3 * double(b.size()))));
    if (std::labs(long(a.size()) - long(b.size())) > max_edits) return false;
    std::vector<long> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = long(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal keeps the previous row's value at j - 1, which row[j - 1] no longer has once it
        // is overwritten.
        long diagonal = row[0];
        row[0] = long(i);
        long best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const long above = row[j];
            // The three candidates are dropping a code point of a, inserting one of b, and
            // replacing one, which costs nothing when the two are equal.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        if (best > max_edits) return false;  // every later row is at least this far
    }
    return row[b.size()] <= max_edits;
}

// Expects a test built by Compiler: Regex and Fuzzy read the first entry of their list without a
// check, so it must hold one.
bool TokenTest::holds(const MatcherTokens &tokens, int token) const {
    const auto contains = [](const std::vector<std::uint64_t> &set, std::uint64_t v) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    switch (kind) {
        case Kind::Equal: return tokens.id(token, attr) == id;
        case Kind::Regex: return regexes.front()->search(tokens.text(token, attr).toStdU32String()).has_value();
        case Kind::Fuzzy: {
            const QString text = tokens.text(token, attr);
            return text == texts.front() || fuzzy_equal(text, texts.front(), fuzzy);
        }
        case Kind::In:
        case Kind::NotIn: {
            bool found = false;
            if (flavour == Flavour::Regex) {
                const std::u32string text = tokens.text(token, attr).toStdU32String();
                found = std::any_of(regexes.begin(), regexes.end(),
                                    [&](const auto &r) { return r->search(text).has_value(); });
            } else if (flavour == Flavour::Fuzzy) {
                const QString text = tokens.text(token, attr);
                found = std::any_of(texts.begin(), texts.end(),
                                    [&](const QString &p) { return fuzzy_equal(text, p, fuzzy); });
            } else {
                found = contains(ids, tokens.id(token, attr));
            }
            return kind == Kind::In ? found : !found;
        }
        case Kind::IsSubset:
        case Kind::IsSuperset:
        case Kind::Intersects: {
            // MORPH is a set of feature IDs. Any other attribute has just one value, so IS_SUBSET
            // means the same as a plain IN, and IS_SUPERSET holds only if each item equals that
            // value, which an empty list also satisfies.
            std::vector<std::uint64_t> value = attr == MatchAttr::Morph
                                                   ? tokens.morph_features(token)
                                                   : std::vector{tokens.id(token, attr)};
            // Regular expressions in the set equal no value.
            if (kind == Kind::IsSubset)
                return std::all_of(value.begin(), value.end(),
                                   [&](std::uint64_t v) { return contains(ids, v); });
            if (kind == Kind::IsSuperset)
                return regexes.empty() && std::all_of(ids.begin(), ids.end(), [&](std::uint64_t v) {
                           return contains(value, v);
                       });
            return std::any_of(value.begin(), value.end(),
                               [&](std::uint64_t v) { return contains(ids, v); });
        }
        case Kind::Eq:
        case Kind::Ne: {
            const bool equal =
                number_operand && static_cast<long double>(tokens.id(token, attr)) == number;
            return kind == Kind::Eq ? equal : !equal;
        }
        // Both sides are compared as floating point, so a negative operand keeps its sign: ">= -1"
        // holds for any unsigned ID.
        case Kind::Ge: return static_cast<long double>(tokens.id(token, attr)) >= number;
        case Kind::Le: return static_cast<long double>(tokens.id(token, attr)) <= number;
        case Kind::Gt: return static_cast<long double>(tokens.id(token, attr)) > number;
        case Kind::Lt: return static_cast<long double>(tokens.id(token, attr)) < number;
    }
    return false;
}

}  // namespace nlp
