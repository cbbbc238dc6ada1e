/*
 * Runs write_anonymized_pdf on small PDFs made for the purpose and checks the strategy it reports,
 * the replacement count, and what can still be read from the written file. One Italian letter, its
 * list of original and alias pairs and the matching anonymized document are shared by most tests,
 * so a change to one of the three has to be carried into the others. The fixture class turns a
 * kind name into a source PDF inside a temporary folder, and its checks then compare source and
 * output through independent readers. The parameterized suite covers the pairings of fixture and
 * strategy that succeed. The tests after it cover exact placement on the page, refusals with their
 * Italian messages, and the rule that a failed write leaves the destination and the folder
 * untouched.
 */
#include "core/documents/writers/pdf_writer.h"

#include "../readers/ocr_test_support.h"
#include "../readers/pdf_fixtures.h"
#include "../readers/qstring_printer.h"
#include "base/errors.h"
#include "expect_error.h"
#include "external_tools.h"
#include "pdf_checks.h"
#include "writer_pdf_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace core::documents::writers {
namespace {

using documents::readers::AnonymizedDocument;
using documents::readers::OutputMode;

// The name stands in two lines, while the city and the phone number stand in one each. The static
// local is built on first use and outlives the returned reference.
const QStringList &letter_lines() {
    static const QStringList value = {"Contratto tra Mario Rossi e la ditta Bianchi.",
                                      "Mario Rossi abita a Milano, via Garibaldi 12.",
                                      "Telefono: 3471234567."};
    return value;
}

// None of the aliases contains an original, so a search for originals in the output cannot hit a
// replacement by accident. The person's alias is longer than the name it replaces, three words for
// two, which makes the strategies cope with text that does not fit the old width.
const std::vector<core::anonymization::Mapping> &letter_mappings() {
    static const std::vector<core::anonymization::Mapping> value = {
        {"PERSON", "Mario Rossi", "Luca Ferri Neri"},
        {"LOCATION", "Milano", "Torino"},
        {"PHONE_NUMBER", "3471234567", "3330000000"}};
    return value;
}
// Repeats the originals of letter_mappings() by hand for the leak checks. An original added there
// but not here would go unchecked.
const QStringList &letter_originals() {
    static const QStringList value = {"Mario Rossi", "Milano", "3471234567"};
    return value;
}

// Applies the pairs one after the other to a private copy, each at all its places and with exact
// case. The order does not matter as long as no alias contains a later original. The second line
// becomes "Luca Ferri Neri abita a Torino, via Garibaldi 12."
QString anonymize(QString text) {
    for (const auto &mapping : letter_mappings()) text.replace(mapping.original, mapping.alias);
    return text;
}

// Stands for the result of anonymizing the letter, whatever source file a test pairs it with. The
// reflow fallback shows this text, so the sentences expected from it come from here and not from
// the source.
AnonymizedDocument anonymized_document() {
    const QString text = anonymize(letter_lines().join(u'\n'));
    return AnonymizedDocument(text, text, QString(), std::nullopt, {OutputMode::PLAIN, OutputMode::PRESERVED});
}

// Gives one byte per character, as the hand-written content streams need. Text outside Latin-1 has
// no defined result here, and the letter is plain ASCII.
QList<QByteArray> latin1_lines(const QStringList &lines) {
    QList<QByteArray> bytes;
    for (const QString &line : lines) bytes.append(line.toLatin1());
    return bytes;
}

// The turn of a fixture named "..._180" or "..._270"; a plain "rotated" is turned by 90.
int rotation_of(const QString &kind) {
    if (kind.endsWith(u"_180")) return 180;
    if (kind.endsWith(u"_270")) return 270;
    return 90;
}

// GoogleTest builds a new object for each test, so each one starts with an empty folder of its
// own, and fixed names such as "out.pdf" cannot collide between tests.
class PdfWriterTest : public ::testing::Test {
protected:
    // Builds the name only; nothing is created, so it also serves for destinations and for sources
    // that must not exist.
    QString path(const QString &name) const { return dir_.filePath(name); }

