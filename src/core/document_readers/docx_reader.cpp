/*
 * Turns the body of a Word document into plain text, Markdown and HTML in a single pass.
 * load_docx_document opens the package, indexes the paragraph styles, then walks the body's blocks
 * in order, and each paragraph or table adds its own piece to all three forms held in Parts. The
 * style name decides whether a paragraph becomes a heading, so the styles must be indexed before
 * the walk starts. Element lookups rely on the fixed "w:" prefix that open_docx provides.
 */
#include "core/document_readers/docx_reader.h"
#include "core/document_readers/docx_reader_internal.h"

#include "base/text.h"
#include "core/document_readers/docx_package.h"
#include "core/document_readers/html_escape.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace core::document_readers {

namespace {

QString utf8(const char *text) { return QString::fromUtf8(text); }

// Accepts the spellings that switch an attribute on; an absent attribute reads as an empty string
// and so counts as off.
bool is_on(const pugi::xml_attribute &attribute) {
    const QLatin1String value(attribute.value());
    return value == "1" || value == "true" || value == "on";
}

// Paragraph style names by style id, with the document's default paragraph style.
class ParagraphStyles {
public:
    // An empty styles document is fine: the loop finds nothing, each name comes out empty, and no
    // paragraph is taken for a heading.
    explicit ParagraphStyles(const pugi::xml_document &styles) {
        for (const pugi::xml_node style : styles.child("w:styles").children("w:style")) {
            if (std::strcmp(style.attribute("w:type").value(), "paragraph") != 0) continue;
            const QString name = utf8(style.child("w:name").attribute("w:val").value());
            names_.insert(utf8(style.attribute("w:styleId").value()), name);
            if (is_on(style.attribute("w:default"))) default_name_ = name;  // the last one wins
        }
    }

    // The style a paragraph refers to, or the default when it names no paragraph style.
    QString name_of(const pugi::xml_node &paragraph) const {
        // pugixml answers a lookup on a missing node with another null node, so the chain needs no
        // check when w:pPr is absent.
        const pugi::xml_node id = paragraph.child("w:pPr").child("w:pStyle");
        if (id) {
            const auto it = names_.constFind(utf8(id.attribute("w:val").value()));
            if (it != names_.cend()) return *it;
        }
        return default_name_;
    }

private:
    QHash<QString, QString> names_;
    QString default_name_;
};

// Tabs, breaks and the non-breaking hyphen are elements of their own in a run, not characters of
// w:t, so each is turned into a character here. Elements not listed add nothing.
void append_run_text(const pugi::xml_node &run, QString &out) {
    for (const pugi::xml_node item : run.children()) {
        const QLatin1String name(item.name());
        if (name == "w:t") {
            out += utf8(item.text().get());
        } else if (name == "w:tab" || name == "w:ptab") {
            out += '\t';
        } else if (name == "w:br") {
            // A break without a type is a line break; page and column breaks carry another type
            // and leave no character.
            const QLatin1String type(item.attribute("w:type").value());
            if (type.isEmpty() || type == "textWrapping") out += '\n';
        } else if (name == "w:cr") {
            out += '\n';
        } else if (name == "w:noBreakHyphen") {
            out += '-';
        }
    }
}

// The text of the runs and hyperlinks directly inside the paragraph.
QString paragraph_text(const pugi::xml_node &paragraph) {
    QString text;
    for (const pugi::xml_node child : paragraph.children()) {
        const QLatin1String name(child.name());
        if (name == "w:r") {
            append_run_text(child, text);
        } else if (name == "w:hyperlink") {
            for (const pugi::xml_node run : child.children("w:r")) append_run_text(run, text);
        }
    }
    return text;
}

// The paragraphs of a cell are joined by line ends, empty ones included; stripping is left to
// add_table.
QString cell_text(const pugi::xml_node &cell) {
    QStringList paragraphs;
    for (const pugi::xml_node paragraph : cell.children("w:p"))
        paragraphs.append(paragraph_text(paragraph));
    return paragraphs.join('\n');
}

// One text per grid column: a spanning cell repeats, a continued vertical merge takes the text
// of the row above at the same column.
QStringList row_cells(const pugi::xml_node &row, const QStringList &row_above) {
    // With a first row of A spanning two columns and then B, the result is [A, A, B]. If the next
    // row continues the merge over two columns and then has C, it becomes [A, A, C].
    QStringList cells;
    for (const pugi::xml_node cell : row.children("w:tc")) {
        const pugi::xml_node properties = cell.child("w:tcPr");
        // A missing span means one column, and zero or a negative number is raised to one so that
        // no cell disappears and later columns keep their place.
        const int span = std::max(1, properties.child("w:gridSpan").attribute("w:val").as_int(1));
        const pugi::xml_node merge = properties.child("w:vMerge");
        // A w:vMerge element without a value means "continue", hence the default given here; only
        // "restart" begins a new merged cell with its own text.
        const bool continues =
            merge && std::strcmp(merge.attribute("w:val").as_string("continue"), "restart") != 0;
        const QString own = cell_text(cell);
        for (int i = 0; i < span; ++i) {
            const qsizetype column = cells.size();
            cells.append(continues && column < row_above.size() ? row_above[column] : own);
        }
    }
    return cells;
}

struct Parts {
    QStringList plain;
    QStringList markdown;
    QString html;
};

// Text that is blank after stripping leaves no trace in any form. Otherwise "Scope" at level 2
// gives "Scope", "## Scope" and "<h2>Scope</h2>".
void add_paragraph(const pugi::xml_node &paragraph, const ParagraphStyles &styles, Parts &parts) {
    const QString text = base::text::strip(paragraph_text(paragraph));
    if (text.isEmpty()) return;
    const int level = _heading_level(styles.name_of(paragraph));
    parts.plain.append(text);
    if (level > 0) {
        parts.markdown.append(QString(level, '#') + ' ' + text);
        // The level is filled in first and the text last, so a "%1" within the document's text is
        // not taken for a placeholder.
        parts.html += QStringLiteral("<h%1>%2</h%1>").arg(level).arg(html_escape(text));
    } else {
        parts.markdown.append(text);
        parts.html += "<p>" + html_escape(text) + "</p>";
    }
}

void add_table(const pugi::xml_node &table, Parts &parts) {
    QStringList markdown_rows;
    QString html_rows;
    QStringList row_above;
    for (const pugi::xml_node row : table.children("w:tr")) {
        // The filled row replaces the previous one, which lets a merge over several rows pass its
        // text down one row at a time.
        row_above = row_cells(row, row_above);
        QStringList cells;
        QStringList markdown_cells;
        QString html_row = QStringLiteral("<tr>");
        for (const QString &cell : row_above) {
            const QString text = base::text::strip(cell);
            cells.append(text);
            // Each form gets its own escaping of the same stripped text: a cell "x|y" followed by
            // "z" gives "x|y | z" in plain text and "| x\|y | z |" in Markdown.
            markdown_cells.append(_escape_markdown_table_cell(text));
            html_row += "<td>" + html_escape(text) + "</td>";
        }
        parts.plain.append(cells.join(QStringLiteral(" | ")));
        markdown_rows.append("| " + markdown_cells.join(QStringLiteral(" | ")) + " |");
        html_rows += html_row + "</tr>";
    }
    if (markdown_rows.isEmpty()) return;
    parts.markdown.append(markdown_rows);
    parts.html += "<table>" + html_rows + "</table>";
}

}  // namespace

