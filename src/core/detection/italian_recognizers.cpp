#include "core/detection/italian_recognizers.h"
#include "core/detection/italian_recognizers_internal.h"

#include "base/text.h"
#include "stdnum/iban.h"
#include "stdnum/it_codicefiscale.h"
#include "stdnum/it_iva.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <optional>

namespace core::detection {
namespace {

using analyzer::Pattern;

QString build_street_types() {
    const QStringList types = {
        "Via",       "Viale",    "V\\.le",      "Piazza",   "P\\.zza",   "Pza\\.",
        "Piazzale",  "Pzle\\.",  "Corso",       "Cso\\.",   "Largo",     "Lgo\\.",
        "Vicolo",    "Vic\\.",   "Lungotevere", "Lungarno", "Lungodora", "Circonvallazione",
        "Borgo",     "Borgata",  "Contrada",    "C\\.da",   "Stradone",  "Salita",
        "Scalinata", "Traversa", "Vico",        "Str\\.",
    };
    return QStringLiteral("(?:") + types.join(QLatin1Char('|')) + QLatin1Char(')');
}

QString build_address_pattern() {
    const QString letter = QStringLiteral("[A-Za-zÀ-öø-ÿ]");
    const QString word_rest = QStringLiteral("[A-Za-zÀ-öø-ÿ\\.]*");
    const QString street_name =
        QStringLiteral("(?:%1%2(?:[\\s'\\-]%1%2){0,4})").arg(letter, word_rest);
    return QStringLiteral("\\b") + STREET_TYPES() + QStringLiteral("\\s+") + street_name +
           QStringLiteral("\\s*,?\\s*") + QStringLiteral("\\d+[A-Za-z]?(?:/[A-Za-z]+)?");
}

// A landline as it is usually written: the area code, then the subscriber number whole after one
// separator, in two groups of three or four digits, or in three pairs. Dates (a pair, then four
// digits) and reference numbers with a year after a slash ("0123/2024") keep out of these shapes.
constexpr char LANDLINE_GROUPED[] =
    "0\\d{1,3}(?:[\\s.\\-/]\\d{5,8}|[\\s.\\-]\\d{3,4}[\\s.\\-]\\d{3,4}|"
    "[\\s.\\-]\\d{2}[\\s.\\-]\\d{2}[\\s.\\-]\\d{2})";

// No answer for a number valid in the Italian numbering plan (or without the phone library);
// false for anything else, parse failures included.
std::optional<bool> _validate_it_phone(const QString &t, bool phonenumbers_available) {
    if (!phonenumbers_available) return std::nullopt;
    using i18n::phonenumbers::PhoneNumber;
    using i18n::phonenumbers::PhoneNumberUtil;
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util.Parse(t.toStdString(), "IT", &number) != PhoneNumberUtil::NO_PARSING_ERROR) {
        return false;
    }
    if (util.IsValidNumber(number)) return std::nullopt;
    return false;
}

}  // namespace

const QString &STREET_TYPES() {
    static const QString types = build_street_types();
    return types;
}

const QString &IT_ADDRESS_PATTERN() {
    static const QString pattern = build_address_pattern();
    return pattern;
}

RecognizerPtr codice_fiscale_recognizer(bool stdnum_available) {
    RecognizerSpec spec{
        "IT_CODICE_FISCALE",
        {Pattern("codice_fiscale_pattern",
                 "\\b[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z]"
                 "[0-9LMNPQRSTUV]{3}[A-Z]\\b",
                 0.7)},
        {"codice", "fiscale", "cf", "c.f.", "c.f", "codice fiscale"},
        "it"};
    if (stdnum_available) {
        // Written in lower case, a code still has to pass the check of its capital form.
        spec.validator = [](const QString &t) {
            return stdnum::it_codicefiscale::is_valid(base::text::upper(t));
        };
    }
    return make_recognizer(std::move(spec));
}

RecognizerPtr partita_iva_recognizer(bool stdnum_available) {
    RecognizerSpec spec{"IT_PARTITA_IVA",
                        {Pattern("partita_iva_pattern", "\\b(?:IT)?[0-9]{11}\\b", 0.5)},
                        {"p.iva", "partita iva", "iva", "p. iva", "partita i.v.a"},
                        "it"};
    if (stdnum_available) {
        spec.validator = stdnum::it_iva::is_valid;
    }
    return make_recognizer(std::move(spec));
}

RecognizerPtr iban_recognizer(bool stdnum_available) {
    RecognizerSpec spec{
        "IT_IBAN",
        {Pattern("iban_it_pattern", "\\bIT[0-9]{2}[A-Z][0-9]{10}[A-Z0-9]{12}\\b", 0.9)},
        {"iban", "conto", "banca"},
        "it"};
    if (stdnum_available) {
        spec.validator = stdnum::iban::is_valid;
    }
    return make_recognizer(std::move(spec));
}

RecognizerPtr iban_it_recognizer() { return iban_recognizer(); }

RecognizerPtr targa_recognizer() {
    return make_recognizer(
        {"IT_TARGA",
         {Pattern("targa_pattern", "\\b[A-Z]{2}\\s?[0-9]{3}\\s?[A-Z]{2}\\b", 0.7)},
         {"targa", "veicolo", "auto", "automobile"},
         "it"});
}

RecognizerPtr it_address_recognizer() {
    return make_recognizer({"IT_ADDRESS",
                            {Pattern("it_address_pattern", IT_ADDRESS_PATTERN(), 0.7)},
                            {"indirizzo", "domicilio", "residenza", "sede", "sede legale",
                             "sede operativa", "presso", "c/o", "nato a", "residente", "abitante"},
                            "it"});
}

RecognizerPtr it_phone_recognizer(bool phonenumbers_available) {
    // The country prefix belongs to the number after a blank or punctuation too ("Tel. +39 …"),
    // so that a replacement takes it with the rest.
    const QString intl = QStringLiteral(
                             "(?:(?<![\\d+])\\+|\\b00)39[\\s.\\-]?"
                             "(?:\\d{2,3}[\\s.\\-]?\\d{3,4}[\\s.\\-]?\\d{3,4}|%1)\\b")
                             .arg(QLatin1String(LANDLINE_GROUPED));
    return make_recognizer(
        {"IT_PHONE",
         {Pattern("it_phone_intl", intl, 0.85),
          Pattern("it_phone_mobile", "\\b3\\d{2}[\\s.\\-/]?\\d{3,4}[\\s.\\-]?\\d{3,4}\\b", 0.65),
          Pattern("it_phone_landline", "\\b0\\d{1,3}[\\s.\\-]?\\d{4,7}\\b", 0.4),
          // Not the end of a date or a code ("05-06-2024 2024").
          Pattern("it_phone_landline_grouped",
                  QStringLiteral("(?<!\\d[.\\-/])\\b%1\\b").arg(QLatin1String(LANDLINE_GROUPED)),
                  0.65)},
         {"tel", "telefono", "tel.", "cell", "cellulare", "fax", "mobile", "contatti", "recapito",
          "numero di telefono"},
         "it",
         [phonenumbers_available](const QString &t) {
             return _validate_it_phone(t, phonenumbers_available);
         }});
}

std::vector<RecognizerPtr> all_italian_recognizers() {
    return {codice_fiscale_recognizer(), partita_iva_recognizer(), iban_recognizer(),
            targa_recognizer(),          it_address_recognizer(),  it_phone_recognizer()};
}

}  // namespace core::detection
