/*
 * Splits INI text into sections of raw value texts and interprets a value only when it is asked
 * for. parse() does the line work; find() enters resolve(), which expands references through
 * resolve_reference(), and that calls resolve() again for the target, one level deeper. The typed
 * getters go through value(), which makes a missing key an error, and then check the JSON type.
 * Results are not stored, so each access expands its references anew.
 */
#include "nlp/config_cfg.h"

#include "base/errors.h"

#include <QFile>

namespace nlp {

namespace {

using nlohmann::json;

constexpr int kMaxInterpolationDepth = 32;  // deeper means a reference cycle

std::string trimmed(const std::string &s) {
    const char *blanks = " \t\r\n";
    auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

QString q(const std::string &s) { return QString::fromStdString(s); }

// The items of a list whose every item is of the kind `is_kind` tests; none for anything else.
template <class T>
std::optional<std::vector<T>> list_items(const json &v, bool (json::*is_kind)() const noexcept) {
    // An empty array gives an empty list, not nullopt, so callers can tell it from a value of the
    // wrong kind.
    if (!v.is_array()) return std::nullopt;
    std::vector<T> out;
    for (const auto &item : v) {
        if (!(item.*is_kind)()) return std::nullopt;
        out.push_back(item.get<T>());
    }
    return out;
}

}  // namespace

void ConfigCfg::fail(const QString &what) const {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(source_, what));
}

ConfigCfg ConfigCfg::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::RuntimeError(
            QStringLiteral("%1: cannot read the config file (%2)").arg(path, file.errorString()));
    return parse(QString::fromUtf8(file.readAll()), path);
}

ConfigCfg ConfigCfg::parse(const QString &text, const QString &source) {
    ConfigCfg cfg;
    cfg.source_ = source;
    std::string section;
    std::string last_key;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int number = 1; number <= lines.size(); ++number) {
        const std::string raw = lines[number - 1].toStdString();
        const std::string line = trimmed(raw);
        // Only whole lines count as comments; a "#" after a value stays part of it. Skipped lines
        // leave last_key alone, so a continuation may follow a blank or comment line.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // raw[0] exists because the trimmed line is not empty. An indented line with no key before
        // it in its section is read like an unindented one.
        const bool continuation = (raw[0] == ' ' || raw[0] == '\t') && !last_key.empty();
        if (continuation) {
            // Tested before the header case, so an indented "[" belongs to the value. "a = [1,"
            // followed by an indented "2]" is stored as "[1,", a newline and "2]", which JSON
            // reads as one list.
            cfg.sections_[section][last_key] += "\n" + line;
        } else if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                cfg.fail(QStringLiteral("line %1: malformed section header").arg(number));
            section = trimmed(line.substr(1, line.size() - 2));
            // The bare access creates the entry, so has_section() also finds a section without
            // keys.
            cfg.sections_[section];
            // Otherwise an indented line right after the header would create the previous
            // section's key in this one.
            last_key.clear();
        } else {
            // The first "=" splits the line, so the value may contain more of them.
            auto eq = line.find('=');
            if (eq == std::string::npos || section.empty())
                cfg.fail(QStringLiteral("line %1: expected \"key = value\" inside a section")
                             .arg(number));
            last_key = trimmed(line.substr(0, eq));
            if (last_key.empty()) cfg.fail(QStringLiteral("line %1: empty key").arg(number));
            // A key repeated in a section replaces the earlier value.
            cfg.sections_[section][last_key] = trimmed(line.substr(eq + 1));
        }
    }
    return cfg;
}

bool ConfigCfg::has_section(const std::string &section) const {
    return sections_.count(section) > 0;
}

std::optional<json> ConfigCfg::find(const std::string &section, const std::string &key) const {
    auto s = sections_.find(section);
    if (s == sections_.end() || !s->second.count(key)) return std::nullopt;
    return resolve(section, key, 0);
}

