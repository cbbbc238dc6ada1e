#pragma once

// Shortens a person alias to an estimated display width, preferring readable forms (first name
// with an initial, initial with surname, surname) over a hard cut ending in "...".

#include <QString>

namespace core::anonymization {

struct TruncationResult {
    QString truncated_alias;
    bool was_truncated = false;
    // "none", "name_initial", "initials_surname", "surname_only" or "character_limit".
    QString strategy_used;

    bool operator==(const TruncationResult &other) const = default;
};

class AliasTruncator {
public:
    // Estimated width of one character: no font is measured.
    static constexpr int CHAR_WIDTH_PIXELS = 8;

    TruncationResult intelligently_truncate(const QString &alias, double max_width = 150.0) const;

private:
    static bool _fits_width(const QString &text, double max_width);
};

}  // namespace core::anonymization
