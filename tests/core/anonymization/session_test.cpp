/*
 * Checks how a Session gives aliases to pairs of entity type and original, looks them up both
 * ways, and becomes a JSON document and back. Registering, renaming, merging, replacing and
 * loading share one uniqueness rule, a numbered suffix on the proposed alias, so the order of
 * calls decides who gets which alias. The expected lists therefore compare stored order too. For
 * random sequences a naive model of the rule runs beside the session as reference.
 */
#include "core/anonymization/session.h"

#include "base/errors.h"
#include "expect_error.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace core {
namespace {

using base::json::Json;

QStringList aliases(const anonymization::Session &session) {
    QStringList out;
    for (const anonymization::Mapping &m : session.iter_mappings()) out.append(m.alias);
    return out;
}

TEST(SessionTest, IdIsGivenTextOrEightRandomUpperHexDigits) {
    const QRegularExpression hex8(QStringLiteral("^[0-9A-F]{8}$"));
    EXPECT_TRUE(hex8.match(anonymization::Session().id()).hasMatch());
    EXPECT_TRUE(hex8.match(anonymization::Session(QString()).id()).hasMatch());
    EXPECT_NE(anonymization::Session().id(), anonymization::Session().id());
    EXPECT_EQ(anonymization::Session(QStringLiteral("abc-lower")).id(),
              QStringLiteral("abc-lower"));
}

TEST(SessionTest, RegisterKeepsTheFirstAliasOfAPair) {
    anonymization::Session session;
    session.register_("PERSON", "Mario Rossi", "Luca Bianchi");
    // The pair is known, so nothing changes: no second mapping, and "Other" does not enter the
    // reverse lookup.
    session.register_("PERSON", "Mario Rossi", "Other");
    EXPECT_EQ(session.mapping_count(), 1);
    EXPECT_EQ(session.get_alias("PERSON", "Mario Rossi"), QStringLiteral("Luca Bianchi"));
    EXPECT_EQ(session.get_alias("PERSON", "mario rossi"), std::nullopt);
    EXPECT_EQ(session.reverse_lookup("Other"), std::nullopt);
}

// Aliases are unique across types, because reverse_lookup gets only the alias: with "A" and "A
// (2)" taken, the LOCATION "Three" moves on to "A (3)".
TEST(SessionTest, ClashingAliasesGetSuffixesOnTheProposedAlias) {
    anonymization::Session session;
    session.register_("PERSON", "One", "A");
    session.register_("PERSON", "Two", "A");
    session.register_("LOCATION", "Three", "A");
    session.register_("PERSON", "Four", "A (2)");  // taken: suffix goes on the proposal
    session.register_("PERSON", "Five", "a");      // case matters
    // An alias is plain text, not a format: run through QString::arg with the number, "%1" would
    // be replaced and lost.
    session.register_("PERSON", "Six", "%1");
    session.register_("PERSON", "Seven", "%1");
    EXPECT_EQ(aliases(session),
              (QStringList{"A", "A (2)", "A (3)", "A (2) (2)", "a", "%1", "%1 (2)"}));
    EXPECT_EQ(session.reverse_lookup("A (3)"), QStringLiteral("Three"));
}

// The uniqueness rule spelt out naively: try the alias, then " (2)", " (3)"... on the proposal.
class NaiveAliases {
public:
    QString add(const QString &original, const QString &proposed) {
        QString candidate = proposed;
        // Starts at 2 each time, so a freed suffix is found again: with "A" and "A (3)" taken, the
        // proposal "A" gives "A (2)".
        for (int n = 2; taken_.contains(candidate); ++n)
            candidate = proposed + QStringLiteral(" (%1)").arg(n);
        taken_.insert(candidate);
        alias_of_[original] = candidate;
        return candidate;
    }
    QString update(const QString &original, const QString &proposed) {
        // The original must have been added before: operator[] would create an empty alias for an
        // unknown one.
        if (alias_of_[original] == proposed) return proposed;
        // Freed before the search, so an original holding "A (2)" gets it back when it proposes a
        // taken "A", not "A (3)".
        taken_.remove(alias_of_[original]);
        return add(original, proposed);
    }

private:
    QSet<QString> taken_;
    std::map<QString, QString> alias_of_;
};

TEST(SessionTest, FreedAliasesAreTakenAgainAsTheRuleSays) {
    // Some proposals equal what the rule generates, such as "A (2)" from "A", so both kinds take
    // each other's places. "A (02)" only looks like a suffix and must not occupy number 2.
    const QStringList proposals{"A", "A (2)", "A (3)", "A (2) (2)", "A (02)", "B"};
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        anonymization::Session session;
        NaiveAliases naive;
        for (int step = 0; step < 40; ++step) {
            const QString proposed = proposals[random.bounded(proposals.size())];
            if (session.mapping_count() > 0 && random.bounded(3) == 0) {
                const anonymization::Mapping mapping =
                    session.iter_mappings()[random.bounded(int(session.mapping_count()))];
                ASSERT_EQ(session.update_alias(mapping.entity_type, mapping.original, proposed),
                          naive.update(mapping.original, proposed));
            } else {
                // New in each step of a round, so register_ meets no known pair, a case the model
                // leaves out.
                const QString original = QString::number(step);
                session.register_("PERSON", original, proposed);
                ASSERT_EQ(session.get_alias("PERSON", original), naive.add(original, proposed));
            }
        }
    }
}

