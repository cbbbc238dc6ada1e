// Mapping files: the export's exact CSV and JSON, the import of both (and of lenient hand-made
// files) with its warnings and failures, and the comparison with a session.

#include "base/errors.h"
#include "base/log.h"
#include "core/mapping_transfer/export_manager.h"
#include "core/mapping_transfer/import_manager.h"
#include "expect_error.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include "scratch_files.h"

namespace core {
namespace {

// Returns raw bytes, so the byte order mark and the CR LF pairs stay visible to the comparisons.
// EXPECT is used because ASSERT cannot leave a function that returns a value.
QByteArray read(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Collects what one test logs on "core.import_manager".
class CapturedWarnings : public base::log::Handler {
public:
    QStringList lines;

protected:
    void write_line(const QString &line) override { lines.append(line); }
};

class MappingFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        warnings_ = std::make_shared<CapturedWarnings>();
        // Only the message is kept, so the tests can compare whole lines without a time or level
        // in front.
        warnings_->set_formatter(base::log::Formatter(QStringLiteral("%(message)s")));
        base::log::get_logger("core.import_manager").add_handler(warnings_);
    }
    void TearDown() override {
        // Loggers keep their handlers for the process: silence this one.
        warnings_->set_level(base::log::Level::CRITICAL);
    }

    QString path(const QString &name) const { return dir_.filePath(name); }
    // The name matters as much as the bytes: its extension takes part in the choice between the
    // JSON and the CSV reader.
    std::vector<mapping_transfer::MappingEntry> parse(const QString &name,
                                                      const QByteArray &bytes) {
        test_support::write_file(path(name), bytes);
        return mapping_transfer::ImportManager::parse(path(name));
    }

    QTemporaryDir dir_;
    std::shared_ptr<CapturedWarnings> warnings_;
};

std::vector<mapping_transfer::MappingEntry> entries_of(const anonymization::Session &session) {
    std::vector<mapping_transfer::MappingEntry> entries;
    for (const anonymization::Mapping &m : session.iter_mappings())
        entries.emplace_back(m.entity_type, m.original, m.alias);
    return entries;
}

TEST_F(MappingFilesTest, CsvOfOneMappingIsBomQuotedHeaderAndRecordWithCrLf) {
    // Each field is quoted, the header's too, and the last record ends in CR LF like the header.
    anonymization::Session session;
    session.register_("PERSON", "Mario Rossi", "Luca Bianchi");
    mapping_transfer::ExportManager::export_to_csv(session, path("m.csv"));
    EXPECT_EQ(read(path("m.csv")),
              QByteArray("\xEF\xBB\xBF\"entity_type\",\"original\",\"alias\"\r\n"
                         "\"PERSON\",\"Mario Rossi\",\"Luca Bianchi\"\r\n"));
}

TEST_F(MappingFilesTest, BothExportsAreOwnerOnly) {
    anonymization::Session session;
    session.register_("PERSON", "Mario Rossi", "Luca Bianchi");
    mapping_transfer::ExportManager::export_to_csv(session, path("m.csv"));
    mapping_transfer::ExportManager::export_to_json(session, path("m.json"));
    for (const char *name : {"m.csv", "m.json"}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path(name)).constData(), &status), 0);
        // The mask leaves the permission bits without the file type; 0600 lets only the owner read
        // and write.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(MappingFilesTest, JsonOfOneMappingHasTheFixedLayout) {
    // A fixed id lets the expected text be written out; the creation time is not fixed, so it is
    // taken from the session and put in for CREATED below.
    anonymization::Session session(QStringLiteral("AB12CD34"));
    session.register_("PERSON", QString::fromUtf8("Niccolò \"Nico\"\tRè"),
                      QString::fromUtf8("Zoë\x01"));
    mapping_transfer::ExportManager::export_to_json(session, path("m.json"));
    const QString expected = QString::fromUtf8(R"({
  "session_id": "AB12CD34",
  "created_at": "CREATED",
  "mapping_count": 1,
  "mappings": [
    {
      "entity_type": "PERSON",
      "original": "Niccolò \"Nico\"\tRè",
      "alias": "Zoë\u0001"
    }
  ]
})")
                                 .replace("CREATED", session.created_at().isoformat());
    EXPECT_EQ(QString::fromUtf8(read(path("m.json"))), expected);
    // Checks the form of the time itself, since the comparison above would accept whatever
    // isoformat gives. The fraction has six digits or is absent.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?$)")
                    .match(session.created_at().isoformat())
                    .hasMatch());
}

