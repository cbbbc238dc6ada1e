/*
 * Tests the DOCX reader from the package down to the text. Most tests wrap a piece of document XML
 * in a minimal ZIP package, load it and compare the plain, Markdown and HTML forms; others load
 * ready-made packages, and one sends the HTML form through the writer and reads the result back.
 * The rest feed in input built to be costly: huge column spans, deep nesting and parts that
 * inflate to hundreds of megabytes. Those are streamed into the archive while it is being closed,
 * and the memory baseline is taken after writing, so that only the load is measured.
 */
#include "core/documents/readers/docx_reader.h"
#include "core/documents/readers/docx_reader_internal.h"

#include "base/errors.h"
#include "core/documents/writers/docx_writer.h"
#include "peak_memory.h"
#include "qstring_printer.h"
#include "zip_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace core::documents::readers {
namespace {

// The folder macro has to expand to a string literal, because it is joined to the text after it at
// compile time.
QString fixture(const char *name) {
    return QStringLiteral(VELMORA_FIXTURES_DIR "/document_readers/") + name;
}

// A package around `document_xml`, with the two other parts that every package needs (the ones
// tools/docx_elements_oracle.py writes too).
QString write_docx(const QString &path, const QByteArray &document_xml) {
    const QByteArray types =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Override PartName="/word/document.xml" ContentType="application/)"
        R"(vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const QByteArray relationships =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/)"
        R"(2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    EXPECT_TRUE(test_support::write_zip(path, {{"[Content_Types].xml", types, {}},
                                               {"_rels/.rels", relationships, {}},
                                               {"word/document.xml", document_xml, {}}}));
    return path;
}

QByteArray read_bytes(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The words of a text in order; the " | " between table cells is no word.
QStringList words(const QString &text) {
    // Splitting at any run of white space makes line breaks, tabs and blank lines irrelevant, so
    // one expected list serves the plain and the Markdown form although they lay out the same text
    // differently.
    QStringList result = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    result.removeAll(QStringLiteral("|"));
    result.removeAll(QStringLiteral("\\|"));  // as Markdown escapes it in a cell
    return result;
}

// Every element whose text Word and LibreOffice show is read, in document order, once; the
// expected text is what LibreOffice's text export shows of the same part
// (tools/docx_elements_oracle.py), deleted tracked text left out.
TEST(DocxReaderTest, ReadsTheTextOfEveryElementThatWordShows) {
    QTemporaryDir dir;
    const QString folder = fixture("docx_elements/");
    for (const char *name : {"tracked_changes", "simple_field", "content_controls", "smart_tag",
                             "custom_xml", "alternate_content", "nested_table"}) {
        SCOPED_TRACE(name);
        const QString path = write_docx(dir.filePath(QString(name) + ".docx"),
                                        read_bytes(folder + name + ".xml"));
        const QString shown = QString::fromUtf8(read_bytes(folder + name + ".soffice.txt"));
        const LoadedDocument doc = load_docx_document(path);
        EXPECT_EQ(words(doc.plain_text), words(shown));
        EXPECT_EQ(words(doc.markdown_text), words(shown));
    }
}

// LibreOffice's text export leaves text boxes out, although its window shows them: their
// paragraphs follow the paragraph that anchors them, the choice of a Word 2010 shape read once.
TEST(DocxReaderTest, ReadsTextBoxesAfterTheirParagraph) {
    QTemporaryDir dir;
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"text_box_vml", "Ancora fine\nCasella Elena Rosa\nDopo"},
        {"text_box_drawing", "Ancora fine\nCasella Marco Oro\nDopo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            write_docx(dir.filePath(QString(c.name) + ".docx"),
                       read_bytes(fixture("docx_elements/") + c.name + ".xml"));
        const LoadedDocument doc = load_docx_document(path);
        EXPECT_EQ(doc.plain_text, c.text);
        // The second line of the expected text is the box: section('\n', 1, 1) picks it, and it
        // has to be a paragraph of its own in the HTML, not a part of the paragraph that anchors
        // it.
        EXPECT_TRUE(doc.rich_text_html.contains("<p>" + QString(c.text).section('\n', 1, 1) +
                                                "</p>"))
            << doc.rich_text_html.toStdString();
    }
}

