/*
 * Builds the recognizers for German identifiers. The tax number, IBAN and creditor identifier are
 * found by a pattern and then matched again by a validator with the same grouping, so both
 * expressions have to change together. The VAT number is the one whose check digit is verified,
 * through the stdnum library.
 */
#include "core/detection/german_recognizers.h"

#include "stdnum/de_vat.h"

namespace core::detection {

using analyzer::Pattern;

bool validate_pst(const QString &text) {
    static const QRegularExpression pst =
        extraction(QStringLiteral("(\\d{2})\\s?(\\d{2})\\s?(\\d{2})\\s?(\\d{2})\\s?(\\d{3})"));
    const QRegularExpressionMatch m = pst.match(text);
    // Grouping does not hide a repeated digit: 11 11 11 11 111 is refused like eleven ones in a
    // row. The check digit is not computed.
    return m.hasMatch() && !all_same_character(joined_groups(m));
}

bool validate_iban_de(const QString &text) {
    // The groups add up to the 22 characters of a German IBAN: 2 + 2 + 4 + 4 + 4 + 4 + 2. Each gap
    // takes at most one blank, so two blanks in a row do not match.
    static const QRegularExpression iban = extraction(QStringLiteral(
        "(DE)(\\d{2})\\s?([A-Z0-9]{4})\\s?(\\d{4})\\s?(\\d{4})\\s?(\\d{4})\\s?([A-Z0-9]{2})"));
    return iban.match(text).hasMatch();
}

// A creditor identifier has 18 characters: DE, two check digits, a three-letter business code
// and the eleven-digit national part.
bool validate_kreditor(const QString &text) {
    // The national part is split 5 + 6 to allow one blank inside it, as in DE12 ABC 12345 678901.
    static const QRegularExpression kreditor =
        extraction(QStringLiteral("(DE)(\\d{2})\\s?([A-Z]{3})\\s?(\\d{5})\\s?(\\d{6})"));
    return kreditor.match(text).hasMatch();
}

RecognizerPtr personalsteuernnummer_recognizer() {
    return make_recognizer({"DE_PERSONALSTEUERNNUMMER",
                            {Pattern("personalsteuernnummer_pattern",
                                     "\\b\\d{2}\\s?\\d{2}\\s?\\d{2}\\s?\\d{2}\\s?\\d{3}\\b", 0.8)},
                            {"steuernummer", "steuer", "identifikation", "idnr", "tax"},
                            "de",
                            validate_pst});
}

RecognizerPtr iban_de_recognizer() {
    return make_recognizer(
        {"DE_IBAN",
         {Pattern("iban_de_pattern",
                  "\\bDE\\d{2}\\s?[A-Z0-9]{4}\\s?\\d{4}\\s?\\d{4}\\s?\\d{4}\\s?[A-Z0-9]{2}\\b",
                  0.9)},
         {"iban", "konto", "banca", "bank", "account"},
         "de",
         validate_iban_de});
}

RecognizerPtr kreditor_id_recognizer() {
    return make_recognizer(
        {"DE_KREDITOR_ID",
         {Pattern("kreditor_id_pattern", "\\bDE\\d{2}\\s?[A-Z]{3}\\s?\\d{5}\\s?\\d{6}\\b", 0.75)},
         {"kreditor", "id", "sepa", "mandate"},
         "de",
         validate_kreditor});
}

RecognizerPtr de_ust_idnr_recognizer(bool ustid_available) {
    RecognizerSpec spec{"DE_USTIDNR",
                        {Pattern("de_ustidnr_pattern", "\\bDE\\s?\\d{9}\\b", 0.85)},
                        {"ust", "ust-idnr", "umsatzsteuer", "vat"},
                        "de"};
    // The pattern accepts "DE 123456789", so the blank is removed before the check. Without the
    // check the validator stays empty and the pattern alone decides.
    if (ustid_available) {
        spec.validator = [](const QString &t) {
            return stdnum::de_vat::is_valid(without_blanks(t));
        };
    }
    return make_recognizer(std::move(spec));
}

std::vector<RecognizerPtr> all_german_recognizers() {
    return {personalsteuernnummer_recognizer(), iban_de_recognizer(), kreditor_id_recognizer(),
            de_ust_idnr_recognizer()};
}

}  // namespace core::detection