json ConfigCfg::resolve_reference(const std::string &reference, int depth) const {
    // "${a.b.key}" names key "key" of section "a.b"; the older "${a.b:key}" says the same.
    auto split = reference.find(':');
    // The last dot splits, because section names contain dots themselves.
    if (split == std::string::npos) split = reference.rfind('.');
    if (split == std::string::npos)
        fail(QStringLiteral("cannot resolve \"${%1}\"").arg(q(reference)));
    const std::string section = reference.substr(0, split);
    const std::string key = reference.substr(split + 1);
    auto s = sections_.find(section);
    if (s == sections_.end() || !s->second.count(key))
        fail(QStringLiteral("\"${%1}\" refers to a missing value").arg(q(reference)));
    return resolve(section, key, depth + 1);
}

json ConfigCfg::resolve(const std::string &section, const std::string &key, int depth) const {
    // The value asked for has depth 0, so a chain of 32 references still resolves and one of 33
    // fails.
    if (depth > kMaxInterpolationDepth)
        fail(QStringLiteral("[%1] %2: interpolation does not end").arg(q(section), q(key)));
    const std::string &raw = sections_.at(section).at(key);
    // A value that is one reference and nothing else keeps the target's JSON type, so a number or
    // list is not turned into text. The first "}" must be the last character, which sends
    // "${a.b}${c.d}" to the text path below. For "${a.b}", 6 characters long, substr takes 3 from
    // position 2: "a.b".
    if (raw.size() > 3 && raw.rfind("${", 0) == 0 && raw.find('}') == raw.size() - 1)
        return resolve_reference(raw.substr(2, raw.size() - 3), depth);

    std::string text;
    std::size_t pos = 0;
    while (true) {
        auto open = raw.find("${", pos);
        if (open == std::string::npos) break;
        auto close = raw.find('}', open);
        // An unclosed "${" is kept as plain text by the append after the loop.
        if (close == std::string::npos) break;
        text += raw.substr(pos, open - pos);
        json ref = resolve_reference(raw.substr(open + 2, close - open - 2), depth);
        // Strings go in without their quotes, so that "${paths.root}/vocab" with a root of "data"
        // becomes data/vocab; other values go in as JSON text.
        text += ref.is_string() ? ref.get<std::string>() : ref.dump();
        pos = close + 1;
    }
    text += raw.substr(pos);
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Like the Python reader, a value that is not JSON is taken as a plain string.
    return parsed.is_discarded() ? json(text) : parsed;
}

json ConfigCfg::value(const std::string &section, const std::string &key) const {
    auto v = find(section, key);
    if (!v) fail(QStringLiteral("[%1] has no value \"%2\"").arg(q(section), q(key)));
    return *v;
}

void ConfigCfg::wrong_type(const std::string &section, const std::string &key,
                           const char *expected) const {
    fail(QStringLiteral("[%1] %2 should be %3").arg(q(section), q(key), QLatin1String(expected)));
}

std::int64_t ConfigCfg::integer(const std::string &section, const std::string &key) const {
    json v = value(section, key);
    // A number written as 3.0 is a float in JSON and is refused here.
    if (!v.is_number_integer()) wrong_type(section, key, "an integer");
    return v.get<std::int64_t>();
}

bool ConfigCfg::boolean(const std::string &section, const std::string &key) const {
    json v = value(section, key);
    if (!v.is_boolean()) wrong_type(section, key, "true or false");
    return v.get<bool>();
}

std::string ConfigCfg::string(const std::string &section, const std::string &key) const {
    json v = value(section, key);
    if (!v.is_string()) wrong_type(section, key, "a string");
    return v.get<std::string>();
}

std::vector<std::string> ConfigCfg::string_list(const std::string &section,
                                                const std::string &key) const {
    const auto items = list_items<std::string>(value(section, key), &json::is_string);
    // wrong_type() does not return, so the list is present when it is dereferenced below.
    if (!items) wrong_type(section, key, "a list of strings");
    return *items;
}

std::vector<std::int64_t> ConfigCfg::integer_list(const std::string &section,
                                                  const std::string &key) const {
    const auto items = list_items<std::int64_t>(value(section, key), &json::is_number_integer);
    if (!items) wrong_type(section, key, "a list of integers");
    return *items;
}

}  // namespace nlp