// The DOCX writer builds a new document from the HTML form: what these elements held comes back
// as its paragraphs and table cells, in the same order.
TEST(DocxReaderTest, TheWriterRebuildsTheirTextInOrder) {
    QTemporaryDir dir;
    for (const char *name : {"tracked_changes", "simple_field", "content_controls", "smart_tag",
                             "custom_xml", "alternate_content", "nested_table", "text_box_vml",
                             "text_box_drawing"}) {
        SCOPED_TRACE(name);
        const LoadedDocument read = load_docx_document(
            write_docx(dir.filePath(QString(name) + ".docx"),
                       read_bytes(fixture("docx_elements/") + name + ".xml")));
        const QString written = dir.filePath(QString(name) + "_anonymized.docx");
        documents::writers::write_anonymized_docx(
            AnonymizedDocument(read.plain_text, read.markdown_text, read.rich_text_html,
                               std::nullopt, read.available_output_modes()),
            written);
        // Words are compared rather than whole texts, so the rebuilt file may break its lines
        // differently, but a word lost, doubled or moved fails the test.
        EXPECT_EQ(words(load_docx_document(written).plain_text), words(read.plain_text));
    }
}

TEST(DocxReaderTest, NestedTablesAreLinesOfTheirCell) {
    QTemporaryDir dir;
    const QString path = write_docx(dir.filePath("nested.docx"),
                                    read_bytes(fixture("docx_elements/nested_table.xml")));
    const LoadedDocument doc = load_docx_document(path);
    // The outer row has two cells, and the second holds three lines: its text before the inner
    // table, the inner row joined by the same separator as an outer one, and the text after it.
    // The HTML keeps those lines inside one td instead of nesting a table.
    EXPECT_EQ(doc.plain_text, "Esterna | Sopra\nInterna | Sara Viola\nSotto\nDopo");
    EXPECT_EQ(doc.rich_text_html,
              "<table><tr><td>Esterna</td><td>Sopra\nInterna | Sara Viola\nSotto</td></tr>"
              "</table><p>Dopo</p>");
}

constexpr char kDocumentHead[] =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    "<w:body>";
constexpr char kDocumentTail[] = "</w:body></w:document>";

// A 6 KB file whose cells declared a million columns took 2.45 GB.
TEST(DocxReaderTest, DeclaredSpansRepeatACellOnlyUpToTheWidestTable) {
    QTemporaryDir dir;
    QByteArray body = kDocumentHead;
    body += "<w:tbl>";
    for (int row = 0; row < 100; ++row) {
        // Each row pairs a cell that claims a million columns with an ordinary one. Repeating the
        // first as declared would give 100 million cells for the whole table.
        body += "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"1000000\"/></w:tcPr>"
                "<w:p><w:r><w:t>largo</w:t></w:r></w:p></w:tc>"
                "<w:tc><w:p><w:r><w:t>ultima</w:t></w:r></w:p></w:tc></w:tr>";
    }
    body += "</w:tbl>";
    body += kDocumentTail;
    const QString path = write_docx(dir.filePath("spans.docx"), body);
    // The rows are identical and compress to almost nothing, so the size of the file gives no hint
    // of what it declares.
    ASSERT_LT(QFileInfo(path).size(), 6000);
    const PeakMemoryGrowth memory;
    const LoadedDocument doc = load_docx_document(path);
    if (memory.available()) EXPECT_LT(memory.megabytes(), 200);
    const QStringList rows = doc.plain_text.split('\n');
    ASSERT_EQ(rows.size(), 100);
    QStringList first = rows[0].split(QStringLiteral(" | "));
    // Word allows 63 columns in a table, and the repetition stops there. The ordinary cell still
    // follows, which makes 64 entries in the row.
    EXPECT_EQ(first.count("largo"), 63);
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(first.last(), "ultima");  // a cell of the row is never dropped
    // A hundred rows are cut, yet the warning comes once for the document.
    ASSERT_EQ(doc.warnings.size(), 1);
    EXPECT_TRUE(doc.warnings[0].contains("63")) << doc.warnings[0].toStdString();
}

