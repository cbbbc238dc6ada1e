/*
 * Builds the recognizers language by language, in the order given, and keeps nothing between
 * calls: a language listed twice gets two sets, and an empty list gives an empty result. Codes are
 * compared exactly, so "EN" gets just the six recognizers that do not depend on the language,
 * while "en" gets nine.
 */
#include "analyzer/predefined/predefined_recognizers.h"

#include "analyzer/predefined/factories.h"
#include "analyzer/predefined/phone_recognizer.h"

namespace analyzer::predefined {

std::vector<std::shared_ptr<EntityRecognizer>> predefined_recognizers(
    const QStringList &languages) {
    std::vector<std::shared_ptr<EntityRecognizer>> all;
    for (const QString &language : languages) {
        if (language == QStringLiteral("it") || language == QStringLiteral("en") ||
            language == QStringLiteral("es")) {
            all.push_back(credit_card_recognizer(language));
        }
        all.push_back(date_recognizer(language));
        all.push_back(email_recognizer(language));
        all.push_back(url_recognizer(language));
        all.push_back(ip_recognizer(language));
        all.push_back(iban_recognizer(language));
        all.push_back(std::make_shared<PhoneRecognizer>(language));
        // These factories take no language, so this test decides when they are added.
        if (language == QStringLiteral("en")) {
            all.push_back(us_ssn_recognizer());
            all.push_back(us_license_recognizer());
        }
        if (language == QStringLiteral("es")) {
            all.push_back(es_nif_recognizer());
            all.push_back(es_nie_recognizer());
        }
    }
    return all;
}

}  // namespace analyzer::predefined
