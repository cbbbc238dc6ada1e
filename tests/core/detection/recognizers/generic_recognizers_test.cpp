/*
 * Checks the bank code, amount, postal code and Italian payment recognizers in two ways. The table
 * rows go through the harness's table test, which runs one recognizer alone and compares its score
 * with no context word applied. The tests of context words go through the analyzer engine at a
 * threshold of 0.5, so a word before a match can lift its score and weak matches drop out. A
 * change to a weak score such as 0.3 or 0.4 therefore has to be followed in both places.
 */
#include "core/detection/generic_recognizers.h"
#include "core/detection/it_payment_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

namespace recognizer_testing {
namespace {

namespace d = core::detection;

// Each factory is a lambda, so its recognizer is built when the row runs and not while the table
// is initialised. It also binds the arguments, because a row calls its factory with none.
const auto bic_it = [] { return d::bic_recognizer("it"); };
const auto bic_en = [] { return d::bic_recognizer("en"); };
// The false switches off the country check but not the stop words: ABCDXQFF, with XQ as its fifth
// and sixth letters, is reported, while POPOLAZIONE is still dropped.
const auto bic_unchecked = [] { return d::bic_recognizer("it", false); };
const auto money = [] { return d::monetary_amount_recognizer("it"); };
const auto postal = [] { return d::postal_code_recognizer("it"); };
const auto iuv = [] { return d::iuv_recognizer(); };
const auto iur = [] { return d::iur_recognizer(); };
const auto payment_code = [] { return d::payment_code_recognizer(); };

constexpr char BIC[] = "BIC_CODE";
constexpr char MONEY[] = "MONETARY_AMOUNT";
constexpr char POSTAL[] = "POSTAL_CODE_5";
constexpr char IUV[] = "IT_IUV";
constexpr char IUR[] = "IT_IUR";
constexpr char PAYMENT[] = "IT_PAYMENT_CODE";
constexpr char k14[] = "12345678901234";
// A QString and not a char array, because one test builds "IUV " + digits_20(), and + does not
// join two C strings. The static inside the function is built on first use, which is here the
// initialisation of the table.
const QString &digits_20() {
    static const QString value = QStringLiteral("12345678901234567890");
    return value;
}
constexpr char k32[] = "12345678901234567890123456789012";
// Longer than an IUV or an IUR: the rows expect no match at all, so a recognizer that took the
// first 20 or 32 digits of the run would fail.
constexpr char k36[] = "123456789012345678901234567890123456";

// Expected texts are the exact matched span, so the rows also fix where a match begins and ends:
// "UNCRITMMXXX." loses its full stop and "€ 1.234,56" keeps its sign and blank. BCITITOM differs
// from the accepted BCITITMM in its seventh letter, the O, which alone rules it out.
const Case kCases[] = {
    {"bic_eleven", bic_it, "BIC: UNCRITMMXXX.", {{BIC, "UNCRITMMXXX", 1.0}}},
    {"bic_eight_with_digits", bic_it, "DEUTDEFF500", {{BIC, "DEUTDEFF500", 1.0}}},
    {"bic_lower_case_not_matched", bic_it, "bcititmm", {}},
    {"bic_location_o_not_matched", bic_it, "BCITITOM", {}},
    {"bic_stop_word_of_its_language", bic_it, "BONIFICO", {}},
    // Not a stop word of English, but an Italian word: kept at the weak score, which only a
    // context word lifts over the threshold (it was reported at 1.0).
    {"bic_word_of_another_language", bic_en, "BONIFICO", {{BIC, "BONIFICO", 0.4}}},
    {"bic_real_codes_without_context",
     bic_en,
     "DEUTDEFF BNPAFRPP CAIXESBB",
     {{BIC, "DEUTDEFF", 1.0}, {BIC, "BNPAFRPP", 1.0}, {BIC, "CAIXESBB", 1.0}}},
    {"bic_no_country", bic_it, "ABCDXQFF", {}},
    {"bic_no_country_unchecked", bic_unchecked, "ABCDXQFF", {{BIC, "ABCDXQFF", 1.0}}},
    {"bic_stop_word_unchecked", bic_unchecked, "POPOLAZIONE", {}},
    {"money_sign_first", money, "€ 1.234,56", {{MONEY, "€ 1.234,56", 0.85}}},
    {"money_sign_after", money, "1.234,56 €", {{MONEY, "1.234,56 €", 0.85}}},
    {"money_code_lower_case", money, "100 eur", {{MONEY, "100 eur", 0.85}}},
    {"money_dollars", money, "$1,000.00", {{MONEY, "$1,000.00", 0.85}}},
    {"money_decimal_comma", money, "12,5€", {{MONEY, "12,5€", 0.85}}},
    {"money_code_before_amount", money, "EUR 100", {}},
    {"money_inside_long_number", money, "1234567 EUR", {{MONEY, "567 EUR", 0.85}}},
    {"money_sign_then_long_number", money, "€1234", {{MONEY, "€123", 0.85}}},
    {"postal_code", postal, "20121 Milano", {{POSTAL, "20121", 0.3}}},
    {"postal_code_leading_zero", postal, "00184", {{POSTAL, "00184", 0.3}}},
    {"postal_code_six_digits", postal, "201210", {}},
    {"postal_code_four_digits", postal, "2012", {}},
    {"iuv_fourteen_digits", iuv, k14, {}},
    {"iuv_twenty_digits", iuv, digits_20(), {{IUV, digits_20(), 0.4}}},
    {"iuv_thirty_six_digits", iuv, k36, {}},
    {"iur_thirty_two_digits", iur, k32, {{IUR, k32, 0.5}}},
    {"iur_hex_mixed_case",
     iur,
     "a1B2c3D4e5F6a7B8c9D0e1F2a3B4c5D6",
     {{IUR, "a1B2c3D4e5F6a7B8c9D0e1F2a3B4c5D6", 0.5}}},
    {"iur_thirty_six_digits", iur, k36, {}},
    {"payment_code_eighteen_digits",
     payment_code,
     "123456789012345678",
     {{PAYMENT, "123456789012345678", 0.4}}},
    {"payment_code_twenty_digits", payment_code, digits_20(), {}},
};

// RecognizerTable is instantiated in several test files, so the prefix must differ in each. The
// row labels become test names and must be unique within the table.
INSTANTIATE_TEST_SUITE_P(GenericRecognizer, RecognizerTable, testing::ValuesIn(kCases), case_label);

// Headings and names written in capitals whose fifth and sixth letters are a country code were
// reported as bank codes at 1.0: "CLAIMANT SIGNATURE" became "[BIC_CODE_2] SIGNATURE".
TEST(GenericRecognizers, CapitalisedWordsAreNoBankCodesWithoutAContextWord) {
    // In CLAIMANT the fifth and sixth letters are MA, in RECHNUNG NU and in DECLARATION AR, all
    // country codes, so the country check alone cannot reject these words.
    const std::pair<const char *, const char *> headings[] = {
        {"it", "VERBALE DI SOPRALLUOGO"}, {"it", "RICEVUTA DI PAGAMENTO - ALLEGATO B"},
        {"it", "COGNOME: FERRARIS  NOME: GIOVANNI"}, {"en", "CLAIMANT SIGNATURE"},
        {"en", "DECLARATION"},           {"en", "BENEFICIARY CUSTOMER DOCUMENT"},
        {"de", "RECHNUNG"},              {"de", "BESTATIGUNG DER ANSCHRIFT"},
        {"fr", "ATTESTATION DE DOMICILE"}, {"fr", "DECLARATION DE SINISTRE"},
        {"es", "COMPROBANTE DEL SOLICITANTE"}, {"es", "FECHA DE VENCIMIENTO"},
    };
    for (const auto &[language, heading] : headings) {
        // An empty result here means nothing at 0.5 or above; a word may still match at the weak
        // score of 0.4.
        EXPECT_EQ(analyzed({d::bic_recognizer(language)}, language, heading, 0.5),
                  std::vector<Found>{})
            << heading;
    }
    // Real codes need no context word; a word needs one, as any weak match does.
    EXPECT_EQ(analyzed({d::bic_recognizer("it")}, "it", "VERBALE: UNCRITMMXXX, BCITITMM", 0.5),
              (std::vector<Found>{{BIC, "UNCRITMMXXX", 1.0}, {BIC, "BCITITMM", 1.0}}));
    // HOSPITAL has IT in the country place and scores 0.4; SWIFT before it adds 0.35, which gives
    // 0.75. SWIFT itself has five letters, too few for a code.
    EXPECT_EQ(analyzed({d::bic_recognizer("en")}, "en", "SWIFT HOSPITAL", 0.5),
              (std::vector<Found>{{BIC, "HOSPITAL", 0.75}}));
}

TEST(GenericRecognizers, BuiltForTheGivenLanguageInListOrder) {
    // The helper also checks that each recognizer serves "de", so a factory that ignored its
    // language argument would fail here.
    EXPECT_EQ(entities_for(d::all_generic_recognizers("de"), "de"),
              QStringList({BIC, MONEY, POSTAL}));
    EXPECT_EQ(entities_for(d::all_it_payment_recognizers(), "it"),
              QStringList({IUV, IUR, PAYMENT}));
}

TEST(GenericRecognizers, WeakPatternsNeedAContextWordBefore) {
    // Both lists run together, so the expectations below also show that no other recognizer of the
    // two lists reports the same digits at 0.5 or above.
    const auto it_all = [] {
        std::vector<d::RecognizerPtr> all = d::all_generic_recognizers("it");
        for (auto &r : d::all_it_payment_recognizers()) all.push_back(r);
        return all;
    };
    // 0.3 plus 0.35 for the context word CAP gives 0.65; without the word, 0.3 stays under the
    // threshold.
    EXPECT_EQ(analyzed(it_all(), "it", "CAP 20121", 0.5),
              (std::vector<Found>{{POSTAL, "20121", 0.65}}));
    EXPECT_EQ(analyzed(it_all(), "it", "20121", 0.5), std::vector<Found>{});
    EXPECT_EQ(analyzed(it_all(), "it", "IUV " + digits_20(), 0.5),
              (std::vector<Found>{{IUV, digits_20(), 0.75}}));
    EXPECT_EQ(analyzed(it_all(), "it", digits_20(), 0.5), std::vector<Found>{});
    // Sixteen to eighteen digits are both an IUV and a payment code; both are reported.
    EXPECT_EQ(analyzed(it_all(), "it", "pagoPA 123456789012345678", 0.5),
              (std::vector<Found>{{PAYMENT, "123456789012345678", 0.75}}));
    // An IUR needs no context word: its score of 0.5 equals the threshold, and a result at the
    // threshold is kept.
    EXPECT_EQ(analyzed(it_all(), "it", k32, 0.5), (std::vector<Found>{{IUR, k32, 0.5}}));
}

}  // namespace
}  // namespace recognizer_testing
