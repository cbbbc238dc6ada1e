/*
 * Checks the Italian recognizers for tax codes, VAT numbers, IBANs, number plates, addresses and
 * phones. The table rows run each recognizer alone, with its validator on or off, and compare the
 * matched span and score. The later tests run recognizers through the analyzer engine, where a
 * context word can raise a score, and check that dates, references and amounts do not come out as
 * phones at 0.5. The last test looks at the address pattern itself, as text.
 */
#include "core/detection/italian_recognizers.h"
#include "core/detection/italian_recognizers_internal.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

namespace recognizer_testing {
namespace {

namespace d = core::detection;

// The last letter is a check over the fifteen before it. In RSSMRA85T10A56NH the N replaces the 2
// of RSSMRA85T10A562S; in that odd place 2 counts 5 and N counts 20, so the sum grows by 15 and
// the check letter moves from S (18) to H (33 modulo 26 = 7).
const auto cf = [] { return d::codice_fiscale_recognizer(); };
// Without the check a match keeps the score of its pattern, 0.7, where a checked code gets 1.0.
// The same holds for the VAT number (0.5) and the IBAN (0.9).
const auto cf_unchecked = [] { return d::codice_fiscale_recognizer(false); };
// The eleventh digit is a Luhn check. For 00743110157 the odd places give 0+7+3+1+1 = 12 and the
// doubled even places 0+8+2+0+1 = 11, in all 23, so 7 completes the ten; 00743110158 fails.
const auto iva = [] { return d::partita_iva_recognizer(); };
const auto iva_unchecked = [] { return d::partita_iva_recognizer(false); };
// Matches the compact form; the same number printed in groups of four gives no result, unlike the
// Spanish IBAN recognizer, which takes both.
const auto iban = [] { return d::iban_recognizer(); };
const auto iban_unchecked = [] { return d::iban_recognizer(false); };
// Plates and addresses have no unchecked variant here, and their rows all expect the same score of
// 0.7.
const auto targa = [] { return d::targa_recognizer(); };
const auto address = [] { return d::it_address_recognizer(); };
const auto phone = [] { return d::it_phone_recognizer(); };
// For phones the check can drop a match but does not raise it: a valid "333 1234567" and the
// unchecked "0000 1234567" both score 0.65.
const auto phone_unchecked = [] { return d::it_phone_recognizer(false); };

constexpr char CF[] = "IT_CODICE_FISCALE";
constexpr char IVA[] = "IT_PARTITA_IVA";
constexpr char IBAN[] = "IT_IBAN";
constexpr char TARGA[] = "IT_TARGA";
constexpr char ADDRESS[] = "IT_ADDRESS";
constexpr char PHONE[] = "IT_PHONE";

// The phone rows depend on how the number is written: 0.85 with an international prefix, 0.65 in
// national groups, 0.4 for a landline in one run. When patterns overlap, one result is expected:
// "0039 333 1234567" also contains a mobile number, yet the longer match at 0.85 is the one
// reported. In "1+39 333 1234567" the digit before the plus keeps the prefix out, so the match
// shrinks to the national number.
const Case kCases[] = {
    {"cf_valid", cf, "cf RSSMRA85T10A562S.", {{CF, "RSSMRA85T10A562S", 1.0}}},
    {"cf_lower_case_checked_in_capitals", cf, "rssmra85t10a562s", {{CF, "rssmra85t10a562s", 1.0}}},
    {"cf_omocodia_letters", cf, "RSSMRA85T10A56NH", {{CF, "RSSMRA85T10A56NH", 1.0}}},
    {"cf_wrong_check_letter", cf, "RSSMRA85T10A562A", {}},
    {"cf_wrong_check_letter_unchecked",
     cf_unchecked,
     "RSSMRA85T10A562A",
     {{CF, "RSSMRA85T10A562A", 0.7}}},
    {"cf_impossible_date", cf, "RSSMRA85T35A562S", {}},
    {"cf_inside_a_word", cf, "XRSSMRA85T10A562S", {}},
    {"iva_valid", iva, "P.IVA 00743110157", {{IVA, "00743110157", 1.0}}},
    {"iva_with_prefix_matched_whole", iva, "IT00743110157", {{IVA, "IT00743110157", 1.0}}},
    {"iva_wrong_check_digit", iva, "00743110158", {}},
    {"iva_wrong_check_digit_unchecked", iva_unchecked, "00743110158", {{IVA, "00743110158", 0.5}}},
    {"iva_inside_longer_digits", iva, "1007431101570", {}},
    {"iva_after_letters", iva, "X00743110157", {}},
    {"iban_valid",
     iban,
     "IBAN IT60X0542811101000000123456",
     {{IBAN, "IT60X0542811101000000123456", 1.0}}},
    {"iban_wrong_check_digits", iban, "IT61X0542811101000000123456", {}},
    {"iban_wrong_check_digits_unchecked",
     iban_unchecked,
     "IT61X0542811101000000123456",
     {{IBAN, "IT61X0542811101000000123456", 0.9}}},
    {"iban_in_groups_not_matched", iban, "IT60 X054 2811 1010 0000 0123 456", {}},
    {"targa_spaced", targa, "AB 123 CD", {{TARGA, "AB 123 CD", 0.7}}},
    {"targa_lower_compact", targa, "ab123cd", {{TARGA, "ab123cd", 0.7}}},
    {"targa_two_blanks", targa, "AB  123 CD", {}},
    {"targa_inside_a_word", targa, "XAB123CD", {}},
    {"address_simple", address, "abito in Via Roma 12.", {{ADDRESS, "Via Roma 12", 0.7}}},
    {"address_comma_and_slash",
     address,
     "via dei Mille, 10/B",
     {{ADDRESS, "via dei Mille, 10/B", 0.7}}},
    {"address_abbreviated_type",
     address,
     "P.zza Garibaldi 5b",
     {{ADDRESS, "P.zza Garibaldi 5b", 0.7}}},
    {"address_accented_name",
     address,
     "Viale Nicolò Tommaseo 3",
     {{ADDRESS, "Viale Nicolò Tommaseo 3", 0.7}}},
    {"address_without_number", address, "Piazza San Marco", {}},
    {"address_six_words", address, "Via Uno Due Tre Quattro Cinque Sei 12", {}},
    {"phone_intl_wins_over_nested_mobile",
     phone,
     "0039 333 1234567",
     {{PHONE, "0039 333 1234567", 0.85}}},
    // The prefix belongs to the number after a blank too: without it the replacement left
    // "+39 " in the text and the alias brought its own.
    {"phone_plus_after_blank", phone, "Tel. +39 333 1234567", {{PHONE, "+39 333 1234567", 0.85}}},
    {"phone_plus_after_word", phone, "tel+39 333 1234567", {{PHONE, "+39 333 1234567", 0.85}}},
    {"phone_plus_after_digit", phone, "1+39 333 1234567", {{PHONE, "333 1234567", 0.65}}},
    {"phone_mobile_dotted", phone, "333.123.4567", {{PHONE, "333.123.4567", 0.65}}},
    {"phone_mobile_slash", phone, "333/1234567", {{PHONE, "333/1234567", 0.65}}},
    // Landlines in their usual groupings score as mobiles do; written as one run of digits a
    // landline is a protocol or customer number as often as a phone, and needs a context word.
    {"phone_landline_compact", phone, "021234567", {{PHONE, "021234567", 0.4}}},
    {"phone_landline", phone, "02 1234567", {{PHONE, "02 1234567", 0.65}}},
    {"phone_area_code_and_eight_digits", phone, "02 12345678", {{PHONE, "02 12345678", 0.65}}},
    {"phone_landline_two_groups", phone, "02 1234 5678", {{PHONE, "02 1234 5678", 0.65}}},
    {"phone_landline_three_digit_area", phone, "011 561 8923", {{PHONE, "011 561 8923", 0.65}}},
    {"phone_landline_dotted", phone, "06.9856.4345", {{PHONE, "06.9856.4345", 0.65}}},
    {"phone_landline_hyphens", phone, "02-1234-5678", {{PHONE, "02-1234-5678", 0.65}}},
    {"phone_landline_slash", phone, "fax 030/1234567", {{PHONE, "030/1234567", 0.65}}},
    {"phone_landline_pairs", phone, "0471 12 34 56", {{PHONE, "0471 12 34 56", 0.65}}},
    {"phone_landline_intl", phone, "+39 011 561 8923", {{PHONE, "+39 011 561 8923", 0.85}}},
    {"phone_landline_intl_four_digit_area",
     phone,
     "+39 0471 123456",
     {{PHONE, "+39 0471 123456", 0.85}}},
    {"phone_landline_double_zero", phone, "0039 06 9856 4345", {{PHONE, "0039 06 9856 4345", 0.85}}},
    {"phone_not_in_numbering_plan", phone, "0000 1234567", {}},
    {"phone_not_in_numbering_plan_unchecked",
     phone_unchecked,
     "0000 1234567",
     {{PHONE, "0000 1234567", 0.65}}},
    {"phone_after_emoji", phone, "😀 333 1234567", {{PHONE, "333 1234567", 0.65}}},
};

// The prefix keeps these tests apart from the other instantiations of the same table test.
INSTANTIATE_TEST_SUITE_P(ItalianRecognizer, RecognizerTable, testing::ValuesIn(kCases), case_label);

TEST(ItalianRecognizers, ListOrderAndLanguage) {
    EXPECT_EQ(entities_for(d::all_italian_recognizers(), "it"),
              QStringList({CF, IVA, IBAN, TARGA, ADDRESS, PHONE}));
    // This is a different factory from the iban_recognizer used in the table, checked by the name
    // of its first pattern; front() needs the pattern list not to be empty.
    EXPECT_EQ(d::iban_it_recognizer()->patterns().front().name(), "iban_it_pattern");
}

// A context word adds 0.35: 0.4 becomes 0.75, 0.5 becomes 0.85, and 0.7 would become 1.05 but is
// cut to 1.0. The tax code and VAT cases use unchecked recognizers, since their wrong check
// characters would otherwise drop them, and pass no threshold, so any further result would show up
// as well.
TEST(ItalianRecognizers, ContextWordsLiftWeakMatchesOverTheThreshold) {
    // A valid landline written as one run (0.4) needs a context word before it; after it does
    // not count.
    EXPECT_EQ(analyzed({d::it_phone_recognizer()}, "it", "Tel 021234567", 0.5),
              (std::vector<Found>{{PHONE, "021234567", 0.75}}));
    EXPECT_EQ(analyzed({d::it_phone_recognizer()}, "it", "021234567 tel", 0.5),
              std::vector<Found>{});
    // An unchecked tax code (0.7) rises by 0.35 to the cap.
    EXPECT_EQ(analyzed({d::codice_fiscale_recognizer(false)}, "it", "Codice: RSSMRA85T10A562A"),
              (std::vector<Found>{{CF, "RSSMRA85T10A562A", 1.0}}));
    // "partita iva" never fits a one-word lemma; the entry "iva" does.
    EXPECT_EQ(analyzed({d::partita_iva_recognizer(false)}, "it", "la partita iva 00743110158"),
              (std::vector<Found>{{IVA, "00743110158", 0.85}}));
}

// The texts run through the engine, so the words before the numbers must not lift a match either.
// A date such as 01.02.1979 begins with 0 and has dotted groups, much like the landline
// 06.9856.4345 in the table, so a looser grouping in the phone patterns is likely to show here
// first.
TEST(ItalianRecognizers, NumbersThatAreNotPhonesAreNotReported) {
    // Each is a valid number of the Italian plan when read as one (the plan accepts almost any
    // run of six or more digits that starts with 0), so only its shape keeps it out.
    for (const char *text :
         {"Nata il 01.02.1979.", "il 03/04/2024", "entro il 05-06-2024", "il 05-06-2024 2024 pezzi", "Rif. 12345",
          "Fattura 2024/118", "pratica n. 0123/2024", "CAP 00184 Roma", "orario 08.30-12.30",
          "Totale € 1.234,56", "prot. 0012345", "IBAN IT60 X054 2811 1010 0000 0123 456"}) {
        EXPECT_EQ(analyzed({d::it_phone_recognizer()}, "it", text, 0.5), std::vector<Found>{})
            << text;
    }
}

TEST(ItalianRecognizers, AddressPatternIsBuiltFromTheStreetTypes) {
    // The doubled backslash leaves an escaped dot in the pattern, so the abbreviation matches a
    // real full stop and not any character.
    EXPECT_TRUE(d::STREET_TYPES().startsWith("(?:Via|Viale|V\\.le|"));
    EXPECT_TRUE(d::STREET_TYPES().endsWith("|Vico|Str\\.)"));
    // Bars separate the alternatives, so 27 of them make 28 street types as long as no type
    // contains a bar itself. Adding or removing a type means changing this number.
    EXPECT_EQ(d::STREET_TYPES().count('|'), 27);
    // The types must stay inside their (?:...) group: without it the alternation would split the
    // whole pattern, and a bare "Viale" would match with no name or number after it.
    EXPECT_TRUE(d::IT_ADDRESS_PATTERN().startsWith("\\b" + d::STREET_TYPES() + "\\s+"));
}

}  // namespace
}  // namespace recognizer_testing
