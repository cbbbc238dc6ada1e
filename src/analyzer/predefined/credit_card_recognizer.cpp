#include "analyzer/predefined/factories.h"

#include "stdnum/checksums.h"

namespace analyzer::predefined {

namespace {

QStringList context_for(const QString &language) {
    const QStringList brands = {"visa", "mastercard", "cc",      "amex",        "discover",
                                "jcb",  "diners",     "maestro", "instapayment"};
    if (language == QStringLiteral("es")) return QStringList{"tarjeta", "credito"} + brands;
    QStringList english = QStringList{"credit", "card"} + brands;
    // The Italian recognizer keeps the class default, whose "cc " can never match a lemma.
    if (language == QStringLiteral("it")) english.replace(english.indexOf("cc"), "cc ");
    return english;
}

}  // namespace

std::shared_ptr<PatternRecognizer> credit_card_recognizer(const QString &language) {
    // Four-digit issuer group, then three groups, each maybe after one blank or hyphen; a bare
    // run of 13 digits starting with 1 is a millisecond timestamp, not a card.
    auto recognizer = make_recognizer(
        QStringLiteral("CreditCardRecognizer"), QStringLiteral("CREDIT_CARD"), language,
        {Pattern(QStringLiteral("All Credit Cards (weak)"),
                 QStringLiteral("\\b(?!1\\d{12}\\b)(?:4\\d{3}|5[1-5]\\d{2}|6\\d{3}|1\\d{3}|3\\d{3})"
                                "[- ]?\\d{3,4}[- ]?\\d{3,4}[- ]?\\d{3,5}\\b"),
                 0.3)},
        context_for(language));
    recognizer->validate_result = [](const QString &matched) -> std::optional<bool> {
        QString digits = matched;
        digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        return stdnum::luhn_checksum(digits) == 0;
    };
    return recognizer;
}

}  // namespace analyzer::predefined
