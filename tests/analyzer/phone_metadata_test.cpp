#include "analyzer/predefined/phone_recognizer.h"
#include "analyzer/predefined/phone_recognizer_internal.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumberutil.h>

// The library's compiled-in metadata: exported by libphonenumber, though its installed headers
// do not declare it.
namespace i18n::phonenumbers {
int metadata_size();
const void *metadata_get();
}  // namespace i18n::phonenumbers

namespace {

// The phone recognizer skips a window for a region when the window cannot hold as many digits
// as the shortest number the region's pass can find without a plus sign. Those figures come from
// the metadata: the shortest national number of the region's calling code, or the shortest
// international prefix, calling code and national number of any country.
TEST(PhoneMetadata, SkippedWindowsCannotHoldANumber) {
    using namespace i18n::phonenumbers;
    PhoneMetadataCollection collection;
    ASSERT_TRUE(collection.ParseFromArray(metadata_get(), metadata_size()));
    std::map<int, int> shortest_national;  // per calling code
    int shortest_anywhere = 1000;
    std::map<std::string, const PhoneMetadata *> by_region;
    for (const PhoneMetadata &metadata : collection.metadata()) {
        const auto &lengths = metadata.general_desc().possible_length();
        // A region without lengths would take any length: no figure could be kept for it.
        ASSERT_GT(lengths.size(), 0) << metadata.id();
        const int shortest = *std::min_element(lengths.begin(), lengths.end());
        const auto [at, added] = shortest_national.try_emplace(metadata.country_code(), shortest);
        if (!added) at->second = std::min(at->second, shortest);
        shortest_anywhere = std::min(shortest_anywhere, shortest);
        by_region[metadata.id()] = &metadata;
    }
    for (const QString &region : analyzer::predefined::PhoneRecognizer::regions()) {
        const auto found = by_region.find(region.toStdString());
        if (found == by_region.end()) {  // no region: its pass reads numbers with a plus sign only
            EXPECT_EQ(PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region.toStdString()),
                      0);
            continue;
        }
        const PhoneMetadata &metadata = *found->second;
        // The international prefix is two digits or more: no shorter string of digits is one.
        const QRegularExpression prefix(QRegularExpression::anchoredPattern(
            QString::fromStdString(metadata.international_prefix())));
        ASSERT_TRUE(prefix.isValid()) << metadata.international_prefix();
        for (const QString shorter : {"", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
            EXPECT_FALSE(prefix.match(shorter).hasMatch()) << region.toStdString();
        }
        const int expected =
            std::min(shortest_national.at(metadata.country_code()), 2 + 1 + shortest_anywhere);
        EXPECT_EQ(analyzer::predefined::phone_min_digits_without_plus(region), expected)
            << region.toStdString();
    }
}

}  // namespace
