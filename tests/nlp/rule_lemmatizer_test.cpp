// The lemmatizer keeps its tables as the file's bytes and decodes a lemma when it is looked up:
// whatever a lookup can reach is checked at load, and a malformed table is refused there.

#include "nlp/rule_lemmatizer.h"

#include "base/errors.h"
#include "expect_error.h"
#include "nlp/strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Hand-made msgpack (counts and texts below 65,536 and 256).
struct Msgpack {
    // Grows with each chained call. Containers write only their count, so the caller must append
    // that many items, or deliberately something else to make a malformed table.
    std::string bytes;
    // Writes the marker and then the count as two bytes, high byte first: map(3) gives de 00 03. A
    // larger count would lose its upper bits.
    Msgpack &header(int marker, std::size_t n) {
        bytes += char(marker);
        bytes += char(n >> 8);
        bytes += char(n & 0xff);
        return *this;
    }
    // The count is of key and value pairs, so map(1) is followed by two items.
    Msgpack &map(std::size_t n) { return header(0xde, n); }
    Msgpack &array(std::size_t n) { return header(0xdc, n); }
    Msgpack &str(std::string_view s) {
        bytes += char(0xd9);
        // The length has a single byte, which is why texts must stay below 256 bytes of UTF-8.
        bytes += char(s.size());
        bytes += s;
        return *this;
    }
    // Writes a table key as the 64-bit string id rather than the text. The loop shifts by 56 first
    // and by 0 last, because msgpack stores integers with the high byte first.
    Msgpack &id(std::string_view text) {
        bytes += char(0xcf);
        const std::uint64_t v = nlp::string_id(text);
        for (int i = 7; i >= 0; --i) bytes += char(v >> (8 * i));
        return *this;
    }
};

// A pipeline folder with one "lemmatizer" component in the given mode and its lookups.bin.
class LemmatizerDir {
public:
    // Writes the tables exactly as given, so that broken bytes reach the loader. Both files are
    // closed when the constructor ends, which flushes them before a test calls load.
    LemmatizerDir(const char *mode, const std::string &tables) {
        // QFile creates no missing folders, so the path has to exist before lookups.bin is opened.
        QDir(dir_.path()).mkpath(QStringLiteral("lemmatizer/lookups"));
        QFile cfg(dir_.filePath(QStringLiteral("config.cfg")));
        EXPECT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(QByteArray("[components.lemmatizer]\nfactory = \"lemmatizer\"\nmode = \"") +
                  mode + "\"\n");
        QFile file(lookups());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tables.data(), qint64(tables.size()));
    }
    QString path() const { return dir_.path(); }
    // Also the prefix that load errors are expected to carry, so writing and checking share one
    // path.
    QString lookups() const {
        return dir_.filePath(QStringLiteral("lemmatizer/lookups/lookups.bin"));
    }

private:
    // Deletes the folder when the object goes out of scope; path() and lookups() are usable only
    // while it lives.
    QTemporaryDir dir_;
};

// Fills the text, its lower-case form and the part of speech; the remaining fields keep their
// defaults. The text is UTF-8, the part of speech plain Latin-1.
nlp::Token token(const char *text, const char *pos) {
    nlp::Token t;
    t.text = QString::fromUtf8(text);
    t.lower = t.text.toLower();
    t.pos = QString::fromLatin1(pos);
    return t;
}

TEST(RuleLemmatizer, LookupTableGivesTheFirstListedLemmaOrTheStoredText) {
    // The three entries cover the shapes a value may take: a list with several lemmas, a bare
    // string and an empty list.
    const std::string tables = Msgpack()
                                   .map(1)
                                   .str("lemma_lookup")
                                   .map(3)
                                   .id("chats")
                                   .array(2)
                                   .str("chat")
                                   .str("chatte")
                                   .id("yeux")
                                   .str("\xc5\x93il")
                                   .id("rien")
                                   .array(0)
                                   .bytes;
    const LemmatizerDir dir("lookup", tables);
    const auto lemmatizer =
        nlp::RuleLemmatizer::load(dir.path(), "lemmatizer", QStringLiteral("fr"));
    // "chats" takes the first of its two lemmas and "yeux" its single string. "rien" has an empty
    // list and "inconnu" no entry at all, and both come back as their own text.
    const std::pair<const char *, const char *> cases[] = {
        {"chats", "chat"}, {"yeux", "\xc5\x93il"}, {"rien", "rien"}, {"inconnu", "inconnu"}};
    for (const auto &[text, lemma] : cases)
        EXPECT_EQ(lemmatizer->lemmatize(token(text, "NOUN")).front(), QString::fromUtf8(lemma))
            << text;
}

