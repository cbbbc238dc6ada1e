/*
 * Builds PDFs that hold a person's name in many places besides the page text, runs the anonymizing
 * writer on them and inspects the result object by object. One rich source file is written and
 * cleaned once for a whole suite, and each case then opens the shared output and checks one kind
 * of place. Two further tests build their own small files: one for a form field whose font lacks a
 * letter of the new name, one for the search that looks for originals left in a file. The suite
 * relies on that search, so the search is also tested against inputs with known answers.
 */
#include "core/documents/writers/pdf_object_search.h"
#include "core/documents/writers/pdf_stream_writer.h"
#include "core/documents/writers/pdf_writer.h"

#include "../readers/qstring_printer.h"
#include "base/errors.h"
#include "pdf_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>

#include <gtest/gtest.h>

namespace core::documents::writers {
namespace {

// Each triple is the entity type, the original and its replacement. The list is shared by the
// tests and never changed.
const MappingTriples &mappings() {
    static const MappingTriples value{{"PERSON", "Mario Rossi", "Luca Ferri"},
                                      {"PERSON", "Giulia Bianchi", "Sara Neri"},
                                      {"CODICE_FISCALE", "BNCGLI85L43L219J", "NRESRA80A41F205X"},
                                      {"EMAIL_ADDRESS", "mario.rossi@example.com", "luca.ferri@example.org"}};
    return value;
}

// Makes the parsed object indirect, so that several places can refer to the same one, as the field
// and the page do below.
QPDFObjectHandle object(QPDF &pdf, const std::string &text) { return pdf.makeIndirectObject(QPDFObjectHandle::parse(text)); }

// The dictionary text is merged key by key into the one qpdf made for the new stream, because that
// one belongs to the stream and the data.
QPDFObjectHandle stream(QPDF &pdf, const std::string &data, const std::string &dict = "<< >>") {
    QPDFObjectHandle result = pdf.newStream(data);
    for (const std::string &key : QPDFObjectHandle::parse(dict).getKeys())
        result.getDict().replaceKey(key, QPDFObjectHandle::parse(dict).getKey(key));
    return result;
}

QPDFObjectHandle text(const char *utf8) { return QPDFObjectHandle::newUnicodeString(utf8); }

// One page that shows the name, and the name again in every other place a PDF can hold text.
void write_full_of_names(const QString &path) {
    QPDF pdf;
    pdf.emptyPDF();
    // With WinAnsi encoding the letters of the names are their own character codes, so the name
    // stands readable in the content streams and the expected results can be written as plain
    // strings.
    QPDFObjectHandle helvetica = object(pdf, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    resources.getKey("/Font").replaceKey("/Helv", helvetica);
    QPDFObjectHandle page = object(pdf, "<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", stream(pdf, "BT /Helv 12 Tf 72 720 Td (Pratica di Mario Rossi) Tj ET\n"));
    // Three bytes of 0xff make one white RGB pixel, the smallest thumbnail that fits its
    // dictionary.
    page.replaceKey("/Thumb", stream(pdf, std::string(3, '\xff'),
                                     "<< /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    // Takes the handle from the page tree, so that the annotations added below end up on the page
    // that is written.
    page = QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle();

    // Wraps drawing operators in a form XObject and returns an appearance dictionary with it as
    // the normal look. An annotation made this way holds its text twice, as a value and as drawn
    // content, and both have to change.
    const auto appearance = [&](const std::string &content) {
        QPDFObjectHandle form = stream(pdf, content, "<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] >>");
        form.getDict().replaceKey("/Resources", resources);
        QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
        ap.replaceKey("/N", form);
        return ap;
    };
    QPDFObjectHandle note = object(pdf, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] >>");
    note.replaceKey("/Contents", text("Nota su Mario Rossi"));
    note.replaceKey("/T", text("Mario Rossi"));
    QPDFObjectHandle free_text = object(pdf, "<< /Type /Annot /Subtype /FreeText /Rect [72 600 272 620] /DA (/Helv 12 Tf 0 g) >>");
    free_text.replaceKey("/Contents", text("Mario Rossi"));
    free_text.replaceKey("/AP", appearance("BT /Helv 12 Tf 2 5 Td (Mario Rossi) Tj ET\n"));
    QPDFObjectHandle link = object(pdf, "<< /Type /Annot /Subtype /Link /Rect [72 500 272 520] "
                                        "/A << /S /URI /URI (mailto:mario.rossi@example.com) >> >>");
    // Form field and widget are merged in one dictionary. It is listed both in the page's
    // annotations and in the form's fields, so a change must be visible by either route.
    QPDFObjectHandle field = object(pdf, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (nome) /Rect [72 400 272 420] "
                                         "/DA (/Helv 12 Tf 0 g) >>");
    field.replaceKey("/V", text("Mario Rossi"));
    field.replaceKey("/AP", appearance("/Tx BMC BT /Helv 12 Tf 2 5 Td (Mario Rossi) Tj ET EMC\n"));
    field.replaceKey("/P", page);
    // The attachment carries the name in its data and in both file name entries. The same file
    // specification is used by an annotation here and by the name tree further down, so removing
    // one of the two would leave the data reachable.
    QPDFObjectHandle attached = stream(pdf, "Relazione su Mario Rossi", "<< /Type /EmbeddedFile >>");
    QPDFObjectHandle file_spec = object(pdf, "<< /Type /Filespec >>");
    file_spec.replaceKey("/F", text("Mario Rossi.txt"));
    file_spec.replaceKey("/UF", text("Mario Rossi.txt"));
    file_spec.replaceKey("/EF", QPDFObjectHandle::newDictionary());
    file_spec.getKey("/EF").replaceKey("/F", attached);
    QPDFObjectHandle attachment = object(pdf, "<< /Type /Annot /Subtype /FileAttachment /Rect [10 40 30 60] >>");
    attachment.replaceKey("/FS", file_spec);
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({note, free_text, link, field, attachment}));

    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle form = QPDFObjectHandle::parse("<< /DA (/Helv 0 Tf 0 g) >>");
    form.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
    form.replaceKey("/DR", resources);
    // XFA data repeats field values as XML, apart from the field's own /V.
    form.replaceKey("/XFA", stream(pdf, "<xfa:datasets><nome>Mario Rossi</nome></xfa:datasets>"));
    root.replaceKey("/AcroForm", form);
    QPDFObjectHandle outlines = object(pdf, "<< /Type /Outlines /Count 1 >>");
    QPDFObjectHandle bookmark = object(pdf, "<< >>");
    bookmark.replaceKey("/Title", text("Capitolo su Mario Rossi"));
    bookmark.replaceKey("/Parent", outlines);
    bookmark.replaceKey("/Dest", QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")}));
    // The single bookmark is both first and last child, which is what a list of one requires.
    outlines.replaceKey("/First", bookmark);
    outlines.replaceKey("/Last", bookmark);
    root.replaceKey("/Outlines", outlines);
    QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
    names.replaceKey("/EmbeddedFiles", QPDFObjectHandle::newDictionary());
    names.getKey("/EmbeddedFiles").replaceKey("/Names", QPDFObjectHandle::newArray({text("Mario Rossi.txt"), file_spec}));
    names.replaceKey("/JavaScript",
                     QPDFObjectHandle::parse("<< /Names [(saluto) << /S /JavaScript /JS (app.alert\\('Mario Rossi'\\)) >>] >>"));
    root.replaceKey("/Names", names);
    // A script that runs on opening, separate from the named script above, so both entries must
    // go.
    root.replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /JavaScript /JS (app.alert\\('Mario Rossi'\\)) >>"));
    root.replaceKey("/Metadata", stream(pdf,
                                        "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><dc:creator>"
                                        "Mario Rossi</dc:creator></x:xmpmeta><?xpacket end=\"w\"?>",
                                        "<< /Type /Metadata /Subtype /XML >>"));
    QPDFObjectHandle element = object(pdf, "<< /Type /StructElem /S /Figure >>");
    for (const char *key : {"/Alt", "/T", "/ActualText", "/E"}) element.replaceKey(key, text("Foto di Mario Rossi"));
    QPDFObjectHandle tree = object(pdf, "<< /Type /StructTreeRoot >>");
    tree.replaceKey("/K", QPDFObjectHandle::newArray({element}));
    element.replaceKey("/P", tree);
    root.replaceKey("/StructTreeRoot", tree);
    QPDFObjectHandle info = object(pdf, "<< >>");
    info.replaceKey("/Title", text("Dichiarazione di Mario Rossi"));
    info.replaceKey("/Author", text("Mario Rossi – ufficio"));  // the dash needs UTF-16BE
    // Giulia Bianchi and her code occur nowhere else in the source, so any trace of them in the
    // output would come from the Info dictionary.
    info.replaceKey("/Subject", text("Pratica di Giulia Bianchi, CF BNCGLI85L43L219J"));
    pdf.getTrailer().replaceKey("/Info", info);
    QPDFWriter writer(pdf, QFile::encodeName(path).constData());
    writer.write();
}

// Undoes general filters such as Flate, so the comparison is with the plain operators whether or
// not the writer compressed the stream.
std::string stream_text(QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
}

// Looks at the first page only and returns the first match. A null object means that there is
// none, which the attachment case uses to show that the annotation was removed.
QPDFObjectHandle annotation(QPDF &pdf, const char *subtype) {
    for (auto &annot : QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().getKey("/Annots").getArrayAsVector())
        if (annot.getKey("/Subtype").getName() == subtype) return annot;
    return QPDFObjectHandle::newNull();
}

struct KindCase {
    const char *kind;
    std::function<void(QPDF &)> expect;  // checks the written file
};

// Prints the name alone; the function in the case has no readable form.
void PrintTo(const KindCase &c, std::ostream *os) { *os << c.kind; }

// The source is built and cleaned once for the whole suite, since the cases only read the result.
// A test that writes a file needs another name, as the one with "auto.pdf" does, or it would
// change what the others see.
class DocumentLevel : public ::testing::TestWithParam<KindCase> {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir();
        write_full_of_names(dir_->filePath("source.pdf"));
        result_ = write_anonymized_pdf_stream(dir_->filePath("source.pdf"), dir_->filePath("out.pdf"), mappings()).replaced_count;
    }
    static void TearDownTestSuite() { delete dir_; }

    // Static because SetUpTestSuite runs before there is any test object.
    static QTemporaryDir *dir_;
    static int result_;
};
QTemporaryDir *DocumentLevel::dir_ = nullptr;
int DocumentLevel::result_ = 0;

TEST_P(DocumentLevel, EveryKindOfTextIsAnonymizedOrGone) {
    // Each case opens the file anew, so nothing a check does to its objects can reach another
    // case.
    QPDF pdf;
    pdf.processFile(QFile::encodeName(dir_->filePath("out.pdf")).constData());
    GetParam().expect(pdf);
}

TEST_F(DocumentLevel, NothingOfTheOriginalsIsLeftInTheFile) {
    // Shows first that the search finds the names in the source. Without this, an empty result for
    // the output could also come from a search that finds nothing at all.
    EXPECT_FALSE(originals_in_decoded_objects(dir_->filePath("source.pdf"), mappings()).empty());
    EXPECT_TRUE(originals_in_decoded_objects(dir_->filePath("out.pdf"), mappings()).empty());
    // Lower-cased on both sides, so a name left in capitals is found as well.
    const QByteArray dump = pdf_checks::qdf_dump(dir_->filePath("out.pdf")).toLower();
    // An empty dump, as when qpdf cannot be run, would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(dump.isEmpty());
    for (const char *original : {"rossi", "bianchi", "bncgli85l43l219j"}) EXPECT_FALSE(dump.contains(original)) << original;
    EXPECT_TRUE(pdf_checks::qpdf_check(dir_->filePath("out.pdf")));
    // The page, two in the note, the free text and its appearance, the link, the field, its
    // appearance and XFA data, the outline, four structure texts (the Info dictionary's
    // description and the XMP packet are removed, not rewritten).
    EXPECT_EQ(result_, 14);
}

TEST_F(DocumentLevel, AutoKeepsTheCleanedStreamCopy) {
    // The whole check of the output reads the objects too; the cleaned copy passes it.
    const QString text = QStringLiteral("Pratica di Luca Ferri con Sara Neri (NRESRA80A41F205X), luca.ferri@example.org");
    // The text holds the replacements for all four mappings, not just those drawn on the page.
    const documents::readers::AnonymizedDocument anonymized(
        text, text, QString(), std::nullopt, {documents::readers::OutputMode::PLAIN});
    const QString output = dir_->filePath("auto.pdf");
    const auto result = write_anonymized_pdf(dir_->filePath("source.pdf"), anonymized, output, mappings(), "auto");
    // The strategy name tells which way the output was made, so a switch to another one fails here
    // even if the resulting file holds no original.
    EXPECT_EQ(result.strategy, QStringLiteral("stream-replacement"));
    EXPECT_TRUE(originals_in_decoded_objects(output, mappings()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentLevel,
    ::testing::Values(
        // The description goes whole: an author that only it names would never be detected.
        KindCase{"info", [](QPDF &pdf) {
                     QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
                     for (const char *key : {"/Title", "/Author", "/Subject", "/Keywords"})
                         EXPECT_FALSE(info.hasKey(key)) << key;
                 }},
        KindCase{"xmp", [](QPDF &pdf) { EXPECT_FALSE(pdf.getRoot().hasKey("/Metadata")); }},
        KindCase{"note", [](QPDF &pdf) {
                     // The UTF-8 value is compared, so it does not matter in which encoding the
                     // writer stored the string.
                     EXPECT_EQ(annotation(pdf, "/Text").getKey("/Contents").getUTF8Value(), "Nota su Luca Ferri");
                     EXPECT_EQ(annotation(pdf, "/Text").getKey("/T").getUTF8Value(), "Luca Ferri");
                 }},
        KindCase{"free_text_appearance", [](QPDF &pdf) {
                     QPDFObjectHandle annot = annotation(pdf, "/FreeText");
                     EXPECT_EQ(annot.getKey("/Contents").getUTF8Value(), "Luca Ferri");
                     // The whole stream is compared: font, size and position must come through
                     // unchanged and only the shown string may differ.
                     EXPECT_EQ(stream_text(annot.getKey("/AP").getKey("/N")), "BT /Helv 12 Tf 2 5 Td (Luca Ferri) Tj ET\n");
                 }},
        KindCase{"link", [](QPDF &pdf) {
                     EXPECT_EQ(annotation(pdf, "/Link").getKey("/A").getKey("/URI").getUTF8Value(),
                               "mailto:luca.ferri@example.org");
                 }},
        KindCase{"form_field", [](QPDF &pdf) {
                     // The field is reached through the form and not through the page's
                     // annotations, so this also shows that the form still refers to the rewritten
                     // object.
                     QPDFObjectHandle field = pdf.getRoot().getKey("/AcroForm").getKey("/Fields").getArrayItem(0);
                     EXPECT_EQ(field.getKey("/V").getUTF8Value(), "Luca Ferri");
                     // The marked-content operators around the text have to survive, as they tell
                     // a viewer which part of the look belongs to the field value.
                     EXPECT_EQ(stream_text(field.getKey("/AP").getKey("/N")),
                               "/Tx BMC BT /Helv 12 Tf 2 5 Td (Luca Ferri) Tj ET EMC\n");
                 }},
        KindCase{"xfa_form_data", [](QPDF &pdf) {
                     EXPECT_EQ(stream_text(pdf.getRoot().getKey("/AcroForm").getKey("/XFA")),
                               "<xfa:datasets><nome>Luca Ferri</nome></xfa:datasets>");
                 }},
        KindCase{"outline", [](QPDF &pdf) {
                     EXPECT_EQ(pdf.getRoot().getKey("/Outlines").getKey("/First").getKey("/Title").getUTF8Value(),
                               "Capitolo su Luca Ferri");
                 }},
        KindCase{"attachments", [](QPDF &pdf) {
                     EXPECT_FALSE(pdf.getRoot().getKey("/Names").hasKey("/EmbeddedFiles"));
                     EXPECT_TRUE(annotation(pdf, "/FileAttachment").isNull());
                     // Goes through the objects of the file themselves, so an attachment that
                     // nothing refers to any more but that was still written would be found.
                     for (auto &object : pdf.getAllObjects())
                         EXPECT_FALSE(object.isStream() && object.getDict().getKey("/Type").isNameAndEquals("/EmbeddedFile"));
                 }},
        KindCase{"javascript", [](QPDF &pdf) {
                     EXPECT_FALSE(pdf.getRoot().getKey("/Names").hasKey("/JavaScript"));
                     EXPECT_FALSE(pdf.getRoot().hasKey("/OpenAction"));
                 }},
        KindCase{"structure_tree", [](QPDF &pdf) {
                     QPDFObjectHandle element = pdf.getRoot().getKey("/StructTreeRoot").getKey("/K").getArrayItem(0);
                     // The same four keys that the source sets on its figure element; each is a
                     // separate place for text that describes the picture.
                     for (const char *key : {"/Alt", "/T", "/ActualText", "/E"})
                         EXPECT_EQ(element.getKey(key).getUTF8Value(), "Foto di Luca Ferri") << key;
                 }},
        KindCase{"thumbnail", [](QPDF &pdf) {
                     EXPECT_FALSE(QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().hasKey("/Thumb"));
                 }}),
    [](const auto &info) { return std::string(info.param.kind); });

TEST(AppearanceCleaning, AnAppearanceWhoseFontCannotShowTheAliasGoes) {
    QTemporaryDir dir;
    {
        // The inner scope ends the source document and its writer before the file is read back
        // below.
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle resources = QPDFObjectHandle::parse(
            "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>");
        QPDFObjectHandle page = object(pdf, "<< /Type /Page /MediaBox [0 0 612 792] >>");
        // The page draws no text, so the name occurs only in the field's value and its appearance.
        page.replaceKey("/Contents", stream(pdf, "BT ET\n"));
        QPDFObjectHandle look = stream(pdf, "BT /Helv 12 Tf 2 5 Td (Mario Rossi) Tj ET\n",
                                       "<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] >>");
        look.getDict().replaceKey("/Resources", resources);
        QPDFObjectHandle field = object(pdf, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (nome) /Rect [72 400 272 420] >>");
        field.replaceKey("/V", text("Mario Rossi"));
        field.replaceKey("/AP", QPDFObjectHandle::newDictionary());
        field.getKey("/AP").replaceKey("/N", look);
        page.replaceKey("/Annots", QPDFObjectHandle::newArray({field}));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
        QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
        form.replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
        pdf.getRoot().replaceKey("/AcroForm", form);
        QPDFWriter writer(pdf, QFile::encodeName(dir.filePath("form.pdf")).constData());
        writer.write();
    }
    // "Ł" is outside WinAnsi: the value can be rewritten, its appearance cannot.
    const MappingTriples triples{{"PERSON", "Mario Rossi", "Łukasz Nowak"}};
    write_anonymized_pdf_stream(dir.filePath("form.pdf"), dir.filePath("out.pdf"), triples);
    QPDF pdf;
    pdf.processFile(QFile::encodeName(dir.filePath("out.pdf")).constData());
    QPDFObjectHandle field = pdf.getRoot().getKey("/AcroForm").getKey("/Fields").getArrayItem(0);
    // The value is a text string and can be stored as UTF-16, so it takes letters that the font's
    // encoding lacks.
    EXPECT_EQ(field.getKey("/V").getUTF8Value(), "Łukasz Nowak");
    // An appearance that cannot be redrawn with the new name must not stay behind with the old
    // one.
    EXPECT_FALSE(field.hasKey("/AP"));
    // This entry concerns viewers building the look of the fields from their values, which is
    // needed once the field has no appearance of its own.
    EXPECT_TRUE(pdf.getRoot().getKey("/AcroForm").getKey("/NeedAppearances").isBool());
    EXPECT_TRUE(originals_in_decoded_objects(dir.filePath("out.pdf"), triples).empty());
}

TEST(ObjectSearch, FindsTheOriginalsInEveryEncodingOfAnObject) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        // A function rather than a finished object, because a stream has to be created in the
        // document that will hold it.
        std::function<QPDFObjectHandle(QPDF &)> value;
        bool held;
    };
    // The inner function copies the data, since it runs after this parameter is gone.
    const auto compressed = [](const std::string &data) {
        return [data](QPDF &pdf) { return pdf.newStream(data); };
    };
    // 24 bytes: two for the byte order mark and two for each of the 11 characters. The length is
    // explicit because each letter brings a zero byte.
    const std::string utf16 = std::string("\xFE\xFF\0M\0a\0r\0i\0o\0 \0R\0o\0s\0s\0i", 24);
    // Upper case and a line break between the words still count as the name, while "Mario Rossini"
    // does not, because the match must end at a word boundary. In the accented case F2 is "ò" in
    // PDFDocEncoding.
    for (const Case &c : {
             Case{"pdfdoc_string", [](QPDF &) { return QPDFObjectHandle::newString("Mario Rossi"); }, true},
             Case{"utf16_string", [&](QPDF &) { return QPDFObjectHandle::newString(utf16); }, true},
             Case{"other_case_and_blanks", [](QPDF &) { return QPDFObjectHandle::newString("MARIO \n ROSSI"); }, true},
             Case{"accented_pdfdoc", [](QPDF &) { return QPDFObjectHandle::newString("Niccol\xF2"); }, true},
             Case{"name", [](QPDF &) { return QPDFObjectHandle::newName("/Mario Rossi"); }, true},
             Case{"compressed_stream_utf8", compressed("<x>Niccolò</x>"), true},
             Case{"compressed_stream_utf16", compressed(utf16), true},
             Case{"part_of_a_longer_word", [](QPDF &) { return QPDFObjectHandle::newString("Mario Rossini"); }, false},
             Case{"clean", [](QPDF &) { return QPDFObjectHandle::newString("Luca Ferri"); }, false}}) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
        {
            QPDF pdf;
            pdf.emptyPDF();
            QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            // The value goes under the same key whatever its type, so the cases differ only in how
            // the name is encoded.
            info.replaceKey("/Keywords", c.value(pdf));
            pdf.getTrailer().replaceKey("/Info", info);
            QPDFWriter writer(pdf, QFile::encodeName(file).constData());
            // Compression hides the name from a plain look at the file's bytes, so the stream
            // cases pass only if the search decodes the data.
            writer.setCompressStreams(true);
            writer.write();
        }
        const MappingTriples triples{{"PERSON", "Mario Rossi", "Luca Ferri"}, {"PERSON", "Niccolò", "Luca"}};
        // Compares both ways: a missed original and a false find each fail.
        EXPECT_EQ(!originals_in_decoded_objects(file, triples).empty(), c.held);
    }
    // A file that cannot be opened must raise an error; an empty result would look the same as a
    // file without originals.
    EXPECT_THROW(originals_in_decoded_objects(dir.filePath("missing.pdf"), {}), base::RuntimeError);
}

}  // namespace
}  // namespace core::documents::writers
