#pragma once

// vocab/lookups.bin: named lookup tables keyed by string IDs. The runtime uses "lexeme_norm",
// which overrides the NORM of exact word forms (for example "daß" -> "dass").

#include "nlp/lexeme_attrs.h"

#include <QString>

namespace nlp {

// The "lexeme_norm" table of the file; empty when the file or the table is absent. Throws
// base::RuntimeError naming the file when its content is malformed.
NormTable read_lexeme_norms(const QString &lookups_path);

}  // namespace nlp
