#include "core/mapping_transfer/spreadsheet_guard.h"

namespace core::mapping_transfer {

namespace {

// Whether `cell` is apostrophes (maybe none) followed by a character that starts a formula.
// A line feed counts as the carriage return it may have been before the import's line-end
// normalisation.
bool starts_formula(const QString &cell) {
    qsizetype i = 0;
    while (i < cell.size() && cell.at(i) == u'\'') ++i;
    if (i == cell.size()) return false;
    switch (cell.at(i).unicode()) {
        case u'=':
        case u'+':
        case u'-':
        case u'@':
        case u'\t':
        case u'\r':
        case u'\n':
            return true;
        default:
            return false;
    }
}

}  // namespace

QString guard_formula(const QString &cell) {
    return starts_formula(cell) ? QStringLiteral("'") + cell : cell;
}

QString unguard_formula(const QString &cell) {
    return cell.startsWith(u'\'') && starts_formula(cell) ? cell.mid(1) : cell;
}

}  // namespace core::mapping_transfer