TEST(DocxReaderTest, PartsNestedBeyondAnyDocumentAreRefused) {
    QTemporaryDir dir;
    QByteArray body = kDocumentHead;
    // The 100,000 levels are balanced and well formed, so the refusal must come from a limit on
    // depth and not from a parse error. A reader that recursed without a limit could run out of
    // stack here, which would end the whole test program.
    for (int i = 0; i < 100000; ++i) body += "<w:sdt><w:sdtContent>";
    body += "<w:p><w:r><w:t>fondo</w:t></w:r></w:p>";
    for (int i = 0; i < 100000; ++i) body += "</w:sdtContent></w:sdt>";
    body += kDocumentTail;
    const QString path = write_docx(dir.filePath("deep.docx"), body);
    try {
        load_docx_document(path);
        ADD_FAILURE() << "read";
    } catch (const base::ValueError &error) {
        EXPECT_TRUE(error.message().contains("nested deeper")) << error.message().toStdString();
    }
}

TEST(DocxReaderTest, HeadingLevelsFromStyleNames) {
    // A result of 0 means an ordinary paragraph, as for Title or Header; headings run from 1 to 6,
    // as in HTML. Numbers outside are pulled in, 9 to 6 and 0 to 1, and a missing number counts as
    // 1. Leading zeros do not matter: 0002 is 2, and 007 is 7, capped at 6. Heading 2 Alt 3 gives
    // 6, neither 2 nor 3.
    const std::pair<const char *, int> cases[] = {
        {"Heading 1", 1}, {"heading 3", 3},       {"Heading 9", 6},   {"Heading 0", 1},
        {"Heading", 1},   {"Heading 2 Alt 3", 6}, {"Heading 007", 6}, {"HEADING 0002", 2},
        {"Title", 0},     {"Subtitle", 0},        {"Header", 0},      {"", 0},
    };
    for (const auto &[name, level] : cases) EXPECT_EQ(_heading_level(name), level) << name;
}

