/*
 * Registers pairs in a session and checks how their aliases in a text turn back into originals.
 * Longer aliases win over shorter ones inside them, and text just inserted is not matched again,
 * neither inside nor across its edges. Exclusions leave an alias in place, the HTML form also
 * reads character references and formatting, and unrestored_aliases takes the same text and
 * options to name the aliases that stay behind.
 */
#include "core/anonymization/deanonymizer.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Goes through register_, so a clashing alias gets its suffix as in real use, and the order of the
// list decides which type of an original comes first.
std::shared_ptr<anonymization::Session> session_with(
    std::initializer_list<anonymization::Mapping> mappings) {
    auto session = std::make_shared<anonymization::Session>();
    for (const anonymization::Mapping &m : mappings)
        session->register_(m.entity_type, m.original, m.alias);
    return session;
}

// U+0000 and U+0001 together form the marker sequences that the tests below put into the input.
const QString &nul() {
    static const QString value = QString(QChar(0));
    return value;
}

const QString &one() {
    static const QString value = QString(QChar(1));
    return value;
}

TEST(DeAnonymizerTest, EmptyTextOrEmptySessionIsReturnedUnchanged) {
    const QString marked = QStringLiteral("a") + nul() + one() + QStringLiteral("b");
    // With no pairs there is nothing to replace, and even the marker characters stay; a session
    // that holds pairs removes them, as a later test shows.
    EXPECT_EQ(anonymization::DeAnonymizer(session_with({})).deanonymize(marked), marked);
    EXPECT_EQ(anonymization::DeAnonymizer(session_with({{"P", "Mario", "A"}})).deanonymize(""),
              QString());
}

