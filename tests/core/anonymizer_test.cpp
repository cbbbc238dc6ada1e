/*
 * Checks Anonymizer from findings to finished text, with a fake detector that returns the findings
 * a test gives it. Detected entities and forced words are filtered, and overlaps are settled by
 * score and start. What remains is replaced from the end of the text to the start, each pair
 * taking its alias from the session or a new one from the provider, so numbers such as [PERSONA_1]
 * rise from the end backwards. Two tests call the overlap step directly.
 */
#include "core/anonymizer.h"
#include "core/anonymizer_internal.h"

#include "base/errors.h"
#include "base/text.h"
#include "expect_error.h"
#include "fake_entity_detector.h"

#include <gtest/gtest.h>

#include <random>

namespace core {
namespace {

using detectors::AliasProvider;
using detectors::AliasStyle;
using detectors::DetectedEntity;
using testing::FakeEntityDetector;

// The finding of `part` at its first place in `text` (from `after` on), in code points.
DetectedEntity finding(const QString &text, const QString &part, const QString &type,
                       double score = 0.85, qsizetype after = 0) {
    const qsizetype at = text.indexOf(part, after);
    EXPECT_GE(at, 0) << part.toStdString();
    // Behind "😀 " Mario has UTF-16 index 3 but code point 2, because the emoji takes two units.
    // The parameter after counts UTF-16 units, the finding's range code points.
    const qsizetype start = base::text::utf16_to_cp(text, at);
    return DetectedEntity(type, start, start + base::text::cp_length(part), part, score);
}

struct Fixture {
    explicit Fixture(std::vector<DetectedEntity> findings = {},
                     AliasStyle style = AliasStyle::PLACEHOLDER)
        : session(std::make_shared<Session>()),
          detector(std::make_shared<FakeEntityDetector>(std::move(findings))),
          anonymizer(session, std::make_shared<AliasProvider>(style), detector) {}

    QStringList aliases() const {
        QStringList out;
        for (const Mapping &m : session->iter_mappings())
            out.append(m.entity_type + QLatin1Char('|') + m.original + QLatin1Char('|') + m.alias);
        return out;
    }