TEST(DocxReaderTest, ReadsBodyParagraphsAndTablesInThreeForms) {
    const QString path = fixture("structure.docx");
    const LoadedDocument doc = load_docx_document(path);

    // In plain text a heading carries no sign of its level and each table row starts a line of its
    // own. An empty row still shows its separators, and a cell with two paragraphs breaks the line
    // in the middle of its row.
    EXPECT_EQ(doc.plain_text,
              "Contratto di locazione\n"
              "A & B\n"
              "Il conduttore Mario Rossi *paga* l'affitto di \"500\" <euro> a_b.\n"
              "Riga uno\nRiga due\tfine\n"
              "Vedi la sezione 2 testo inserito\n"
              "Livello sette\n"
              "Stile composto\n"
              "Primo punto\n"
              "Secondo punto\n"
              "Testo nel controllo Neri\n"
              "a | b\nc | d\n"
              "Unita | Unita | x | y\n"
              "Verticale | primo\nsecondo | <&>\n"
              "Verticale | e | f\n"
              " |  | \n"
              "Chiusura");
    // Blocks, table rows among them, are set apart by a blank line, and no header rule follows the
    // first row. A bar inside a cell is escaped so that it does not read as a column border, while
    // stars and underscores in running text stay bare.
    EXPECT_EQ(doc.markdown_text,
              "Contratto di locazione\n\n"
              "## A & B\n\n"
              "Il conduttore Mario Rossi *paga* l'affitto di \"500\" <euro> a_b.\n\n"
              "Riga uno\nRiga due\tfine\n\n"
              "Vedi la sezione 2 testo inserito\n\n"
              "###### Livello sette\n\n"
              "###### Stile composto\n\n"
              "Primo punto\n\n"
              "Secondo punto\n\n"
              "Testo nel controllo Neri\n\n"
              "| a | b |\n\n| c | d |\n\n"
              "| Unita | Unita | x \\| y |\n\n"
              "| Verticale | primo\nsecondo | <&> |\n\n"
              "| Verticale | e | f |\n\n"
              "|  |  |  |\n\n"
              "Chiusura");
    // The five characters with a meaning in HTML are escaped, both kinds of quotes included. Line
    // breaks stay plain line feeds, without a br element, and the bar in a cell needs no escape
    // here.
    EXPECT_EQ(doc.rich_text_html,
              "<p>Contratto di locazione</p>"
              "<h2>A &amp; B</h2>"
              "<p>Il conduttore Mario Rossi *paga* l&#x27;affitto di &quot;500&quot; "
              "&lt;euro&gt; a_b.</p>"
              "<p>Riga uno\nRiga due\tfine</p>"
              "<p>Vedi la sezione 2 testo inserito</p>"
              "<h6>Livello sette</h6>"
              "<h6>Stile composto</h6>"
              "<p>Primo punto</p>"
              "<p>Secondo punto</p>"
              "<p>Testo nel controllo Neri</p>"
              "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"
              "<table><tr><td>Unita</td><td>Unita</td><td>x | y</td></tr>"
              "<tr><td>Verticale</td><td>primo\nsecondo</td><td>&lt;&amp;&gt;</td></tr>"
              "<tr><td>Verticale</td><td>e</td><td>f</td></tr>"
              "<tr><td></td><td></td><td></td></tr></table>"
              "<p>Chiusura</p>");
    EXPECT_EQ(doc.source_format, "docx");
    EXPECT_EQ(doc.source_path, path);
    EXPECT_TRUE(doc.preserve_format_supported);
    EXPECT_TRUE(doc.warnings.isEmpty());
    // Header and footer stay out of every form.
    for (const QString &form : {doc.plain_text, doc.markdown_text, doc.rich_text_html}) {
        for (const char *hidden : {"Bianchi", "Verdi"}) EXPECT_FALSE(form.contains(hidden)) << hidden;
    }
    EXPECT_EQ(read_docx(path), doc.plain_text);
}

TEST(DocxReaderTest, BlankDocumentOffersPlainAndPreserved) {
    const LoadedDocument doc = load_docx_document(fixture("blank.docx"));
    EXPECT_EQ(doc.plain_text, "");
    EXPECT_EQ(doc.markdown_text, "");
    EXPECT_EQ(doc.rich_text_html, "");
    // Preservation is offered although the HTML form is empty: it depends on the flag that the
    // reader sets for this format, not on there being content. Markdown is missing because its
    // text is empty.
    EXPECT_EQ(doc.available_output_modes(),
              (OutputModes{OutputMode::PLAIN, OutputMode::PRESERVED}));
}

TEST(DocxReaderTest, MatchesElementsByNamespaceNotPrefix) {
    // The heading must be recognised as well as the text, so the match by namespace has to hold
    // for the paragraph style too.
    const LoadedDocument doc = load_docx_document(fixture("other_prefix.docx"));
    EXPECT_EQ(doc.plain_text, "Titolo\nTesto con prefisso");
    EXPECT_EQ(doc.rich_text_html, "<h1>Titolo</h1><p>Testo con prefisso</p>");
}

TEST(DocxReaderTest, MainPartTypedByTheDefaultOfItsExtension) {
    const LoadedDocument doc = load_docx_document(fixture("default_type.docx"));
    EXPECT_EQ(doc.plain_text, "Titolo\nTesto con prefisso");
    EXPECT_EQ(doc.rich_text_html, "<h1>Titolo</h1><p>Testo con prefisso</p>");
}

TEST(DocxReaderTest, FilesThatAreNoWordPackageFailWithTheirReason) {
    QTemporaryDir dir;
    // The file is closed when the lambda returns, which flushes the bytes before the reader opens
    // the path.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QFile source(fixture("structure.docx"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray docx = source.readAll();

    EXPECT_THROW(load_docx_document(dir.filePath("missing.docx")), base::FileNotFoundError);
    EXPECT_THROW(load_docx_document(write("text.docx", "not a zip")), base::ValueError);
    EXPECT_THROW(load_docx_document(write("empty.docx", "")), base::ValueError);
    // A ZIP archive keeps its central directory at the end, so the first half has a valid start
    // but no list of entries.
    EXPECT_THROW(load_docx_document(write("cut.docx", docx.left(docx.size() / 2))),
                 base::ValueError);
}

