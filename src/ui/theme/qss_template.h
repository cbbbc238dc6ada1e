#pragma once

// The application style sheet, written once with token references ("{color.surface}") and turned
// into the sheet of one theme by `build_qss`.
//
// Widgets pick a rule variant through their object name ("card", "cardHeader", "emptyStateIcon",
// "statusFooter", "prefsNav", ...) or the dynamic properties `role`, `drag`, `badge` and `mode`,
// which the sheet matches literally. A widget that changes such a property after it is shown
// re-polishes itself (style()->unpolish, then polish).

#include "ui/theme/design_tokens.h"

#include <QString>

namespace ui::theme {

// Qt style sheet text with references of the form {token.name} (no blanks inside).
extern const char QSS_TEMPLATE[];

// The template with every reference replaced by its value from `tokens`. Values are inserted
// as they stand, never scanned again; names the template does not reference are ignored.
// Throws base::KeyError "QSS template references unknown token: 'name'" for the first reference,
// in template order, whose name `tokens` lacks.
QString build_qss(const TokenMap &tokens);

}  // namespace ui::theme
