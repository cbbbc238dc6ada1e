// The check characters that the generator appends, against published example identifiers, each
// split into its payload and its check characters.

#include "stdnum/checksums.h"
#include "stdnum/es_dni.h"
#include "stdnum/es_nie.h"
#include "stdnum/it_codicefiscale.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckDigits, MatchPublishedIdentifiers) {
    // Doubling every second digit from the right, and taking 9 off results above 9, gives a sum of
    // 67; 3 brings it to 70.
    EXPECT_EQ(stdnum::luhn_check_digit("7992739871"), u'3');
    EXPECT_EQ(stdnum::luhn_check_digit("401288888888188"), u'1');
    // IBANs: the BBAN, then the country code.
    EXPECT_EQ(stdnum::mod_97_10_check_digits("NWBK60161331926819GB"), "29");
    EXPECT_EQ(stdnum::mod_97_10_check_digits("370400440532013000DE"), "89");
    EXPECT_EQ(stdnum::mod_97_10_check_digits("X0542811101000000123456IT"), "60");
    EXPECT_EQ(stdnum::mod_97_10_check_digits("21000418450200051332ES"), "91");
    EXPECT_EQ(stdnum::mod_97_10_check_digits("30006000011234567890189FR"), "76");
    // The result keeps two characters, with a leading zero for values below ten.
    EXPECT_EQ(stdnum::mod_97_10_check_digits("0000000000000000000005IT"), "05");
    EXPECT_EQ(stdnum::odd_even_check_letter("0542811101000000123456"), u'X');
    EXPECT_EQ(stdnum::odd_even_check_letter("RSSMRA80A01H501"), u'U');
    // The same payload through both entry points must give the same letter.
    EXPECT_EQ(stdnum::it_codicefiscale::calc_check_digit("RSSMRA80A01H501"), u'U');
    EXPECT_EQ(stdnum::mod_11_10_check_digit("8609574271"), u'9');
    EXPECT_EQ(stdnum::mod_11_10_check_digit("13669597"), u'6');
    // 12345678 leaves 14 on division by 23, and Z is letter 14, counted from 0, of the DNI series.
    EXPECT_EQ(stdnum::es_dni::calc_check_digit("12345678"), u'Z');
    // A leading X counts as 0, so 2482300 leaves 2, which gives W.
    EXPECT_EQ(stdnum::es_nie::calc_check_digit("X2482300"), u'W');
}

TEST(CheckDigits, RejectCharactersOutsideTheirAlphabet) {
    EXPECT_EQ(stdnum::luhn_check_digit("79927a9871"), std::nullopt);
    EXPECT_EQ(stdnum::mod_97_10_check_digits("NWBK-6016"), std::nullopt);
    EXPECT_EQ(stdnum::odd_even_check_letter("rssmra80a01h501"), std::nullopt);
    EXPECT_EQ(stdnum::mod_11_10_check_digit("86095742X1"), std::nullopt);
    // Failure here is a null QChar, not nullopt.
    EXPECT_EQ(stdnum::es_nie::calc_check_digit("W2482300"), QChar());
}

}  // namespace