    // The kind is both the choice of generator and the file's base name: "rotated_270" gives
    // "rotated_270.pdf". A kind with no branch here writes nothing and still returns a path, so a
    // new fixture needs its own branch. Calling it again for the same kind rewrites the same file.
    QString make(const QString &kind) {
        const QString file = path(kind + ".pdf");
        if (kind == "qt_text") {
            // The second page names the person and the city again, so a strategy that stopped
            // after the first page would leave originals for expect_sound() to find.
            pdf_fixtures::write_text_pdf(
                file, {letter_lines(), {"Seconda pagina: Mario Rossi, Milano."}});
        } else if (kind == "simple_font" || kind == "simple_font_compressed") {
            // The two kinds differ in the last argument alone, so the same text has to be
            // rewritten in both forms of the content stream.
            writer_pdf_fixtures::write_simple_font_pdf(
                file,
                {writer_pdf_fixtures::text_content(latin1_lines(letter_lines())),
                 writer_pdf_fixtures::text_content({"Firma: Mario Rossi"})},
                kind == "simple_font_compressed");
        } else if (kind == "scanned") {
            pdf_fixtures::write_scanned_pdf(file, {letter_lines()});
        } else if (kind == "other") {
            pdf_fixtures::write_text_pdf(file, {{"Un testo che non contiene alcun dato personale."}});
        } else if (kind == "vector") {
            writer_pdf_fixtures::write_vector_pdf(file, letter_lines());
        } else if (kind == "rotated" || kind == "rotated_180" || kind == "rotated_270") {
            // The turned kinds share "upright.pdf" as an intermediate. One test makes two of them
            // in a row, which works because the turned copy is finished before the next call
            // overwrites the upright file.
            pdf_fixtures::write_text_pdf(path("upright.pdf"), {letter_lines()});
            writer_pdf_fixtures::write_rotated_copy(path("upright.pdf"), file, rotation_of(kind));
        } else if (kind == "simple_font_rotated_180" || kind == "simple_font_rotated_270") {
            writer_pdf_fixtures::write_simple_font_pdf(
                path("upright.pdf"), {writer_pdf_fixtures::text_content(latin1_lines(letter_lines()))});
            writer_pdf_fixtures::write_rotated_copy(path("upright.pdf"), file, rotation_of(kind));
        }
        return file;
    }

    // What every written PDF must be: readable by QtPdf and qpdf, the source's pages and
    // sizes, and no original in its text as either extractor reads it.
    void expect_sound(const QString &source, const QString &output) {
        // The report of the checker goes into the failure message, since a bare false would not
        // tell what is wrong with the file.
        QString report;
        EXPECT_TRUE(pdf_checks::qpdf_check(output, &report)) << report.toStdString();
        const QList<QSizeF> expected = pdf_checks::page_sizes(source);
        const QList<QSizeF> actual = pdf_checks::page_sizes(output);
        // Fatal, because the loop below indexes both lists by page. It leaves this helper only;
        // the calling test goes on. Since the reflow fallback passes through here too, its output
        // also has to keep the page count of the source.
        ASSERT_EQ(actual.size(), expected.size());
        for (qsizetype page = 0; page < actual.size(); ++page) {
            // Half a unit of tolerance allows for rounding when sizes are written and read back,
            // while a swapped width and height on a turned page would still show.
            EXPECT_NEAR(actual[page].width(), expected[page].width(), 0.5) << "page " << page;
            EXPECT_NEAR(actual[page].height(), expected[page].height(), 0.5) << "page " << page;
        }
        // Every object of the file decoded, as `qpdf --qdf ... | grep` shows it.
        const QByteArray decoded = pdf_checks::qdf_dump(output);
        // An empty dump contains no original either, so without this stop the search below would
        // pass having looked at nothing.
        ASSERT_FALSE(decoded.isEmpty());
        // This looks for the raw bytes with exact case, in places no text extractor visits. Text
        // stored as glyph codes does not match such a search, which is why the extracted text is
        // examined as well.
        for (const QString &original : letter_originals())
            EXPECT_FALSE(decoded.contains(original.toUtf8())) << original.toStdString() << " in the decoded objects";
        // QtPdf is always asked and poppler when it is installed. The two can join pieces of text
        // differently, so a name missed by one may be found by the other.
        QStringList texts{pdf_checks::qtpdf_text(output)};
        if (pdf_checks::pdftotext_available()) texts.append(pdf_checks::poppler_text(output));
        for (const QString &text : texts) {
            // Collapsing runs of whitespace turns a name broken over two lines, "Mario" and then
            // "Rossi", back into "Mario Rossi", which the plain search would miss.
            const QString flat = text.simplified();
            for (const QString &original : letter_originals())
                EXPECT_FALSE(flat.contains(original, Qt::CaseInsensitive)) << original.toStdString() << " in " << flat.toStdString();
        }
    }