// A package whose main part is `repeats` copies of `element` inside a body, streamed into the
// archive so that not even the test holds the inflated part.
class StreamedBody {
public:
    // The block holds as many whole copies as fit into 64 KB: "<w:p/>" has 6 bytes, which gives
    // 10,922 copies or 65,532 bytes. An element longer than that gives a quotient of 0, and the
    // lower bound of one copy keeps the block from being empty, since piece() divides by its size.
    // The element itself must not be empty.
    StreamedBody(const QByteArray &element, qint64 repeats)
        : block_(element.repeated(std::max<qsizetype>(1, 65536 / element.size()))),
          body_bytes_(element.size() * repeats) {}

    // This must match what read() delivers in total, because it is reported to libzip as the size
    // of the entry and also ends the reading loop.
    qint64 size() const { return head_.size() + body_bytes_ + tail_.size(); }

    static zip_int64_t callback(void *state, void *data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto *self = static_cast<StreamedBody *>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Opening rewinds, so the same object can be read again from the start.
                self->position_ = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return self->read(static_cast<char *>(data), qint64(length));
            case ZIP_SOURCE_STAT: {
                auto *stat = static_cast<zip_stat_t *>(data);
                zip_stat_init(stat);
                // libzip takes a field of the structure into account only when its bit in valid is
                // set. The answer to this command is the size of the structure, not 0.
                stat->size = self->size();
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_SUPPORTS:
                // The list of commands ends with -1; without it the variadic call would read past
                // its arguments.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                // Closing and freeing have nothing to do here: the object belongs to the caller,
                // not to the archive.
                return 0;
        }
    }

private:
    // The run of bytes that starts at position_, as far as it is contiguous here.
    QByteArrayView piece() const {
        // Requires position_ to be below size(). The offset is reduced region by region, from head
        // to body to tail. Within the body it wraps around the block: with 65,532 bytes in the
        // block, body offset 70,000 lies at 4,468 and leaves a run of 61,064. The second bound
        // stops the last run where the body ends, which is between two elements, as block and body
        // are both whole multiples of one.
        qint64 at = position_;
        if (at < head_.size()) return QByteArrayView(head_).sliced(at);
        at -= head_.size();
        if (at < body_bytes_) {
            const qint64 in_block = at % block_.size();
            return QByteArrayView(block_).sliced(
                in_block, std::min<qint64>(block_.size() - in_block, body_bytes_ - at));
        }
        return QByteArrayView(tail_).sliced(at - body_bytes_);
    }

    zip_int64_t read(char *data, qint64 length) {
        qint64 done = 0;
        // One request may span head, several blocks and tail, so runs are copied until the buffer
        // is full or the data ends. Each run has at least one byte below size(), so the loop
        // advances. At the end 0 is returned, which tells libzip that the data is over.
        while (done < length && position_ < size()) {
            const QByteArrayView next = piece();
            const qint64 count = std::min<qint64>(next.size(), length - done);
            std::memcpy(data + done, next.data(), count);
            done += count;
            position_ += count;
        }
        return done;
    }

    const QByteArray head_ =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        "<w:body>";
    const QByteArray tail_ = "</w:body></w:document>";
    QByteArray block_;  // whole copies of the element
    qint64 body_bytes_;
    // Kept between calls, since libzip fetches the part in many reads.
    qint64 position_ = 0;
};

