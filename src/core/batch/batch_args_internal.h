#pragma once

// The batch parser with its two output streams caught, for tests.

#include "core/batch/batch_args.h"

#include <QString>
#include <QStringList>

namespace core::batch {

// As BatchArgs::parse, but the help text is appended to `standard_output` and the usage and
// error lines to `standard_error` instead of the process's streams.
BatchArgs parse_batch_args(const QStringList &argv, QString &standard_output,
                           QString &standard_error);

}  // namespace core::batch