TEST_F(MappingFilesTest, EmptySessionFailsAndLeavesAnExistingFileAlone) {
    const anonymization::Session empty;
    for (const QString &name : {QString("old.csv"), QString("old.json")}) {
        // The old content shows whether the check for mappings comes before the file is touched.
        test_support::write_file(path(name), "keep me");
        EXPECT_EQ(test_support::error_message<base::ValueError>([&] {
                      if (name.endsWith(".csv")) {
                          mapping_transfer::ExportManager::export_to_csv(empty, path(name));
                      } else {
                          mapping_transfer::ExportManager::export_to_json(empty, path(name));
                      }
                  }),
                  "Session has no mappings to export");
        EXPECT_EQ(read(path(name)), "keep me");
    }
    // The same failure must not create a file where there was none.
    EXPECT_THROW(mapping_transfer::ExportManager::export_to_csv(empty, path("never.csv")),
                 base::ValueError);
    EXPECT_FALSE(QFile::exists(path("never.csv")));
}

TEST_F(MappingFilesTest, ExportFailsWithTheFileSystemsError) {
    anonymization::Session session;
    // With one mapping the session is not empty, so the absent folder is what fails; the export
    // does not create it.
    session.register_("PERSON", "a", "b");
    EXPECT_THROW(mapping_transfer::ExportManager::export_to_csv(session, path("missing/m.csv")),
                 base::OSError);
    EXPECT_THROW(mapping_transfer::ExportManager::export_to_json(session, path("missing/m.json")),
                 base::OSError);
}

TEST_F(MappingFilesTest, BothExportsReadBackTheSameMappings) {
    anonymization::Session session;
    // The rows are picked to strain the formats: quotes, a comma and an emoji here, line breaks of
    // both kinds in the last one.
    session.register_("PERSON", QString::fromUtf8("Mario \"Super\" Rossi, jr."),
                      QString::fromUtf8("Zoë 😀"));
    session.register_("LOCATION", "Roma", "Parigi");
    session.register_("PERSON", "Roma", "Anna");  // the same original under two types
    session.register_("NOTE", "riga uno\nriga due\r\nriga tre", "X");
    mapping_transfer::ExportManager::export_to_csv(session, path("m.csv"));
    mapping_transfer::ExportManager::export_to_json(session, path("m.json"));

    std::vector<mapping_transfer::MappingEntry> expected = entries_of(session);
    EXPECT_EQ(mapping_transfer::ImportManager::parse(path("m.json")),
              expected);  // exactly, CR included
    // Index 3 is the NOTE row, registered fourth. The CSV import turns its CR LF into LF, and the
    // other three rows come back exactly.
    expected[3] = mapping_transfer::MappingEntry("NOTE", "riga uno\nriga due\nriga tre", "X");
    EXPECT_EQ(mapping_transfer::ImportManager::parse(path("m.csv")),
              expected);  // line ends normalised
    EXPECT_TRUE(warnings_->lines.isEmpty()) << warnings_->lines.join('\n').toStdString();

    // An existing file is replaced, not appended to.
    mapping_transfer::ExportManager::export_to_csv(session, path("m.csv"));
    EXPECT_EQ(mapping_transfer::ImportManager::parse(path("m.csv")).size(), 4u);
}

