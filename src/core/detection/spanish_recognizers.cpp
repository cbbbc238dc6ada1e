/*
 * Builds the recognizers for Spanish identity numbers, tax numbers and IBANs, each from an
 * expression, a base score and context words. The NIE, NIF and IBAN ones use the local shape
 * checks as validators, while CIF and DNI take theirs from the stdnum routines when these are
 * available.
 */
#include "core/detection/spanish_recognizers.h"

#include "stdnum/es_cif.h"
#include "stdnum/es_dni.h"

namespace core::detection {

using analyzer::Pattern;

// The search is unanchored and case-sensitive: "X1234567L" passes, "x1234567l" does not. Word
// boundaries come from the recognizer's own pattern, not from here.
bool validate_nie(const QString &text) {
    static const QRegularExpression nie = extraction(QStringLiteral("([XYZ])(\\d{7})([A-Z])"));
    return nie.match(text).hasMatch();
}

bool validate_nif(const QString &text) {
    static const QRegularExpression nif = extraction(QStringLiteral("(\\d{8})([A-Z])"));
    return nif.match(text).hasMatch();
}

// A Spanish IBAN has 24 characters: ES and 22 digits (check digits, bank, branch, two national
// check digits, account). Written compact or in the printed groups of four.
bool validate_iban_es(const QString &text) {
    // Each \s? admits one white-space character, a line feed included, so a double space between
    // groups fails. The recognizer's pattern in iban_es_recognizer() repeats this shape, and the
    // two must change together.
    static const QRegularExpression iban = extraction(
        QStringLiteral("(ES)(\\d{2})\\s?(\\d{4})\\s?(\\d{4})\\s?(\\d{4})\\s?(\\d{4})\\s?(\\d{4})"));
    return iban.match(text).hasMatch();
}

RecognizerPtr nie_recognizer() {
    return make_recognizer(
        {"ES_NIE",
         {Pattern("nie_pattern", "\\b[XYZ]\\d{7}[A-Z]\\b|\\b\\d{8}[A-Z]\\b", 0.8)},
         {"nie", "identidad", "extranjero", "foreigner", "identity"},
         "es",
         validate_nie});
}

RecognizerPtr nif_recognizer() {
    return make_recognizer({"ES_NIF",
                            {Pattern("nif_pattern", "\\b\\d{8}[A-Z]\\b", 0.75)},
                            {"nif", "identidad", "fiscal", "taxpayer", "numero"},
                            "es",
                            validate_nif});
}

RecognizerPtr iban_es_recognizer() {
    return make_recognizer(
        {"ES_IBAN",
         {Pattern("iban_es_pattern",
                  "\\bES\\d{2}\\s?\\d{4}\\s?\\d{4}\\s?\\d{4}\\s?\\d{4}\\s?\\d{4}\\b", 0.9)},
         {"iban", "cuenta", "banco", "bank", "account"},
         "es",
         validate_iban_es});
}

RecognizerPtr es_cif_recognizer(bool stdnum_available) {
    RecognizerSpec spec{
        "ES_CIF",
        {Pattern("es_cif_pattern", "\\b[ABCDEFGHJNPQRSUVW]\\d{7}[0-9A-J]\\b", 0.85)},
        {"cif", "código de identificación fiscal"},
        "es"};
    // Without the routines the validator stays empty, and the recognizer works from the pattern
    // and context words alone.
    if (stdnum_available) {
        spec.validator = stdnum::es_cif::is_valid;
    }
    return make_recognizer(std::move(spec));
}

RecognizerPtr es_dni_recognizer(bool stdnum_available) {
    // The expression equals the NIF one, so "12345678Z" fits both patterns, with base scores of
    // 0.85 here and 0.75 there.
    RecognizerSpec spec{"ES_DNI",
                        {Pattern("es_dni_pattern", "\\b\\d{8}[A-Z]\\b", 0.85)},
                        {"dni", "documento nacional"},
                        "es"};
    if (stdnum_available) {
        spec.validator = stdnum::es_dni::is_valid;
    }
    return make_recognizer(std::move(spec));
}

std::vector<RecognizerPtr> all_spanish_recognizers() {
    return {nie_recognizer(), nif_recognizer(), iban_es_recognizer(), es_cif_recognizer(),
            es_dni_recognizer()};
}

}  // namespace core::detection
