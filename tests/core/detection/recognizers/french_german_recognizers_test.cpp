/*
 * Runs the recognizers for French and German identifiers over a table of short texts and then
 * checks the order of the two national lists. Rows come in groups per identifier: accepted
 * spellings, compact and spaced, beside near misses in length, letter case or check digits. The
 * two VAT recognizers appear in two forms, with and without their check, so that the same number
 * can be shown to pass in one and fail in the other.
 */
#include "core/detection/french_recognizers.h"
#include "core/detection/german_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

namespace recognizer_testing {
namespace {

namespace d = core::detection;

// The factory takes a flag with a default value, and a default is lost when a function is used
// through a pointer. The lambdas give the table callables without arguments.
const auto tva = [] { return d::fr_tva_recognizer(); };
// Passing false turns the check off: a number of the right shape is then reported with 0.85,
// whether or not its key fits. With the check on it gets 1.0 or is dropped.
const auto tva_unchecked = [] { return d::fr_tva_recognizer(false); };
const auto ustid = [] { return d::de_ust_idnr_recognizer(); };
const auto ustid_unchecked = [] { return d::de_ust_idnr_recognizer(false); };

constexpr char NIR[] = "FR_NIR";
constexpr char SIRET[] = "FR_SIRET";
constexpr char FR_IBAN[] = "FR_IBAN";
constexpr char TVA[] = "FR_TVA";
// Compared as a string with the type that the recognizer reports, so the spelling here must stay
// the same as there.
constexpr char PST[] = "DE_PERSONALSTEUERNNUMMER";
constexpr char DE_IBAN[] = "DE_IBAN";
constexpr char KREDITOR[] = "DE_KREDITOR_ID";
constexpr char USTID[] = "DE_USTIDNR";

// For the French VAT rows, 303265045 leaves 74 when divided by 97, and (12 + 3 * 74) mod 97 = 40.
// So "FR40..." passes and "FR41..." fails. Blanks are ignored for the check but stay in the
// finding. For the German rows, the first eight digits of 136695976 give the check digit 6, so the
// same number ending in 5 is rejected. The IBAN and creditor rows with too few or too many
// characters show that no shorter match is taken from a longer run.
const Case kCases[] = {
    {"nir_compact", d::nir_recognizer, "185057800608436", {{NIR, "185057800608436", 1.0}}},
    {"nir_grouped",
     d::nir_recognizer,
     "1 85 05 78 006 084 36",
     {{NIR, "1 85 05 78 006 084 36", 1.0}}},
    {"nir_one_repeated_digit", d::nir_recognizer, "111111111111111", {}},
    {"nir_with_a_letter", d::nir_recognizer, "1850578006A8436", {}},
    {"siret_compact", d::siret_recognizer, "73282932000074", {{SIRET, "73282932000074", 1.0}}},
    {"siret_grouped",
     d::siret_recognizer,
     "732 829 320 00074",
     {{SIRET, "732 829 320 00074", 1.0}}},
    {"siret_nine_digits", d::siret_recognizer, "732829320", {}},
    // The full 27 characters, compact and in the printed groups of four.
    {"fr_iban_compact",
     d::iban_fr_recognizer,
     "FR7630006000011234567890189",
     {{FR_IBAN, "FR7630006000011234567890189", 1.0}}},
    {"fr_iban_grouped",
     d::iban_fr_recognizer,
     "IBAN FR76 3000 6000 0112 3456 7890 189.",
     {{FR_IBAN, "FR76 3000 6000 0112 3456 7890 189", 1.0}}},
    {"fr_iban_lower_case_rejected", d::iban_fr_recognizer, "fr7630006000011234567890189", {}},
    {"fr_iban_twenty_five_characters", d::iban_fr_recognizer, "FR76300060000112345678901", {}},
    {"fr_iban_twenty_eight_characters", d::iban_fr_recognizer, "FR76300060000112345678901890", {}},
    {"tva_valid", tva, "FR40303265045", {{TVA, "FR40303265045", 1.0}}},
    {"tva_blanks_removed_for_check", tva, "FR 40 303265045", {{TVA, "FR 40 303265045", 1.0}}},
    {"tva_letter_key", tva, "FR0H303265045", {{TVA, "FR0H303265045", 1.0}}},
    {"tva_wrong_key", tva, "FR41303265045", {}},
    {"tva_wrong_key_unchecked", tva_unchecked, "FR41303265045", {{TVA, "FR41303265045", 0.85}}},
    {"tva_letter_o_in_key", tva, "FR0O303265045", {}},
    {"pst_compact",
     d::personalsteuernnummer_recognizer,
     "65929970489",
     {{PST, "65929970489", 1.0}}},
    {"pst_grouped",
     d::personalsteuernnummer_recognizer,
     "65 92 99 70 489",
     {{PST, "65 92 99 70 489", 1.0}}},
    {"pst_one_repeated_digit", d::personalsteuernnummer_recognizer, "33333333333", {}},
    {"pst_grouped_2_3_3_3", d::personalsteuernnummer_recognizer, "65 929 970 489", {}},
    {"de_iban_compact",
     d::iban_de_recognizer,
     "DE89370400440532013000",
     {{DE_IBAN, "DE89370400440532013000", 1.0}}},
    {"de_iban_grouped",
     d::iban_de_recognizer,
     "DE89 3704 0044 0532 0130 00",
     {{DE_IBAN, "DE89 3704 0044 0532 0130 00", 1.0}}},
    {"de_iban_any_check_digits",
     d::iban_de_recognizer,
     "DE00370400440532013000",
     {{DE_IBAN, "DE00370400440532013000", 1.0}}},
    {"de_iban_lower_case_rejected", d::iban_de_recognizer, "de89370400440532013000", {}},
    // The full 18 characters: DE, check digits, business code and eleven digits.
    {"kreditor_compact",
     d::kreditor_id_recognizer,
     "DE98ZZZ09999999999",
     {{KREDITOR, "DE98ZZZ09999999999", 1.0}}},
    {"kreditor_spaced",
     d::kreditor_id_recognizer,
     "DE98 ZZZ 09999999999",
     {{KREDITOR, "DE98 ZZZ 09999999999", 1.0}}},
    {"kreditor_lower_case_rejected", d::kreditor_id_recognizer, "DE98zzz09999999999", {}},
    {"kreditor_ten_digits", d::kreditor_id_recognizer, "DE98ZZZ0999999999", {}},
    {"kreditor_twelve_digits", d::kreditor_id_recognizer, "DE98ZZZ099999999999", {}},
    {"ustid_valid", ustid, "DE136695976", {{USTID, "DE136695976", 1.0}}},
    {"ustid_blank_removed_for_check", ustid, "DE 136695976", {{USTID, "DE 136695976", 1.0}}},
    {"ustid_wrong_check_digit", ustid, "DE136695975", {}},
    {"ustid_leading_zero", ustid, "DE036695976", {}},
    {"ustid_wrong_check_digit_unchecked",
     ustid_unchecked,
     "DE136695975",
     {{USTID, "DE136695975", 0.85}}},
};

// The prefix keeps these rows apart from the English ones, which instantiate the same
// RecognizerTable suite.
INSTANTIATE_TEST_SUITE_P(FrenchGermanRecognizer, RecognizerTable, testing::ValuesIn(kCases),
                         case_label);

// These lists hold the national recognizers alone; the shared types are added when recognizers are
// selected by language code. Order counts, because the selection test expects the same sequence.
TEST(FrenchGermanRecognizers, ListOrderAndLanguage) {
    EXPECT_EQ(entities_for(d::all_french_recognizers(), "fr"),
              QStringList({NIR, SIRET, FR_IBAN, TVA}));
    EXPECT_EQ(entities_for(d::all_german_recognizers(), "de"),
              QStringList({PST, DE_IBAN, KREDITOR, USTID}));
}

}  // namespace
}  // namespace recognizer_testing