TEST(RuleLemmatizer, MalformedTablesAreRefusedAtLoad) {
    // Puts a valid, empty lemma_lookup in front of the table under test. The map count of 2 covers
    // both, so the load gets past the required table and the error comes from the second one.
    const auto with_lookup = [](const std::string &rest_name, const std::string &rest) {
        return Msgpack().map(2).str("lemma_lookup").map(0).str(rest_name).bytes + rest;
    };
    struct Case {
        std::string tables;
        const char *message;
    };
    // Each row breaks one rule and names the message it must give. In the second row, for example,
    // the list announces one item and that item is an integer id where a string belongs.
    const Case cases[] = {
        {Msgpack().map(1).str("lemma_lookup").map(1).id("a").map(0).bytes,
         "a table holds no list of strings"},
        {Msgpack().map(1).str("lemma_lookup").map(1).id("a").array(1).id("b").bytes,
         "a table holds a value that is not a string"},
        {Msgpack().map(1).str("lemma_lookup").array(0).bytes, "lemma_lookup is not a map"},
        {with_lookup("lemma_index", Msgpack().map(1).id("noun").array(1).str("\xff").bytes),
         "a table holds a string that is not UTF-8"},
        {with_lookup("lemma_exc", Msgpack().map(1).id("noun").array(0).bytes),
         "lemma_exc holds no map"},
        {with_lookup("lemma_rules", Msgpack().map(1).id("noun").array(1).array(1).str("s").bytes),
         "a lemma rule is not a pair"},
        {with_lookup("lemma_index", Msgpack().array(0).bytes), "lemma_index is not a map"},
        {Msgpack().map(1).str("lemma_lookup").map(0).bytes + "x", "trailing bytes"},
        {Msgpack().map(0).bytes, "no lemma_lookup table"},
    };
    for (const Case &c : cases) {
        const LemmatizerDir dir("rule", c.tables);
        const QString message = test_support::error_message<base::RuntimeError>(
            [&] { nlp::RuleLemmatizer::load(dir.path(), "lemmatizer", QStringLiteral("fr")); });
        // The message must begin with the path of the tables file, so that a reader can tell which
        // file was refused, and then contain the reason.
        EXPECT_TRUE(message.startsWith(dir.lookups())) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    }
}

// Tables cut short or with flipped bytes either load, and then every lookup works, or raise
// RuntimeError; nothing else.
TEST(RuleLemmatizer, MutatedTablesLoadOrRaiseAndNeverCrash) {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR
                              "/nlp/pipelines/fr_fulllike/lemmatizer/lookups/lookups.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string original = file.readAll().toStdString();
    const nlp::Token tokens[] = {token("chats", "NOUN"),  token("mangeaient", "VERB"),
                                 token("Grandes", "ADJ"), token("Paris", "PROPN"),
                                 token("les", "DET"),     token(",", "PUNCT")};
    // The fixed seed repeats the same 300 mutations in every run, so a failing round can be
    // reproduced.
    std::mt19937 rng(99);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::string data = original;
        if (round % 2 == 0) {
            // The remainder is always below the full size, so these rounds drop at least one byte
            // and may leave the file empty.
            data.resize(rng() % data.size());
        } else {
            // Positions may repeat and a random byte may equal the old one, so at most three bytes
            // change.
            for (int k = 0; k < 3; ++k) data[rng() % data.size()] = char(rng());
        }
        const LemmatizerDir dir("rule", data);
        // Only RuntimeError is caught; any other exception leaves the loop and fails the test.
        try {
            const auto lemmatizer =
                nlp::RuleLemmatizer::load(dir.path(), "lemmatizer", QStringLiteral("fr"));
            // Lemmas are decoded at lookup time, so a successful load proves little until words
            // have been looked up. Each one must yield at least one lemma even from altered
            // tables.
            for (const nlp::Token &t : tokens) EXPECT_FALSE(lemmatizer->lemmatize(t).empty());
            ++loaded;
        } catch (const base::RuntimeError &) {
        }
    }
    // The two bounds make sure that the mutations reached both outcomes: at least one table loaded
    // and at least one was refused.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 300);
}

}  // namespace