// Returns 0 for a style that is not a heading, otherwise a level from 1 to 6. "heading 2" gives 2,
// a bare "Heading" 1, "heading 0" is raised to 1 and "heading 10" lowered to 6.
int _heading_level(const QString &style_name) {
    const QString lowered = base::text::lower(style_name);
    if (!lowered.startsWith(QLatin1String("heading"))) return 0;
    QString digits;
    for (const char32_t c : base::text::to_u32(lowered)) {
        // Decimal digits of other scripts are rewritten as 0 to 9, the form the leading-zero test
        // below compares with.
        if (base::text::is_decimal(c)) digits += QString::number(QChar::digitValue(c));
    }
    if (digits.isEmpty()) return 1;
    while (digits.size() > 1 && digits.startsWith('0')) digits.remove(0, 1);
    // Leading zeros are gone by now, so three digits mean at least 100. Without this exit a number
    // too large for toInt would come back as 0 and be clamped to 1 instead of 6.
    if (digits.size() > 2) return 6;  // beyond any int, and beyond 6 anyway
    return std::clamp(digits.toInt(), 1, 6);
}

QString _escape_markdown_table_cell(const QString &text) {
    QString escaped = text;
    return escaped.replace(QLatin1String("|"), QLatin1String("\\|"));
}

LoadedDocument load_docx_document(const QString &path) {
    const DocxParts docx = open_docx(path);
    const ParagraphStyles styles(docx.styles);
    Parts parts;
    const pugi::xml_node body = docx.document.child("w:document").child("w:body");
    // Only direct children of the body are read, in document order; blocks other than paragraphs
    // and tables, such as section properties, are passed over.
    for (const pugi::xml_node block : body.children()) {
        const QLatin1String name(block.name());
        if (name == "w:p") {
            add_paragraph(block, styles, parts);
        } else if (name == "w:tbl") {
            add_table(block, parts);
        }
    }
    return LoadedDocument(base::text::strip(parts.plain.join('\n')),
                          base::text::strip(parts.markdown.join(QStringLiteral("\n\n"))),
                          parts.html, QStringLiteral("docx"), path, true);
}

QString read_docx(const QString &path) { return load_docx_document(path).plain_text; }

}  // namespace core::document_readers