    // No temporary file of a writer is left in the folder.
    void expect_no_stray_files() {
        // Names that begin with a dot are hidden files on Unix and would not be listed without
        // QDir::Hidden.
        for (const QString &file : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(file.startsWith(u'.') || file.endsWith(".tmp")) << file.toStdString();
    }

    // Deletes the folder with its contents when the test object is destroyed, so tests need no
    // cleanup of their own.
    QTemporaryDir dir_;
};

// One row of the table: the name becomes the suffix of the test's name, the fixture goes to
// make(), the strategy is the one asked for, and produced is the one the result must report. The
// last two differ where "auto" makes the choice.
struct StrategyCase {
    const char *name;
    const char *fixture;
    const char *strategy;
    const char *produced;
};

// Joins the folder and checks of the fixture class with the table parameter, so the TEST_F tests
// stay free of parameters.
class PdfStrategies : public PdfWriterTest, public ::testing::WithParamInterface<StrategyCase> {};

// The common demands come first and hold for every row; after them the extracted text is judged by
// the strategy that was reported, not the one requested, so that an "auto" row is held to the
// rules of whatever it chose.
TEST_P(PdfStrategies, WritesASoundAnonymizedCopy) {
    const StrategyCase &c = GetParam();
    if (QLatin1String(c.fixture) == u"scanned") REQUIRE_OCR_ENGINE();
    const QString source = make(c.fixture);
    const QString output = path("out.pdf");
    const auto result =
        write_anonymized_pdf(source, anonymized_document(), output, letter_mappings(), c.strategy);
    EXPECT_EQ(result.destination, output);
    EXPECT_EQ(result.strategy, QString::fromLatin1(c.produced));
    // The fallback lays out text that is already anonymized, so its count of replacements says
    // nothing about success and is left open.
    if (result.strategy != u"reflow-fallback") {
        EXPECT_GT(result.replaced_count, 0);
    }
    expect_sound(source, output);
    expect_no_stray_files();

    // Line breaks differ between strategies and readers, so phrases are compared with whitespace
    // collapsed.
    const QString text = pdf_checks::qtpdf_text(output).simplified();
    if (result.strategy == u"stream-replacement" || result.strategy == u"visual-overlay") {
        for (const char *alias : {"Luca Ferri Neri", "Torino", "3330000000"})
            EXPECT_TRUE(text.contains(QLatin1String(alias))) << alias << " missing from " << text.toStdString();
        // The equality tests both directions: a rewritten stream must keep the words around the
        // name as text, while a visual overlay must have the aliases as text and not those
        // surrounding words.
        EXPECT_TRUE(text.contains("abita a") == (result.strategy == u"stream-replacement"));
    } else if (result.strategy == u"remove-overlay") {
        // Nothing at all may be extractable here, neither the blanked originals nor the words left
        // visible around them.
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    } else if (result.strategy == u"char-scrambler") {
        // Each original's place holds a scramble of its shape: letters for letters, digits for digits.
        EXPECT_TRUE(text.contains(QRegularExpression("\\b[A-Z][a-z]{4} [A-Z][a-z]{4}\\b"))) << text.toStdString();
        // The phone number has ten digits, so "3471234567" must give another run of exactly ten.
        // That it is another one is shown by expect_sound(), which has already refused the
        // original.
        EXPECT_TRUE(text.contains(QRegularExpression("\\b\\d{10}\\b"))) << text.toStdString();
    } else {
        // Reached by the reflow fallback. The phrase spans two aliases and the words between them,
        // so it proves that running text was laid out and not loose replacements.
        EXPECT_TRUE(text.contains("Luca Ferri Neri abita a Torino")) << text.toStdString();
    }
}

// The "auto" rows show the order of preference: the simple font is rewritten in its stream, the
// subset font falls to the overlay, and the upside-down page falls through to reflow. The first
// field must be unique and made of letters, digits and underscores, because GoogleTest uses it as
// a test name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfStrategies,
    ::testing::Values(
        StrategyCase{"stream_simple_font", "simple_font", "stream-replacement", "stream-replacement"},
        StrategyCase{"stream_compressed", "simple_font_compressed", "stream-replacement", "stream-replacement"},
        StrategyCase{"auto_simple_font", "simple_font", "auto", "stream-replacement"},
        StrategyCase{"overlay_subset_font", "qt_text", "visual-overlay", "visual-overlay"},
        StrategyCase{"auto_subset_font", "qt_text", "auto", "visual-overlay"},
        StrategyCase{"overlay_rotated", "rotated", "visual-overlay", "visual-overlay"},
        StrategyCase{"overlay_vector", "vector", "visual-overlay", "visual-overlay"},
        StrategyCase{"stream_turned_180", "simple_font_rotated_180", "stream-replacement", "stream-replacement"},
        StrategyCase{"stream_turned_270", "simple_font_rotated_270", "stream-replacement", "stream-replacement"},
        StrategyCase{"auto_simple_font_turned_180", "simple_font_rotated_180", "auto", "stream-replacement"},
        StrategyCase{"overlay_turned_270", "rotated_270", "visual-overlay", "visual-overlay"},
        StrategyCase{"removal_turned_270", "rotated_270", "remove-overlay", "remove-overlay"},
        StrategyCase{"scrambler_turned_270", "rotated_270", "char-scrambler", "char-scrambler"},
        StrategyCase{"auto_turned_270", "rotated_270", "auto", "visual-overlay"},
        // The renderer reads an upside-down page's words backwards: the overlay finds nothing.
        StrategyCase{"auto_turned_180", "rotated_180", "auto", "reflow-fallback"},
        StrategyCase{"removal_subset_font", "qt_text", "remove-overlay", "remove-overlay"},
        StrategyCase{"scrambler_subset_font", "qt_text", "char-scrambler", "char-scrambler"},
        // The overlay reads the picture by OCR and paints over the originals it shows.
        StrategyCase{"auto_scanned", "scanned", "auto", "visual-overlay"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PdfWriterTest, OverlaysCoverEveryPlaceOfAnOriginal) {
    // "Rossi-Bianchi" is one word to the phrase matcher; its "Rossi" still has to go.
    const QString source = path("compound.pdf");
    pdf_fixtures::write_text_pdf(source, {{"Studio Rossi-Bianchi, avvocati."}});
    const std::vector<core::anonymization::Mapping> mappings{{"PERSON", "Rossi", "Verdi"}};
    const AnonymizedDocument anonymized("Studio Verdi-Bianchi, avvocati.", "", "", std::nullopt, {OutputMode::PLAIN});
    // The box is measured in the source, because after the removal there is no text left in the
    // output to locate. The same rectangle is then examined in the written page.
    const QRectF original = pdf_checks::text_box(source, 0, "Rossi");
    // An empty box would leave no area to measure, and the fraction checked below would mean
    // nothing.
    ASSERT_FALSE(original.isEmpty());
    const auto result = write_anonymized_pdf(source, anonymized, path("out.pdf"), mappings, "remove-overlay");
    EXPECT_EQ(result.replaced_count, 1);
    // Exactly 1.0 is asked for: a single pixel of the name's ink left in the box would fail.
    EXPECT_DOUBLE_EQ(pdf_checks::white_fraction(path("out.pdf"), 0, original), 1.0);
    // The other half of the compound has to stay visible. Without this bound, a page painted white
    // from edge to edge would pass the check above.
    EXPECT_LT(pdf_checks::white_fraction(path("out.pdf"), 0, pdf_checks::text_box(source, 0, "Bianchi")), 0.95);
}

// Checks that positions found in the text are carried over to the turned page: a cover placed in
// upright coordinates would miss the word.
TEST_F(PdfWriterTest, OverlaysCoverTheOriginalsOfATurnedPage) {
    REQUIRE_TOOL(pdf_checks::pdftotext_available(), "pdftotext (poppler-utils)");
    const QString source = make("rotated");
    const QRectF original = pdf_checks::poppler_word_box(source, "Milano");
    ASSERT_FALSE(original.isEmpty());
    write_anonymized_pdf(source, anonymized_document(), path("out.pdf"), letter_mappings(),
                         "remove-overlay");
    // The box is drawn in by one unit on each side, so a box of 30 by 12 is tested as 28 by 10.
    // This keeps small differences between poppler's box and the writer's cover at the edges from
    // failing the test.
    EXPECT_DOUBLE_EQ(pdf_checks::white_fraction(path("out.pdf"), 0, original.adjusted(1, 1, -1, -1)), 1.0);
    // "Garibaldi" stands in the same line as the city, so a cover that ran over its neighbours
    // would be noticed here.
    EXPECT_LT(pdf_checks::white_fraction(path("out.pdf"), 0, pdf_checks::poppler_word_box(source, "Garibaldi")), 0.95);
}

TEST_F(PdfWriterTest, VisualOverlayWritesTheAliasOverTheOriginal) {
    const QString source = make("qt_text");
    write_anonymized_pdf(source, anonymized_document(), path("out.pdf"), letter_mappings(),
                         "visual-overlay");
    const QRectF original = pdf_checks::text_box(source, 0, "Milano");
    const QRectF alias = pdf_checks::text_box(path("out.pdf"), 0, "Torino");
    // An overlap is enough, since the two words have different widths and their boxes cannot be
    // expected to coincide.
    EXPECT_TRUE(original.intersects(alias)) << original.x() << "," << original.y() << " vs " << alias.x() << "," << alias.y();
}

// A name drawn in two pieces, the second by a form that the page draws right after the first:
// readers join them, the stream rewrite reads the page and the form apart. "Mario Ros" is
// 54.672 points wide in Helvetica at 12 points.
void write_name_in_pieces(const QString &path) {
    // The second piece starts at 72 + 54.672 = 126.672 on the same baseline, so it touches the
    // first and the name reads as one word. Changing the font, the size or the first string means
    // computing this number again. "Milano" stands whole in the second piece, so the file also
    // holds an original that is not split.
    writer_pdf_fixtures::write_page_with_form_pdf(path, "BT /F1 12 Tf 72 720 Td (Mario Ros) Tj ET /Fm1 Do\n",
                                                  "BT /F1 12 Tf 126.672 720 Td (si abita a Milano.) Tj ET\n");
}

// Shows that the result is read back before it replaces the destination: replacing some originals
// is not success while another can still be read.
TEST_F(PdfWriterTest, AStreamRewriteThatLeavesAnOriginalInPiecesFails) {
    const QString source = path("pieces.pdf");
    write_name_in_pieces(source);
    const QString output = path("out.pdf");
    // A file already stands at the destination, so the test can tell a write that was abandoned
    // from one that overwrote or deleted what was there.
    QFile previous(output);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier file");
    // Closing flushes the bytes to disk before the writer runs; the same object is opened again
    // afterwards to read them back.
    previous.close();
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] {
                  write_anonymized_pdf(source, anonymized_document(), output, letter_mappings(),
                                       "stream-replacement");
              }),
              QStringLiteral("Stream replacement ha lasciato dati originali nel PDF. "
                             "Prova con 'Visual Overlay' o 'Character Scrambler'."));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("earlier file"));
    previous.close();
    expect_no_stray_files();
    // "auto" goes on to the overlay, which finds the name in the text layer.
    const auto result =
        write_anonymized_pdf(source, anonymized_document(), output, letter_mappings(), "auto");
    EXPECT_EQ(result.strategy, QStringLiteral("visual-overlay"));
    EXPECT_FALSE(pdf_checks::qtpdf_text(output).contains("Rossi"));
}

