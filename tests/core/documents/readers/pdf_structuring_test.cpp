/*
 * Checks the rules that turn text taken from a PDF into structure, calling the internal functions
 * directly on strings, so no PDF is written or opened. Heading and bullet rules judge one line at
 * a time. The block cutter groups trimmed lines into paragraphs, and the Markdown and HTML
 * renderers show how both rules decide what a block becomes.
 */
#include "core/documents/readers/pdf_reader.h"
#include "core/documents/readers/pdf_reader_internal.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace core::documents::readers {
namespace {

TEST(PdfStructuringTest, HeadingRule) {
    // The share of capitalised words decides mixed-case lines: "Ⅳ Parte Generale seconda" has 3 of
    // 4 and passes, while the same line with "ⓐ" has 2 of 4 and fails. Ten words still pass,
    // eleven do not.
    const std::pair<const char *, bool> cases[] = {
        {"CONTRATTO DI LOCAZIONE", true},
        {"Premesse", true},
        {"Mario Rossi", true},
        {"1. Oggetto", true},
        {"  ART  ", false},  // three characters once trimmed
        {"Art.", false},
        {"Indirizzo:", false},
        {"premesse", false},
        {"12/05/2024 - 33", false},
        {"Uno Due Tre Quattro Cinque Sei Sette Otto Nove Dieci", true},
        {"Uno Due Tre Quattro Cinque Sei Sette Otto Nove Dieci Undici", false},
        {"Il contratto è stipulato tra le parti", false},
        {"Il Contratto Tra le Parti", true},  // 4 title-case words of 5
        {"ÉTAT CIVIL 😀", true},
        {"Ⅳ Parte Generale seconda", true},  // a Roman numeral sign is upper-case
        {"ⓐ Parte Generale seconda", false},
    };
    for (const auto &[line, heading] : cases) EXPECT_EQ(_looks_like_heading(line), heading) << line;
    // A single upper-case word meets the other conditions, so only the length decides here: 70
    // characters is the last accepted value.
    EXPECT_TRUE(_looks_like_heading(QString(70, 'A')));
    EXPECT_FALSE(_looks_like_heading(QString(71, 'A')));
}

TEST(PdfStructuringTest, BulletRule) {
    // A marker counts only with whitespace and text after it. Digits outside ASCII are accepted as
    // numbers, and the control character \x1c counts as whitespace.
    const std::pair<const char *, bool> cases[] = {
        {"- voce", true},   {"* voce", true},  {"• voce", true},    {"12. voce", true},
        {"3) voce", true},  {"٣. voce", true}, {"-voce", false},    {"1.voce", false},
        {"a) voce", false}, {"-", false},      {"-\x1cvoce", true},
    };
    for (const auto &[line, bullet] : cases) EXPECT_EQ(_looks_like_bullet(line), bullet) << line;
}

TEST(PdfStructuringTest, CutsBlocksOnlyAtDoubleLineFeeds) {
    EXPECT_TRUE(_structured_blocks_from_text("").isEmpty());
    EXPECT_TRUE(_structured_blocks_from_text(" \n\n \t\n\n\n").isEmpty());
    const QList<Block> blocks = _structured_blocks_from_text(
        "  uno \r\ndue\fsei\u2028sette\n\n\ntre\n\n\n\nquattro\x1c cinque ");
    EXPECT_EQ(blocks,
              (QList<Block>{{"uno", "due", "sei", "sette"}, {"tre"}, {"quattro", "cinque"}}));
}

TEST(PdfStructuringTest, RendersMarkdownAndHtml) {
    // The last block mixes a bullet with a normal line, so it must come out as a paragraph; the
    // block above it, with bullets alone, becomes a list whose items keep their markers. Quotes, &
    // and < are escaped in the HTML but left as they are in the Markdown.
    const QString text =
        "CONTRATTO DI LOCAZIONE\n\n"
        "Tra Mario Rossi e l'agenzia \"Casa & Co\" <srl>\nsi conviene quanto segue.\n\n"
        "- canone mensile\n2) deposito\n\n"
        "- una voce\ne una riga normale";
    EXPECT_EQ(_structured_markdown_from_text(text),
              "# CONTRATTO DI LOCAZIONE\n\n"
              "Tra Mario Rossi e l'agenzia \"Casa & Co\" <srl>  \nsi conviene quanto segue.\n\n"
              "- canone mensile\n2) deposito\n\n"
              "- una voce  \ne una riga normale");
    EXPECT_EQ(_structured_html_from_text(text),
              "<h1>CONTRATTO DI LOCAZIONE</h1>"
              "<p>Tra Mario Rossi e l&#x27;agenzia &quot;Casa &amp; Co&quot; &lt;srl&gt;<br/>"
              "si conviene quanto segue.</p>"
              "<ul><li>- canone mensile</li><li>2) deposito</li></ul>"
              "<p>- una voce<br/>e una riga normale</p>");
    EXPECT_EQ(_structured_markdown_from_text(" \n\n "), "");
    EXPECT_EQ(_structured_html_from_text(" \n\n "), "");
}

}  // namespace
}  // namespace core::documents::readers
