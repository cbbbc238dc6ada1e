#pragma once

// spaCy's NORM exceptions shared by every language ("’" -> "'", "€" -> "$", "…" -> "...").

#include <string_view>
#include <utility>
#include <vector>

namespace nlp {

const std::vector<std::pair<std::u16string_view, std::u16string_view>> &base_norms();

}  // namespace nlp