TEST_F(PdfWriterTest, NoStrategyReportsSuccessWithAnOriginalLeftOnAnUpsideDownPage) {
    REQUIRE_TOOL(pdf_checks::pdftotext_available(), "pdftotext (poppler-utils)");
    // The name drawn in two pieces survives the stream rewrite; only reading the written text
    // shows it, and the renderer reads an upside-down page backwards.
    write_name_in_pieces(path("pieces.pdf"));
    // The same split name as in the test above, but on a page where a check that relied on the
    // renderer's reading alone would see no original and accept the file.
    writer_pdf_fixtures::write_rotated_copy(path("pieces.pdf"), path("pieces_180.pdf"), 180);
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] {
                  write_anonymized_pdf(path("pieces_180.pdf"), anonymized_document(), path("out.pdf"),
                                       letter_mappings(), "stream-replacement");
              }),
              QStringLiteral("Stream replacement ha lasciato dati originali nel PDF. "
                             "Prova con 'Visual Overlay' o 'Character Scrambler'."));
    EXPECT_FALSE(QFile::exists(path("out.pdf")));

    // Whatever a strategy does with such a page, what it writes holds no original.
    for (const QString &source : {path("pieces_180.pdf"), make("rotated_180"), make("simple_font_rotated_180")}) {
        // Three sources times five strategies give fifteen runs. Each may either write a sound
        // file or throw and write none; nothing in between is accepted.
        for (const char *strategy : {"auto", "stream-replacement", "visual-overlay", "remove-overlay", "char-scrambler"}) {
            SCOPED_TRACE(QFileInfo(source).fileName().toStdString() + " " + strategy);
            // A file left by the previous strategy would make the check for a missing output fail,
            // or be examined in place of a new one.
            QFile::remove(path("out.pdf"));
            try {
                write_anonymized_pdf(source, anonymized_document(), path("out.pdf"), letter_mappings(), strategy);
            } catch (const base::Error &) {
                // "auto" has a last resort in laying the text out anew, so for these sources it
                // may not give up; only a strategy asked for by name may.
                EXPECT_NE(QString::fromLatin1(strategy), u"auto");
                EXPECT_FALSE(QFile::exists(path("out.pdf")));
                continue;
            }
            expect_sound(source, path("out.pdf"));
        }
    }
    expect_no_stray_files();
}

