#pragma once

#include <QString>

namespace analyzer::predefined {

// "com|it|..." : the ASCII top-level domains of the Public Suffix List's ICANN section, longest
// first so that a longer domain wins over its prefix.
const QString &top_level_domain_alternation();

}  // namespace analyzer::predefined
