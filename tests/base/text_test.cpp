/*
 * Checks the text helpers, which count in code points and follow Python's str methods although
 * QString stores UTF-16. The tests cover offset conversion and slicing, white space and line
 * splitting, case mapping, and character classes. Many inputs are chosen where Python differs from
 * simpler rules.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace {

using namespace base::text;

// The emoji is two UTF-16 units.
const QString &emoji_text() {
    static const QString text = QStringLiteral("😀 Mario Rossi");
    return text;
}

TEST(Text, OffsetsCountCodePointsNotUtf16Units) {
    const OffsetMap map(emoji_text());
    EXPECT_EQ(emoji_text().size(), 14);
    EXPECT_EQ(map.cp_length(), 13);
    // The emoji takes two units and the space one, so "Mario" starts at unit 3 but at code point
    // 2.
    EXPECT_EQ(map.to_cp(emoji_text().indexOf("Mario")), 2);
    EXPECT_EQ(map.to_utf16(2), 3);
    EXPECT_EQ(map.to_utf16(13), 14);  // one past the end
    EXPECT_EQ(cp_slice(emoji_text(), 2, 7), "Mario");
    // A negative start counts from the end as in Python: 13 less 5 is 8, where "Rossi" begins.
    EXPECT_EQ(cp_slice(emoji_text(), -5, 13), "Rossi");
    EXPECT_EQ(cp_slice(emoji_text(), 0, 1), QStringLiteral("😀"));
    EXPECT_EQ(cp_mid(emoji_text(), 8), "Rossi");
    EXPECT_EQ(cp_at(emoji_text(), 0), char32_t(0x1F600));
    EXPECT_EQ(from_u32(to_u32(emoji_text())), emoji_text());
}

TEST(Text, WhiteSpaceIsPythonsSetIncludingInformationSeparators) {
    for (char32_t c : {0x09, 0x1C, 0x1F, 0x85, 0xA0, 0x2007, 0x202F, 0x3000})
        EXPECT_TRUE(is_space(c)) << std::hex << unsigned(c);
    // The zero width space and the byte order mark are invisible but are not white space for
    // Python.
    for (char32_t c : {0x200B, 0xFEFF, 0x41}) EXPECT_FALSE(is_space(c)) << std::hex << unsigned(c);
    EXPECT_EQ(strip(QStringLiteral("\x1c\u00a0 Rossi\t\x1f")), "Rossi");
    EXPECT_EQ(lstrip(QStringLiteral("\x1d a ")), "a ");
    EXPECT_EQ(rstrip(QStringLiteral(" a \x1e")), " a");
    EXPECT_EQ(split(QStringLiteral(" a\x1c b\u3000c  ")), (QStringList{"a", "b", "c"}));
    // The second argument is a set of characters, so their order does not matter.
    EXPECT_EQ(strip_chars(QStringLiteral(".,Rossi,."), QStringLiteral(",.")), "Rossi");
}

TEST(Text, SplitlinesFollowsPython) {
    // The literal is broken after \x1c because the following e is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(splitlines(QStringLiteral("a\r\nb\rc\nd\x1c"
                                        "e\u2028f\n")),
              (QStringList{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(splitlines(QStringLiteral("a\r\nb\n"), true), (QStringList{"a\r\n", "b\n"}));
    // Each leading line end yields an empty line, whereas a line end at the very end adds none.
    EXPECT_EQ(splitlines(QStringLiteral("\n\nx")), (QStringList{"", "", "x"}));
    EXPECT_TRUE(splitlines(QString()).isEmpty());
}

TEST(Text, CaseMappingIsFull) {
    EXPECT_EQ(lower(QStringLiteral("İ")), QStringLiteral("i̇"));  // two code points
    // Final sigma as Python decides it, looking through apostrophes and marks.
    const std::pair<QString, QString> sigma[] = {
        {QStringLiteral("ΟΔΟΣ ΣΑΣ"), QStringLiteral("οδος σας")},
        {QStringLiteral("ΑΣ'"), QStringLiteral("ας'")},
        {QStringLiteral("Α'Σ'Β"), QStringLiteral("α'σ'β")},
        {QStringLiteral("İÌΣ"), QStringLiteral("i̇ìς")},
        {QStringLiteral("Σ"), QStringLiteral("σ")},
        {QStringLiteral("ΑΣ1"), QStringLiteral("ας1")},
    };
    // A sigma becomes ς when a letter comes before it and none after it. In Α'Σ'Β a letter follows
    // beyond the apostrophe, so it stays σ; a lone Σ has no letter before it; in ΑΣ1 the digit
    // does not count as a letter.
    for (const auto &[upper_text, lower_text] : sigma)
        EXPECT_EQ(lower(upper_text), lower_text) << upper_text.toStdString();
    EXPECT_EQ(upper(QStringLiteral("straße")), QStringLiteral("STRASSE"));
    // A new word starts after any character without case, hence the capital after the hyphen and
    // the apostrophe.
    EXPECT_EQ(title(QStringLiteral("mario ROSSI-bianchi d'amico")),
              QStringLiteral("Mario Rossi-Bianchi D'Amico"));
    EXPECT_EQ(capitalize(QStringLiteral("rOMA")), "Roma");
}

TEST(Text, CharacterClassesFollowPython) {
    EXPECT_TRUE(is_digit(0xB2));      // superscript two
    EXPECT_TRUE(is_digit(0x663));     // Arabic-Indic three
    EXPECT_FALSE(is_digit(0xBD));     // one half
    EXPECT_FALSE(is_letter(0x2160));  // Roman numeral one is Nl
    EXPECT_TRUE(is_letter(U'à'));
    EXPECT_TRUE(all_letters(QStringLiteral("città")));
    EXPECT_FALSE(all_letters(QString()));
    // Digits and spaces are ignored, but at least one cased letter is required, so "2024" alone is
    // not upper case.
    EXPECT_TRUE(py_isupper(QStringLiteral("IBAN 2024")));
    EXPECT_FALSE(py_isupper(QStringLiteral("2024")));
    EXPECT_TRUE(py_istitle(QStringLiteral("Mario Rossi")));
    EXPECT_FALSE(py_istitle(QStringLiteral("MArio")));
    EXPECT_TRUE(is_punct(U'«'));
    EXPECT_TRUE(is_line_boundary(0x1E));
    // U+001F counts as white space but, unlike U+001E, does not end a line.
    EXPECT_FALSE(is_line_boundary(0x1F));
}

}  // namespace
