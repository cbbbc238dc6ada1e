/*
 * Writes blocks as a WordprocessingML document and packs it with the template parts into a DOCX
 * archive. The blocks become a pugixml tree, the tree becomes bytes, and libzip writes these with
 * the other parts to a staged path that is committed last. Text is checked for characters XML
 * cannot hold while the tree is built, so such a failure comes before any archive is opened.
 * Errors leave as exceptions, and the archive handle discards itself on the way out.
 */
#include "core/documents/writers/docx_writer.h"

#include "base/errors.h"
#include "base/paths.h"
#include "core/documents/writers/docx_blocks.h"
#include "core/documents/writers/docx_template.h"
#include "core/documents/writers/staged_output.h"

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace core::documents::writers {

namespace {

constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// XML 1.0 allows tab, line feed and carriage return among the control characters, and no
// noncharacter U+FFFE/U+FFFF; a lone surrogate cannot be written either.
void check_xml_compatible(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bool bad = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
        if (QChar::isHighSurrogate(c)) {
            bad = i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
            // Steps over the low half of a valid pair, which the next round would otherwise reject
            // as a lone surrogate. U+1F600, stored as D83D DE00, thus passes as one character.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            bad = true;
        }
        if (bad)
            throw base::ValueError(QStringLiteral(
                "All strings must be XML compatible: Unicode or ASCII, no NULL bytes or control "
                "characters"));
    }
}

// A paragraph holding `text`: line feeds and carriage returns become line breaks inside it,
// tabs become tabs. The empty text gives a paragraph without a run.
void append_paragraph(pugi::xml_node parent, const QString &text, const char *style_id) {
    // Comes before any node is added, and also rules out NUL, which would cut short the C string
    // handed to pugixml below.
    check_xml_compatible(text);
    pugi::xml_node paragraph = parent.append_child("w:p");
    // The paragraph properties have to be the first child of the paragraph, ahead of the run.
    // Without a style id the template's default style, "Normal", applies.
    if (style_id != nullptr)
        paragraph.append_child("w:pPr").append_child("w:pStyle").append_attribute("w:val") = style_id;
    if (text.isEmpty()) return;
    pugi::xml_node run = paragraph.append_child("w:r");
    QString pending;
    // Writes the gathered characters as one text element. "a\tb" thus becomes text "a", a tab
    // element and text "b", in that order within a single run.
    const auto flush = [&] {
        if (pending.isEmpty()) return;
        pugi::xml_node t = run.append_child("w:t");
        // Without this attribute a word processor may drop spaces at the ends of the element, for
        // instance those next to a tab or break.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(pending.toUtf8().constData());
        pending.clear();
    };
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r') {
            flush();
            run.append_child("w:br");
        } else if (c == u'\t') {
            flush();
            run.append_child("w:tab");
        } else {
            // Both halves of a surrogate pair are gathered before the conversion to UTF-8, which
            // could not encode them one at a time.
            pending += c;
        }
    }
    flush();
}

void append_cell_width(pugi::xml_node parent, const char *name, int width) {
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("w:w") = width;
    node.append_attribute("w:type") = "dxa";
}

// Every row is written like the first: no header row, no merge, no border of its own.
void _write_table(pugi::xml_node body, const TableBlock &table_block) {
    // Rows may differ in length, so the longest one sets the number of columns and shorter rows
    // are filled up with empty cells.
    qsizetype max_cols = 0;
    for (const QStringList &row : table_block.rows) max_cols = std::max(max_cols, row.size());
    // Also guards the division below against zero columns.
    if (max_cols == 0) return;
    // Equal columns, rounded down: three columns get 9638 / 3 = 3212 each, leaving 2 twentieths of
    // a point unused.
    const int column_width = int(kTextWidthTwips / max_cols);
    pugi::xml_node table = body.append_child("w:tbl");
    pugi::xml_node properties = table.append_child("w:tblPr");
    pugi::xml_node table_width = properties.append_child("w:tblW");
    // With type "auto" the width value carries no meaning, and the table is sized from its columns
    // and content.
    table_width.append_attribute("w:w") = 0;
    table_width.append_attribute("w:type") = "auto";
    properties.append_child("w:tblLook").append_attribute("w:val") = "04A0";
    pugi::xml_node grid = table.append_child("w:tblGrid");
    for (qsizetype c = 0; c < max_cols; ++c)
        grid.append_child("w:gridCol").append_attribute("w:w") = column_width;
    for (const QStringList &cells : table_block.rows) {
        pugi::xml_node row = table.append_child("w:tr");
        for (qsizetype c = 0; c < max_cols; ++c) {
            pugi::xml_node cell = row.append_child("w:tc");
            append_cell_width(cell.append_child("w:tcPr"), "w:tcW", column_width);
            // A table cell must contain at least one paragraph, so a missing or empty cell still
            // gets an empty one. It follows the cell properties, which must come first.
            append_paragraph(cell, c < cells.size() ? cells[c] : QString(), nullptr);
        }
    }
}