TEST(DeAnonymizerTest, PutsOriginalsBackLongestAliasFirst) {
    const anonymization::DeAnonymizer deanonymizer(session_with({
        {"PERSON", "Mario Rossi", "Luca Bianchi"},
        {"PERSON", "Anna Verdi", "Luca Bianchi"},  // stored as "Luca Bianchi (2)"
        {"LOCATION", "Roma", "Pisa"},
    }));
    struct Case {
        const char *text;
        const char *expected;
    };
    // With Luca Bianchi replaced first, the first row would begin with Mario Rossi (2) instead of
    // Anna Verdi. Matching is exact in case and white space, but needs no word boundary, as
    // PisaPisa shows.
    const Case cases[] = {
        {"Luca Bianchi (2) e Luca Bianchi", "Anna Verdi e Mario Rossi"},
        {"luca bianchi, Luca\nBianchi", "luca bianchi, Luca\nBianchi"},
        {"PisaPisa 😀Pisa", "RomaRoma 😀Roma"},
        {"Nessun alias qui.", "Nessun alias qui."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(deanonymizer.deanonymize(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected));
    }
}

// "ab" put back for "X" must not join with the "c" beside it into the alias "bc".
TEST(DeAnonymizerTest, PutBackOriginalsDoNotFormAliasesAcrossTheirEdges) {
    const anonymization::DeAnonymizer deanonymizer(session_with({
        {"PERSON", "ab", "XY"},
        {"PERSON", "zz", "bc"},
    }));
    EXPECT_EQ(deanonymizer.deanonymize("XYc"), QStringLiteral("abc"));
    EXPECT_EQ(deanonymizer.deanonymize("XYXY bc"), QStringLiteral("abab zz"));
}

// A put-back original that holds a shorter alias keeps it: "Luca Bianchi" must not become
// "X Bianchi" because "Luca" is the alias of X.
TEST(DeAnonymizerTest, PutBackOriginalsAreNotRewrittenByLaterAliases) {
    const anonymization::DeAnonymizer deanonymizer(session_with({
        {"PERSON", "Luca Bianchi", "Mario Rossi"},
        {"PERSON", "X", "Luca"},
    }));
    EXPECT_EQ(deanonymizer.deanonymize("Mario Rossi e Luca"), QStringLiteral("Luca Bianchi e X"));
}

TEST(DeAnonymizerTest, ExclusionsKeepTheirAliases) {
    const auto session = session_with({
        {"LOCATION", "Roma", "Pisa"},
        {"ORGANIZATION", "Roma", "Acme"},  // category of "Roma" is its first type
        {"PERSON", "Mario", "Luca"},
    });
    const anonymization::DeAnonymizer deanonymizer(session);
    const QString text = QStringLiteral("Pisa Acme Luca");
    struct Case {
        anonymization::DeanonymizeOptions options;
        const char *expected;
    };
    // Exclusions name originals, not aliases, and respect case. Roma was registered first as
    // LOCATION, so excluding that category keeps both Pisa and Acme, while excluding ORGANIZATION
    // keeps neither.
    const Case cases[] = {
        {{}, "Roma Roma Mario"},
        {{.excluded_mappings = {"Mario"}}, "Roma Roma Luca"},
        {{.permanent_exclusions = {"Roma"}}, "Pisa Acme Mario"},
        {{.excluded_categories = {"LOCATION"}}, "Pisa Acme Mario"},
        {{.excluded_categories = {"ORGANIZATION"}}, "Roma Roma Mario"},
        {{.excluded_mappings = {"mario"}}, "Roma Roma Mario"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(deanonymizer.deanonymize(text, c.options), QString::fromUtf8(c.expected));
    }
}

TEST(DeAnonymizerTest, MarkerSequencesOfTheInputAreRemoved) {
    const anonymization::DeAnonymizer deanonymizer(session_with({{"PERSON", "Mario", "Luca"}}));
    // Both orders of the pair are dropped, while the x between them stays and the alias after them
    // is still found.
    const QString text =
        nul() + one() + QStringLiteral("x") + one() + nul() + QStringLiteral(" Luca");
    EXPECT_EQ(deanonymizer.deanonymize(text), QStringLiteral("x Mario"));
}

// With the removal style every removed original keeps the empty alias, so nothing in an answer
// can be mistaken for one of them.
TEST(DeAnonymizerTest, RemovedOriginalsNeverComeBack) {
    const anonymization::DeAnonymizer deanonymizer(session_with({
        {"PERSON", "Mario", ""},
        {"PERSON", "Luigi", ""},
        {"PERSON", "Anna", ""},
    }));
    // The numbers look like the suffix of a clashing alias; a pair stored as (2) would turn them
    // into a name.
    EXPECT_EQ(deanonymizer.deanonymize("Nota (2) e (3)"), QStringLiteral("Nota (2) e (3)"));
}

TEST(DeAnonymizerTest, HtmlFormMatchesCharacterReferencesAndEscapesOriginals) {
    const anonymization::DeAnonymizer deanonymizer(session_with({
        {"ORGANIZATION", "Rossi & <Figli>", "Acme & Co"},
        {"PERSON", "D'Amico", "O'Neil"},
    }));
    // The apostrophe appears as a decimal reference, a hexadecimal one and bare, also inside an
    // attribute; each is restored, and the original is written escaped whatever form the alias
    // had.
    const QString html =
        QStringLiteral("<p title=\"O&#39;Neil\">Acme &amp; Co, Acme & Co, O&#x27;Neil, O'Neil</p>");
    EXPECT_EQ(deanonymizer.deanonymize(html, {.form = anonymization::TextForm::HTML}),
              QStringLiteral("<p title=\"D&#x27;Amico\">Rossi &amp; &lt;Figli&gt;, "
                             "Rossi &amp; &lt;Figli&gt;, D&#x27;Amico, D&#x27;Amico</p>"));
    // Plain text is untouched by the HTML rules.
    EXPECT_EQ(deanonymizer.deanonymize(QStringLiteral("Acme &amp; Co, O'Neil")),
              QStringLiteral("Acme &amp; Co, D'Amico"));
}

// An alias that the answer writes with formatting inside it comes back with the formatting;
// what a line end or a paragraph splits stays, and is named as left, unless it is excluded.
TEST(DeAnonymizerTest, AliasesSplitByFormattingAreRestoredAndThoseLeftAreNamed) {
    const anonymization::DeAnonymizer deanonymizer(session_with({
        {"PERSON", "Giovanna Ferraresi", "Mckenzie Pollard"},
        {"CITY", "Bologna", "Torino"},
    }));
    const anonymization::DeanonymizeOptions html{.form = anonymization::TextForm::HTML};
    const QString answer =
        QStringLiteral("<p>Cara <b>Mckenzie</b> Pollard, a Torino. Firmato: Mckenzie Pollard.</p>");
    // The whole original goes where the alias begins, inside the bold tags, and the rest of the
    // alias after them is removed.
    EXPECT_EQ(deanonymizer.deanonymize(answer, html),
              QStringLiteral("<p>Cara <b>Giovanna Ferraresi</b>, a Bologna. Firmato: Giovanna "
                             "Ferraresi.</p>"));
    EXPECT_TRUE(deanonymizer.unrestored_aliases(answer, html).isEmpty());

    // A line break in place of the space leaves Mckenzie Pollard to be named; one inside the word
    // Torino does not make it count as an alias.
    const QString split = QStringLiteral("<p>Cara Mckenzie<br />Pollard, a Tori<br />no.</p>");
    EXPECT_EQ(deanonymizer.unrestored_aliases(split, html), QStringList{"Mckenzie Pollard"});
    EXPECT_EQ(deanonymizer.unrestored_aliases(QStringLiteral("Mckenzie\nPollard, Torino")),
              QStringList{"Mckenzie Pollard"});
    // The excluded category keeps its alias by request, so it is not reported.
    EXPECT_TRUE(deanonymizer
                    .unrestored_aliases(split, {.excluded_categories = {"PERSON"},
                                                .form = anonymization::TextForm::HTML})
                    .isEmpty());
}

}  // namespace
}  // namespace core
