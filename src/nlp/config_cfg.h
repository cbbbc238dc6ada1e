#pragma once

// spaCy's config.cfg: INI sections ("[components.ner.model]"), values written as JSON, with
// "${section.key}" (or "${section:key}") interpolation. Values are resolved on access.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nlp {

class ConfigCfg {
public:
    // Throws base::RuntimeError naming the file and line on a malformed file.
    static ConfigCfg load(const QString &path);
    static ConfigCfg parse(const QString &text, const QString &source);

    bool has_section(const std::string &section) const;
    // The interpolated value, or nullopt when the key is absent.
    std::optional<nlohmann::json> find(const std::string &section, const std::string &key) const;

    // Typed access; a missing key or a value of another type raises base::RuntimeError.
    nlohmann::json value(const std::string &section, const std::string &key) const;
    std::int64_t integer(const std::string &section, const std::string &key) const;
    bool boolean(const std::string &section, const std::string &key) const;
    std::string string(const std::string &section, const std::string &key) const;
    std::vector<std::string> string_list(const std::string &section, const std::string &key) const;
    std::vector<std::int64_t> integer_list(const std::string &section,
                                           const std::string &key) const;

    const QString &source() const { return source_; }
    [[noreturn]] void fail(const QString &what) const;

private:
    nlohmann::json resolve(const std::string &section, const std::string &key, int depth) const;
    nlohmann::json resolve_reference(const std::string &reference, int depth) const;
    [[noreturn]] void wrong_type(const std::string &section, const std::string &key,
                                 const char *expected) const;

    QString source_;
    std::map<std::string, std::map<std::string, std::string>> sections_;  // raw value texts
};

}  // namespace nlp
