#pragma once

// spaCy's fixed symbols: names whose string ID is their position in this table instead of a
// hash ("" is 0, "X" is 101, "number" is 432, ...).

#include <array>
#include <cstddef>
#include <string_view>

namespace nlp {

inline constexpr std::size_t kSymbolCount = 457;

const std::array<std::string_view, kSymbolCount> &symbol_names();

}  // namespace nlp