// The source has none of the originals, so each named strategy runs to the end with a count of
// zero. That must be an error, since the caller would otherwise take an unchanged copy for an
// anonymized one.
TEST_F(PdfWriterTest, NamedStrategiesThatReplaceNothingFailAndLeaveNothing) {
    struct Case {
        const char *fixture;
        const char *strategy;
        const char *message;
    };
    // Each message names the strategy that failed and suggests two others, never itself. The texts
    // are compared whole, so rewording one in the writer means changing it here.
    for (const Case &c : {Case{"other", "stream-replacement",
                               "Stream replacement non ha applicato sostituzioni. Prova con 'Visual Overlay' o 'Character Scrambler'."},
                          Case{"other", "visual-overlay",
                               "Visual Overlay non ha applicato sostituzioni. Prova con 'Stream Replacement' o 'Character Scrambler'."},
                          Case{"other", "remove-overlay",
                               "Rimozione campi non ha applicato sostituzioni. Prova con 'Visual Overlay' o 'Stream Replacement'."},
                          Case{"other", "char-scrambler",
                               "Character Scrambler non ha applicato sostituzioni. Prova con 'Visual Overlay' o 'Stream Replacement'."}}) {
        const QString source = make(c.fixture);
        EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] {
                      write_anonymized_pdf(source, anonymized_document(), path("out.pdf"),
                                           letter_mappings(), c.strategy);
                  }),
                  QString::fromUtf8(c.message));
        EXPECT_FALSE(QFile::exists(path("out.pdf"))) << c.strategy;
    }
    expect_no_stray_files();
}

TEST_F(PdfWriterTest, StreamReplacementFailsWhereTheFontCannotShowTheAlias) {
    // Qt embeds only the glyphs that the text uses: the "L" and "F" of the alias are not there.
    const QString source = make("qt_text");
    const QString message = test_support::error_message<base::RuntimeError>([&] {
        write_anonymized_pdf(source, anonymized_document(), path("out.pdf"), letter_mappings(), "stream-replacement");
    });
    // The message must carry the path of the source and the page, counted from 1. What follows the
    // prefix is left open, so the wording about the missing glyphs may change.
    EXPECT_TRUE(message.startsWith("Failed to process PDF at " + source + ": page 1: the font cannot show "))
        << message.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
    expect_no_stray_files();
}