QByteArray document_xml(const QList<Block> &blocks) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    pugi::xml_node root = document.append_child("w:document");
    root.append_attribute("xmlns:w") = kWordNamespace;
    pugi::xml_node body = root.append_child("w:body");
    for (const Block &block : blocks) {
        if (const auto *heading = std::get_if<HeadingBlock>(&block)) {
            // The clamp keeps the style id within the six headings that the template defines. The
            // array is a named variable because append_paragraph receives a pointer into it.
            const QByteArray style = "Heading" + QByteArray::number(qBound(1, heading->level, 6));
            append_paragraph(body, heading->text, style.constData());
        } else if (const auto *paragraph = std::get_if<ParagraphBlock>(&block)) {
            append_paragraph(body, paragraph->text, nullptr);
        } else if (const auto *item = std::get_if<ListItemBlock>(&block)) {
            append_paragraph(body, item->text, "ListBullet");
        } else {
            _write_table(body, std::get<TableBlock>(block));
        }
    }
    // Gives an otherwise empty document one paragraph to hold the cursor.
    if (blocks.isEmpty()) append_paragraph(body, QString(), nullptr);
    // The section properties must be the last child of the body, so they are added after all
    // blocks.
    pugi::xml_node section = body.append_child("w:sectPr");
    pugi::xml_node page_size = section.append_child("w:pgSz");
    // A4 in twentieths of a point. With side margins of 1134 the text is 11906 - 2 * 1134 = 9638
    // wide, the value of kTextWidthTwips that table columns are computed from, so these numbers
    // must change together.
    page_size.append_attribute("w:w") = 11906;
    page_size.append_attribute("w:h") = 16838;
    pugi::xml_node margins = section.append_child("w:pgMar");
    for (const char *side : {"w:top", "w:right", "w:bottom", "w:left"}) margins.append_attribute(side) = 1134;
    for (const char *side : {"w:header", "w:footer"}) margins.append_attribute(side) = 708;
    margins.append_attribute("w:gutter") = 0;
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between elements. pugixml writes UTF-8 by
    // default, which agrees with the declaration above.
    document.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// Discarding frees the handle without writing the pending changes, which is what an exception
// halfway through needs.
struct ZipDiscarder {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// The message is copied into the exception before unwinding starts, because the error may belong
// to an archive that unwinding discards.
[[noreturn]] void throw_zip_error(const QString &path, zip_error_t *error) {
    throw base::OSError(
        QStringLiteral("Cannot write '%1': %2").arg(path, QString::fromUtf8(zip_error_strerror(error))));
}

void write_package(const QString &path, const QList<PackagePart> &parts) {
    int error_code = 0;
    // Creates the file when it is missing and ignores the content of one already there.
    std::unique_ptr<zip_t, ZipDiscarder> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error_code));
    if (!archive) {
        // A failed open leaves no archive to ask for its error, only a code, so an error object is
        // made from that code.
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        throw_zip_error(path, &error);
    }
    for (const PackagePart &part : parts) {
        // The archive copies nothing until it is closed, so the bytes must outlive the loop.
        zip_source_t *source =
            zip_source_buffer(archive.get(), part.content.constData(), part.content.size(), 0);
        if (source == nullptr ||
            zip_file_add(archive.get(), part.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful add hands the source over to the archive; after a failed one it still
            // belongs to this function and has to be freed here.
            if (source != nullptr) zip_source_free(source);
            throw_zip_error(path, zip_get_error(archive.get()));
        }
    }
    // The parts are read and written to disk here, so a full disk shows up at this call. After a
    // failure the archive still exists, which lets its error be read before the handle discards
    // it.
    if (zip_close(archive.get()) != 0) throw_zip_error(path, zip_get_error(archive.get()));
    // A successful close has already freed the archive, so the handle must let go of it or it
    // would be freed twice.
    archive.release();
}

}  // namespace

QString write_anonymized_docx(const documents::readers::AnonymizedDocument &anonymized,
                              const QString &output_path) {
    const QString destination = output_path;
    // For a bare file name this is ".", the current folder.
    const QString folder = QFileInfo(destination).path();
    base::make_dirs(folder);
    QList<PackagePart> parts = docx_template_parts();
    // The template's list is copied above, so the insertion does not touch the shared one. Index 1
    // places the document right after the content types.
    parts.insert(1, PackagePart{QString::fromLatin1(kDocumentPartName), document_xml(_build_blocks(anonymized))});
    StagedOutput staged(destination);
    write_package(staged.path(), parts);
    // Reached only when the archive was closed without error; an exception from write_package
    // skips it.
    staged.commit();
    return destination;
}

}  // namespace core::documents::writers
