#pragma once

// The exclusion log: one line per finding that the detector's filters drop, in a rotating file
// "anonymization_filters.log" in the per-user log folder, through the logger "velmora.filters".

#include "base/log.h"

#include <QString>

namespace core::utils {

// "logs" in "Velmora" of LOCALAPPDATA when that is set and not empty, else "logs" in ".velmora"
// of the home folder. Read anew on every call; creates nothing. The crash log shares it.
QString log_dir();

// The exclusion log's path; creates nothing.
QString get_filters_log_path();

// "velmora.filters", given its rotating file on the first call. Throws the file system's
// base::OSError when the folder or the file cannot be made; the next call tries again.
base::log::Logger &get_filters_logger();

// Writes "Esclusa [type] 'text' -> Motivo: reason", plus " | context" when there is one.
void log_exclusion(const QString &entity_text, const QString &entity_type, const QString &reason,
                   const QString &context = QString());

}  // namespace core::utils