    // Members are initialised in this order, and anonymizer is built from the first two, so it
    // must stay last.
    std::shared_ptr<Session> session;
    std::shared_ptr<FakeEntityDetector> detector;
    Anonymizer anonymizer;
};

TEST(AnonymizerTest, EmptyTextIsReturnedWithoutDetection) {
    Fixture f;
    EXPECT_EQ(f.anonymizer.anonymize(QString()), QString());
    EXPECT_TRUE(f.detector->calls.isEmpty());
    EXPECT_EQ(f.anonymizer.anonymize("Niente qui", {.language = "en"}),
              QStringLiteral("Niente qui"));
    EXPECT_EQ(f.detector->calls, QStringList{"en:Niente qui"});
    EXPECT_EQ(f.session->mapping_count(), 0);
}

TEST(AnonymizerTest, ReplacesFromTheEndWithOneAliasPerPair) {
    const QString text = QString::fromUtf8("😀 Mario a Roma, poi Mario. 😀Roma");
    // The starts 10 and 20 skip the first Mario, at UTF-16 index 3, and the first Roma, at 11, so
    // these findings are the second Mario at 21 and the last Roma at 30.
    Fixture f({finding(text, "Mario", "PERSON"), finding(text, "Roma", "LOCATION"),
               finding(text, "Mario", "PERSON", 0.85, 10),
               finding(text, "Roma", "PERSON", 0.9, 20)});
    // Working from the end keeps the positions of earlier findings valid while aliases of other
    // lengths go in. "Roma" gets two aliases because it is found under two types.
    EXPECT_EQ(f.anonymizer.anonymize(text),
              QString::fromUtf8("😀 [PERSONA_2] a [LUOGO_1], poi [PERSONA_2]. 😀[PERSONA_1]"));
    // New pairs are registered from the last finding of the text to the first.
    EXPECT_EQ(f.aliases(), (QStringList{"PERSON|Roma|[PERSONA_1]", "PERSON|Mario|[PERSONA_2]",
                                        "LOCATION|Roma|[LUOGO_1]"}));
}

TEST(AnonymizerTest, KnownPairsKeepTheirAliasAndClashesGetTheStoredSuffix) {
    const QString text = QStringLiteral("Anna e Mario");
    Fixture f({finding(text, "Anna", "PERSON"), finding(text, "Mario", "PERSON")});
    f.session->register_("PERSON", "Mario", "Luca");
    // Takes the provider's first proposal for Anna. The session stores hers with a suffix, and the
    // text must carry this stored form, or it could not be turned back.
    f.session->register_("PERSON", "Old", "[PERSONA_1]");
    EXPECT_EQ(f.anonymizer.anonymize(text), QStringLiteral("[PERSONA_1] (2) e Luca"));
    EXPECT_EQ(f.session->get_alias("PERSON", "Anna"), QStringLiteral("[PERSONA_1] (2)"));
}

TEST(AnonymizerTest, ForcedWordsMatchLiterallyIgnoringCase) {
    struct Case {
        const char *text;
        QSet<QString> forced;
        QSet<QString> permanent_forced;
        QSet<QString> excluded;
        const char *expected;
    };
    // Every spelling is an original of its own and numbers rise from the end, so the start of
    // "rossini" gets 1, "ROSSI" 2 and "Rossi" 3. Words are literal text, in which "." and "*"
    // stand for themselves, and may match inside longer words. Excluding "Rossi" removes a forced
    // word of that exact spelling altogether; with "rossi" forced instead, it spares only the
    // places written "Rossi".
    const Case cases[] = {
        {"Rossi, ROSSI e rossini", {"rossi"}, {}, {}, "[FORCED_3], [FORCED_2] e [FORCED_1]ni"},
        {"a.b axb a*b", {"a.b", "a*b"}, {}, {}, "[FORCED_2] axb [FORCED_1]"},
        {"aaa", {}, {"aa"}, {}, "[FORCED_1]a"},
        {"Rossi e Verdi", {"Rossi"}, {"Verdi", "Rossi"}, {}, "[FORCED_2] e [FORCED_1]"},
        {"Rossi e rossi", {"Rossi", ""}, {}, {"Rossi"}, "Rossi e rossi"},  // not searched
        {"Rossi e ROSSI", {"rossi"}, {}, {"Rossi"}, "Rossi e [FORCED_1]"},
        {"😀Rossi", {"rossi"}, {}, {}, "😀[FORCED_1]"},
        {"x😀y 😀Z X😀Y", {"x😀y"}, {}, {}, "[FORCED_2] 😀Z [FORCED_1]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        const AnonymizeOptions options{.excluded_mappings = c.excluded,
                                       .forced_words = c.forced,
                                       .permanent_forced_words = c.permanent_forced};
        EXPECT_EQ(f.anonymizer.anonymize(QString::fromUtf8(c.text), options),
                  QString::fromUtf8(c.expected));
    }
}

// A lone surrogate (a broken pair, as pasted or extracted text may hold) must not hide the forced
// words elsewhere in the text.
TEST(AnonymizerTest, ForcedWordsAreFoundBesideALoneSurrogate) {
    // A high surrogate with no low one after it: one position in the text, which must come back
    // unchanged. The emoji behind it, a real pair, checks the positions after both.
    const QString lone = QString(QChar(0xD800));
    Fixture f;
    EXPECT_EQ(f.anonymizer.anonymize(QStringLiteral("Rossi ") + lone + QString::fromUtf8(" 😀ROSSI"),
                                     {.forced_words = {"rossi"}}),
              QStringLiteral("[FORCED_2] ") + lone + QString::fromUtf8(" 😀[FORCED_1]"));
    EXPECT_EQ(f.aliases(), (QStringList{"FORCED|ROSSI|[FORCED_1]", "FORCED|Rossi|[FORCED_2]"}));
}

TEST(AnonymizerTest, FiltersByTypeCategoryAndExclusion) {
    const QString text = QStringLiteral("Mario Roma Acme");
    const std::vector<DetectedEntity> found = {finding(text, "Mario", "PERSON"),
                                               finding(text, "Roma", "LOCATION"),
                                               finding(text, "Acme", "ORGANIZATION")};
    struct Case {
        AnonymizeOptions options;
        const char *expected;
    };
    // Unset enabled types let all pass, while an empty list blocks every detected one but not
    // forced words, which the category FORCED switches off. Exclusions compare case: "roma" does
    // not spare "Roma".
    const Case cases[] = {
        {{}, "[PERSONA_1] [LUOGO_1] [AZIENDA_1]"},
        {{.enabled_entity_types = QStringList{}, .forced_words = {"acme"}},
         "Mario Roma [FORCED_1]"},
        {{.enabled_entity_types = QStringList{"LOCATION"}}, "Mario [LUOGO_1] Acme"},
        {{.excluded_categories = {"PERSON", "FORCED"}, .forced_words = {"acme"}},
         "Mario [LUOGO_1] [AZIENDA_1]"},
        {{.excluded_mappings = {"Roma"}, .permanent_exclusions = {"Acme"}},
         "[PERSONA_1] Roma Acme"},
        {{.permanent_exclusions = {"roma"}}, "[PERSONA_1] [LUOGO_1] [AZIENDA_1]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        Fixture f(found);
        EXPECT_EQ(f.anonymizer.anonymize(text, c.options), QString::fromUtf8(c.expected));
    }
}

TEST(AnonymizerTest, OverlapsAreSettledByScoreThenStart) {
    const QString text = QStringLiteral("Mario Rossi abita qui");
    struct Case {
        const char *name;
        std::vector<DetectedEntity> found;
        QSet<QString> forced;
        const char *expected;
    };
    // A finding that loses goes as a whole: with "rossi" forced, Mario stays in the text though it
    // was part of a PERSON. Forced words beat 0.85 but not 1.0 on the same range. Ranges exclude
    // their end, so Mario, 0 to 5, and " Rossi", from 5, only touch.
    const Case cases[] = {
        {"forced word wins inside a person",
         {finding(text, "Mario Rossi", "PERSON", 0.85)},
         {"rossi"},
         "Mario [FORCED_1] abita qui"},
        {"forced word wins over a lower score on the same range",
         {finding(text, "Rossi", "PERSON", 0.6)},
         {"Rossi"},
         "Mario [FORCED_1] abita qui"},
        {"detector wins at score 1.0, being first",
         {finding(text, "Rossi", "PERSON", 1.0)},
         {"Rossi"},
         "Mario [PERSONA_1] abita qui"},
        {"earlier start wins at equal score",
         {finding(text, "Rossi abita", "LOCATION", 0.7),
          finding(text, "Mario Rossi", "PERSON", 0.7)},
         {},
         "[PERSONA_1] abita qui"},
        {"touching findings are both kept",
         {finding(text, "Mario", "PERSON", 0.7), finding(text, " Rossi", "LOCATION", 0.7)},
         {},
         "[PERSONA_1][LUOGO_1] abita qui"},
        {"the longer of two forced words at one start wins",
         {},
         {"mario", "mario rossi"},
         "[FORCED_1] abita qui"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.found);
        EXPECT_EQ(f.anonymizer.anonymize(text, {.forced_words = c.forced}),
                  QString::fromUtf8(c.expected));
    }
}

TEST(AnonymizerTest, ResolveOverlapsReturnsFindingsInAcceptanceOrder) {
    const DetectedEntity low("A", 0, 5, "aaaaa", 0.5);
    const DetectedEntity high("B", 10, 12, "bb", 0.9);
    const DetectedEntity inside("C", 3, 4, "a", 0.6);
    // Taken by score: high, then inside, and low is dropped because 3 to 4 lies within its 0 to 5.
    // The result follows this order, not the text.
    EXPECT_EQ(core::_resolve_overlaps({low, high, inside}),
              (std::vector<DetectedEntity>{high, inside}));
}

TEST(AnonymizerTest, ResolveOverlapsAgreesWithComparingEveryAcceptedPair) {
    std::mt19937 random(99);
    const auto draw = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 500; ++round) {
        std::vector<DetectedEntity> findings;
        // Up to 12 short ranges within 26 positions overlap often. Lengths of 0 occur too, and
        // three scores, 0.25, 0.5 and 0.75, make many ties.
        for (int i = draw(0, 12); i > 0; --i) {
            const int start = draw(0, 20);
            findings.emplace_back("T", start, start + draw(0, 6), "x", draw(1, 3) / 4.0);
        }
        std::vector<DetectedEntity> ordered = findings;
        // Stable, since findings equal in score and start must keep the order given: there the
        // first one wins.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
            return a.score() != b.score() ? a.score() > b.score() : a.start() < b.start();
        });
        std::vector<DetectedEntity> expected;
        for (const DetectedEntity &f : ordered) {
            // Half-open ranges overlap if each starts before the other ends. An empty range at 3
            // thus clashes with 0 to 5, but one at 0 or 5 does not.
            if (std::none_of(expected.begin(), expected.end(), [&](const DetectedEntity &t) {
                    return f.end() > t.start() && f.start() < t.end();
                }))
                expected.push_back(f);
        }
        EXPECT_EQ(core::_resolve_overlaps(findings), expected);
    }
}

