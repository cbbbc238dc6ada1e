/*
 * Fits an alias to a width by trying abbreviated forms in a fixed order and returning the first
 * that passes the width test, with a hard cut as the last resort; no state is kept between calls.
 */
#include "core/anonymization/alias_truncator.h"

#include "base/text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core::anonymization {

namespace {

using base::text::cp_slice;

QString initial(const QString &word) { return cp_slice(word, 0, 1) + QLatin1Char('.'); }

}  // namespace

// With the default width of 150, 18 code points fit (144) and 19 do not (152).
bool AliasTruncator::_fits_width(const QString &text, double max_width) {
    return static_cast<double>(base::text::cp_length(text) * CHAR_WIDTH_PIXELS) <= max_width;
}

TruncationResult AliasTruncator::intelligently_truncate(const QString &alias,
                                                        double max_width) const {
    const QString trimmed = base::text::strip(alias);
    if (trimmed.isEmpty()) return {QString(), false, QStringLiteral("none")};
    if (_fits_width(trimmed, max_width)) return {trimmed, false, QStringLiteral("none")};

    const QStringList parts = base::text::split(trimmed);
    if (parts.size() >= 2) {
        const QString &first = parts.first();
        const QString &last = parts.last();
        // "Giovanna Maria Esposito" gives "Giovanna M.Esposito", still 19 characters, so the next
        // form, "G.Esposito", is used.
        const QString name_initial =
            parts.size() == 2 ? first + QLatin1Char(' ') + initial(last)
                              : first + QLatin1Char(' ') + initial(parts[parts.size() - 2]) + last;
        if (_fits_width(name_initial, max_width))
            return {name_initial, true, QStringLiteral("name_initial")};
        const QString initials_surname = initial(first) + last;
        if (_fits_width(initials_surname, max_width))
            return {initials_surname, true, QStringLiteral("initials_surname")};
        if (_fits_width(last, max_width)) return {last, true, QStringLiteral("surname_only")};
    }

    // A width of 150 gives n = 18: 15 characters and the dots. Below 32 one character is still
    // kept, so the result is wider than asked.
    const auto n = static_cast<qsizetype>(std::trunc(max_width / CHAR_WIDTH_PIXELS));
    const QString cut = cp_slice(trimmed, 0, std::max<qsizetype>(1, n - 3));
    return {cut + QStringLiteral("..."), true, QStringLiteral("character_limit")};
}

}  // namespace core::anonymization
