/*
 * Loads prepared Word files and compares the plain, Markdown and HTML forms built from the same
 * body. The large structure test fixes how headings, line breaks, special characters and tables
 * appear in each form. Smaller tests cover an empty document, unusual but valid packaging, and the
 * error type for files that cannot be read as a Word package. The expected strings are compared in
 * full, so a change to any separator or escape shows up here.
 */
#include "core/document_readers/docx_reader.h"

#include "base/errors.h"
#include "qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core::document_readers {
namespace {

QString fixture(const char *name) {
    return QStringLiteral(VELMORA_FIXTURES_DIR "/document_readers/") + name;
}

TEST(DocxReaderTest, HeadingLevelsFromStyleNames) {
    // Level 0 means no heading; otherwise the result is held between 1 and 6. A name without a
    // number counts as 1, and leading zeros do not matter: 007 is 7, held to 6. "Heading 2 Alt 3"
    // gives neither 2 nor 3 but 6, as when its digits are read together as 23.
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

    // Plain text carries no heading marks and escapes nothing. Rows are lines with cells joined by
    // " | ", so the three cells Unita, Unita and "x | y" read like four. A row of empty cells is
    // kept.
    EXPECT_EQ(doc.plain_text,
              "Contratto di locazione\n"
              "A & B\n"
              "Il conduttore Mario Rossi *paga* l'affitto di \"500\" <euro> a_b.\n"
              "Riga uno\nRiga due\tfine\n"
              "Vedi la sezione 2\n"
              "Livello sette\n"
              "Stile composto\n"
              "Primo punto\n"
              "Secondo punto\n"
              "a | b\nc | d\n"
              "Unita | Unita | x | y\n"
              "Verticale | primo\nsecondo | <&>\n"
              "Verticale | e | f\n"
              " |  | \n"
              "Chiusura");
    // Blocks, table rows included, are separated by a blank line. Only the pipe inside a cell is
    // escaped, as it would otherwise start a new cell; asterisks and underscores pass through
    // unchanged.
    EXPECT_EQ(doc.markdown_text,
              "Contratto di locazione\n\n"
              "## A & B\n\n"
              "Il conduttore Mario Rossi *paga* l'affitto di \"500\" <euro> a_b.\n\n"
              "Riga uno\nRiga due\tfine\n\n"
              "Vedi la sezione 2\n\n"
              "###### Livello sette\n\n"
              "###### Stile composto\n\n"
              "Primo punto\n\n"
              "Secondo punto\n\n"
              "| a | b |\n\n| c | d |\n\n"
              "| Unita | Unita | x \\| y |\n\n"
              "| Verticale | primo\nsecondo | <&> |\n\n"
              "| Verticale | e | f |\n\n"
              "|  |  |  |\n\n"
              "Chiusura");
    // Markup characters and both kinds of quote are escaped, while line breaks and tabs stay as
    // characters and do not become tags. The pipe needs no escape here because cells have their
    // own elements.
    EXPECT_EQ(doc.rich_text_html,
              "<p>Contratto di locazione</p>"
              "<h2>A &amp; B</h2>"
              "<p>Il conduttore Mario Rossi *paga* l&#x27;affitto di &quot;500&quot; "
              "&lt;euro&gt; a_b.</p>"
              "<p>Riga uno\nRiga due\tfine</p>"
              "<p>Vedi la sezione 2</p>"
              "<h6>Livello sette</h6>"
              "<h6>Stile composto</h6>"
              "<p>Primo punto</p>"
              "<p>Secondo punto</p>"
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
    // Header, footer, tracked insertion and content control stay out of every form.
    for (const QString &form : {doc.plain_text, doc.markdown_text, doc.rich_text_html}) {
        // Printing the marker word tells which of the excluded parts leaked into the text.
        for (const char *hidden : {"Bianchi", "Verdi", "inserito", "Neri"})
            EXPECT_FALSE(form.contains(hidden)) << hidden;
    }
    EXPECT_EQ(read_docx(path), doc.plain_text);
}

TEST(DocxReaderTest, BlankDocumentOffersPlainAndPreserved) {
    const LoadedDocument doc = load_docx_document(fixture("blank.docx"));
    EXPECT_EQ(doc.plain_text, "");
    EXPECT_EQ(doc.markdown_text, "");
    EXPECT_EQ(doc.rich_text_html, "");
    // Plain output is offered even when it is empty, while the empty Markdown and HTML forms are
    // left out.
    EXPECT_EQ(doc.available_output_modes(),
              (OutputModes{OutputMode::PLAIN, OutputMode::PRESERVED}));
}

// XML prefixes are free to choose and only the namespace they stand for counts, so a reader
// looking for the customary "w:" would find no paragraphs here.
TEST(DocxReaderTest, MatchesElementsByNamespaceNotPrefix) {
    const LoadedDocument doc = load_docx_document(fixture("other_prefix.docx"));
    EXPECT_EQ(doc.plain_text, "Titolo\nTesto con prefisso");
    EXPECT_EQ(doc.rich_text_html, "<h1>Titolo</h1><p>Testo con prefisso</p>");
}

// A package may give a part's type through its file extension instead of an entry for that part. A
// reader looking only at the individual entries would not find the main part.
TEST(DocxReaderTest, MainPartTypedByTheDefaultOfItsExtension) {
    const LoadedDocument doc = load_docx_document(fixture("default_type.docx"));
    EXPECT_EQ(doc.plain_text, "Titolo\nTesto con prefisso");
    EXPECT_EQ(doc.rich_text_html, "<h1>Titolo</h1><p>Testo con prefisso</p>");
}

TEST(DocxReaderTest, FilesThatAreNoWordPackageFailWithTheirReason) {
    QTemporaryDir dir;
    // The local QFile closes when the lambda returns, so the bytes are on disk before the loader
    // opens the path.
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
    // A zip archive keeps its directory at the end, so the first half of a valid file still begins
    // like an archive but cannot be listed.
    EXPECT_THROW(load_docx_document(write("cut.docx", docx.left(docx.size() / 2))),
                 base::ValueError);
}

}  // namespace
}  // namespace core::document_readers