TEST_F(MappingFilesTest, JsonRowsThatMakeNoEntryAreSkippedWithAWarning) {
    // The leading bracket makes this .txt file JSON. Rows count from 0, so the plain string is row
    // 2; the additional member of row 0 is ignored.
    const auto entries = parse("rows.txt", R"([
  {"entity_type": "PERSON", "original": "A", "alias": "B", "extra": 1},
  {"entity_type": "PERSON", "original": "C", "alias": "D"},
  "not a row",
  {"entity_type": "PERSON", "original": "E"},
  {"entity_type": "PERSON", "original": "F", "alias": 7},
  {"entity_type": "PERSON", "original": "G", "alias": "H"}
])");
    EXPECT_EQ(entries, (std::vector<mapping_transfer::MappingEntry>{
                           {"PERSON", "A", "B"}, {"PERSON", "C", "D"}, {"PERSON", "G", "H"}}));
    ASSERT_EQ(warnings_->lines.size(), 3);
    // A missing member is named in quotes, as for row 3. The two other rows hold a value of the
    // wrong type, and only the start of their warnings is checked.
    EXPECT_TRUE(warnings_->lines[0].startsWith("import_manager: skipping JSON row 2: "));
    EXPECT_EQ(warnings_->lines[1], "import_manager: skipping JSON row 3: 'alias'");
    EXPECT_TRUE(warnings_->lines[2].startsWith("import_manager: skipping JSON row 4: "));
}

TEST_F(MappingFilesTest, JsonDocumentShapes) {
    // An object without "mappings" is an empty import, not a failure.
    EXPECT_TRUE(parse("a.json", R"({"session_id": "X"})").empty());
    EXPECT_TRUE(warnings_->lines.isEmpty());
    // The last of repeated members counts.
    EXPECT_EQ(parse("b.json", R"({"mappings": [], "mappings": [{"entity_type": "T",
              "original": "o", "alias": "a"}]})"),
              (std::vector<mapping_transfer::MappingEntry>{{"T", "o", "a"}}));
    // A string or an object holds no rows: one warning each, however long.
    EXPECT_TRUE(parse("c.json", R"({"mappings": "ab"})").empty());
    EXPECT_TRUE(parse("d.json", R"({"mappings": {"k": 1}})").empty());
    EXPECT_TRUE(parse("e.json", "\"" + QByteArray(1 << 20, 'x') + "\"").empty());
    EXPECT_EQ(
        warnings_->lines,
        (QStringList{"import_manager: skipping the rows: 'mappings' is a str, not a list",
                     "import_manager: skipping the rows: 'mappings' is a dict, not a list",
                     "import_manager: skipping the rows: the document is a str, not a list"}));
    // Unlike a string or an object, these values raise an error and do not end in a warning with
    // no rows.
    for (const QByteArray &rows : {QByteArray("null"), QByteArray("3"), QByteArray("true")}) {
        EXPECT_THROW(parse("e.json", R"({"mappings": )" + rows + "}"), base::TypeError)
            << rows.data();
    }
}

TEST_F(MappingFilesTest, DeeplyNestedJsonFailsAsInvalidWithoutExhaustingTheStack) {
    const int depth = 100000;  // a 200 KB file
    // Nesting at the top and nesting below "mappings" must both stop at the limit of 512 levels,
    // long before the 100,000 are reached.
    const QByteArray nested = QByteArray(depth, '[') + QByteArray(depth, ']');
    for (const QByteArray &text : {nested, "{\"mappings\": " + nested + "}"}) {
        EXPECT_EQ(test_support::error_message<base::ValueError>([&] { parse("deep.json", text); }),
                  "JSON nested deeper than 512 levels");
    }
    // Brackets inside texts are no nesting.
    const QByteArray row = R"({"entity_type": "T", "original": ")" + QByteArray(2000, '[') +
                           R"(", "alias": "a"})";
    // 2000 brackets are well above the limit, so a count that overlooked the quotes would reject
    // this row.
    EXPECT_EQ(parse("texts.json", "[" + row + "]").size(), 1u);
}

