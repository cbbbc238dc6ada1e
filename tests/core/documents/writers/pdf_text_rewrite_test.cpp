/*
 * Replaces names inside the content streams of PDFs and checks the outcome from two sides: the
 * exact drawing instructions, read through qpdf, and the text that extractors get from the page.
 * The sources go from hand-written streams, where each byte is known, to files made by Qt and
 * LibreOffice and a sample letter. The rule behind most cases is that an alias must be written in
 * codes the page's own font can show, and that the writer throws when it cannot.
 */
#include "core/documents/writers/pdf_stream_writer.h"

#include "../readers/pdf_fixtures.h"
#include "../readers/qstring_printer.h"
#include "base/errors.h"
#include "expect_error.h"
#include "external_tools.h"
#include "pdf_checks.h"
#include "writer_pdf_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

namespace core::documents::writers {
namespace {

// The drawing instructions of the first page, all its streams decoded.
std::string first_page_content(const QString &path) {
    QPDF pdf;
    // qpdf takes a narrow file name, so the path is converted to the encoding of the file system.
    pdf.processFile(QFile::encodeName(path).constData());
    Pl_Buffer buffer("content");
    QPDFPageDocumentHelper(pdf).getAllPages().front().pipeContents(&buffer);
    const auto data = buffer.getBufferSharedPointer();
    // The length is passed explicitly because a content stream may hold zero bytes, which would
    // end a C string early.
    return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
}

class PdfTextRewriteTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }

    // What a reader gets from the written file: both extractors' text, white space folded.
    QStringList texts(const QString &pdf) const {
        // The Qt text is always present and the Poppler text only where pdftotext is installed, so
        // callers loop over one or two entries.
        QStringList result{pdf_checks::qtpdf_text(pdf).simplified()};
        if (pdf_checks::pdftotext_available()) result.append(pdf_checks::poppler_text(pdf).simplified());
        return result;
    }

    QTemporaryDir dir_;
};

TEST_F(PdfTextRewriteTest, OnlyTheStringsHoldingAnOriginalChangeAndTheKerningStays) {
    // As TeX sets a line: the blanks are kerning gaps, and letter pairs are kerned too.
    const QString source = path("tex.pdf");
    writer_pdf_fixtures::write_simple_font_pdf(
        source, {"BT /F1 10 Tf 72 720 Td [(Co) 15 (dice) -333 (fiscale) -333 (di) -333 (Ma) 20 (rio) -333 (Ros) 10 "
                 "(si) -333 (del) -333 (cliente,) -333 (grazie.)] TJ ET\n"});
    // The -333 gaps have to be read as blanks and the small numbers 15, 20 and 10 as kerning
    // inside a word; otherwise "(Ma) 20 (rio) -333 (Ros) 10 (si)" would not spell Mario Rossi.
    const auto result = write_anonymized_pdf_stream(source, path("out.pdf"), {{"PERSON", "Mario Rossi", "Luca Ferri"}});
    EXPECT_EQ(result.replaced_count, 1);
    // The whole alias goes into the string where the match starts, and the other matched strings
    // are emptied rather than removed. The numbers between them stay, so the rest of the array is
    // unchanged. The leftover gaps are folded by simplified() in the text check.
    EXPECT_EQ(first_page_content(path("out.pdf")),
              std::string("BT /F1 10 Tf 72 720 Td [(Co) 15 (dice) -333 (fiscale) -333 (di) -333 (Luca Ferri) 20 () -333 () 10 "
                         "() -333 (del) -333 (cliente,) -333 (grazie.)] TJ ET\n"));
    for (const QString &text : texts(path("out.pdf")))
        EXPECT_EQ(text, QStringLiteral("Codice fiscale di Luca Ferri del cliente, grazie.")) << text.toStdString();
}

struct FontCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char *name;
    // The font dictionary in PDF syntax; its /Encoding decides which codes an alias can use.
    const char *font;
    QByteArray content;
    const char *alias;
    QByteArray expected_content;  // empty: the writer must refuse the page
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FontCase &c, std::ostream *os) { *os << c.name; }

