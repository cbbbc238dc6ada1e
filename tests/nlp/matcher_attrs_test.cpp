/*
 * Checks like_num, like_url and like_email against tables of texts with the answers spaCy gives.
 */
#include "nlp/matcher_attrs.h"

#include <gtest/gtest.h>

namespace {

// Expected values from spaCy 3.7 (the vocab's lexeme flags of a blank pipeline of the language).
TEST(MatcherAttrs, LikeNumUsesTheLanguagesNumberWords) {
    struct Case {
        const char *lang;
        const char *text;
        bool spacy;
    };
    // A sign, separators and a single fraction of digits are accepted, so "1/2" passes but "1/2/3"
    // and "one/two" do not. Number words depend on the language: "twenty" is a number in English
    // but not in French, and "zwei" and "due" are expected to fail.
    const Case cases[] = {
        {"en", "twenty", true},  {"en", "Twentieth", true}, {"en", "21st", true},
        {"en", "1/2", true},     {"en", "-3,000.5", true},  {"en", "2nd", true},
        {"en", "st", false},     {"en", "one/two", false},  {"fr", "quatre-vingt", true},
        {"fr", "Premier", true}, {"fr", "twenty", false},   {"es", "veintiuno", true},
        {"es", "décimo", true},  {"de", "zwei", false},     {"de", "±12", true},
        {"it", "due", false},    {"it", "1/2/3", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nlp::like_num(QString::fromUtf8(c.text), QString::fromUtf8(c.lang)), c.spacy)
            << c.lang << " " << c.text;
}

TEST(MatcherAttrs, LikeUrlAndLikeEmailAsSpacy) {
    struct Case {
        const char *text;
        bool url;
        bool email;
    };
    // An address with "@" counts as an email and not as a URL. A port after the host is accepted,
    // a final dot is not.
    const Case cases[] = {
        {"www.example.org", true, false}, {"example.com", true, false},
        {"foo.bar", true, false},         {"http://x", true, false},
        {"a@b.com", false, true},         {"example.com:8080", true, false},
        {"localhost/", false, false},     {"x.y.", false, false},
        {"Mr.", false, false},            {"10.0.0.1/x", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(nlp::like_url(QString::fromUtf8(c.text)), c.url) << c.text;
        EXPECT_EQ(nlp::like_email(QString::fromUtf8(c.text)), c.email) << c.text;
    }
}

}  // namespace
