/*
 * Tests how the text of an anonymized document is cut into headings, paragraphs, list items and
 * tables. The HTML and the Markdown parser each get a table of named inputs with the exact list of
 * blocks expected, run as parameterised tests. A last test covers the function that chooses
 * between the HTML, the Markdown and the plain text of one document.
 */
#include "core/documents/writers/docx_blocks.h"
#include "core/documents/writers/docx_blocks_internal.h"

#include "../readers/qstring_printer.h"

#include <gtest/gtest.h>

namespace core::documents::writers {

// Lets GoogleTest show blocks in readable form when a comparison fails. It stands outside the
// unnamed namespace because argument-dependent lookup would not find it in there. The last branch
// takes what is left as a table, and std::get throws if it is not one, so a new kind of block
// needs its own branch.
void PrintTo(const Block &block, std::ostream *os) {
    if (const auto *h = std::get_if<HeadingBlock>(&block)) {
        *os << "H" << h->level << "(" << h->text.toStdString() << ")";
    } else if (const auto *p = std::get_if<ParagraphBlock>(&block)) {
        *os << "P(" << p->text.toStdString() << ")";
    } else if (const auto *li = std::get_if<ListItemBlock>(&block)) {
        *os << "LI(" << li->text.toStdString() << ")";
    } else {
        *os << "T[";
        for (const QStringList &row : std::get<TableBlock>(block).rows)
            *os << "[" << row.join(u'|').toStdString() << "]";
        *os << "]";
    }
}

namespace {

using documents::readers::AnonymizedDocument;
using documents::readers::OutputMode;

// The name becomes the last part of the test name, so it may hold only letters, digits and
// underscores, and must be unique within its suite.
struct BlocksCase {
    const char *name;
    const char *input;
    QList<Block> expected;
};

class HtmlBlocks : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(HtmlBlocks, GivesTheBlocksAsWritten) {
    EXPECT_EQ(_parse_html_blocks(QString::fromUtf8(GetParam().input)), GetParam().expected);
}

// Text outside a known block is dropped, and heading levels are brought into 1 to 6, so h0 gives 1
// and h9 gives 6. A block opened inside another discards what the outer one had gathered: "outer"
// and "lost" vanish. In tables, blank rows and cells outside a row are left out, and a nested
// table ends the outer one, whose later rows form a table of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlBlocks,
    ::testing::Values(
        BlocksCase{"outside_blocks", "<div>a</div><span>b</span>c", {}},
        BlocksCase{"heading_levels",
                   "<h0>zero</h0><h9>nine</h9><hr><header>x</header><h2>two</h2>",
                   {HeadingBlock{1, "zero"}, HeadingBlock{6, "nine"}, HeadingBlock{2, "two"}}},
        BlocksCase{"inline_and_breaks", "<p> <b>Ma</b>rio<br>Ros&amp;si &eacute;<br/> </p>",
                   {ParagraphBlock{"Mario\nRos&si \u00e9"}}},
        BlocksCase{"li_wrapping_p", "<ul><li><p>item</p></li></ul>", {ParagraphBlock{"item"}}},
        BlocksCase{"nested_list", "<ul><li>outer<ul><li>inner</li></ul></li></ul>",
                   {ListItemBlock{"inner"}}},
        BlocksCase{"p_reopened_and_unclosed", "<p>lost<p>kept</p><p>never closed",
                   {ParagraphBlock{"kept"}}},
        BlocksCase{"table_rules",
                   "<table><tr><th> A </th><td>B<br>C</td></tr><tr><td> </td></tr>"
                   "<td>stray</td><tr><td><p>in cell</p></td></tr></table>",
                   {TableBlock{{{"A", "BC"}, {"in cell"}}}}},
        BlocksCase{"table_in_cell",
                   "<table><tr><td>lost</td></tr><tr><td>x<table><tr><td>inner</td></tr></table>"
                   "</td></tr><tr><td>after</td></tr></table>",
                   {TableBlock{{{"inner"}}}, TableBlock{{{"after"}}}}},
        BlocksCase{"comments_and_script", "<!-- <p>no</p> --><!DOCTYPE html><p>a<script>1<2</script></p>",
                   {ParagraphBlock{"a1<2"}}}),
    [](const auto &info) { return std::string(info.param.name); });

class MarkdownBlocks : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(MarkdownBlocks, GivesTheBlocksAsWritten) {
    EXPECT_EQ(_parse_markdown_blocks(QString::fromUtf8(GetParam().input)), GetParam().expected);
}

// A table needs a separator line below its header; without one, lines with pipes join the
// paragraph. Rows may be longer than the header, blank rows are dropped, and a line with a pipe
// stays a row even if it starts with "#". One backslash makes the pipe after it literal, while
// after two the pipe still splits and both backslashes stay in the cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownBlocks,
    ::testing::Values(
        BlocksCase{"headings", "####### seven\n#nospace\n## Two ##\n",
                   {ParagraphBlock{"####### seven #nospace"}, HeadingBlock{2, "Two ##"}}},
        BlocksCase{"bullets_and_text", "- a\n* b\n+ c\n1. d\n-\n",
                   {ListItemBlock{"a"}, ListItemBlock{"b"}, ParagraphBlock{"+ c 1. d -"}}},
        BlocksCase{"table", "| A | B |\n|---|:-:|\n| 1 | 2 | 3 |\n|  |  |\n# x | y\nafter",
                   {TableBlock{{{"A", "B"}, {"1", "2", "3"}, {"# x", "y"}}}, ParagraphBlock{"after"}}},
        BlocksCase{"pipes_without_separator", "text\na | b\nc | d",
                   {ParagraphBlock{"text a | b c | d"}}},
        BlocksCase{"escaped_pipes", "a \\| b | c \\\\| d\n---",
                   {TableBlock{{{"a | b", "c \\\\", "d"}}}}},
        BlocksCase{"single_pipe_header", "|\n-\n", {TableBlock{{{""}}}}}),
    [](const auto &info) { return std::string(info.param.name); });

AnonymizedDocument document(const QString &plain, const QString &markdown, const QString &html) {
    return AnonymizedDocument(plain, markdown, html, std::nullopt, {OutputMode::PLAIN});
}

TEST(BuildBlocks, FallsBackFromHtmlToMarkdownToPlainText) {
    EXPECT_EQ(_build_blocks(document("p", "# M", "<p>H</p>")), QList<Block>{ParagraphBlock{"H"}});
    // HTML that yields no block counts as absent, so the Markdown is used.
    EXPECT_EQ(_build_blocks(document("p", "# M", "<div>H</div>")), (QList<Block>{HeadingBlock{1, "M"}}));
    // Blank Markdown is passed over as well. The plain text then becomes a single paragraph with
    // its line ends and outer blanks untouched.
    EXPECT_EQ(_build_blocks(document(" one\ntwo\nthree ", " \n", "")),
              QList<Block>{ParagraphBlock{" one\ntwo\nthree "}});
    EXPECT_TRUE(_build_blocks(document("", "", "")).isEmpty());
}

}  // namespace
}  // namespace core::documents::writers