TEST_F(MappingFilesTest, RowsWithAnEmptyOriginalOrAliasAreSkippedWithAWarning) {
    // Restoring answers with such an entry would delete every "Zorro" from them.
    EXPECT_EQ(parse("m.csv",
                    "entity_type,original,alias\n"
                    "PERSON,,Zorro\n"
                    "PERSON,Mario,\n"
                    "PERSON,Mario,Zorro\n"),
              (std::vector<mapping_transfer::MappingEntry>{{"PERSON", "Mario", "Zorro"}}));
    EXPECT_EQ(parse("m.json", R"([{"entity_type": "PERSON", "original": "", "alias": "Zorro"},
                                  {"entity_type": "PERSON", "original": "Mario", "alias": ""}])"),
              (std::vector<mapping_transfer::MappingEntry>{}));
    // CSV rows are counted from 1 with the header left out, JSON rows from 0, so the first skipped
    // row is 1 in one file and 0 in the other.
    EXPECT_EQ(warnings_->lines,
              (QStringList{"import_manager: skipping CSV row 1 (empty 'original')",
                           "import_manager: skipping CSV row 2 (empty 'alias')",
                           "import_manager: skipping JSON row 0: empty 'original'",
                           "import_manager: skipping JSON row 1: empty 'alias'"}));
}

TEST_F(MappingFilesTest, CsvCellsThatASpreadsheetWouldRunAreGuardedAndComeBackUnchanged) {
    // A field that starts with =, +, -, @ or a tab gets an apostrophe in front, and the import
    // takes one away. An apostrophe already followed by such a character gets another, so
    // "'=already quoted" is written with two and comes back with its own one; "'plain" gets none,
    // and the import leaves it alone. A sign further on, as in "a=b", does not count.
    const struct {
        const char *text;
        const char *written;  // the field as the CSV holds it, quotes excluded
    } cases[] = {
        {"+39 348 765 4321", "'+39 348 765 4321"},
        {"=1+1", "'=1+1"},
        {"@x", "'@x"},
        {"-2", "'-2"},
        {"\tcmd", "'\tcmd"},
        {"'=already quoted", "''=already quoted"},
        {"'plain", "'plain"},
        {"Mario Rossi", "Mario Rossi"},
        {"a=b", "a=b"},
    };
    anonymization::Session session;
    // Each text serves as original and as alias, so both columns are checked at once.
    for (const auto &c : cases) session.register_("PHONE_NUMBER", c.text, c.text);
    mapping_transfer::ExportManager::export_to_csv(session, path("m.csv"));
    const QByteArray written = read(path("m.csv"));
    for (const auto &c : cases) {
        const QByteArray field = "\"" + QByteArray(c.written) + "\"";
        EXPECT_TRUE(written.contains("\"PHONE_NUMBER\"," + field + "," + field + "\r\n"))
            << c.text << " in\n" << written.toStdString();
    }
    EXPECT_EQ(mapping_transfer::ImportManager::parse(path("m.csv")), entries_of(session));
    EXPECT_TRUE(warnings_->lines.isEmpty());
}

TEST_F(MappingFilesTest, ReaderChoiceAndDecodingFailures) {
    // A leading "[" makes JSON whatever the name; ".json" makes JSON whatever the text.
    EXPECT_EQ(
        parse("list.csv", " \n [{\"entity_type\": \"T\", \"original\": \"o\", \"alias\": \"a\"}]"),
        (std::vector<mapping_transfer::MappingEntry>{{"T", "o", "a"}}));
    // The extension is compared without regard to case, so a CSV text under this name fails as
    // JSON.
    EXPECT_THROW(parse("broken.JSON", "entity_type,original,alias\n"), base::ValueError);
    // Blank text is an error as JSON, while the empty CSV below simply has no rows.
    EXPECT_THROW(parse("empty.json", "  \n"), base::ValueError);
    EXPECT_TRUE(parse("empty.csv", "").empty());
    EXPECT_TRUE(parse(".json", "h\nT,o,a\n").size() == 1);  // a leading dot opens no extension
    // The length is given because the text holds zero bytes: without it QByteArray would stop
    // after three of the six.
    EXPECT_THROW(parse("utf16.csv", QByteArray("\xFF\xFE"
                                               "a\0,\0",
                                               6)),
                 base::ValueError);
    // The byte E8 before a space is not valid UTF-8; the import fails and does not put a
    // substitute in its place.
    EXPECT_THROW(parse("latin1.csv", "h\nT,caff\xE8 e,a\n"), base::ValueError);
    EXPECT_THROW(mapping_transfer::ImportManager::parse(path("absent.csv")), base::OSError);
}