TEST_F(PdfWriterTest, AutoKeepsTheLayoutOfASourceThatHoldsNoOriginal) {
    // The session's originals come from an earlier file: none of them is in this one, on a
    // text page or in a picture, so the overlay's copy that paints nothing is sound.
    struct Case {
        const char *fixture;
        bool needs_ocr;
    };
    // The same "other" file makes a named visual overlay fail, as tested above. Under "auto" a
    // count of zero is accepted, provided the copy can be shown to hold no original.
    for (const Case &c : {Case{"other", false}, Case{"scanned_other", true}}) {
        SCOPED_TRACE(c.fixture);
        if (c.needs_ocr) REQUIRE_OCR_ENGINE();
        const QString source = path(QString::fromLatin1(c.fixture) + ".pdf");
        if (c.needs_ocr) {
            pdf_fixtures::write_scanned_pdf(source, {{"Un testo che non contiene", "alcun dato personale."},
                                                     {"Seconda pagina, senza nomi."}});
        } else {
            // The returned path is dropped because make() writes "other.pdf", the very name that
            // source already holds.
            make(c.fixture);
        }
        const QString output = path(QString::fromLatin1(c.fixture) + "_out.pdf");
        // No strategy is passed, so this also fixes the default: it must behave as "auto" does.
        const auto result = write_anonymized_pdf(source, anonymized_document(), output, letter_mappings());
        EXPECT_EQ(result.strategy, QStringLiteral("visual-overlay"));
        EXPECT_EQ(result.replaced_count, 0);
        expect_sound(source, output);
    }
}

// With nothing to look for, zero replacements are the right result, so even a strategy asked for
// by name must not raise its error about having replaced nothing.
TEST_F(PdfWriterTest, EmptyMappingsReplaceNothingWithoutError) {
    const QString source = make("qt_text");
    const auto overlay = write_anonymized_pdf(source, anonymized_document(), path("a.pdf"), {}, "visual-overlay");
    EXPECT_EQ(overlay.replaced_count, 0);
    const auto automatic = write_anonymized_pdf(source, anonymized_document(), path("b.pdf"), {});
    // With the letter's mappings this same fixture ends in the overlay, because its font lacks
    // glyphs of an alias. Without aliases nothing new has to be drawn, and the first choice of
    // "auto" holds.
    EXPECT_EQ(automatic.strategy, QStringLiteral("stream-replacement"));
    EXPECT_EQ(automatic.replaced_count, 0);
}

TEST_F(PdfWriterTest, StreamReplacementOfAPageThatShowsNothingFails) {
    // The page draws a single space: there is a text operator, yet nothing to see. The mappings
    // are empty so that the error about missing replacements cannot come first and hide the one
    // tested here.
    writer_pdf_fixtures::write_simple_font_pdf(path("blank.pdf"), {"BT /F1 12 Tf 72 720 Td ( ) Tj ET\n"});
    EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] {
                  write_anonymized_pdf(path("blank.pdf"), anonymized_document(), path("out.pdf"),
                                       {}, "stream-replacement");
              }),
              QStringLiteral("Output stream replacement non valido (PDF senza contenuto visibile). "
                             "Prova con 'Visual Overlay' o 'Character Scrambler'."));
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
}

