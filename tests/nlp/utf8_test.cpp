/*
 * Checks how decode_utf8 treats sequences cut short, a leading byte order mark and a complete
 * two-byte character.
 */
#include "nlp/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeUtf8, ACutSequenceAtTheEndIsReplacedAsInTheMiddle) {
    for (const char *cut : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"}) {
        const std::string end = std::string("ab") + cut;
        const QString at_end = nlp::decode_utf8(end);
        // The added z puts the cut in mid-text; chopped(1) then removes it before comparing.
        EXPECT_EQ(at_end, nlp::decode_utf8(end + "z").chopped(1)) << cut;
        EXPECT_TRUE(at_end.startsWith(QStringLiteral("ab\uFFFD"))) << cut;
    }
    EXPECT_EQ(nlp::decode_utf8("\xEF\xBB\xBFx"), QStringLiteral("\uFEFFx"));  // not a BOM here
    EXPECT_EQ(nlp::decode_utf8("\xC3\xA9"), QStringLiteral("\u00E9"));
}

}  // namespace
