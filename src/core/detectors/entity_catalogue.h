#pragma once

// Which entity types the program offers for a set of languages, and how each is shown.

#include <QHash>
#include <QString>
#include <QStringList>

class QSettings;

namespace core::detectors {

// The tables are defined in this header, so tables of other files that copy them at start-up
// are initialised after them.

// The 13 types offered for every language, in order.
inline const QStringList BASE_ENTITY_TYPES = {
    "PERSON",       "LOCATION",        "ORGANIZATION",  "DATE_TIME",  "EMAIL_ADDRESS",
    "PHONE_NUMBER", "CREDIT_CARD",     "URL",           "IP_ADDRESS", "IBAN_CODE",
    "BIC_CODE",     "MONETARY_AMOUNT", "POSTAL_CODE_5",
};

// Language code -> that language's country-specific types, in order.
inline const QHash<QString, QStringList> COUNTRY_SPECIFIC_ENTITY_TYPES = {
    {"it",
     {"IT_CODICE_FISCALE", "IT_PARTITA_IVA", "IT_IBAN", "IT_TARGA", "IT_IUV", "IT_IUR",
      "IT_PAYMENT_CODE", "IT_ADDRESS", "IT_PHONE"}},
    {"en",
     {"US_SSN", "US_DRIVER_LICENSE", "US_BANK_ROUTING", "US_EIN", "UK_NINO", "UK_VAT", "UK_UTR"}},
    {"de", {"DE_PERSONALSTEUERNNUMMER", "DE_IBAN", "DE_KREDITOR_ID", "DE_USTIDNR"}},
    {"fr", {"FR_NIR", "FR_SIRET", "FR_IBAN", "FR_TVA"}},
    {"es", {"ES_NIE", "ES_NIF", "ES_IBAN", "ES_CIF", "ES_DNI"}},
};

// Entity type -> default display label, for the 42 types above.
inline const QHash<QString, QString> ENTITY_LABELS = {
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

// The catalogue text of "entity.<type>", else the default label, else the type itself.
QString get_entity_label(const QString &entity_type);

// The working languages in their stored order. `settings` is accepted for callers that hold a
// store; the working-language lookup always reads the default one.
QStringList get_selected_language_codes(const QSettings *settings = nullptr);

// Empty for a code outside the table (codes are compared exactly).
QStringList country_specific_entity_types_for_language(const QString &language_code);

// The base types, then each language's country types in the order of the codes, each once.
QStringList get_entity_types_for_languages(const QStringList &language_codes);

QStringList get_entity_types_for_selected_languages(const QSettings *settings = nullptr);

}  // namespace core::detectors
