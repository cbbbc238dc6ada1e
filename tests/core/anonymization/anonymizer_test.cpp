/*
 * Drives the Anonymizer with a fake detector whose findings each test fixes, so that the expected
 * text and pairs follow from the rules alone. Findings and forced words are filtered, overlaps are
 * settled by score, winners grow over what they overlap, and aliases are registered and inserted
 * from the end of the text to its start; other occurrences of known originals are replaced too.
 * Fixture gives access to both the returned text and the session's pairs, while two tests call the
 * overlap step directly.
 */
#include "core/anonymization/anonymizer.h"
#include "core/anonymization/anonymizer_internal.h"

#include "base/errors.h"
#include "base/text.h"
#include "expect_error.h"
#include "fake_entity_detector.h"
#include "fakedata/faker.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace core {
namespace {

using anonymization::AliasProvider;
using anonymization::AliasStyle;
using detection::DetectedEntity;
using testing::FakeEntityDetector;

// The finding of `part` at its first place in `text` (from `after` on), in code points.
DetectedEntity finding(const QString &text, const QString &part, const QString &type,
                       double score = 0.85, qsizetype after = 0) {
    // The parameter after is a UTF-16 index, as indexOf takes it, while the finding counts code
    // points: in "😀 Mario" the name is at index 3 but starts at code point 2.
    const qsizetype at = text.indexOf(part, after);
    EXPECT_GE(at, 0) << part.toStdString();
    const qsizetype start = base::text::utf16_to_cp(text, at);
    return DetectedEntity(type, start, start + base::text::cp_length(part), part, score);
}

// Each instance has a session and provider of its own, so every test or table row starts with
// alias numbers at 1.
struct Fixture {
    explicit Fixture(std::vector<DetectedEntity> findings = {},
                     AliasStyle style = AliasStyle::PLACEHOLDER)
        : session(std::make_shared<anonymization::Session>()),
          detector(std::make_shared<FakeEntityDetector>(std::move(findings))),
          anonymizer(session, std::make_shared<AliasProvider>(style), detector) {}

    QStringList aliases() const {
        QStringList out;
        for (const anonymization::Mapping &m : session->iter_mappings())
            out.append(m.entity_type + QLatin1Char('|') + m.original + QLatin1Char('|') + m.alias);
        return out;
    }

    // The declaration order matters: members are initialized in this order, and the anonymizer is
    // built from the session and the detector above it.
    std::shared_ptr<anonymization::Session> session;
    std::shared_ptr<FakeEntityDetector> detector;
    anonymization::Anonymizer anonymizer;
};

TEST(AnonymizerTest, EmptyTextIsReturnedWithoutDetection) {
    Fixture f;
    EXPECT_EQ(f.anonymizer.anonymize(QString()), QString());
    EXPECT_TRUE(f.detector->calls.isEmpty());
    EXPECT_EQ(f.anonymizer.anonymize("Niente qui", {.language = "en"}),
              QStringLiteral("Niente qui"));
    // The fake records each call as language:text; a single entry shows that the empty text above
    // never reached it.
    EXPECT_EQ(f.detector->calls, QStringList{"en:Niente qui"});
    EXPECT_EQ(f.session->mapping_count(), 0);
}

// Working from the end keeps the offsets of earlier findings valid although lengths change: Mario
// has 5 characters, [PERSONA_2] has 11.
TEST(AnonymizerTest, ReplacesFromTheEndWithOneAliasPerPair) {
    const QString text = QString::fromUtf8("😀 Mario a Roma, poi Mario. 😀Roma");
    // Mario stands at UTF-16 indices 3 and 21 and Roma at 11 and 30, so the start values 10 and 20
    // pick the second of each. An alias belongs to the pair of type and original: both Mario share
    // one, while Roma as a place and as a person gets two.
    Fixture f({finding(text, "Mario", "PERSON"), finding(text, "Roma", "LOCATION"),
               finding(text, "Mario", "PERSON", 0.85, 10),
               finding(text, "Roma", "PERSON", 0.9, 20)});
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
    // Occupies the first placeholder, which the provider then draws for Anna. The text has to
    // carry the stored form with the suffix; the bare alias would come back as Old.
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
    // Each spelling found is an original of its own, numbered from the end, and a match may lie
    // inside a longer word, as in rossini. Matches do not overlap: aa in aaa takes the first two
    // letters and leaves one. Exclusion respects case: an excluded Rossi cancels the forced word
    // Rossi with its other spellings, whereas the forced word rossi is still searched and loses
    // only the match spelled Rossi.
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
        const anonymization::AnonymizeOptions options{.excluded_mappings = c.excluded,
                                                      .forced_words = c.forced,
                                                      .permanent_forced_words = c.permanent_forced};
        EXPECT_EQ(f.anonymizer.anonymize(QString::fromUtf8(c.text), options),
                  QString::fromUtf8(c.expected));
    }
}

