#pragma once

// Parts of the crash handler that tests check on their own.

#include <QString>

namespace core::utils {

// "logs" in "Velmora" of LOCALAPPDATA when that is set and not empty, else "logs" in ".velmora"
// of the home folder. Only computed; the writers create it.
QString _startup_log_dir();

}  // namespace core::utils
