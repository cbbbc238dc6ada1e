/*
 * Makes a centred, upper-cased label and exposes its checked variant to the style sheet as a
 * property.
 */
#include "ui/components/badge.h"

#include "base/errors.h"
#include "base/text.h"

#include <array>

namespace ui::components {

namespace {

constexpr std::array<const char *, 5> VALID_VARIANTS{"success", "warning", "danger", "info",
                                                     "muted"};

// Collects the quoted names while it searches, so on reaching the throw the list is complete.
// "success" returns on the first pass; "Success" matches nothing and throws.
QString checked_variant(const QString &variant) {
    QStringList quoted;
    for (const char *valid : VALID_VARIANTS) {
        if (variant == QLatin1String(valid))
            return variant;
        quoted << QStringLiteral("'%1'").arg(QLatin1String(valid));
    }
    throw base::ValueError(QStringLiteral("Invalid badge variant: '%1'. Must be one of (%2)")
                               .arg(variant, quoted.join(QStringLiteral(", "))));
}

}  // namespace

Badge::Badge(const QString &text, const QString &variant, QWidget *parent)
    : QLabel(base::text::upper(text), parent), variant_(checked_variant(variant)) {
    // Set before the label is first polished, so style rules that select on it apply without a
    // re-polish.
    setProperty("badge", variant_);
    setAlignment(Qt::AlignCenter);
}

}  // namespace ui::components
