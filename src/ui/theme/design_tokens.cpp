/*
 * Turns a token table into a hash for lookup by name; a repeated name would keep its last value.
 */
#include "ui/theme/design_tokens.h"

namespace ui::theme {

TokenMap token_map(const TokenTable &table) {
    TokenMap map;
    map.reserve(static_cast<qsizetype>(table.size()));
    for (const Token &token : table)
        map.insert(QString::fromLatin1(token.name), QString::fromLatin1(token.value));
    return map;
}

}  // namespace ui::theme