TEST_F(MappingFilesTest, CsvIsReadLenientlyRecordByRecord) {
    // The first record is skipped as a header whatever it says. Columns beyond the third are
    // dropped, a quote within a bare field is plain text, text after a closing quote is joined on,
    // spaces stay, and the end of the file closes an open quote.
    const auto entries = parse("hand.csv",
                               "any header\n"
                               "T,o,a\n"
                               "\n"
                               "T;o;a\n"
                               "T,o,a,extra\n"
                               "T,say \"hi\",x\"y\n"
                               "T,\"quoted\"tail,\"multi\nline, with comma\"\n"
                               "T, spaced ,\"open at the end");
    EXPECT_EQ(entries, (std::vector<mapping_transfer::MappingEntry>{
                           {"T", "o", "a"},
                           {"T", "o", "a"},
                           {"T", "say \"hi\"", "x\"y"},
                           {"T", "quotedtail", "multi\nline, with comma"},
                           {"T", " spaced ", "open at the end"},
                       }));
    // Record 2 is the blank line, with no columns; record 3 uses semicolons, which separate
    // nothing, so it counts as one column.
    EXPECT_EQ(warnings_->lines,
              (QStringList{"import_manager: skipping CSV row 2 (expected 3 columns, got 0)",
                           "import_manager: skipping CSV row 3 (expected 3 columns, got 1)"}));
    // Without a header the first record is lost silently.
    EXPECT_EQ(parse("bare.csv", "T,o,a\nT,p,b\n"),
              (std::vector<mapping_transfer::MappingEntry>{{"T", "p", "b"}}));
}

TEST(ImportDiff, SortsByOriginalAgainstTheSessionsLastAlias) {
    anonymization::Session session;
    session.register_("PERSON", "Roma", "Anna");
    session.register_("LOCATION", "Roma", "Parigi");  // the last alias of "Roma" counts
    session.register_("PERSON", "Mario", "Luca");
    // An entry is matched by its original alone, with case counting and the type left out. "Roma"
    // with "Parigi" is a duplicate though its type is ANY; "Roma" with "Anna" is a conflict,
    // although the session was given that very mapping, because "Parigi" was registered later.
    // "mario" is new. The two "Nuovo" rows are not compared with each other, so both are new.
    const std::vector<mapping_transfer::MappingEntry> incoming{
        {"ANY", "Roma", "Parigi"},   {"PERSON", "Roma", "Anna"}, {"PERSON", "Mario", "Luca"},
        {"PERSON", "mario", "Luca"}, {"X", "Nuovo", "A"},        {"Y", "Nuovo", "B"}};
    const mapping_transfer::ImportDiff diff =
        mapping_transfer::ImportManager::diff(incoming, session);
    EXPECT_EQ(diff.new_,
              (std::vector<mapping_transfer::MappingEntry>{
                  {"PERSON", "mario", "Luca"}, {"X", "Nuovo", "A"}, {"Y", "Nuovo", "B"}}));
    EXPECT_EQ(diff.duplicates, (std::vector<mapping_transfer::MappingEntry>{
                                   {"ANY", "Roma", "Parigi"}, {"PERSON", "Mario", "Luca"}}));
    EXPECT_EQ(diff.conflicts,
              (std::vector<mapping_transfer::MappingEntry>{{"PERSON", "Roma", "Anna"}}));
    // Comparing only sorts the entries: the session keeps its three mappings.
    EXPECT_EQ(session.mapping_count(), 3);
}

}  // namespace
}  // namespace core
