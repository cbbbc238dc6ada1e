/*
 * Writes .docx files from small documents and checks them with programs that share no code with
 * the writer. Most content checks go through a Python script that prints the body line by line for
 * comparison, and one test has LibreOffice convert a file to text. Two tests need no outside
 * program: they check the returned path, the replacement of an old file and what is left in the
 * folder after a failure. Tests that depend on a tool ask for it first.
 */
#include "core/documents/writers/docx_writer.h"

#include "../readers/qstring_printer.h"
#include "base/errors.h"
#include "external_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace core::documents::writers {
namespace {

using documents::readers::AnonymizedDocument;
using documents::readers::OutputMode;

// Prints the body in order as python-docx sees it: "style|text" per paragraph, and
// "TABLE rows x cols" followed by the cell texts joined by "|" per row.
constexpr char kDumpScript[] = R"(
import sys, docx, docx.table, docx.text.paragraph
sys.stdout.reconfigure(encoding='utf-8')
d = docx.Document(sys.argv[1])
body = d.element.body
for child in body.iterchildren():
    tag = child.tag.split('}')[1]
    if tag == 'p':
        p = docx.text.paragraph.Paragraph(child, d)
        print('%s|%s' % (p.style.name, p.text.replace('\n', '\\n').replace('\t', '\\t')))
    elif tag == 'tbl':
        t = docx.table.Table(child, d)
        print('TABLE %d x %d' % (len(t.rows), len(t.columns)))
        for row in t.rows:
            print('|'.join(c.text for c in row.cells))
)";

AnonymizedDocument document(const QString &plain, const QString &markdown, const QString &html) {
    return AnonymizedDocument(plain, markdown, html, std::nullopt, {OutputMode::PLAIN});
}

// The path is checked first, so no process is started where the interpreter is missing. An exit
// code of 0 means that the import worked.
bool python_docx_available() {
    return QFileInfo::exists(external_tools::kDebianPython) &&
           external_tools::run_tool(external_tools::kDebianPython, {"-c", "import docx"}).exit_code == 0;
}

// Skipping empty parts removes the one after the last line end. An empty paragraph is not lost, as
// it still prints its style and the bar, but a table row with a single empty cell would print
// nothing and disappear here.
QStringList dump(const QString &path) {
    const auto run = external_tools::run_tool(external_tools::kDebianPython, {"-c", kDumpScript, path});
    EXPECT_EQ(run.exit_code, 0) << run.errors.toStdString();
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}

class DocxWriterTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(DocxWriterTest, PythonDocxReadsHeadingsParagraphsBulletsAndTables) {
    // The macro leaves the function it stands in, so it has to be used directly in the test body.
    REQUIRE_TOOL(python_docx_available(), "python3-docx");
    // The input covers a heading level beyond 6, a break and a tab inside a paragraph, an emoji
    // outside the 16-bit range, and rows of two, three and one cells.
    const QString html = QStringLiteral(
        "<h1>Contratto</h1><h7>Sette</h7><p>Tra [PERSONA_1]<br>e\t[PERSONA_2] &amp; soci</p>"
        "<ul><li>Primo</li></ul><ol><li>Secondo 😀</li></ol>"
        "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr>"
        "<tr><td>f</td></tr></table>");
    // Neither folder exists yet, so the writer has to create both.
    const QString out = path("nested/deeper/out.docx");
    EXPECT_EQ(write_anonymized_docx(document("x", "", html), out), out);
    // The widest row sets the table to three columns and shorter rows get empty cells, so "f"
    // alone prints as "f||". Items of the numbered list get the bullet style too.
    EXPECT_EQ(dump(out), (QStringList{"Heading 1|Contratto", "Heading 6|Sette",
                                      "Normal|Tra [PERSONA_1]\\ne\\t[PERSONA_2] & soci",
                                      "List Bullet|Primo", "List Bullet|Secondo 😀", "TABLE 3 x 3",
                                      "a|b|", "c|d|e", "f||"}));
}

TEST_F(DocxWriterTest, EmptyDocumentGivesOneEmptyParagraphAndPlainTextOneParagraph) {
    REQUIRE_TOOL(python_docx_available(), "python3-docx");
    write_anonymized_docx(document("", "", ""), path("empty.docx"));
    EXPECT_EQ(dump(path("empty.docx")), QStringList{"Normal|"});
    write_anonymized_docx(document("uno\r\ndue", "", ""), path("plain.docx"));
    // "\r" and "\n" each become a break of their own, which is why two appear between the words.
    EXPECT_EQ(dump(path("plain.docx")), QStringList{"Normal|uno\\n\\ndue"});
}

TEST_F(DocxWriterTest, ReplacesAnExistingFileAndAnswersARelativePathUnchanged) {
    const QString out = path("out.docx");
    test_support::write_file(out, "old");
    const QString previous = QDir::currentPath();
    // The working directory belongs to the whole process. It is changed just for the one call with
    // a relative path and put back before the checks.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const QString answer = write_anonymized_docx(document("testo", "", ""), "out.docx");
    QDir::setCurrent(previous);
    EXPECT_EQ(answer, QStringLiteral("out.docx"));
    // The old content has three bytes, so a size above 100 shows that the file was replaced.
    EXPECT_GT(QFileInfo(out).size(), 100);
    // Hidden files are listed too, so a temporary file left beside the output would be noticed.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.docx"});
}

TEST_F(DocxWriterTest, TextThatXmlCannotHoldFailsAndLeavesTheOldFile) {
    const QString out = path("out.docx");
    test_support::write_file(out, "old");
    // XML 1.0 has no way to hold U+0001, not even as a character reference, so the writer must
    // refuse the text. The two checks below show that the failure neither damages the old file nor
    // leaves a partial one behind.
    EXPECT_THROW(write_anonymized_docx(document(QStringLiteral("a\x01z"), "", ""), out), base::ValueError);
    EXPECT_EQ(test_support::read_file(out), QByteArray("old"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.docx"});
}

TEST_F(DocxWriterTest, LibreOfficeConvertsTheDocument) {
    const QString soffice = external_tools::find_tool("soffice");
    REQUIRE_TOOL(!soffice.isEmpty(), "LibreOffice (libreoffice-writer-nogui)");
    const QString out = path("doc.docx");
    write_anonymized_docx(
        document("", "# Titolo\n\n- voce\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nTesto finale.", ""), out);
    // A profile folder of its own keeps this run apart from a LibreOffice that is already open and
    // from the user's settings.
    const auto run = external_tools::run_tool(
        soffice, {"-env:UserInstallation=file://" + path("lo-profile"), "--headless", "--convert-to",
                  "txt:Text", "--outdir", path("converted"), out});
    ASSERT_EQ(run.exit_code, 0) << run.errors.toStdString();
    QFile text(path("converted/doc.txt"));
    // Opening the result proves that a file was produced, which the exit code alone does not show;
    // the tool's own output is printed if it is missing.
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << run.output.toStdString() << run.errors.toStdString();
    const QString converted = QString::fromUtf8(text.readAll());
    for (const char *expected : {"Titolo", "voce", "Testo finale."})
        EXPECT_TRUE(converted.contains(QString::fromUtf8(expected))) << converted.toStdString();
}

}  // namespace
}  // namespace core::documents::writers
