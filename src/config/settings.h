#pragma once

// The environment configuration: built from the process environment on first use, then cached
// for the life of the process.

#include "config/models.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace config {

enum class EnvironmentType { DEVELOPMENT, TEST, PRODUCTION };
QString to_text(EnvironmentType environment);

// The cached configuration; the first call builds it. A failed build throws base::ValueError and
// leaves the cache empty, so the next call builds again.
std::shared_ptr<const AppConfig> current_config();

// Sets VELMORA_ENV to `environment` when one is given, then builds and caches a new
// configuration. A failed build keeps the previous one cached.
std::shared_ptr<const AppConfig> reload_config(const std::optional<QString> &environment = {});

// VELMORA_ENV (default "development") lower-cased and checked; reads the environment each time.
EnvironmentType get_environment();

// "development", "test", "production".
QStringList list_environments();

// A new configuration from the process environment; throws base::ValueError on a bad value.
AppConfig load_from_env();

}  // namespace config
