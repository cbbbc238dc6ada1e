/*
 * Runs the recognizers for US and UK identifiers over short texts, first one by one from a table
 * and then together as a list. A table row holds a test name, the factory, the text and the
 * expected findings with their scores. The joint test covers what single rows cannot: several
 * recognizers claiming the same digits, the score threshold, and the effect of a context word.
 */
#include "core/detection/english_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

namespace recognizer_testing {
namespace {

namespace d = core::detection;

constexpr char SSN[] = "US_SSN";
constexpr char DL[] = "US_DRIVER_LICENSE";
constexpr char ROUTING[] = "US_BANK_ROUTING";
constexpr char EIN[] = "US_EIN";
constexpr char NINO[] = "UK_NINO";
constexpr char VAT[] = "UK_VAT";
constexpr char UTR[] = "UK_UTR";

// An empty list of findings means the text must give nothing. The rejected lengths guard the edges
// of a match: "0210000210" has ten digits, and a routing number must not be cut out of the first
// nine. Accepted texts come back as written, with their blanks, hyphens and lower case.
const Case kCases[] = {
    {"ssn_both_hyphens", d::ssn_recognizer, "SSN 123-45-6789.", {{SSN, "123-45-6789", 1.0}}},
    {"ssn_one_hyphen", d::ssn_recognizer, "123-456789", {{SSN, "123-456789", 1.0}}},
    {"ssn_compact", d::ssn_recognizer, "123456789", {{SSN, "123456789", 1.0}}},
    {"ssn_seven_digits_rejected", d::ssn_recognizer, "1234567", {}},
    {"ssn_area_000_not_matched", d::ssn_recognizer, "000-12-3456", {}},
    {"ssn_area_666_not_matched", d::ssn_recognizer, "666-12-3456", {}},
    {"ssn_group_and_serial_zero", d::ssn_recognizer, "123-00-0000", {}},
    {"ssn_group_zero_only", d::ssn_recognizer, "123-00-1234", {{SSN, "123-00-1234", 1.0}}},
    {"ssn_serial_zero_only", d::ssn_recognizer, "123-45-0000", {{SSN, "123-45-0000", 1.0}}},
    {"licence_one_letter", d::us_driver_license_recognizer, "A1234567", {{DL, "A1234567", 0.6}}},
    {"licence_lower_case", d::us_driver_license_recognizer, "ab12345", {{DL, "ab12345", 0.6}}},
    {"licence_three_letters", d::us_driver_license_recognizer, "ABC12345", {}},
    {"licence_nine_digits", d::us_driver_license_recognizer, "A123456789", {}},
    {"routing_nine_digits", d::bank_routing_recognizer, "021000021", {{ROUTING, "021000021", 1.0}}},
    {"routing_ten_digits", d::bank_routing_recognizer, "0210000210", {}},
    {"ein", d::us_ein_recognizer, "12-3456789", {{EIN, "12-3456789", 0.7}}},
    {"ein_without_hyphen", d::us_ein_recognizer, "123456789", {}},
    {"nino_spaced", d::uk_nino_recognizer, "AB 12 34 56 C", {{NINO, "AB 12 34 56 C", 0.75}}},
    {"nino_lower_compact", d::uk_nino_recognizer, "ab123456c", {{NINO, "ab123456c", 0.75}}},
    {"nino_first_letter_d", d::uk_nino_recognizer, "DA123456C", {}},
    {"nino_second_letter_o", d::uk_nino_recognizer, "AO123456C", {}},
    {"vat_nine_digits_grouped",
     d::uk_vat_recognizer,
     "GB 123 4567 89",
     {{VAT, "GB 123 4567 89", 0.75}}},
    {"vat_twelve_digits", d::uk_vat_recognizer, "GB123456789012", {{VAT, "GB123456789012", 0.75}}},
    {"utr", d::uk_utr_recognizer, "1234567890", {{UTR, "1234567890", 0.3}}},
};

// Turns each row into a test of its own, with case_label supplying the name, so one failing row
// does not hide the others.
INSTANTIATE_TEST_SUITE_P(EnglishRecognizer, RecognizerTable, testing::ValuesIn(kCases), case_label);

TEST(EnglishRecognizers, ListOrderAndSharedSpans) {
    EXPECT_EQ(entities_for(d::all_english_recognizers(), "en"),
              QStringList({SSN, DL, ROUTING, EIN, NINO, VAT, UTR}));
    // Nine bare digits are both a social security and a routing number.
    EXPECT_EQ(analyzed(d::all_english_recognizers(), "en", "123456789", 0.5),
              (std::vector<Found>{{ROUTING, "123456789", 1.0}, {SSN, "123456789", 1.0}}));
    // Ten digits stay below the threshold unless a context word comes first.
    EXPECT_EQ(analyzed(d::all_english_recognizers(), "en", "1234567890", 0.5),
              std::vector<Found>{});
    // The bare pattern scores 0.3, below the threshold of 0.5. The context word adds 0.35, which
    // gives 0.65 and lets it through.
    EXPECT_EQ(analyzed(d::all_english_recognizers(), "en", "UTR: 1234567890", 0.5),
              (std::vector<Found>{{UTR, "1234567890", 0.65}}));
}

}  // namespace
}  // namespace recognizer_testing