TEST_F(PdfWriterTest, UnknownStrategiesAreRefusedBeforeAnythingIsRead) {
    // Names are matched exactly, with case and spaces. "reflow-fallback" is a value that results
    // report but callers may not ask for.
    for (const QString strategy : {"Auto", " auto", "reflow-fallback", ""}) {
        EXPECT_EQ(test_support::error_message<base::RuntimeError>([&] {
                      // The source does not exist. Had the writer looked at it first, the error
                      // would be about the missing file and not about the strategy.
                      write_anonymized_pdf(path("missing.pdf"), anonymized_document(),
                                           path("out.pdf"), letter_mappings(), strategy);
                  }),
                  "Strategia PDF non supportata: " + strategy);
    }
    EXPECT_TRUE(QDir(dir_.path()).isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(PdfWriterTest, BadSourcesGiveAClearErrorAndLeaveTheDestinationAsItWas) {
    // This readable file is the basis of the encrypted and the broken copy, so those two differ
    // from a working source only in the damage under test.
    writer_pdf_fixtures::write_simple_font_pdf(
        path("good.pdf"), {writer_pdf_fixtures::text_content(latin1_lines(letter_lines()))});
    pdf_fixtures::write_encrypted_copy(path("good.pdf"), path("encrypted.pdf"), "segreto");
    writer_pdf_fixtures::write_broken_xref_copy(path("good.pdf"), path("broken_xref.pdf"));
    writer_pdf_fixtures::write_truncated_stream_pdf(path("truncated.pdf"));
    pdf_fixtures::write_zero_page_pdf(path("zero.pdf"));
    // 80u << 20 is 80 * 1048576 = 83886080. The writer has to refuse such a content stream with
    // its own reason instead of working through it.
    writer_pdf_fixtures::write_content_bomb_pdf(path("bomb.pdf"), 80u << 20);
    QFile text(path("text.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text, not a PDF");
    text.close();
    // Opening a FIFO for reading blocks until somebody writes to it, and nobody does here. The
    // kind of file must therefore be checked before it is opened, or this test would hang instead
    // of failing.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.pdf")).constData(), 0600), 0);
    const QString output = path("existing.out");
    QFile previous(output);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier file");
    previous.close();
    // Taken after the last fixture is written, so that the comparison at the end shows files added
    // or lost by the writer alone.
    const QStringList files = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);

    struct Case {
        const char *file;
        const char *reason;
    };
    for (const Case &c : {Case{"encrypted.pdf", "protetto da password"}, Case{"broken_xref.pdf", "file danneggiato"},
                          Case{"truncated.pdf", "file danneggiato"}, Case{"zero.pdf", "nessuna pagina"},
                          Case{"bomb.pdf", "flusso di contenuto troppo grande"},
                          Case{"text.pdf", "non è un PDF"}, Case{"fifo.pdf", "non è un file regolare"},
                          Case{"missing.pdf", "file inesistente"}}) {
        for (const char *strategy : {"auto", "stream-replacement", "visual-overlay", "char-scrambler"}) {
            // "auto" lays the text of a document of another kind out anew (tested below).
            if (QLatin1String(c.file) == u"text.pdf" && QLatin1String(strategy) == u"auto") continue;
            // No other strategy could do better: never the RuntimeError of a failed strategy.
            const auto write = [&] {
                write_anonymized_pdf(path(c.file), anonymized_document(), output, letter_mappings(),
                                     strategy);
            };
            // A missing file has an error type of its own; the other bad sources share one, so
            // callers can tell a wrong path from a file that cannot be used.
            const QString message = QLatin1String(c.file) == u"missing.pdf"
                                        ? test_support::error_message<base::FileNotFoundError>(write)
                                        : test_support::error_message<base::ValueError>(write);
            // Only the start and the end of the message are fixed, the reason and the path, which
            // leaves room for details between them. The reasons contain accented letters and are
            // therefore decoded as UTF-8.
            EXPECT_TRUE(message.startsWith("PDF non leggibile (" + QString::fromUtf8(c.reason)))
                << c.file << ": " << message.toStdString();
            EXPECT_TRUE(message.endsWith(path(c.file))) << message.toStdString();
        }
    }
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("earlier file"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), files);
}

// Pages whose pictures show what no text layer says: rewriting text cannot anonymize them, so
// the stream replacement refuses them, and "auto" paints over what OCR reads on them.
TEST_F(PdfWriterTest, PagesThatShowPicturesAreReadByOcrAndPaintedOver) {
    REQUIRE_OCR_ENGINE();
    QList<QByteArray> invisible = latin1_lines(letter_lines());
    // Text rendering mode 3 neither fills nor strokes, so the words can be extracted but not seen.
    // The first three bytes of the generated content, the place of its "BT ", are cut off, and the
    // searchable scan below puts "BT " back in front, so the mode is set inside the text object.
    const QByteArray invisible_layer = "3 Tr " + writer_pdf_fixtures::text_content(invisible).mid(3);
    struct Case {
        const char *name;
        std::function<void(const QString &)> write;
    };
    const QList<Case> cases{
        // A scanned page under an invisible OCR text layer, as scanners write it.
        {"searchable_scan", [&](const QString &file) {
             writer_pdf_fixtures::write_picture_pdf(file, letter_lines(), "BT " + invisible_layer);
         }},
        // A text page followed by a scan.
        {"scan_after_text", [&](const QString &file) {
             pdf_fixtures::write_scanned_pdf(file, {letter_lines(), letter_lines()}, {0});
         }},
        // A picture of a name on a text page.
        {"picture_on_text_page", [&](const QString &file) {
             // The text layer holds originals that a stream rewrite could replace. The refusal
             // must come all the same, because the name in the picture would remain.
             writer_pdf_fixtures::write_picture_pdf(
                 file, {"Referente: Mario Rossi"},
                 writer_pdf_fixtures::text_content(latin1_lines(letter_lines())), 300);
         }},
        // A text layer whose font has no map to Unicode: control characters.
        {"undecodable_text_layer", [&](const QString &file) {
             pdf_fixtures::write_text_pdf(path("decodable.pdf"), {letter_lines()});
             writer_pdf_fixtures::write_without_to_unicode_copy(path("decodable.pdf"), file);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path(QString::fromLatin1(c.name) + ".pdf");
        c.write(source);
        const QString output = path(QString::fromLatin1(c.name) + "_out.pdf");
        // The refusal is tested first, while no output exists yet, so the check for a missing file
        // below is meaningful; "auto" then writes to that same path.
        const QString message = test_support::error_message<base::RuntimeError>([&] {
            write_anonymized_pdf(source, anonymized_document(), output, letter_mappings(), "stream-replacement");
        });
        EXPECT_TRUE(message.startsWith("Stream replacement non può anonimizzare le pagine con immagini")) << message.toStdString();
        EXPECT_FALSE(QFile::exists(output));

        const auto result = write_anonymized_pdf(source, anonymized_document(), output, letter_mappings());
        EXPECT_EQ(result.strategy, QStringLiteral("visual-overlay"));
        EXPECT_GT(result.replaced_count, 0);
        expect_sound(source, output);
        // What an attacker reads on the pages: the source shows the name, the copy does not.
        if (!pdf_checks::page_ocr_available()) continue;
        // Reads the rendered pages as a person would see them. The text layer alone cannot prove a
        // picture covered, since the name in a picture is in no text layer to begin with.
        const QString shown = pdf_checks::ocr_of_pages(output).simplified();
        // The control for the check that follows: if OCR could not read the name in the source,
        // its absence from the copy would prove nothing.
        EXPECT_TRUE(pdf_checks::ocr_of_pages(source).simplified().contains("Rossi"));
        for (const QString &original : letter_originals())
            EXPECT_FALSE(shown.contains(original, Qt::CaseInsensitive)) << original.toStdString() << " in " << shown.toStdString();
    }
    expect_no_stray_files();
}

TEST_F(PdfWriterTest, SourcesThatQpdfReadsWithWarningsAreAnonymized) {
    REQUIRE_TOOL(!external_tools::find_tool("pdfunite").isEmpty(), "pdfunite (poppler-utils)");
    // Every file pdfunite writes gives qpdf a warning about its trailer.
    writer_pdf_fixtures::write_simple_font_pdf(
        path("one.pdf"), {writer_pdf_fixtures::text_content(latin1_lines(letter_lines()))});
    writer_pdf_fixtures::write_simple_font_pdf(path("two.pdf"), {writer_pdf_fixtures::text_content({"Firma: Mario Rossi"})});
    ASSERT_EQ(external_tools::run_tool("pdfunite", {path("one.pdf"), path("two.pdf"), path("united.pdf")}).exit_code, 0);
    QString report;
    // Stops only when qpdf accepts the file without any warning, because then the fixture no
    // longer provokes the situation under test. An accepted file with a warning passes, and so
    // does a rejected one.
    ASSERT_FALSE(pdf_checks::qpdf_check(path("united.pdf"), &report) && !report.contains("WARNING")) << report.toStdString();
    for (const char *strategy : {"auto", "stream-replacement", "visual-overlay"}) {
        SCOPED_TRACE(strategy);
        const QString output = path(QString::fromLatin1(strategy) + ".pdf");
        const auto result = write_anonymized_pdf(path("united.pdf"), anonymized_document(), output, letter_mappings(), strategy);
        // Wrapping "auto" in std::string makes this compare characters; two plain C strings would
        // be compared by address. The warning must not push "auto" away from its first choice,
        // while a named strategy has to report its own name.
        EXPECT_EQ(result.strategy, QString::fromLatin1(strategy == std::string("auto") ? "stream-replacement" : strategy));
        EXPECT_GT(result.replaced_count, 0);
        const QString text = pdf_checks::qtpdf_text(output);
        for (const QString &original : letter_originals()) EXPECT_FALSE(text.contains(original));
    }
}

TEST_F(PdfWriterTest, AutoLaysOutTheTextOfASourceThatIsNoPdf) {
    QFile text(path("lettera.docx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The bytes open like a ZIP archive, as office documents do, but hold no letter. The sentence
    // expected below can therefore come only from the anonymized document.
    text.write("PK\x03\x04 a document of another kind");
    text.close();
    const auto result = write_anonymized_pdf(path("lettera.docx"), anonymized_document(), path("out.pdf"), letter_mappings());
    EXPECT_EQ(result.strategy, QStringLiteral("reflow-fallback"));
    EXPECT_TRUE(pdf_checks::qtpdf_text(path("out.pdf")).simplified().contains("Luca Ferri Neri abita a Torino"));

    // The laid-out text holds no original, not even one that the anonymized text kept where the
    // detector did not take it.
    // Of two originals at one place, the longer goes.
    std::vector<core::anonymization::Mapping> mappings = letter_mappings();
    // The shorter original is put in front of the longer one on purpose. Replacing in list order
    // would turn "mario rossi" into "Piero rossi" and leave the surname standing.
    mappings.insert(mappings.begin(), {"PERSON", "Mario", "Piero"});
    // The leftover name is in lower case, so finding it takes a search that ignores case. The
    // "Piero" already in the text must stay as it is.
    const AnonymizedDocument kept("Luca Ferri Neri e Piero, cugini di mario rossi, abitano a Torino.", "", "",
                                  std::nullopt, {OutputMode::PLAIN});
    write_anonymized_pdf(path("lettera.docx"), kept, path("kept.pdf"), mappings);
    EXPECT_EQ(pdf_checks::qtpdf_text(path("kept.pdf")).simplified(),
              "Luca Ferri Neri e Piero, cugini di Luca Ferri Neri, abitano a Torino.");
    expect_no_stray_files();
}

// The writer may not create folders on its own: a mistyped destination has to end in an error, not
// in a new directory.
TEST_F(PdfWriterTest, ADestinationInAMissingFolderFails) {
    const QString source = make("simple_font");
    const QString output = path("missing/out.pdf");
    const QString message = test_support::error_message<base::RuntimeError>([&] {
        write_anonymized_pdf(source, anonymized_document(), output, letter_mappings(),
                             "stream-replacement");
    });
    EXPECT_TRUE(message.startsWith("Failed to process PDF at " + source + ": "))
        << message.toStdString();
    // Under "auto" any error of the base type will do, since which attempt reports the failure is
    // not fixed here.
    EXPECT_THROW(write_anonymized_pdf(source, anonymized_document(), output, letter_mappings()),
                 base::Error);
    EXPECT_FALSE(QDir(path("missing")).exists());
}

}  // namespace
}  // namespace core::documents::writers