// `level`: the compression level of the main part (1, fast, to 9, small).
void write_package(const QString &path, StreamedBody &body, int level) {
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    const auto add = [&](const char *name, const char *text) {
        // The final 0 tells libzip not to free the text. It keeps the pointer and reads the data
        // when the archive is closed, so callers must pass something that lives until then, as
        // string literals do.
        zip_source_t *source = zip_source_buffer(archive, text, std::strlen(text), 0);
        // Inside the lambda a failed assertion leaves only the lambda; the function goes on.
        ASSERT_GE(zip_file_add(archive, name, source, ZIP_FL_OVERWRITE), 0);
    };
    add("[Content_Types].xml",
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Override PartName="/word/document.xml" ContentType="application/)"
        R"(vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");
    add("_rels/.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/)"
        R"(2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
    // Nothing is read yet: body is pulled through the callback during zip_close and must outlive
    // it.
    zip_source_t *document = zip_source_function(archive, &StreamedBody::callback, &body);
    const zip_int64_t index = zip_file_add(archive, "word/document.xml", document, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
    // Compression and writing happen here, so a failing source or a full disk shows up in this
    // result.
    ASSERT_EQ(zip_close(archive), 0);
}

// A 1.7 MB package whose main part inflated to 500 MB took 6 GB to read.
TEST(DocxReaderTest, PackagesThatInflateBeyondAnyDocumentAreRefusedBeforeInflating) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray element;
        qint64 repeats;
        int level;
        qint64 package_bytes;  // at most
        const char *reason;
    };
    // Elements with random names, repeated beyond the compressor's reach: little inflation, but
    // a tree of 64 bytes for every 5 bytes of markup.
    QByteArray random_elements;
    // The fixed seed gives the same names in each run, and with them a steady package size.
    QRandomGenerator random(3);
    while (random_elements.size() < 64 * 1024)
        random_elements += QByteArray("<") + char('a' + random.bounded(26)) +
                           char('a' + random.bounded(26)) + "/>";
    // Each case aims at a different limit. The first declares about 500 MB. The second has 34 MB
    // of paragraphs in a package below 100 KB, a ratio of more than 340. The third packs poorly
    // but holds 65,540 bytes times 640, about 42 MB, which is some 8.4 million elements and at 64
    // bytes each a tree of over 500 MB.
    const Case cases[] = {
        {"declared size", "<w:p/>", 500'000'000 / 6, 1, 3'000'000, "not accepted"},
        {"inflation", "<w:p><w:r><w:t>a</w:t></w:r></w:p>", 1'000'000, 9, 100'000,
         "inflate beyond"},
        {"markup", random_elements, 640, 1, 20'000'000, "too much markup"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreamedBody body(c.element, c.repeats);
        // All cases share this path; write_package truncates what the one before left.
        const QString path = dir.filePath("bomb.docx");
        write_package(path, body, c.level);
        EXPECT_LT(QFileInfo(path).size(), c.package_bytes);
        const PeakMemoryGrowth memory;
        try {
            load_docx_document(path);
            ADD_FAILURE() << "read";
        } catch (const base::ValueError &error) {
            EXPECT_TRUE(error.message().contains(c.reason)) << error.message().toStdString();
        }
        // The limit is far below the 500 MB of the first part and of the third tree, so inflating
        // first and refusing afterwards would exceed it.
        if (memory.available()) EXPECT_LT(memory.megabytes(), 100);
    }
}

TEST(DocxReaderTest, APartReadsWithinItsSizeAndASmallMultipleForItsTree) {
    QTemporaryDir dir;
    StreamedBody body("<w:p><w:r><w:t>Testo</w:t></w:r></w:p>", 100'000);  // 3.8 MB
    const QString path = dir.filePath("long.docx");
    write_package(path, body, 6);
    const PeakMemoryGrowth memory;
    const LoadedDocument doc = load_docx_document(path);
    // Five letters and a line feed for each paragraph, without a line feed after the last: 599,999
    // characters.
    EXPECT_EQ(doc.plain_text.size(), 100'000 * 6 - 1);
    // For 3.8 MB of markup the limit comes to 76 MB. It grows with the part, so it bounds the cost
    // per byte.
    if (memory.available()) EXPECT_LT(memory.megabytes(), 20 * body.size() / 1'000'000);
}

}  // namespace
}  // namespace core::documents::readers
