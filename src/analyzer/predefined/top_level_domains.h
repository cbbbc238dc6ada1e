#pragma once

#include <QString>

namespace analyzer::predefined {

// A regular expression for the ASCII top-level domains of the Public Suffix List's ICANN section,
// a longer domain winning over its prefix: "(?:c(?:a|o(?:m|)|...)|i(?:t|...)|...)".
const QString &top_level_domain_alternation();

}  // namespace analyzer::predefined