// A lone surrogate (a broken pair, as pasted or extracted text may hold) must not hide the forced
// words elsewhere in the text.
TEST(AnonymizerTest, ForcedWordsAreFoundBesideALoneSurrogate) {
    // U+D800 is a high surrogate and a space follows it, so it forms no pair; the emoji after it
    // is a valid pair, which makes the second match also test the offsets.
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
        anonymization::AnonymizeOptions options;
        const char *expected;
    };
    // An unset type list lets every detected type through, an empty one none; forced words pass
    // even the empty one and are turned off by the FORCED category. Exclusions compare the
    // original with case, so roma does not spare Roma.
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
    // Forced words behave as findings of score 1.0 placed after the detector's: they beat 0.85 and
    // lose a tie at 1.0. In the row with equal scores the later finding is listed first, so the
    // start decides and not the order of the list. Ranges exclude their end: Mario covers 0 to 5
    // and the space with Rossi 5 to 11, which touch without overlapping.
    const Case cases[] = {
        // The winner takes the type; it grows over the rest of the person, which would
        // otherwise stay in clear.
        {"forced word wins inside a person",
         {finding(text, "Mario Rossi", "PERSON", 0.85)},
         {"rossi"},
         "[FORCED_1] abita qui"},
        {"forced word wins over a lower score on the same range",
         {finding(text, "Rossi", "PERSON", 0.6)},
         {"Rossi"},
         "Mario [FORCED_1] abita qui"},
        {"detector wins at score 1.0, being first",
         {finding(text, "Rossi", "PERSON", 1.0)},
         {"Rossi"},
         "Mario [PERSONA_1] abita qui"},
        // ... and grows over the loser's "abita".
        {"earlier start wins at equal score",
         {finding(text, "Rossi abita", "LOCATION", 0.7),
          finding(text, "Mario Rossi", "PERSON", 0.7)},
         {},
         "[PERSONA_1] qui"},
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

// A finding that loses still marks personal data, so the winner takes over its whole range and the
// pair stores the grown text, which is what comes back later.
TEST(AnonymizerTest, NoCharacterOfAnOverlappedFindingStaysInClear) {
    struct Case {
        const char *name;
        QString text;
        std::vector<std::tuple<const char *, const char *, double>> found;  // part, type, score
        const char *expected;
        QStringList pairs;
    };
    // The row with two winners, traced: the phone at 12 to 19 (0.9) and the person at 0 to 11
    // (0.85) are accepted, the place at 6 to 14 overlaps both and joins them, and the weaker phone
    // at 12 to 24 extends the end. All of 0 to 24 becomes one IT_PHONE, because first means the
    // highest score and not the first place in the text.
    const Case cases[] = {
        {"a name over part of a phone",
         "Tel. +39 348 765 4321 ore pasti",
         {{"+39 348 765 4321", "IT_PHONE", 0.75}, {"348 765", "PERSON", 0.85}},
         "Tel. [PERSONA_1] ore pasti",
         {"PERSON|+39 348 765 4321|[PERSONA_1]"}},
        {"a name over part of an IBAN",
         "IBAN IT60 X054 2811 1010 0000 0123 456.",
         {{"IT60 X054 2811 1010 0000 0123 456", "IBAN_CODE", 0.5}, {"X054", "ORGANIZATION", 0.85}},
         "IBAN [AZIENDA_1].",
         {"ORGANIZATION|IT60 X054 2811 1010 0000 0123 456|[AZIENDA_1]"}},
        {"a place over part of an address",
         "Abita in via Roma 12, Milano.",
         {{"via Roma 12", "IT_ADDRESS", 0.6}, {"Roma", "LOCATION", 0.85},
          {"Milano", "LOCATION", 0.85}},
         "Abita in [LUOGO_2], [LUOGO_1].",
         {"LOCATION|Milano|[LUOGO_1]", "LOCATION|via Roma 12|[LUOGO_2]"}},
        {"a phone over part of a name",
         "Chiedere di Anna 333 Verdi domani",
         {{"Anna 333 Verdi", "PERSON", 0.85}, {"333", "IT_PHONE", 0.9}},
         "Chiedere di [TELEFONO_1] domani",
         {"IT_PHONE|Anna 333 Verdi|[TELEFONO_1]"}},
        {"one finding over two winners joins them under the first",
         "Mario Rossi 02 8765 4321 fine",
         {{"Mario Rossi", "PERSON", 0.85}, {"02 8765", "IT_PHONE", 0.9},
          {"Rossi 02", "LOCATION", 0.5}, {"02 8765 4321", "PHONE_NUMBER", 0.4}},
         "[TELEFONO_1] fine",
         {"IT_PHONE|Mario Rossi 02 8765 4321|[TELEFONO_1]"}},
        {"a finding inside its winner changes nothing",
         "Mario Rossi abita qui",
         {{"Mario Rossi", "PERSON", 0.85}, {"Rossi", "LOCATION", 0.6}},
         "[PERSONA_1] abita qui",
         {"PERSON|Mario Rossi|[PERSONA_1]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DetectedEntity> found;
        for (const auto &[part, type, score] : c.found)
            found.push_back(finding(c.text, part, type, score));
        Fixture f(found);
        EXPECT_EQ(f.anonymizer.anonymize(c.text), QString::fromUtf8(c.expected));
        EXPECT_EQ(f.aliases(), c.pairs);
    }
}

TEST(AnonymizerTest, EveryOtherWholeWordOccurrenceOfAnOriginalTakesItsAlias) {
    // The detector found only the first occurrence of each.
    const QString text = QStringLiteral(
        "Giovanna Ferraresi scrive da Roma. Firmato: Giovanna Ferraresi (Roma). "
        "Ferraresini e Romano no; Gio\u00ADvanna Ferra\u200Bresi sì; Giovanna\u200BFerraresi.");
    // The soft hyphen and the zero-width space inside a name do not hide it, and a zero-width
    // space in place of the blank matches as well. Romano stays, since Roma is only the beginning
    // of that word.
    Fixture f({finding(text, "Giovanna Ferraresi", "PERSON"), finding(text, "Roma", "LOCATION")});
    EXPECT_EQ(f.anonymizer.anonymize(text),
              QStringLiteral("[PERSONA_1] scrive da [LUOGO_1]. Firmato: [PERSONA_1] ([LUOGO_1]). "
                             "Ferraresini e Romano no; [PERSONA_1] sì; [PERSONA_1]."));

    // Originals of earlier texts of the session count too, less what this call leaves out.
    f.detector->findings.clear();
    const QString next = QStringLiteral("Da Roma scrive Giovanna Ferraresi.");
    EXPECT_EQ(f.anonymizer.anonymize(next), QStringLiteral("Da [LUOGO_1] scrive [PERSONA_1]."));
    EXPECT_EQ(f.anonymizer.anonymize(next, {.excluded_mappings = {"Roma"}}),
              QStringLiteral("Da Roma scrive [PERSONA_1]."));
    EXPECT_EQ(f.anonymizer.anonymize(next, {.excluded_categories = {"PERSON"}}),
              QStringLiteral("Da [LUOGO_1] scrive Giovanna Ferraresi."));
    EXPECT_EQ(f.anonymizer.anonymize(next, {.enabled_entity_types = QStringList{"PERSON"}}),
              QStringLiteral("Da Roma scrive [PERSONA_1]."));
}

TEST(AnonymizerTest, AnInsertedAliasIsNotSearchedForOtherOriginals) {
    const QString text = QStringLiteral("Luca e Maria");
    Fixture f({finding(text, "Luca", "PERSON")});
    f.session->register_("PERSON", "Luca", "Maria Verdi");
    f.session->register_("PERSON", "Maria", "Sara");
    // Searching the inserted Maria Verdi again would give Sara Verdi e Sara, and the alias of Luca
    // could no longer be matched on the way back.
    EXPECT_EQ(f.anonymizer.anonymize(text), QStringLiteral("Maria Verdi e Sara"));
}

// Towns drawn from the same list as the aliases, so that a draw often hits one of them.
TEST(AnonymizerTest, NoAliasIsAnOriginalOrAWordOfTheText) {
    fakedata::Faker towns(QStringLiteral("it_IT"));
    towns.seed_instance(5);
    QStringList names;
    // Distinct names, since equal ones would share a pair and the count of 60 checked below would
    // not be reached.
    while (names.size() < 60) {
        const QString town = towns.city();
        if (!names.contains(town)) names << town;
    }
    const QString text = names.join(QStringLiteral(", ")) + QStringLiteral(".");
    std::vector<DetectedEntity> found;
    for (const QString &town : names) found.push_back(finding(text, town, "LOCATION"));
    for (std::int64_t seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        auto session = std::make_shared<anonymization::Session>();
        anonymization::Anonymizer anonymizer(
            session, std::make_shared<AliasProvider>(AliasStyle::PLAUSIBLE, seed),
            std::make_shared<FakeEntityDetector>(found));
        anonymizer.anonymize(text);
        // Without this count an empty session would pass, as the loop below would have nothing to
        // check.
        ASSERT_EQ(session->mapping_count(), 60);
        for (const anonymization::Mapping &m : session->iter_mappings())
            EXPECT_FALSE(names.contains(m.alias)) << m.original.toStdString() << " -> "
                                                  << m.alias.toStdString();
    }
}

// People named with names from the alias lists, so that a draw often hits one of their words.
TEST(AnonymizerTest, NoAliasHoldsAWordOfAPersonsName) {
    fakedata::Faker people(QStringLiteral("it_IT"));
    people.seed_instance(7);
    QStringList names;
    while (names.size() < 40) {
        const QString name = people.first_name() + QStringLiteral(" ") + people.last_name();
        if (!names.contains(name)) names << name;
    }
    const QString text = names.join(QStringLiteral("; ")) + QStringLiteral(".");
    std::vector<DetectedEntity> found;
    for (const QString &name : names) found.push_back(finding(text, name, "PERSON"));
    // Holds the words of three or more letters; short particles such as De are left out, so an
    // alias may share those.
    QSet<QString> name_words;
    for (const QString &name : names)
        for (const QString &word : name.split(QLatin1Char(' ')))
            if (word.size() >= 3) name_words.insert(word);
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        auto session = std::make_shared<anonymization::Session>();
        anonymization::Anonymizer anonymizer(
            session, std::make_shared<AliasProvider>(AliasStyle::PLAUSIBLE, seed),
            std::make_shared<FakeEntityDetector>(found));
        anonymizer.anonymize(text);
        // Each word of an alias is compared, not only the whole: Mario Bianchi would fail if any
        // person in the text is a Bianchi.
        for (const anonymization::Mapping &m : session->iter_mappings())
            for (const QString &word : m.alias.split(QLatin1Char(' ')))
                EXPECT_FALSE(name_words.contains(word))
                    << m.original.toStdString() << " -> " << m.alias.toStdString();
    }
}

TEST(AnonymizerTest, ResolveOverlapsReturnsFindingsInAcceptanceOrder) {
    // Traced: B (0.9) is taken first, then C (0.6) at 3 to 4; A (0.5) at 0 to 5 overlaps C and is
    // dropped. The result keeps that order, so B comes before C although it stands later in the
    // text.
    const DetectedEntity low("A", 0, 5, "aaaaa", 0.5);
    const DetectedEntity high("B", 10, 12, "bb", 0.9);
    const DetectedEntity inside("C", 3, 4, "a", 0.6);
    EXPECT_EQ(core::anonymization::_resolve_overlaps({low, high, inside}),
              (std::vector<DetectedEntity>{high, inside}));
}

TEST(AnonymizerTest, ResolveOverlapsAgreesWithComparingEveryAcceptedPair) {
    std::mt19937 random(99);
    const auto draw = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 500; ++round) {
        std::vector<DetectedEntity> findings;
        for (int i = draw(0, 12); i > 0; --i) {
            const int start = draw(0, 20);
            // Lengths from 0 to 6 include empty findings, and three scores, exact in binary, make
            // ties frequent.
            findings.emplace_back("T", start, start + draw(0, 6), "x", draw(1, 3) / 4.0);
        }
        std::vector<DetectedEntity> ordered = findings;
        // Stable, so that findings equal in score and start keep their input order; with a plain
        // sort the expected winner among them would be unspecified.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
            return a.score() != b.score() ? a.score() > b.score() : a.start() < b.start();
        });
        std::vector<DetectedEntity> expected;
        // The plain reference method: each finding is tested against the accepted ones. Ranges are
        // half-open, so touching ones both stay, and an empty finding conflicts only when strictly
        // inside another.
        for (const DetectedEntity &f : ordered) {
            if (std::none_of(expected.begin(), expected.end(), [&](const DetectedEntity &t) {
                    return f.end() > t.start() && f.start() < t.end();
                }))
                expected.push_back(f);
        }
        EXPECT_EQ(core::anonymization::_resolve_overlaps(findings), expected);
    }
}

