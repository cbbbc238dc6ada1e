/*
 * Finds Spanish NIF and NIE numbers by shape and confirms them by their control letter. Both
 * validators strip separators, check the digits, then compare the computed letter with the last
 * character. They answer true or false for every match, so the pattern's 0.5 is replaced by 1.0 or
 * the match is dropped.
 */
#include "analyzer/predefined/factories.h"

#include "stdnum/es_dni.h"
#include "stdnum/es_nie.h"
#include "stdnum/util.h"

namespace analyzer::predefined {

namespace {

// Works on a copy, so "12345678-Z" becomes "12345678Z" while the reported span still covers the
// hyphen.
QString sanitized(const QString &matched) {
    QString s = matched;
    return s.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
}

}  // namespace

// In both, the last character must be the control letter of the number before it. Lower-case
// control letters are rejected, as by the analyzer library these recognizers follow.

std::shared_ptr<PatternRecognizer> es_nif_recognizer() {
    auto recognizer = make_recognizer(
        QStringLiteral("EsNifRecognizer"), QStringLiteral("ES_NIF"), QStringLiteral("es"),
        {Pattern(QStringLiteral("NIF"), QStringLiteral("\\b\\d?\\d{7}-?[A-Z]\\b"), 0.5)},
        {"documento nacional de identidad", "DNI", "NIF", "identificación"});
    recognizer->validate_result = [](const QString &matched) -> std::optional<bool> {
        const QString nif = sanitized(matched);
        const QString digits = nif.chopped(1);
        // The digit test comes first, so the check digit is computed only from digits. The pattern
        // guarantees at least seven digits and a letter, so back() has a character to read.
        return stdnum::isdigits(digits) && stdnum::es_dni::calc_check_digit(digits) == nif.back();
    };
    return recognizer;
}

std::shared_ptr<PatternRecognizer> es_nie_recognizer() {
    auto recognizer = make_recognizer(
        QStringLiteral("EsNieRecognizer"), QStringLiteral("ES_NIE"), QStringLiteral("es"),
        {Pattern(QStringLiteral("NIE"), QStringLiteral("\\b[XYZ]?\\d?\\d{7}-?[A-Z]\\b"), 0.5)},
        {"número de identificación de extranjero", "NIE"});
    recognizer->validate_result = [](const QString &matched) -> std::optional<bool> {
        const QString nie = sanitized(matched);
        // The pattern is wider than the accepted form: X12345678A matches it but has ten
        // characters and is rejected here. For X1234567L the slice tested is 1234567, without
        // prefix and control letter.
        if (nie.size() < 8 || nie.size() > 9 || !stdnum::isdigits(nie.mid(1).chopped(1))) {
            return false;
        }
        // The prefix stays in the argument, unlike in the digit test above, so it takes part in
        // the check.
        return stdnum::es_nie::calc_check_digit(nie.chopped(1)) == nie.back();
    };
    return recognizer;
}

}  // namespace analyzer::predefined