class AliasCodes : public PdfTextRewriteTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(AliasCodes, AreTheFontsOwnOrThePageFails) {
    const FontCase &c = GetParam();
    const QString source = path("source.pdf");
    writer_pdf_fixtures::write_font_pdf(source, c.font, c.content);
    const MappingTriples mappings{{"PERSON", "Mario Rossi", QString::fromUtf8(c.alias)}};
    if (c.expected_content.isEmpty()) {
        const QString message = test_support::error_message<base::RuntimeError>(
            [&] { write_anonymized_pdf_stream(source, path("out.pdf"), mappings); });
        EXPECT_TRUE(message.contains("page 1: the font cannot show")) << message.toStdString();
        // A refused page must not leave a partly anonymized file behind at the destination.
        EXPECT_FALSE(QFile::exists(path("out.pdf")));
        return;
    }
    write_anonymized_pdf_stream(source, path("out.pdf"), mappings);
    EXPECT_EQ(first_page_content(path("out.pdf")), c.expected_content.toStdString());
    for (const QString &text : texts(path("out.pdf")))
        EXPECT_EQ(text, QStringLiteral("Firma: ") + QString::fromUtf8(c.alias)) << text.toStdString();
}

// The expected strings hold raw codes in octal. In WinAnsi \362 is "ò" and \354 is "ì". In the
// second case /Differences starts at 200, so "ò" is 200, or \310, and "ì" is 201, or \311. In the
// third, both blank codes of WinAnsi, 32 and 160, draw a bullet, so "Luca Ferri" is split around a
// -300 gap, and the string that held Rossi stays as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Fonts, AliasCodes,
    ::testing::Values(
        // Accented letters of WinAnsi are one byte each, never the two of UTF-8.
        FontCase{"win_ansi", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                 "BT /F1 12 Tf 72 720 Td (Firma: Mario Rossi) Tj ET\n", "Niccolò Forlì",
                 "BT /F1 12 Tf 72 720 Td (Firma: Niccol\362 Forl\354) Tj ET\n"},
        // A letter placed by /Differences is written with the code given there.
        FontCase{"differences",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
                 "/Differences [200 /ograve /igrave] >> >>",
                 "BT /F1 12 Tf 72 720 Td (Firma: Mario Rossi) Tj ET\n", "Niccolò Forlì",
                 "BT /F1 12 Tf 72 720 Td (Firma: Niccol\310 Forl\311) Tj ET\n"},
        // A font without a blank glyph: the pen moves instead, and the string becomes an array.
        FontCase{"no_blank",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
                 "/Differences [32 /bullet 160 /bullet] >> >>",
                 "BT /F1 12 Tf 72 720 Td [(Firma:) -300 (Mario) -300 (Rossi)] TJ ET\n", "Luca Ferri",
                 "BT /F1 12 Tf 72 720 Td [(Firma:) -300 (Luca) -300 (Ferri) -300 ()] TJ ET\n"},
        // "Ł" has no code in WinAnsi.
        FontCase{"letter_outside_the_encoding",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                 "BT /F1 12 Tf 72 720 Td (Firma: Mario Rossi) Tj ET\n", "Łukasz Nowak", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PdfTextRewriteTest, SubsetFontsShowAliasesMadeOfTheirOwnGlyphs) {
    // Qt embeds the glyphs that the page uses, each drawn by its own Tj, and no blank glyph.
    const QString source = path("qt.pdf");
    pdf_fixtures::write_text_pdf(source, {{"Contratto tra Mario Rossi e Sara Bianchi."}});
    // Each letter of "Sara Mori" already occurs in the source sentence, so the embedded subset can
    // draw it. The blank has no glyph and must come from moving the pen.
    const auto result = write_anonymized_pdf_stream(source, path("out.pdf"), {{"PERSON", "Mario Rossi", "Sara Mori"}});
    EXPECT_EQ(result.replaced_count, 1);
    for (const QString &text : texts(path("out.pdf")))
        EXPECT_EQ(text, QStringLiteral("Contratto tra Sara Mori e Sara Bianchi.")) << text.toStdString();
    // "L" and "F" are not in the subset.
    EXPECT_THROW(write_anonymized_pdf_stream(source, path("out2.pdf"), {{"PERSON", "Mario Rossi", "Luca Ferri"}}),
                 base::RuntimeError);
}

TEST_F(PdfTextRewriteTest, LibreOfficeSubsetsAreRewrittenWithTheirOwnCodes) {
    const QString soffice = external_tools::find_tool("soffice");
    REQUIRE_TOOL(!soffice.isEmpty(), "LibreOffice (soffice)");
    QFile text(path("lettera.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Contratto tra Mario Rossi e la ditta Bianchi.\n");
    text.close();
    // A profile of its own in the temporary directory keeps this run apart from the user's
    // settings and from a LibreOffice that is already open.
    const auto run = external_tools::run_tool(
        soffice, {"-env:UserInstallation=file://" + path("profile"), "--headless", "--convert-to", "pdf",
                  "--outdir", dir_.path(), path("lettera.txt")});
    // Success is judged by the file being there; the tool's error output is shown when it is not.
    ASSERT_TRUE(QFile::exists(path("lettera.pdf"))) << run.errors.toStdString();
    // The letters of "Carlo Bianchi" all occur in the converted sentence, down to the "l" of "la".
    // "Luca Ferri" below needs "L" and "F", which do not.
    const auto result = write_anonymized_pdf_stream(path("lettera.pdf"), path("out.pdf"),
                                                    {{"PERSON", "Mario Rossi", "Carlo Bianchi"}});
    EXPECT_EQ(result.replaced_count, 1);
    for (const QString &extracted : texts(path("out.pdf")))
        EXPECT_EQ(extracted, QStringLiteral("Contratto tra Carlo Bianchi e la ditta Bianchi.")) << extracted.toStdString();
    EXPECT_THROW(write_anonymized_pdf_stream(path("lettera.pdf"), path("out2.pdf"),
                                             {{"PERSON", "Mario Rossi", "Luca Ferri"}}),
                 base::RuntimeError);
}

TEST_F(PdfTextRewriteTest, TheSampleLetterShowsAccentedAliases) {
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR "/samples/lettera.pdf");
    const MappingTriples mappings{{"PERSON", "Giovanna Ferraresi", QString::fromUtf8("Niccolò Forlì")},
                                  {"CODICE_FISCALE", "FRRGNN79C54F257Y", "FRLNCC80A01D969X"}};
    const auto result = write_anonymized_pdf_stream(source, path("out.pdf"), mappings);
    EXPECT_GE(result.replaced_count, 3);
    for (const QString &text : texts(path("out.pdf"))) {
        EXPECT_TRUE(text.contains(QString::fromUtf8("io sottoscritta Niccolò Forlì, nata a Modena"))) << text.toStdString();
        EXPECT_TRUE(text.contains("FRLNCC80A01D969X, residente")) << text.toStdString();
        // "Ã" is what appears when the two UTF-8 bytes of an accented letter are shown as separate
        // WinAnsi characters: "ò" is C3 B2 and would read "Ã²".
        EXPECT_FALSE(text.contains("Ferraresi") || text.contains(QString::fromUtf8("Ã"))) << text.toStdString();
    }
}

TEST_F(PdfTextRewriteTest, MarkedContentTextsAreRewrittenToo) {
    const QString source = path("marked.pdf");
    writer_pdf_fixtures::write_simple_font_pdf(
        source, {"/Span << /ActualText (Mario Rossi) >> BDC BT /F1 12 Tf 72 720 Td (M. R.) Tj ET EMC\n"});
    // The name stands only in /ActualText, the text a reader may extract in place of the drawn
    // glyphs. Leaving it would keep the original in the file although the page shows just "M. R.",
    // which matches no triple and stays.
    const auto result = write_anonymized_pdf_stream(source, path("out.pdf"), {{"PERSON", "Mario Rossi", "Luca Ferri"}});
    EXPECT_EQ(result.replaced_count, 1);
    EXPECT_EQ(first_page_content(path("out.pdf")),
              std::string("/Span << /ActualText (Luca Ferri) >> BDC BT /F1 12 Tf 72 720 Td (M. R.) Tj ET EMC\n"));
}

}  // namespace
}  // namespace core::documents::writers