TEST(SessionTest, ManyEqualProposalsTakeLinearTime) {
    // Trying each candidate from 2 upwards would need about 30000 * 30000 / 2, or 450 million,
    // lookups for the registrations alone.
    constexpr int kCount = 30000;
    QElapsedTimer timer;
    timer.start();
    anonymization::Session session;
    for (int i = 0; i < kCount; ++i) session.register_("PERSON", QString::number(i), "Mario Rossi");
    const anonymization::Session loaded = anonymization::Session::from_dict(session.to_dict());
    // Walking the taken candidates again for every proposal took minutes here.
    EXPECT_LT(timer.elapsed(), 10000);
    // The first proposal keeps the bare name and the second gets 2, so the last of 30000 gets
    // 30000.
    EXPECT_EQ(loaded.get_alias("PERSON", QString::number(kCount - 1)),
              QStringLiteral("Mario Rossi (%1)").arg(kCount));
    EXPECT_EQ(loaded.to_dict(), session.to_dict());
}

TEST(SessionTest, SameOriginalUnderTwoTypesGetsTwoAliases) {
    anonymization::Session session;
    session.register_("LOCATION", "Roma", "Milano");
    session.register_("ORGANIZATION", "Roma", "Milano");
    // The type is part of the key, so the same original gets one alias for each type, while both
    // aliases lead back to the same text.
    EXPECT_EQ(session.get_alias("ORGANIZATION", "Roma"), QStringLiteral("Milano (2)"));
    EXPECT_EQ(session.reverse_lookup("Milano"), QStringLiteral("Roma"));
    EXPECT_EQ(session.reverse_lookup("Milano (2)"), QStringLiteral("Roma"));
    // Only the original is given here, so the type registered first answers.
    EXPECT_EQ(session.get_entity_type("Roma"), QStringLiteral("LOCATION"));
    EXPECT_EQ(session.get_entity_type("Napoli"), std::nullopt);
}

// Removed originals all keep the empty alias: a suffixed " (2)" would land in the text and be
// turned back into an original by de-anonymization.
TEST(SessionTest, EmptyAliasMarksRemovalAndNeverClashesOrReverses) {
    anonymization::Session session;
    session.register_("PERSON", "Mario", "");
    session.register_("PERSON", "Luigi", "");
    // Free, because the second empty alias took no suffix. register_ keeps the leading blank;
    // update_alias is what trims.
    session.register_("PERSON", "Anna", " (2)");
    EXPECT_EQ(aliases(session), (QStringList{"", "", " (2)"}));
    EXPECT_EQ(session.reverse_lookup(""), std::nullopt);
    // Empty aliases are left out, as a search for one would match at every position.
    EXPECT_EQ(session.aliases_by_length_desc(), QStringList{" (2)"});
}

