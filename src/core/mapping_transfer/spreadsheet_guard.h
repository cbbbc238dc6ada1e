#pragma once

#include <QString>

namespace core::mapping_transfer {

// Spreadsheet programs run a CSV cell that starts with "=", "+", "-", "@", a tab or a line break
// as a formula, and every phone number starts with "+". The export writes such a cell behind
// one apostrophe, which those programs show as text; the import removes exactly that
// apostrophe. A cell that is already such apostrophes before such a character gets one more,
// so that every text comes back unchanged.
QString guard_formula(const QString &cell);
QString unguard_formula(const QString &cell);

}  // namespace core::mapping_transfer
