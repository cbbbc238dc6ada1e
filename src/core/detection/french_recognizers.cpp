/*
 * Builds the recognizers for French identifiers. Each pairs a word-bounded pattern, which finds
 * candidates in running text, with a validator that looks at the matched text again. For NIR,
 * SIRET and IBAN that second look is a regular expression repeating the pattern's digit groups, so
 * a change to one must be made in both; the VAT number goes to the stdnum library instead.
 */
#include "core/detection/french_recognizers.h"

#include "stdnum/fr_tva.h"

namespace core::detection {

using analyzer::Pattern;

bool validate_nir(const QString &text) {
    static const QRegularExpression nir = extraction(QStringLiteral(
        "(\\d)\\s?(\\d{2})\\s?(\\d{2})\\s?(\\d{2})\\s?(\\d{3})\\s?(\\d{3})\\s?(\\d{2})"));
    const QRegularExpressionMatch m = nir.match(text);
    // The blanks lie outside the groups, so 1 11 11 11 111 111 11 is refused just like fifteen
    // ones in a row. The two-digit key at the end is not computed.
    return m.hasMatch() && !all_same_character(joined_groups(m));
}

bool validate_siret(const QString &text) {
    static const QRegularExpression siret =
        extraction(QStringLiteral("(\\d{3})\\s?(\\d{3})\\s?(\\d{3})\\s?(\\d{5})"));
    return siret.match(text).hasMatch();
}

// A French IBAN has 27 characters: FR, two check digits and 23 for bank, branch, account and
// key. Written compact or in the printed groups of four.
bool validate_iban_fr(const QString &text) {
    static const QRegularExpression iban =
        extraction(QStringLiteral("(FR)(\\d{2})\\s?([A-Z0-9]{4})\\s?(\\d{4})\\s?(\\d{4})\\s?(\\d{4}"
                                  ")\\s?(\\d{4})\\s?(\\d{3})"));
    return iban.match(text).hasMatch();
}

RecognizerPtr nir_recognizer() {
    return make_recognizer(
        {"FR_NIR",
         {Pattern("nir_pattern",
                  "\\b\\d\\s?\\d{2}\\s?\\d{2}\\s?\\d{2}\\s?\\d{3}\\s?\\d{3}\\s?\\d{2}\\b", 0.85)},
         {"nir", "insee", "securite", "sociale", "numéro", "assurance"},
         "fr",
         validate_nir});
}

RecognizerPtr siret_recognizer() {
    // The word boundaries keep a fifteen-digit NIR from being taken for a SIRET with one digit
    // left over.
    return make_recognizer(
        {"FR_SIRET",
         {Pattern("siret_pattern", "\\b\\d{3}\\s?\\d{3}\\s?\\d{3}\\s?\\d{5}\\b", 0.8)},
         {"siret", "siren", "établissement", "establishment", "numero"},
         "fr",
         validate_siret});
}

RecognizerPtr iban_fr_recognizer() {
    return make_recognizer(
        {"FR_IBAN",
         {Pattern("iban_fr_pattern",
                  "\\bFR\\d{2}\\s?[A-Z0-9]{4}\\s?\\d{4}\\s?\\d{4}\\s?\\d{4}\\s?\\d{4}\\s?\\d{3}\\b",
                  0.9)},
         {"iban", "compte", "banque", "bank", "account"},
         "fr",
         validate_iban_fr});
}

RecognizerPtr fr_tva_recognizer(bool tva_available) {
    RecognizerSpec spec{
        "FR_TVA",
        {Pattern("fr_tva_pattern", "\\bFR\\s?[A-HJ-NP-Z0-9]{2}\\s?\\d{9}\\b", 0.85)},
        {"tva", "numero tva", "n° tva", "vat"},
        "fr"};
    // Without the check the validator stays empty and the pattern decides alone. With it, the
    // blanks the pattern tolerates are removed first: "FR 12 345678901" is checked as
    // "FR12345678901".
    if (tva_available) {
        spec.validator = [](const QString &t) {
            return stdnum::fr_tva::is_valid(without_blanks(t));
        };
    }
    return make_recognizer(std::move(spec));
}

std::vector<RecognizerPtr> all_french_recognizers() {
    return {nir_recognizer(), siret_recognizer(), iban_fr_recognizer(), fr_tva_recognizer()};
}

}  // namespace core::detection