// With the removal style nothing of a removed finding may stay in the text, however many
// different originals are removed.
TEST(AnonymizerTest, RemovalStyleLeavesNothingBehind) {
    const QString text = QStringLiteral("Mario, Luigi e Anna; Mario.");
    Fixture f({finding(text, "Mario", "PERSON"), finding(text, "Luigi", "PERSON"),
               finding(text, "Anna", "PERSON"), finding(text, "Mario", "PERSON", 0.85, 5)},
              AliasStyle::REMOVE);
    EXPECT_EQ(f.anonymizer.anonymize(text), QStringLiteral(",  e ; ."));
    // Mario is registered from his last place, so the first one adds no pair, and all three
    // aliases stay empty without suffix.
    EXPECT_EQ(f.aliases(), (QStringList{"PERSON|Mario|", "PERSON|Anna|", "PERSON|Luigi|"}));
}

TEST(AnonymizerTest, ProviderFailureKeepsThePairsRegisteredBefore) {
    // A shift that leaves the years 1 to 9999 fails; which end depends on the drawn shift.
    auto provider = std::make_shared<AliasProvider>(AliasStyle::PLAUSIBLE);
    // A positive shift must push the last possible day out of the range, another one the first
    // day.
    const QString edge = provider->date_shift_days() > 0 ? "31/12/9999" : "01/01/0001";
    // The date stands first because replacing runs from the end: Roma is registered before the
    // date fails.
    const QString text = edge + QStringLiteral(" e Roma");
    auto session = std::make_shared<Session>();
    Anonymizer anonymizer(session, provider,
                          std::make_shared<FakeEntityDetector>(std::vector<DetectedEntity>{
                              finding(text, edge, "DATE_TIME"), finding(text, "Roma", "NRP")}));
    const test_support::Thrown thrown =
        test_support::thrown_by<base::Error>([&] { anonymizer.anonymize(text); });
    EXPECT_EQ(thrown.kind, QStringLiteral("OverflowError"));
    // anonymize throws instead of returning text half done, but the pair made before stays in the
    // session.
    EXPECT_EQ(session->get_alias("NRP", "Roma"), QStringLiteral("[NAZIONALITA_1]"));
    EXPECT_EQ(session->mapping_count(), 1);
}

}  // namespace
}  // namespace core
