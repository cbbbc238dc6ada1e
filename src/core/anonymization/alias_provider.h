#pragma once

// Turns a finding into its alias in the session's style: a plausible fake value, a numbered
// placeholder, a scramble of the same shape, or nothing.

#include "core/anonymization/alias_truncator.h"
#include "fakedata/faker.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace core::anonymization {

enum class AliasStyle { PLAUSIBLE, PLACEHOLDER, CHAR_SCRAMBLER, REMOVE };

// "plausible", "placeholder", "char_scrambler", "remove": the values the settings keep.
QString to_text(AliasStyle style);
// Throws ValueError for any other text.
AliasStyle alias_style_from_text(const QString &text);
// A style compares equal to its text value, as the stored setting is compared.
inline bool operator==(AliasStyle style, QStringView text) { return to_text(style) == text; }

// Whether an alias must not be given: it is an original, or it stands in the text at hand.
using AliasTaken = std::function<bool(const QString &alias)>;

class AliasProvider {
public:
    // With a seed, the process-wide generator is seeded before the date shift is drawn, and every
    // fake-data generator is seeded with it too.
    explicit AliasProvider(AliasStyle style = AliasStyle::PLAUSIBLE,
                           std::optional<std::int64_t> seed = std::nullopt);
    ~AliasProvider();
    AliasProvider(const AliasProvider &) = delete;
    AliasProvider &operator=(const AliasProvider &) = delete;

    AliasStyle style() const { return style_; }
    int date_shift_days() const { return date_shift_days_; }

    QString generate(const QString &entity_type, const QString &original,
                     const QString &language_code = QStringLiteral("it"));
    // As above, drawing again while `taken` refuses the alias, at most kDraws times in all;
    // after that the type's numbered placeholder, the number counted on while it is taken
    // (at most kDraws more times, the last one then given as it is). The empty alias of the
    // removal style is never refused.
    QString generate(const QString &entity_type, const QString &original,
                     const QString &language_code, const AliasTaken &taken);
    static constexpr int kDraws = 20;

private:
    fakedata::Faker &_get_faker(const QString &language_code = QStringLiteral("it"));
    QString _make_placeholder(const QString &entity_type);
    QString _make_char_scrambler(const QString &original) const;
    QString _make_plausible(const QString &entity_type, const QString &original,
                            const QString &language_code);
    QString _shift_date(const QString &original, const QString &language_code);

    const AliasStyle style_;
    const std::optional<std::int64_t> seed_;
    const QString default_locale_ = QStringLiteral("it_IT");
    std::map<QString, std::unique_ptr<fakedata::Faker>> fakers_;
    AliasTruncator truncator_;
    int date_shift_days_ = 0;
    QHash<QString, int> counters_;
};

}  // namespace core::anonymization
