/*
 * Checks date parsing and formatting with strptime-style patterns. Parsing runs through a table of
 * text and format pairs, where an invalid QDate marks input that must be refused; formatting is
 * compared with fixed strings.
 */
#include "core/detection/date_format.h"

#include <gtest/gtest.h>

namespace core::detection {
namespace {

TEST(DateFormatTest, ReadsLikeStrptime) {
    struct Case {
        const char *text;
        const char *format;
        QDate expected;  // invalid: no date
    };
    // Two-digit years turn over between 68 and 69: 68 reads as 2068, 69 as 1969. %Y refuses "24",
    // month names are English in either case, and one space in the format matches a run of
    // whitespace.
    const Case cases[] = {
        {"05/03/2024", "%d/%m/%Y", QDate(2024, 3, 5)},
        {"5/3/2024", "%d/%m/%Y", QDate(2024, 3, 5)},
        {"12/25/2024", "%d/%m/%Y", QDate()},
        {"12/25/2024", "%m/%d/%Y", QDate(2024, 12, 25)},
        {"31/02/2024", "%d/%m/%Y", QDate()},  // no calendar date
        {"29/02/2024", "%d/%m/%Y", QDate(2024, 2, 29)},
        {"05/03/24", "%d/%m/%Y", QDate()},
        {"05/03/24", "%d/%m/%y", QDate(2024, 3, 5)},
        {"05/03/69", "%d/%m/%y", QDate(1969, 3, 5)},
        {"05/03/68", "%d/%m/%y", QDate(2068, 3, 5)},
        {"march 5, 2024", "%B %d, %Y", QDate(2024, 3, 5)},
        {"MARCH  05,\t2024", "%B %d, %Y", QDate(2024, 3, 5)},
        {"05 marzo 2024", "%d %B %Y", QDate()},
        {"05/03/2024 10:00", "%d/%m/%Y", QDate()},  // nothing may be left over
        {"2024", "%Y-%m-%d", QDate()},
        {"0000-01-01", "%Y-%m-%d", QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.format);
        const std::optional<QDate> date =
            parse_date(QString::fromUtf8(c.text), QString::fromLatin1(c.format));
        // A refusal must be an empty optional; one holding an invalid QDate would fail the second
        // branch.
        if (c.expected.isValid()) {
            EXPECT_EQ(date, c.expected);
        } else {
            EXPECT_EQ(date, std::nullopt);
        }
    }
}

TEST(DateFormatTest, WritesTwoDigitDayAndMonthAndFullYear) {
    EXPECT_EQ(format_date(QDate(2024, 3, 4), "%B %d, %Y"), QStringLiteral("March 04, 2024"));
    EXPECT_EQ(format_date(QDate(2024, 3, 4), "%d/%m/%y"), QStringLiteral("04/03/24"));
    // Year 812 is padded to four digits.
    EXPECT_EQ(format_date(QDate(812, 1, 9), "%Y-%m-%d"), QStringLiteral("0812-01-09"));
}

}  // namespace
}  // namespace core::detection
