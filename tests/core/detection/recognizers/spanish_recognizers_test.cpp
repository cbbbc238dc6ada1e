/*
 * Checks the Spanish recognizers for identity numbers, company numbers and IBANs. The table rows
 * run each one alone and show which of them test a control character and which accept any letter
 * that fits the pattern. The last test runs the whole list through the analyzer engine and shows
 * that two entities may claim the same text, both being reported.
 */
#include "core/detection/spanish_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

namespace recognizer_testing {
namespace {

namespace d = core::detection;

// These two take an optional flag, and a function passed by name loses its default arguments,
// hence the lambdas; the NIE, NIF and IBAN factories go into the rows directly.
const auto cif = [] { return d::es_cif_recognizer(); };
const auto cif_unchecked = [] { return d::es_cif_recognizer(false); };
const auto dni = [] { return d::es_dni_recognizer(); };
const auto dni_unchecked = [] { return d::es_dni_recognizer(false); };

constexpr char NIE[] = "ES_NIE";
constexpr char NIF[] = "ES_NIF";
constexpr char IBAN[] = "ES_IBAN";
constexpr char CIF[] = "ES_CIF";
constexpr char DNI[] = "ES_DNI";

// For A58431545 the even places give 8+3+5 = 16 and the doubled odd ones 1+8+2+8 = 19, in all 35,
// so the control is 5, or E as the fifth letter. For the DNI, 12345678 modulo 23 is 14, which
// stands for Z. NIE and NIF rows reach 1.0 with any capital letter.
const Case kCases[] = {
    {"nie_any_letter", d::nie_recognizer, "X1234567A", {{NIE, "X1234567A", 1.0}}},
    {"nie_lower_case", d::nie_recognizer, "x1234567a", {}},
    {"nie_eight_digits_never", d::nie_recognizer, "12345678Z", {}},
    {"nif_any_letter", d::nif_recognizer, "12345678A", {{NIF, "12345678A", 1.0}}},
    {"nif_lower_case", d::nif_recognizer, "12345678z", {}},
    // The full 24 characters, compact and in the printed groups of four.
    {"iban_compact",
     d::iban_es_recognizer,
     "ES9121000418450200051332",
     {{IBAN, "ES9121000418450200051332", 1.0}}},
    {"iban_grouped",
     d::iban_es_recognizer,
     "ES91 2100 0418 4502 0005 1332",
     {{IBAN, "ES91 2100 0418 4502 0005 1332", 1.0}}},
    {"iban_lower_case_rejected", d::iban_es_recognizer, "es9121000418450200051332", {}},
    {"iban_twenty_one_characters", d::iban_es_recognizer, "ES9121000418450200051", {}},
    {"cif_digit_control", cif, "A58431545", {{CIF, "A58431545", 1.0}}},
    {"cif_letter_control", cif, "A5843154E", {{CIF, "A5843154E", 1.0}}},
    {"cif_wrong_control", cif, "A58431548", {}},
    {"cif_wrong_control_unchecked", cif_unchecked, "A58431548", {{CIF, "A58431548", 0.85}}},
    {"cif_letter_outside_set", cif, "K58431545", {}},
    {"dni_valid", dni, "12345678Z", {{DNI, "12345678Z", 1.0}}},
    {"dni_lower_case_valid", dni, "12345678z", {{DNI, "12345678z", 1.0}}},
    {"dni_wrong_letter", dni, "12345678A", {}},
    {"dni_wrong_letter_unchecked", dni_unchecked, "12345678A", {{DNI, "12345678A", 0.85}}},
};

INSTANTIATE_TEST_SUITE_P(SpanishRecognizer, RecognizerTable, testing::ValuesIn(kCases), case_label);

// The order of the list and the order of results differ: NIF precedes DNI in the list, but results
// at the same start are sorted by entity name.
TEST(SpanishRecognizers, ListOrderAndOverlaps) {
    EXPECT_EQ(entities_for(d::all_spanish_recognizers(), "es"),
              QStringList({NIE, NIF, IBAN, CIF, DNI}));
    // Eight digits and the right letter: a NIF and a DNI, never a NIE.
    EXPECT_EQ(analyzed(d::all_spanish_recognizers(), "es", "12345678Z", 0.5),
              (std::vector<Found>{{DNI, "12345678Z", 1.0}, {NIF, "12345678Z", 1.0}}));
    // A validated finding stays at 1.0 with a context word.
    EXPECT_EQ(analyzed({d::es_dni_recognizer()}, "es", "DNI 12345678Z", 0.5),
              (std::vector<Found>{{DNI, "12345678Z", 1.0}}));
}

}  // namespace
}  // namespace recognizer_testing