TEST(SessionTest, UpdateAliasTrimsAndKeepsUnique) {
    anonymization::Session session;
    session.register_("PERSON", "Mario", "A");
    session.register_("PERSON", "Luigi", "B");
    session.register_("PERSON", "Anna", "C");

    // Trimming also covers the ideographic space U+3000 and the control character 0x1C.
    EXPECT_EQ(session.update_alias("PERSON", "Luigi", QString::fromUtf16(u"\u3000 X \x1c\n")),
              QStringLiteral("X"));
    EXPECT_EQ(session.reverse_lookup("B"), std::nullopt);  // the old alias is free again
    // Trimmed, this is the pair's own alias, so it stays "X" and gets no suffix.
    EXPECT_EQ(session.update_alias("PERSON", "Luigi", " X "), QStringLiteral("X"));
    EXPECT_EQ(session.update_alias("PERSON", "Anna", "A"), QStringLiteral("A (2)"));
    EXPECT_EQ(session.reverse_lookup("A (2)"), QStringLiteral("Anna"));
    EXPECT_EQ(aliases(session), (QStringList{"A", "X", "A (2)"}));  // places kept
}

TEST(SessionTest, UpdateToOwnBaseAliasMovesToTheEndOfTheReverseOrder) {
    anonymization::Session session;
    session.register_("PERSON", "Mario", "A");
    session.register_("PERSON", "Luigi", "A");     // A (2)
    session.register_("PERSON", "Anna", "BBBBB");  // as long as "A (2)"
    EXPECT_EQ(session.aliases_by_length_desc(), (QStringList{"A (2)", "BBBBB", "A"}));
    // The reverse order starts as A, A (2), BBBBB. Luigi's alias is taken out and, as "A" is
    // Mario's, put back as "A (2)" at the end; among equal lengths that order decides, so "BBBBB"
    // now comes first.
    EXPECT_EQ(session.update_alias("PERSON", "Luigi", "A"), QStringLiteral("A (2)"));
    EXPECT_EQ(session.aliases_by_length_desc(), (QStringList{"BBBBB", "A (2)", "A"}));
}

TEST(SessionTest, UpdateAliasErrorsLeaveTheSessionUnchanged) {
    anonymization::Session session;
    session.register_("PERSON", "Mario", "A");
    EXPECT_EQ(test_support::error_message<base::KeyError>(
                  [&] { session.update_alias("LOCATION", "Mario", "B"); }),
              QStringLiteral("Mappatura non trovata: LOCATION / Mario"));
    EXPECT_EQ(test_support::error_message<base::ValueError>(
                  [&] { session.update_alias("PERSON", "Mario", " \t "); }),
              QString::fromUtf8("L'alias non può essere vuoto"));
    // The unknown pair is reported even when the alias is empty too.
    EXPECT_THROW(session.update_alias("X", "Y", ""), base::KeyError);
    EXPECT_EQ(aliases(session), QStringList{"A"});
}

TEST(SessionTest, AliasesByLengthCountCodePointsAndKeepStoredOrder) {
    anonymization::Session session;
    EXPECT_TRUE(session.aliases_by_length_desc().isEmpty());
    session.register_("X", "1", "bb");
    session.register_("X", "2", QString::fromUtf8("😀😀😀"));  // 3 code points, 6 UTF-16 units
    session.register_("X", "3", "aa");
    session.register_("X", "4", "cccc");
    // Lengths are 4, 3, 2 and 2. Counted in UTF-16 units the emoji would come first with 6.
    EXPECT_EQ(session.aliases_by_length_desc(),
              (QStringList{"cccc", QString::fromUtf8("😀😀😀"), "bb", "aa"}));
}

TEST(SessionTest, MergeSkipsKnownOriginalsAndRepeats) {
    anonymization::Session session("S1");
    session.register_("PERSON", "Mario", "A");
    // merge_mappings goes by the original alone: Mario is known as a PERSON, so the LOCATION is
    // skipped, and the second Roma meets the one just merged. Anna is new, and her taken "A"
    // becomes "A (2)".
    session.merge_mappings({{"LOCATION", "Mario", "Z"},
                            {"LOCATION", "Roma", "B"},
                            {"ORGANIZATION", "Roma", "C"},
                            {"PERSON", "Anna", "A"}});
    EXPECT_EQ(aliases(session), (QStringList{"A", "B", "A (2)"}));
    EXPECT_EQ(session.get_alias("LOCATION", "Mario"), std::nullopt);
}

