/*
 * Makes the replacement value for one finding, in the style fixed at construction. The plain
 * generate() dispatches on that style; the overload with a refusal test calls it repeatedly and
 * falls back to numbered placeholders. The date shift, the placeholder counters and the fake-data
 * generators kept per locale live in the provider, so an alias can depend on the calls made before
 * it. No pair of original and alias is remembered here: a second call for the same original may
 * answer differently, which is why Anonymizer asks its session first.
 */
#include "core/anonymization/alias_provider.h"

#include "base/errors.h"
#include "base/random.h"
#include "base/text.h"
#include "core/detection/date_format.h"

#include <QStringList>

#include <array>
#include <string_view>
#include <utility>

namespace core::anonymization {

namespace {

// Built on the first call rather than at namespace scope, so no Qt object is constructed during
// static initialisation.
const QHash<QString, QString> &placeholder_labels() {
    static const QHash<QString, QString> value = {
        {QStringLiteral("PERSON"), QStringLiteral("PERSONA")},
        {QStringLiteral("LOCATION"), QStringLiteral("LUOGO")},
        {QStringLiteral("DATE_TIME"), QStringLiteral("DATA")},
        {QStringLiteral("EMAIL_ADDRESS"), QStringLiteral("EMAIL")},
        {QStringLiteral("PHONE_NUMBER"), QStringLiteral("TELEFONO")},
        {QStringLiteral("IBAN_CODE"), QStringLiteral("IBAN")},
        {QStringLiteral("IT_IBAN"), QStringLiteral("IBAN")},
        {QStringLiteral("IT_CODICE_FISCALE"), QStringLiteral("CF")},
        {QStringLiteral("IT_PARTITA_IVA"), QStringLiteral("PIVA")},
        {QStringLiteral("IT_TARGA"), QStringLiteral("TARGA")},
        {QStringLiteral("IT_ADDRESS"), QStringLiteral("INDIRIZZO")},
        {QStringLiteral("IT_PHONE"), QStringLiteral("TELEFONO")},
        {QStringLiteral("CREDIT_CARD"), QStringLiteral("CARTA")},
        {QStringLiteral("IP_ADDRESS"), QStringLiteral("IP")},
        {QStringLiteral("URL"), QStringLiteral("URL")},
        {QStringLiteral("ORGANIZATION"), QStringLiteral("AZIENDA")},
        {QStringLiteral("NRP"), QStringLiteral("NAZIONALITA")},
    };
    return value;
}

// Language code -> locale of the fake data.
constexpr std::pair<const char *, const char *> kFakerLocales[] = {
    {"it", "it_IT"}, {"en", "en_US"}, {"de", "de_DE"}, {"fr", "fr_FR"}, {"es", "es_ES"}};

// The code must match exactly: "de" gives "de_DE", while "pt" or "DE" gives the fallback.
QString faker_locale(const QString &language_code, const QString &fallback) {
    for (const auto &[code, locale] : kFakerLocales) {
        if (language_code == QLatin1StringView(code)) return QString::fromLatin1(locale);
    }
    return fallback;
}

// Tried in this order; the first that reads the whole text as a calendar date wins.
const std::array<QString, 9> &date_formats() {
    static const std::array<QString, 9> value = {
        QStringLiteral("%d/%m/%Y"),  QStringLiteral("%d-%m-%Y"), QStringLiteral("%d.%m.%Y"),
        QStringLiteral("%Y-%m-%d"),  QStringLiteral("%d/%m/%y"), QStringLiteral("%m/%d/%Y"),
        QStringLiteral("%B %d, %Y"), QStringLiteral("%d %B %Y"), QStringLiteral("%Y/%m/%d"),
    };
    return value;
}

// Italian plates leave out I, O, Q and U.
constexpr char kPlateLetters[] = "ABCDEFGHJKLMNPRSTVWXYZ";

constexpr char kUpperLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kLowerLetters[] = "abcdefghijklmnopqrstuvwxyz";

// `letters` must not be empty, or the upper bound would be -1. A char array converts to a view
// that ends before its terminating NUL, so the NUL is never drawn.
char random_char(std::string_view letters) {
    return letters[base::random::randint(0, static_cast<qsizetype>(letters.size()) - 1)];
}

// The international prefix an Italian number starts with ("+39", "0039") and the separator
// after it, or nothing.
QString italian_prefix(const QString &number) {
    const QString text = base::text::strip(number);
    for (const QString prefix : {QStringLiteral("+39"), QStringLiteral("0039")}) {
        if (!text.startsWith(prefix)) continue;
        const QString rest = text.mid(prefix.size());
        if (rest.isEmpty()) return prefix;
        // One non-digit after the prefix counts as the separator: "+39 348" gives "+39 ",
        // "0039348" gives "0039".
        return rest[0].isDigit() ? prefix : prefix + rest[0];
    }
    return QString();
}

// The fake number in the shape of the original: with the original's prefix, or none, so that
// a number written after its "+39" does not get a second one.
QString with_prefix_of(const QString &original, const QString &fake) {
    // For a fake "+39 3331234567", the original "348 765 4321" leads to "3331234567" and "0039 348
    // 765" to "0039 3331234567".
    const QString national = fake.mid(italian_prefix(fake).size());
    return italian_prefix(original) + national;
}

int draw_date_shift() {
    const auto days = static_cast<int>(base::random::randint(-90, 90));
    // A shift of 0 would hand the original date back as its own alias, so it becomes 7.
    return days == 0 ? 7 : days;
}

}  // namespace

QString to_text(AliasStyle style) {
    switch (style) {
        case AliasStyle::PLAUSIBLE:
            return QStringLiteral("plausible");
        case AliasStyle::PLACEHOLDER:
            return QStringLiteral("placeholder");
        case AliasStyle::CHAR_SCRAMBLER:
            return QStringLiteral("char_scrambler");
        case AliasStyle::REMOVE:
            return QStringLiteral("remove");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Searches through to_text(), so both directions share one spelling. The match is case-sensitive:
// "Plausible" throws. A new style must join this list as well, or its own text is refused.
AliasStyle alias_style_from_text(const QString &text) {
    for (const AliasStyle style : {AliasStyle::PLAUSIBLE, AliasStyle::PLACEHOLDER,
                                   AliasStyle::CHAR_SCRAMBLER, AliasStyle::REMOVE}) {
        if (to_text(style) == text) return style;
    }
    throw base::ValueError(QStringLiteral("'%1' is not a valid AliasStyle").arg(text));
}

AliasProvider::AliasProvider(AliasStyle style, std::optional<std::int64_t> seed)
    : style_(style), seed_(seed) {
    if (seed_) base::random::seed(static_cast<std::uint64_t>(*seed_));
    // Drawn in the body, not in the initialiser list, because the generator must be seeded first
    // for the shift to be repeatable. One draw serves every date of this provider.
    date_shift_days_ = draw_date_shift();
}

AliasProvider::~AliasProvider() = default;

QString AliasProvider::generate(const QString &entity_type, const QString &original,
                                const QString &language_code) {
    switch (style_) {
        case AliasStyle::REMOVE:
            return QString();
        case AliasStyle::PLACEHOLDER:
            return _make_placeholder(entity_type);
        case AliasStyle::CHAR_SCRAMBLER:
            return _make_char_scrambler(original);
        case AliasStyle::PLAUSIBLE:
            break;
    }
    return _make_plausible(entity_type, original, language_code);
}

QString AliasProvider::generate(const QString &entity_type, const QString &original,
                                const QString &language_code, const AliasTaken &taken) {
    if (style_ == AliasStyle::REMOVE) return QString();
    if (style_ != AliasStyle::PLACEHOLDER) {
        // A new draw does not always bring a new value: a readable date moves by the same shift
        // each time, and a scramble of text without letters or digits is the text itself. If such
        // an alias is refused, all the draws fail and the placeholder below is used.
        for (int draw = 0; draw < kDraws; ++draw) {
            QString alias = generate(entity_type, original, language_code);
            if (!taken(alias)) return alias;
        }
    }
    QString alias = _make_placeholder(entity_type);
    // Starts at 1 because the placeholder above was the first try. Refused numbers are not reused:
    // with "[PERSONA_1]" taken the answer is "[PERSONA_2]".
    for (int draw = 1; draw < kDraws && taken(alias); ++draw)
        alias = _make_placeholder(entity_type);
    return alias;
}

// Generators are made on demand, one per locale, so every unlisted language shares the Italian
// one. The map owns each through a pointer, and the returned reference stays valid when further
// locales are added.
fakedata::Faker &AliasProvider::_get_faker(const QString &language_code) {
    const QString locale = faker_locale(language_code, default_locale_);
    auto it = fakers_.find(locale);
    if (it == fakers_.end()) {
        auto faker = std::make_unique<fakedata::Faker>(locale);
        if (seed_) faker->seed_instance(static_cast<std::uint64_t>(*seed_));
        it = fakers_.emplace(locale, std::move(faker)).first;
    }
    return *it->second;
}

QString AliasProvider::_make_placeholder(const QString &entity_type) {
    const QString label = placeholder_labels().value(entity_type, entity_type);
    // Counted per label, not per type: an IBAN_CODE followed by an IT_IBAN gives "[IBAN_1]" and
    // "[IBAN_2]". A type without a label uses its own name, as in "[FORCED_1]".
    const int number = ++counters_[label];
    return QLatin1Char('[') + label + QLatin1Char('_') + QString::number(number) + QLatin1Char(']');
}

// Works on code points, so a character outside the basic plane is replaced whole and the count of
// characters stays the same. Case, spaces and punctuation survive: "Rossi 12" may become "Kqzma
// 47". An accented letter becomes an unaccented one.
QString AliasProvider::_make_char_scrambler(const QString &original) const {
    std::u32string out;
    for (const char32_t c : base::text::to_u32(original)) {
        if (base::text::is_digit(c)) {
            out.push_back(U'0' + static_cast<char32_t>(base::random::randint(0, 9)));
        } else if (base::text::is_letter(c)) {
            const std::string_view letters =
                base::text::is_upper(c) ? kUpperLetters : kLowerLetters;
            out.push_back(static_cast<char32_t>(random_char(letters)));
        } else {
            out.push_back(c);
        }
    }
    return base::text::from_u32(out);
}

QString AliasProvider::_make_plausible(const QString &entity_type, const QString &original,
                                       const QString &language_code) {
    fakedata::Faker &faker = _get_faker(language_code);
    if (entity_type == u"PERSON") {
        // A single word gets only a first name; two or more words get a first name and a surname.
        const bool full_name = base::text::split(original).size() >= 2;
        QString alias = faker.first_name();
        if (full_name) alias += QLatin1Char(' ') + faker.last_name();
        // Only person aliases are shortened, here to the truncator's default width.
        return truncator_.intelligently_truncate(alias).truncated_alias;
    }
    if (entity_type == u"LOCATION") return faker.city();
    if (entity_type == u"DATE_TIME") return _shift_date(original, language_code);
    if (entity_type == u"EMAIL_ADDRESS") return faker.email();
    if (entity_type == u"PHONE_NUMBER" || entity_type == u"IT_PHONE")
        return with_prefix_of(original, faker.phone_number());
    if (entity_type == u"IBAN_CODE" || entity_type == u"IT_IBAN") return faker.iban();
    if (entity_type == u"IT_CODICE_FISCALE") return faker.ssn();
    if (entity_type == u"IT_PARTITA_IVA") return faker.numerify(QStringLiteral("###########"));
    if (entity_type == u"IT_TARGA") {
        QString plate = faker.lexify(QStringLiteral("??"), kPlateLetters);
        plate += faker.numerify(QStringLiteral("###"));
        plate += faker.lexify(QStringLiteral("??"), kPlateLetters);
        return plate;
    }
    if (entity_type == u"IT_ADDRESS") return faker.street_address();
    if (entity_type == u"CREDIT_CARD") return faker.credit_card_number();
    if (entity_type == u"IP_ADDRESS") return faker.ipv4();
    if (entity_type == u"URL") return faker.url();
    if (entity_type == u"ORGANIZATION") return faker.company();
    // Types without a branch above end here even in the plausible style: NRP gives
    // "[NAZIONALITA_1]", and the forced words' type FORCED is numbered too.
    return _make_placeholder(entity_type);
}

// The common shift keeps the distance between dates, and the format that read the text also writes
// the result. With a shift of 10, "12/25/2024" fails as day first, is read month first and becomes
// "01/04/2025".
QString AliasProvider::_shift_date(const QString &original, const QString &language_code) {
    const QString text = base::text::strip(original);
    for (const QString &format : date_formats()) {
        const std::optional<QDate> date = detection::parse_date(text, format);
        if (!date) continue;
        const QDate shifted = date->addDays(date_shift_days_);
        // Dates near the limits can leave the four-digit years: 31/12/9999 with any positive shift
        // throws, and the error passes through generate() to the caller.
        if (shifted.year() < 1 || shifted.year() > 9999)
            throw base::Error(QStringLiteral("OverflowError"),
                              QStringLiteral("date value out of range"));
        return detection::format_date(shifted, format);
    }
    // Text that no format reads gets a date from the fake-data generator, unrelated to the shift.
    return _get_faker(language_code).date(QStringLiteral("%d/%m/%Y"));
}

}  // namespace core::anonymization
