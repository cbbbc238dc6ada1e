/*
 * Prints anonymized documents with _write_reflow_pdf, then reads the files back for page sizes and
 * text. The Markdown is what gets printed when there is some, and the plain text takes its place
 * when the Markdown is empty. Markup is not interpreted, so a heading keeps its "#".
 */
#include "core/documents/writers/pdf_reflow_writer.h"

#include "../readers/qstring_printer.h"
#include "pdf_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core::documents::writers {
namespace {

using documents::readers::AnonymizedDocument;
using documents::readers::OutputMode;

AnonymizedDocument document(const QString &plain, const QString &markdown) {
    return AnonymizedDocument(plain, markdown, QString(), std::nullopt, {OutputMode::PLAIN});
}

class ReflowWriterTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(ReflowWriterTest, PrintsTheMarkdownAsItStandsOnA4Pages) {
    QStringList lines{"# Titolo", "", "Luca Ferri abita a Torino."};
    // Long numbered paragraphs force wrapping and several page breaks; finding number 119 later
    // shows that the end was not cut off.
    for (int i = 0; i < 120; ++i)
        lines.append(QStringLiteral("Riga %1 con un testo abbastanza lungo da andare a capo una volta "
                                    "almeno, perché supera la larghezza della pagina tra i margini.")
                         .arg(i));
    _write_reflow_pdf(document("ignored", lines.join(QStringLiteral("\r\n"))), path("out.pdf"));
    const QList<QSizeF> sizes = pdf_checks::page_sizes(path("out.pdf"));
    ASSERT_GE(sizes.size(), 5);
    for (const QSizeF &size : sizes) {
        // A4 is 210 by 297 mm, or 595.28 by 841.89 points; half a point is left for rounding.
        EXPECT_NEAR(size.width(), 595.28, 0.5);
        EXPECT_NEAR(size.height(), 841.89, 0.5);
    }
    const QString text = pdf_checks::qtpdf_text(path("out.pdf")).simplified();
    EXPECT_TRUE(text.startsWith("# Titolo Luca Ferri abita a Torino. Riga 0 con")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("Riga 119 con")) << text.right(200).toStdString();
    EXPECT_FALSE(text.contains("ignored"));
    EXPECT_TRUE(pdf_checks::qpdf_check(path("out.pdf")));
}

TEST_F(ReflowWriterTest, BlankTextGivesOneEmptyPageAndNonLatinTextIsWritten) {
    // White space alone must still produce a valid file with one page, not a file without pages.
    _write_reflow_pdf(document(" \n ", ""), path("blank.pdf"));
    EXPECT_EQ(pdf_checks::page_sizes(path("blank.pdf")).size(), 1);
    EXPECT_TRUE(pdf_checks::qtpdf_text(path("blank.pdf")).trimmed().isEmpty());
    _write_reflow_pdf(document(QStringLiteral("Łukasz Müller – città €"), ""), path("unicode.pdf"));
    EXPECT_EQ(pdf_checks::qtpdf_text(path("unicode.pdf")).simplified(), QStringLiteral("Łukasz Müller – città €"));
}

}  // namespace
}  // namespace core::documents::writers
