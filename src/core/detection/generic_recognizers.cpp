#include "core/detection/generic_recognizers.h"

#include "core/detection/bic_shaped_words.h"
#include "core/detection/stop_words.h"
#include "stdnum/bic.h"

#include <optional>

namespace core::detection {

using analyzer::Pattern;

namespace {

constexpr char BIC_PATTERN[] = "\\b[A-Z]{4}[A-Z]{2}[A-NP-Z0-9][A-Z0-9](?:[A-Z0-9]{3})?\\b";
constexpr char MONEY_PATTERN[] =
    "[€$£¥]\\s*\\d{1,3}(?:[.,]\\d{3})*(?:[.,]\\d{1,2})?"
    "|\\d{1,3}(?:[.,]\\d{3})*(?:[.,]\\d{1,2})?\\s*(?:[€$£¥]|EUR|USD|GBP|JPY|CHF)";

// What a word with the shape of a code keeps: below the threshold, reported only with a context
// word before it. Every other match gets an answer.
constexpr double BIC_WORD_SCORE = 0.4;

// False for a stop word of the language and, with the check, for a code it refuses; no answer
// for a word or name that has the shape of a code (a heading, a surname in a table); true
// otherwise.
std::optional<bool> _validate_bic(const QString &t, const QString &language,
                                  bool stdnum_available) {
    const auto &stop_words = NORMALIZED_BASE_BY_LANG();
    const auto words = stop_words.find(language);
    if (words != stop_words.end() && words->second.contains(_normalize_for_match(t))) return false;
    if (stdnum_available && !stdnum::bic::is_valid(t)) return false;
    if (is_bic_shaped_word(t)) return std::nullopt;
    return true;
}

}  // namespace

RecognizerPtr bic_recognizer(const QString &language, bool stdnum_available) {
    return make_recognizer({"BIC_CODE",
                            {Pattern("bic_pattern", BIC_PATTERN, BIC_WORD_SCORE)},
                            {"bic", "swift", "codice bic", "swift code", "abi"},
                            language,
                            [language, stdnum_available](const QString &t) {
                                return _validate_bic(t, language, stdnum_available);
                            },
                            // The one case-sensitive recognizer: a BIC is written in capitals.
                            analyzer::MULTILINE | analyzer::DOTALL});
}

RecognizerPtr monetary_amount_recognizer(const QString &language) {
    return make_recognizer({"MONETARY_AMOUNT",
                            {Pattern("monetary_amount_pattern", MONEY_PATTERN, 0.85)},
                            {"importo", "totale", "amount", "total", "pagamento", "saldo", "betrag",
                             "montant", "importe"},
                            language});
}

RecognizerPtr postal_code_recognizer(const QString &language) {
    return make_recognizer({"POSTAL_CODE_5",
                            {Pattern("postal_code_5_pattern", "\\b\\d{5}\\b", 0.3)},
                            {"postal", "zip", "cap", "codice postale", "code postal",
                             "código postal", "postleitzahl", "plz"},
                            language});
}

std::vector<RecognizerPtr> all_generic_recognizers(const QString &language) {
    return {bic_recognizer(language), monetary_amount_recognizer(language),
            postal_code_recognizer(language)};
}

}  // namespace core::detection