TEST(SessionTest, ReplaceEmptiesAndRegistersInOrder) {
    anonymization::Session session("S1");
    const base::DateTime created = session.created_at();
    session.register_("PERSON", "Mario", "A");
    // Mario's "A" is free once the session is emptied, so Roma takes it. The repeated Roma pair
    // keeps its first alias.
    session.replace_mappings(
        {{"LOCATION", "Roma", "A"}, {"LOCATION", "Roma", "B"}, {"PERSON", "Luigi", "A"}});
    EXPECT_EQ(aliases(session), (QStringList{"A", "A (2)"}));
    EXPECT_EQ(session.get_alias("PERSON", "Mario"), std::nullopt);
    session.replace_mappings({});
    EXPECT_EQ(session.mapping_count(), 0);
    EXPECT_EQ(session.id(), QStringLiteral("S1"));
    EXPECT_EQ(session.created_at(), created);
}

TEST(SessionTest, DocumentRoundTripsToTheMicrosecond) {
    anonymization::Session session("ID1");
    session.register_("PERSON", QString::fromUtf8("Niccolò \"N\" \\ Ü"), "A\nB");
    session.register_("LOCATION", "Roma", "");
    const Json document = session.to_dict();
    ASSERT_EQ(document.size(), 3u);
    // Fields must keep the order in which they were added; sorted by name, "created_at" and
    // "alias" would come first.
    EXPECT_EQ(document.begin().key(), "id");
    EXPECT_EQ(document["mappings"][0].begin().key(), "entity_type");

    const anonymization::Session back = anonymization::Session::from_dict(document);
    EXPECT_EQ(back.id(), QStringLiteral("ID1"));
    EXPECT_EQ(back.created_at(), session.created_at());
    EXPECT_EQ(back.to_dict(), document);
}

TEST(SessionTest, CreatedAtIsWrittenWithoutZeroMicroseconds) {
    Json document = Json::parse(R"({"id": "X", "created_at": "2024-03-05T10:20:30"})");
    const anonymization::Session session = anonymization::Session::from_dict(document);
    EXPECT_EQ(session.to_dict()["created_at"], "2024-03-05T10:20:30");
    EXPECT_EQ(session.to_dict()["mappings"], Json::array());
    document["created_at"] = "2024-03-05T10:20:30.000042+02:00";
    EXPECT_EQ(anonymization::Session::from_dict(document).to_dict()["created_at"],
              "2024-03-05T10:20:30.000042+02:00");
}

TEST(SessionTest, FromDictRebuildsThroughRegistration) {
    const Json document = Json::parse(R"({"id": "", "created_at": "2024-01-01T00:00:00",
        "extra": 1, "mappings": [
        {"entity_type": "PERSON", "original": "Mario", "alias": "A", "note": "x"},
        {"entity_type": "PERSON", "original": "Mario", "alias": "B"},
        {"entity_type": "PERSON", "original": "Luigi", "alias": "A"}]})");
    // The empty id is replaced by a random one, unknown fields are ignored, the repeated Mario
    // pair is dropped, and Luigi's taken "A" gets a suffix.
    const anonymization::Session session = anonymization::Session::from_dict(document);
    EXPECT_EQ(session.id().size(), 8);
    EXPECT_EQ(aliases(session), (QStringList{"A", "A (2)"}));
}

TEST(SessionTest, FromDictRejectsMissingFieldsAndBadDates) {
    struct Case {
        const char *json;
        const char *key;  // nullptr: ValueError expected
    };
    // A missing field gives a KeyError whose message is the quoted name; a present but unusable
    // date gives a ValueError, even for a trailing newline or an offset of a full 24 hours.
    const Case cases[] = {
        {R"({"created_at": "2024-01-01T00:00:00"})", "'id'"},
        {R"({"id": "X"})", "'created_at'"},
        {R"({"id": "X", "created_at": "2024-01-01T00:00:00",
             "mappings": [{"entity_type": "P", "original": "o"}]})",
         "'alias'"},
        {R"({"id": "X", "created_at": "yesterday"})", nullptr},
        {R"({"id": "X", "created_at": 5})", nullptr},
        {"{\"id\": \"X\", \"created_at\": \"2024-01-01T00:00:00\\n\"}", nullptr},
        {R"({"id": "X", "created_at": "2024-01-01T00:00:00+24:00"})", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json document = Json::parse(c.json);
        if (c.key) {
            EXPECT_EQ(test_support::error_message<base::KeyError>(
                          [&] { anonymization::Session::from_dict(document); }),
                      QString::fromLatin1(c.key));
        } else {
            EXPECT_THROW(anonymization::Session::from_dict(document), base::ValueError);
        }
    }
}

}  // namespace
}  // namespace core
