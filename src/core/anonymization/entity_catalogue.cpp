/*
 * Holds the tables of entity types and their default labels, and builds from them the list of
 * types for a set of languages. The type string is the key that joins the tables, the translations
 * and the lists, so a new type must be spelled alike in its list and in ENTITY_LABELS. A type
 * without translation or label is still usable, but is shown by its raw name.
 */
#include "core/anonymization/entity_catalogue.h"

#include "core/i18n.h"
#include "core/models/language_manager.h"

#include <QSet>

namespace core::anonymization {

// The order matters, since these types open every list built below. The table is a function-local
// static, so the reference stays valid after the call and the first use is thread-safe.
const QStringList &BASE_ENTITY_TYPES() {
    static const QStringList table = {
        "PERSON",       "LOCATION",        "ORGANIZATION",  "DATE_TIME",  "EMAIL_ADDRESS",
        "PHONE_NUMBER", "CREDIT_CARD",     "URL",           "IP_ADDRESS", "IBAN_CODE",
        "BIC_CODE",     "MONETARY_AMOUNT", "POSTAL_CODE_5",
    };
    return table;
}

// A QHash has no order of its own: the order of languages comes from the caller's codes, while the
// order inside each list is kept.
const QHash<QString, QStringList> &COUNTRY_SPECIFIC_ENTITY_TYPES() {
    static const QHash<QString, QStringList> table = {
        {"it",
         {"IT_CODICE_FISCALE", "IT_PARTITA_IVA", "IT_IBAN", "IT_TARGA", "IT_IUV", "IT_IUR",
          "IT_PAYMENT_CODE", "IT_ADDRESS", "IT_PHONE"}},
        {"en",
         {"US_SSN", "US_DRIVER_LICENSE", "US_BANK_ROUTING", "US_EIN", "UK_NINO", "UK_VAT",
          "UK_UTR"}},
        {"de", {"DE_PERSONALSTEUERNNUMMER", "DE_IBAN", "DE_KREDITOR_ID", "DE_USTIDNR"}},
        {"fr", {"FR_NIR", "FR_SIRET", "FR_IBAN", "FR_TVA"}},
        {"es", {"ES_NIE", "ES_NIF", "ES_IBAN", "ES_CIF", "ES_DNI"}},
    };
    return table;
}

// Generic and national types can stand in one list, as IBAN_CODE and IT_IBAN do for "it", so their
// labels need to differ for the user to tell them apart.
const QHash<QString, QString> &ENTITY_LABELS() {
    static const QHash<QString, QString> table = {
        {"PERSON", "Nomi di persone"},
        {"LOCATION", "Indirizzi e luoghi"},
        {"ORGANIZATION", "Organizzazioni"},
        {"DATE_TIME", "Date e ore"},
        {"EMAIL_ADDRESS", "Indirizzi email"},
        {"PHONE_NUMBER", "Numeri telefonici"},
        {"CREDIT_CARD", "Carte di credito"},
        {"URL", "URL web"},
        {"IP_ADDRESS", "Indirizzi IP"},
        {"IBAN_CODE", "IBAN (generico)"},
        {"BIC_CODE", "Codici BIC/SWIFT"},
        {"MONETARY_AMOUNT", "Importi monetari"},
        {"POSTAL_CODE_5", "Codici postali"},
        {"IT_CODICE_FISCALE", "Codici fiscali"},
        {"IT_PARTITA_IVA", "Partite IVA"},
        {"IT_IBAN", "IBAN italiani"},
        {"IT_TARGA", "Targhe italiane"},
        {"IT_IUV", "ID univoco versamento (IUV)"},
        {"IT_IUR", "ID univoco riscossione (IUR)"},
        {"IT_PAYMENT_CODE", "Codice pagamento PagoPA"},
        {"IT_ADDRESS", "Indirizzi stradali"},
        {"IT_PHONE", "Numeri telefonici italiani"},
        {"US_SSN", "US Social Security Number"},
        {"US_DRIVER_LICENSE", "US Driver License"},
        {"US_BANK_ROUTING", "US Bank Routing Number"},
        {"US_EIN", "US Employer Identification Number"},
        {"UK_NINO", "UK National Insurance Number"},
        {"UK_VAT", "UK VAT number"},
        {"UK_UTR", "UK Unique Taxpayer Reference"},
        {"DE_PERSONALSTEUERNNUMMER", "German Tax ID (IdNr)"},
        {"DE_IBAN", "IBAN tedeschi"},
        {"DE_KREDITOR_ID", "Kreditor-ID (SEPA)"},
        {"DE_USTIDNR", "USt-IdNr (DE)"},
        {"FR_NIR", "NIR / Securite Sociale"},
        {"FR_SIRET", "SIRET"},
        {"FR_IBAN", "IBAN francesi"},
        {"FR_TVA", "Numero TVA (FR)"},
        {"ES_NIE", "NIE"},
        {"ES_NIF", "NIF"},
        {"ES_IBAN", "IBAN spagnoli"},
        {"ES_CIF", "CIF"},
        {"ES_DNI", "DNI"},
    };
    return table;
}

QString get_entity_label(const QString &entity_type) {
    const QString key = QStringLiteral("entity.") + entity_type;
    const QString text = t(key);
    // An empty text or the key itself counts as no translation. If "entity.URL" comes back
    // unchanged, the label is "URL web"; "FORCED", which has no entry in the table, would then be
    // shown as "FORCED".
    if (!text.isEmpty() && text != key) return text;
    return ENTITY_LABELS().value(entity_type, entity_type);
}

QStringList get_selected_language_codes(const QSettings *) {
    return models::get_working_languages();
}

QStringList country_specific_entity_types_for_language(const QString &language_code) {
    // An unknown code gives an empty list, and so does "IT", because the keys are lower case.
    return COUNTRY_SPECIFIC_ENTITY_TYPES().value(language_code);
}

QStringList get_entity_types_for_languages(const QStringList &language_codes) {
    QStringList types;
    // The set answers whether a type was already added, while the list keeps the order, which a
    // QSet would lose.
    QSet<QString> seen;
    const auto add = [&](const QStringList &candidates) {
        for (const QString &type : candidates) {
            if (!seen.contains(type)) {
                seen.insert(type);
                types.append(type);
            }
        }
    };
    // Added before any language, so an empty list of codes still gives the 13 base types. With
    // {"de", "it"} the result has 13 + 4 + 9 = 26 types, the German ones before the Italian; a
    // repeated or unknown code adds nothing.
    add(BASE_ENTITY_TYPES());
    for (const QString &code : language_codes)
        add(country_specific_entity_types_for_language(code));
    return types;
}

QStringList get_entity_types_for_selected_languages(const QSettings *settings) {
    return get_entity_types_for_languages(get_selected_language_codes(settings));
}

}  // namespace core::anonymization
