/*
 * Checks the aliases that replace detected personal data, for each alias style and for the kinds
 * of data with rules of their own. The random aliases are tested in two ways: by their shape over
 * many draws, or against a second generator with the same seed that makes the same draws in the
 * same order. A provider carries state from call to call, namely its random sequence and its
 * placeholder counters, so the number and order of generate calls decide the result. The date
 * shift is fixed by the seed.
 */
#include "core/anonymization/alias_provider.h"

#include "base/errors.h"
#include "base/text.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace core::detection {
namespace {

// A seeded provider whose date shift is `days`.
std::unique_ptr<anonymization::AliasProvider> provider_with_shift(int days) {
    // The shift follows from the seed, so seeds are tried in turn until one gives the wanted
    // number of days. Ask only for values from -90 to 90 without 0, since others would use up all
    // the seeds and fail.
    for (std::int64_t seed = 0; seed < 100000; ++seed) {
        auto provider = std::make_unique<anonymization::AliasProvider>(
            anonymization::AliasStyle::PLAUSIBLE, seed);
        if (provider->date_shift_days() == days) return provider;
    }
    // Records the failure without leaving the function. The provider returned afterwards keeps
    // callers from dereferencing a null pointer.
    ADD_FAILURE() << "no seed gives a shift of " << days;
    return std::make_unique<anonymization::AliasProvider>();
}

bool matches(const QString &pattern, const QString &text) {
    // The pattern has to cover the whole text. Without the anchors, twelve digits would pass a
    // check for eleven.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

TEST(AliasStyleTest, TextValuesRoundTrip) {
    for (const anonymization::AliasStyle style :
         {anonymization::AliasStyle::PLAUSIBLE, anonymization::AliasStyle::PLACEHOLDER,
          anonymization::AliasStyle::CHAR_SCRAMBLER, anonymization::AliasStyle::REMOVE})
        EXPECT_EQ(anonymization::alias_style_from_text(to_text(style)), style);
    EXPECT_EQ(to_text(anonymization::AliasStyle::CHAR_SCRAMBLER), QStringLiteral("char_scrambler"));
    EXPECT_TRUE(anonymization::AliasStyle::REMOVE == u"remove");
    EXPECT_FALSE(u"plausible" == anonymization::AliasStyle::PLACEHOLDER);
    // The text is matched with its case, so a capital letter is enough to be refused.
    EXPECT_THROW(anonymization::alias_style_from_text("Plausible"), base::ValueError);
}

TEST(AliasProviderTest, RemoveGivesNothing) {
    anonymization::AliasProvider provider(anonymization::AliasStyle::REMOVE);
    for (const char *type : {"PERSON", "DATE_TIME", "US_SSN", ""})
        EXPECT_EQ(provider.generate(type, "Mario Rossi"), QString());
}

TEST(AliasProviderTest, PlaceholdersCountPerLabel) {
    anonymization::AliasProvider provider(anonymization::AliasStyle::PLACEHOLDER);
    QStringList aliases;
    // The counter belongs to the label, not to the type: IT_IBAN and IBAN_CODE share IBAN and get
    // 1 and 2. A type without a label of its own uses its name. The type "%1" has to come out
    // unchanged, whereas chained QString::arg calls would put the number into it. The original
    // plays no part, so the same text gets a new number each time.
    for (const char *type : {"PERSON", "PERSON", "IT_IBAN", "IBAN_CODE", "PHONE_NUMBER", "IT_PHONE",
                             "FORCED", "NRP", "BIC_CODE", "PERSON", "%1"})
        aliases.append(provider.generate(type, "same original"));
    EXPECT_EQ(aliases, (QStringList{"[PERSONA_1]", "[PERSONA_2]", "[IBAN_1]", "[IBAN_2]",
                                    "[TELEFONO_1]", "[TELEFONO_2]", "[FORCED_1]", "[NAZIONALITA_1]",
                                    "[BIC_CODE_1]", "[PERSONA_3]", "[%1_1]"}));
    // Counters belong to one provider, so a new one starts again at 1.
    EXPECT_EQ(anonymization::AliasProvider(anonymization::AliasStyle::PLACEHOLDER)
                  .generate("PERSON", "x"),
              QStringLiteral("[PERSONA_1]"));
}

TEST(AliasProviderTest, PlausibleFallsBackToPlaceholdersForOtherTypes) {
    anonymization::AliasProvider provider;
    // There is no plausible generator for this type, so the default style gives a numbered
    // placeholder instead.
    EXPECT_EQ(provider.generate("US_SSN", "123-45-6789"), QStringLiteral("[US_SSN_1]"));
    EXPECT_EQ(provider.generate("US_SSN", "987-65-4321"), QStringLiteral("[US_SSN_2]"));
    EXPECT_EQ(provider.generate("NRP", "italiano"), QStringLiteral("[NAZIONALITA_1]"));
}

TEST(AliasProviderTest, ScramblerKeepsTheShape) {
    anonymization::AliasProvider provider(anonymization::AliasStyle::CHAR_SCRAMBLER);
    for (const char *original : {"AB-12 cd", "Èlan ù, ٣²!", "😀 Zoë", ""}) {
        SCOPED_TRACE(original);
        // Compared by code point, because an emoji takes two UTF-16 units and an index into the
        // QString could fall between them.
        const std::u32string in = base::text::to_u32(QString::fromUtf8(original));
        const std::u32string out = base::text::to_u32(provider.generate("PERSON", original));
        ASSERT_EQ(out.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            // The order of the tests matters: digits come first, then capitals, and every
            // remaining letter is expected in lower case. Accented letters and foreign digits
            // become plain ASCII ones, while blanks, punctuation and emoji stay. An alias
            // character may equal the original by chance, so only its class is checked.
            if (base::text::is_digit(in[i]))
                EXPECT_TRUE(out[i] >= U'0' && out[i] <= U'9');
            else if (base::text::is_letter(in[i]) && base::text::is_upper(in[i]))
                EXPECT_TRUE(out[i] >= U'A' && out[i] <= U'Z');
            else if (base::text::is_letter(in[i]))
                EXPECT_TRUE(out[i] >= U'a' && out[i] <= U'z');
            else
                EXPECT_EQ(out[i], in[i]);
        }
    }
}

// The provider seeds its fake-data generator with its own seed, so a generator seeded alike
// draws the same names.
TEST(AliasProviderTest, PersonAliasFollowsTheWordCountAndIsTruncated) {
    anonymization::AliasProvider provider(anonymization::AliasStyle::PLAUSIBLE, 7);
    fakedata::Faker faker(QStringLiteral("it_IT"));
    // Both generators have to stay in step. An extra draw on either side would shift all the later
    // names.
    faker.seed_instance(7);
    const anonymization::AliasTruncator truncator;
    for (int i = 0; i < 50; ++i) {
        // Outer blanks do not count as words, so this is a single name and uses up one first name
        // only.
        EXPECT_EQ(provider.generate("PERSON", " Mario "),
                  truncator.intelligently_truncate(faker.first_name()).truncated_alias);
        // Drawn in a statement of its own, because the order in which the operands of + are
        // evaluated is not fixed and the first name has to be drawn before the last name.
        const QString first = faker.first_name();
        const QString full = first + QLatin1Char(' ') + faker.last_name();
        const QString alias = provider.generate("PERSON", "  Mario \t Rossi  ");
        EXPECT_EQ(alias, truncator.intelligently_truncate(full).truncated_alias);
        EXPECT_LE(base::text::cp_length(alias), 18);
    }
}

TEST(AliasProviderTest, ItalianIdentifiersHaveTheirShape) {
    anonymization::AliasProvider provider;
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(matches("[0-9]{11}", provider.generate("IT_PARTITA_IVA", "x")));
        const QString plate = provider.generate("IT_TARGA", "x");
        // The letters I, O, Q and U do not occur in a plate, so AB123CD fits and AO123CD does not.
        EXPECT_TRUE(matches("[A-HJ-NPR-TV-Z]{2}[0-9]{3}[A-HJ-NPR-TV-Z]{2}", plate))
            << plate.toStdString();
    }
}

TEST(AliasProviderTest, DatesMoveByTheProviderShiftInTheirOwnFormat) {
    struct Case {
        int shift;
        const char *original;
        const char *expected;
    };
    // Slashed dates are read day first, so 03/04 is 3 April. 12/25 has no such reading and is
    // taken as 25 December, which moves to 1 January. Single digits come back with two, and month
    // names come back capitalised. In the last row, 90 days before 1 March 2024 cross the 29 days
    // of February, 31 of January and 30 of December's predecessor count, giving 2 December.
    const Case cases[] = {
        {7, "03/04/2024", "10/04/2024"},
        {7, "12/25/2024", "01/01/2025"},
        {7, "05/03/24", "12/03/24"},
        {7, " 5/3/2024 ", "12/03/2024"},
        {7, "05-03-2024", "12-03-2024"},
        {7, "05.03.2024", "12.03.2024"},
        {7, "2024-03-05", "2024-03-12"},
        {7, "2024/12/30", "2025/01/06"},
        {7, "March 5, 2024", "March 12, 2024"},
        {-1, "march 5, 2024", "March 04, 2024"},
        {7, "05 MARCH 2024", "12 March 2024"},
        {-90, "01/03/2024", "02/12/2023"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.original);
        EXPECT_EQ(provider_with_shift(c.shift)->generate("DATE_TIME", c.original),
                  QString::fromUtf8(c.expected));
    }
}

TEST(AliasProviderTest, UnreadableDatesGetARandomDate) {
    anonymization::AliasProvider provider;
    // An Italian month name, a time after the date, a bare year and a day that does not exist are
    // all unreadable. They get a random date in day/month/year form, so the original is not handed
    // back.
    for (const char *original : {"5 marzo 2024", "05/03/2024 10:30", "2024", "31/02/2024"}) {
        SCOPED_TRACE(original);
        const QString alias = provider.generate("DATE_TIME", original);
        EXPECT_TRUE(matches("[0-9]{2}/[0-9]{2}/[0-9]{4}", alias)) << alias.toStdString();
    }
}

TEST(AliasProviderTest, ShiftIsNeverZeroAndRepeatsWithTheSeed) {
    for (std::int64_t seed = 0; seed < 300; ++seed) {
        const int shift = anonymization::AliasProvider(anonymization::AliasStyle::PLAUSIBLE, seed)
                              .date_shift_days();
        // A shift of zero would leave the dates as they were.
        EXPECT_TRUE(shift != 0 && shift >= -90 && shift <= 90);
    }
    anonymization::AliasProvider first(anonymization::AliasStyle::PLAUSIBLE, 42);
    const QString first_person = first.generate("PERSON", "Mario Rossi");
    // A second provider is needed, because another call on the first one would give the next draw
    // instead of repeating the first.
    anonymization::AliasProvider second(anonymization::AliasStyle::PLAUSIBLE, 42);
    EXPECT_EQ(second.date_shift_days(), first.date_shift_days());
    EXPECT_EQ(second.generate("PERSON", "Mario Rossi"), first_person);
}

TEST(AliasProviderTest, LanguageChoosesTheFakeDataLocale) {
    anonymization::AliasProvider provider;
    struct Case {
        const char *language;
        const char *country;
    };
    // Language codes are matched exactly, so "DE" in capitals falls back to Italian like an
    // unknown or empty code. The first two letters of an IBAN name its country and so reveal the
    // locale used. One provider serves all the cases, so the locale is chosen on each call.
    for (const Case &c : {Case{"it", "IT"}, Case{"de", "DE"}, Case{"fr", "FR"}, Case{"es", "ES"},
                          Case{"pt", "IT"}, Case{"", "IT"}, Case{"DE", "IT"}}) {
        SCOPED_TRACE(c.language);
        EXPECT_TRUE(provider.generate("IBAN_CODE", "x", c.language).startsWith(c.country));
    }
}

TEST(AliasProviderTest, DrawsAgainWhileTheAliasIsTakenThenGivesAFreePlaceholder) {
    // A twin provider shows the draws the first one makes.
    anonymization::AliasProvider twin(anonymization::AliasStyle::PLAUSIBLE, 3);
    QStringList draws;
    for (int i = 0; i < anonymization::AliasProvider::kDraws; ++i)
        draws << twin.generate("LOCATION", "Carpi");

    anonymization::AliasProvider provider(anonymization::AliasStyle::PLAUSIBLE, 3);
    // With the first three draws refused, the fourth one, at index 3, has to be returned.
    const QStringList refused = draws.mid(0, 3);
    EXPECT_EQ(provider.generate("LOCATION", "Carpi", "it",
                                [&](const QString &alias) { return refused.contains(alias); }),
              draws[3]);

    anonymization::AliasProvider exhausted(anonymization::AliasStyle::PLAUSIBLE, 3);
    int asked = 0;
    const auto all_but_second_placeholder = [&](const QString &alias) {
        ++asked;
        return alias != QStringLiteral("[LUOGO_2]");
    };
    EXPECT_EQ(exhausted.generate("LOCATION", "Carpi", "it", all_but_second_placeholder),
              QStringLiteral("[LUOGO_2]"));
    // One question for each of the kDraws random aliases, then one for [LUOGO_1] and one for
    // [LUOGO_2].
    EXPECT_EQ(asked, anonymization::AliasProvider::kDraws + 2);

    // Bounded even when nothing is free; the removal style's empty alias is never refused.
    const auto everything = [](const QString &) { return true; };
    // After kDraws refused placeholders the last one is returned although it is taken, so the
    // callback cannot keep the loop going forever.
    EXPECT_EQ(anonymization::AliasProvider(anonymization::AliasStyle::PLACEHOLDER)
                  .generate("PERSON", "Anna", "it", everything),
              QStringLiteral("[PERSONA_%1]").arg(anonymization::AliasProvider::kDraws));
    EXPECT_EQ(anonymization::AliasProvider(anonymization::AliasStyle::REMOVE)
                  .generate("PERSON", "Anna", "it", everything),
              QString());
}

TEST(AliasProviderTest, PhoneAliasesKeepTheOriginalsPrefix) {
    struct Case {
        const char *original;
        const char *prefix;  // what every alias starts with, then a digit
    };
    // An international prefix is kept together with the separator after it, or with none when the
    // original has none. A number without a prefix must not gain one.
    const Case cases[] = {{"+39 348 765 4321", "+39 "},
                          {"348 765 4321", ""},
                          {"06 9856 4345", ""},
                          {"0039 06 1234 5678", "0039 "},
                          {"+393487654321", "+39"},
                          {"+39-02-1234-5678", "+39-"}};
    anonymization::AliasProvider provider(anonymization::AliasStyle::PLAUSIBLE, 11);
    for (const Case &c : cases) {
        for (const char *type : {"IT_PHONE", "PHONE_NUMBER"}) {
            for (int draw = 0; draw < 30; ++draw) {
                const QString alias = provider.generate(type, c.original);
                SCOPED_TRACE(c.original + std::string(" -> ") + alias.toStdString());
                EXPECT_TRUE(alias.startsWith(QLatin1StringView(c.prefix)));
                // The rest has to start with a digit and hold no second prefix. For an empty
                // prefix the check above passes for any text, so these lines do the work.
                const QString rest = alias.mid(qsizetype(strlen(c.prefix)));
                EXPECT_TRUE(!rest.isEmpty() && rest[0].isDigit());
                EXPECT_FALSE(rest.contains(u'+'));
                EXPECT_FALSE(rest.startsWith(QStringLiteral("0039")));
            }
        }
    }
}

}  // namespace
}  // namespace core::detection