// With the removal style nothing of a removed finding may stay in the text, however many
// different originals are removed.
TEST(AnonymizerTest, RemovalStyleLeavesNothingBehind) {
    // Only the separators remain once the four names are gone. Three originals share the empty
    // alias without a suffix; a stored (2) would show up in the text.
    const QString text = QStringLiteral("Mario, Luigi e Anna; Mario.");
    Fixture f({finding(text, "Mario", "PERSON"), finding(text, "Luigi", "PERSON"),
               finding(text, "Anna", "PERSON"), finding(text, "Mario", "PERSON", 0.85, 5)},
              AliasStyle::REMOVE);
    EXPECT_EQ(f.anonymizer.anonymize(text), QStringLiteral(",  e ; ."));
    EXPECT_EQ(f.aliases(), (QStringList{"PERSON|Mario|", "PERSON|Anna|", "PERSON|Luigi|"}));
}

TEST(AnonymizerTest, ProviderFailureKeepsThePairsRegisteredBefore) {
    // A shift that leaves the years 1 to 9999 fails; which end depends on the drawn shift.
    auto provider = std::make_shared<AliasProvider>(AliasStyle::PLAUSIBLE);
    // A positive shift pushes the last day past year 9999, a negative one pushes the first day
    // before year 1.
    const QString edge = provider->date_shift_days() > 0 ? "31/12/9999" : "01/01/0001";
    const QString text = edge + QStringLiteral(" e Roma");
    auto session = std::make_shared<anonymization::Session>();
    anonymization::Anonymizer anonymizer(
        session, provider,
        std::make_shared<FakeEntityDetector>(std::vector<DetectedEntity>{
            finding(text, edge, "DATE_TIME"), finding(text, "Roma", "NRP")}));
    const test_support::Thrown thrown =
        test_support::thrown_by<base::Error>([&] { anonymizer.anonymize(text); });
    EXPECT_EQ(thrown.kind, QStringLiteral("OverflowError"));
    // Roma stands after the date and is handled first, so its pair is in the session when the date
    // fails. NRP gets a placeholder even in the plausible style.
    EXPECT_EQ(session->get_alias("NRP", "Roma"), QStringLiteral("[NAZIONALITA_1]"));
    EXPECT_EQ(session->mapping_count(), 1);
}

}  // namespace
}  // namespace core
