/*
 * Builds the recognizers for US and UK identifiers, each from a spec given to make_recognizer():
 * entity type, scored pattern, context words, language and, for SSN and routing numbers, a
 * validator. The pattern proposes a match and the validator then judges its text, so a spelling
 * newly allowed in one must be allowed in the other too. all_english_recognizers() gathers the
 * set.
 */
#include "core/detection/english_recognizers.h"

#include "base/text.h"

namespace core::detection {

using analyzer::Pattern;

bool validate_ssn(const QString &text) {
    static const QRegularExpression ssn =
        extraction(QStringLiteral("(\\d{3})-?(\\d{2})-?(\\d{4})"));
    const QRegularExpressionMatch m = ssn.match(text);
    if (!m.hasMatch()) return false;
    // The hyphens lie outside the groups, so 666-12-3456 and 666123456 both give the area 666 and
    // are refused.
    const QString area = m.captured(1);
    if (area == QLatin1String("000") || area == QLatin1String("666")) return false;
    return !(m.captured(2) == QLatin1String("00") && m.captured(3) == QLatin1String("0000"));
}

bool validate_routing(const QString &text) {
    static const QRegularExpression nine_digits = extraction(QStringLiteral("^\\d{9}$"));
    // Only the shape counts, no checksum is computed: 123456789 passes, 12345678 does not.
    return nine_digits.match(base::text::strip(text)).hasMatch();
}

RecognizerPtr ssn_recognizer() {
    // Nine bare digits match here with 0.85 and in bank_routing_recognizer() with 0.7, so one
    // number can be proposed as both types.
    return make_recognizer(
        {"US_SSN",
         {Pattern("ssn_pattern", "\\b(?!000|666)(?:\\d{3}-?\\d{2}-?|\\d{3})\\d{4}\\b", 0.85)},
         {"ssn", "social", "security", "number", "ss#"},
         "en",
         validate_ssn});
}

RecognizerPtr us_driver_license_recognizer() {
    return make_recognizer({"US_DRIVER_LICENSE",
                            {Pattern("us_driver_license_pattern", "\\b[A-Z]{1,2}\\d{5,8}\\b", 0.6)},
                            {"driver", "license", "dl", "license number"},
                            "en"});
}

RecognizerPtr bank_routing_recognizer() {
    return make_recognizer({"US_BANK_ROUTING",
                            {Pattern("bank_routing_pattern", "\\b\\d{9}\\b", 0.7)},
                            {"routing", "number", "aba", "bank", "routing number"},
                            "en",
                            validate_routing});
}

RecognizerPtr us_ein_recognizer() {
    // The hyphen is required, which keeps plain nine-digit runs out: 12-3456789 matches, 123456789
    // does not.
    return make_recognizer({"US_EIN",
                            {Pattern("us_ein_pattern", "\\b\\d{2}-\\d{7}\\b", 0.7)},
                            {"ein", "employer", "tax id", "federal id"},
                            "en"});
}

RecognizerPtr uk_nino_recognizer() {
    return make_recognizer(
        {"UK_NINO",
         {Pattern(
             "uk_nino_pattern",
             "\\b[ABCEGHJ-PR-TW-Z][ABCEGHJ-NPR-TW-Z]\\s?\\d{2}\\s?\\d{2}\\s?\\d{2}\\s?[A-D]\\b",
             0.75)},
         {"nino", "ni number", "national insurance"},
         "en"});
}

RecognizerPtr uk_vat_recognizer() {
    // Nine digits, or twelve with the optional last group; the closing word boundary refuses ten
    // or eleven.
    return make_recognizer(
        {"UK_VAT",
         {Pattern("uk_vat_pattern", "\\bGB\\s?\\d{3}\\s?\\d{4}\\s?\\d{2}(?:\\s?\\d{3})?\\b", 0.75)},
         {"vat", "vat number", "value added tax"},
         "en"});
}

RecognizerPtr uk_utr_recognizer() {
    // Any ten-digit run matches, hence a score below the default threshold of 0.5.
    return make_recognizer({"UK_UTR",
                            {Pattern("uk_utr_pattern", "\\b\\d{10}\\b", 0.3)},
                            {"utr", "unique taxpayer reference"},
                            "en"});
}

std::vector<RecognizerPtr> all_english_recognizers() {
    return {ssn_recognizer(),    us_driver_license_recognizer(), bank_routing_recognizer(),
            us_ein_recognizer(), uk_nino_recognizer(),           uk_vat_recognizer(),
            uk_utr_recognizer()};
}

}  // namespace core::detection
