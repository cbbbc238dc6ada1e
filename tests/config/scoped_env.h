#pragma once

// Sets or unsets environment variables for one test and puts the previous state back.

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace test_support {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const char *, std::optional<QByteArray>>> values) {
        for (const auto &[name, value] : values) set(name, value);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

    // A value of nullopt unsets the variable.
    void set(const char *name, const std::optional<QByteArray> &value) {
        saved_.append(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        apply(name, value);
    }

private:
    static void apply(const QByteArray &name, const std::optional<QByteArray> &value) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace test_support
