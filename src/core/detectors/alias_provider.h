#pragma once

// Turns a finding into its alias in the session's style: a plausible fake value, a numbered
// placeholder, a scramble of the same shape, or nothing.

#include "core/detectors/alias_truncator.h"
#include "fakedata/faker.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace core::detectors {

enum class AliasStyle { PLAUSIBLE, PLACEHOLDER, CHAR_SCRAMBLER, REMOVE };

// "plausible", "placeholder", "char_scrambler", "remove": the values the settings keep.
QString to_text(AliasStyle style);
// Throws ValueError for any other text.
AliasStyle alias_style_from_text(const QString &text);
// A style compares equal to its text value, as the stored setting is compared.
inline bool operator==(AliasStyle style, QStringView text) { return to_text(style) == text; }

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

}  // namespace core::detectors
