#include "core/documents/readers/docx_reader.h"
#include "core/documents/readers/docx_reader_internal.h"

#include "base/text.h"
#include "core/documents/readers/docx_package.h"
#include "core/documents/readers/html_escape.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace core::documents::readers {

namespace {

QString utf8(const char *text) { return QString::fromUtf8(text); }

bool is_on(const pugi::xml_attribute &attribute) {
    const QLatin1String value(attribute.value());
    return value == "1" || value == "true" || value == "on";
}

// Paragraph style names by style id, with the document's default paragraph style.
class ParagraphStyles {
public:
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

bool named(const pugi::xml_node &node, const char *name) {
    return std::strcmp(node.name(), name) == 0;
}

// The one branch of a markup-compatibility choice that is read: the first choice, else the
// fallback. Both hold the same content in two forms, so reading both would double it.
pugi::xml_node chosen_branch(const pugi::xml_node &alternate) {
    const pugi::xml_node choice = alternate.child("mc:Choice");
    return choice ? choice : alternate.child("mc:Fallback");
}

// Calls `visit` for every child of `container`, looking through the wrappers that Word shows
// as their content: content controls, custom XML and markup-compatibility choices.
template <typename Visit>
void for_each_content(const pugi::xml_node &container, const Visit &visit) {
    for (const pugi::xml_node child : container.children()) {
        if (named(child, "w:sdt")) {
            for_each_content(child.child("w:sdtContent"), visit);
        } else if (named(child, "w:customXml")) {
            for_each_content(child, visit);
        } else if (named(child, "mc:AlternateContent")) {
            for_each_content(chosen_branch(child), visit);
        } else {
            visit(child);
        }
    }
}

// The text boxes (VML or DrawingML) inside a drawing element of a run, in document order.
void collect_text_boxes(const pugi::xml_node &node, std::vector<pugi::xml_node> &boxes) {
    for (const pugi::xml_node child : node.children()) {
        if (named(child, "w:txbxContent")) {
            boxes.push_back(child);
        } else if (named(child, "mc:AlternateContent")) {
            collect_text_boxes(chosen_branch(child), boxes);
        } else {
            collect_text_boxes(child, boxes);
        }
    }
}

void append_run_text(const pugi::xml_node &run, QString &out, std::vector<pugi::xml_node> &boxes) {
    for_each_content(run, [&](const pugi::xml_node &item) {
        const QLatin1String name(item.name());
        if (name == "w:t") {
            out += utf8(item.text().get());
        } else if (name == "w:tab" || name == "w:ptab") {
            out += '\t';
        } else if (name == "w:br") {
            const QLatin1String type(item.attribute("w:type").value());
            if (type.isEmpty() || type == "textWrapping") out += '\n';
        } else if (name == "w:cr") {
            out += '\n';
        } else if (name == "w:noBreakHyphen") {
            out += '-';
        } else if (name == "w:drawing" || name == "w:pict" || name == "w:object") {
            collect_text_boxes(item, boxes);
        }
    });
}

// The text of the paragraph's runs, also those inside hyperlinks, tracked insertions, simple
// fields (their shown result), smart tags, custom XML and inline content controls; deleted
// text stays out. Text boxes anchored in the runs are collected into `boxes`.
void append_inline_text(const pugi::xml_node &container, QString &text,
                        std::vector<pugi::xml_node> &boxes) {
    for_each_content(container, [&](const pugi::xml_node &child) {
        const QLatin1String name(child.name());
        if (name == "w:r") {
            append_run_text(child, text, boxes);
        } else if (name == "w:hyperlink" || name == "w:ins" || name == "w:moveTo" ||
                   name == "w:fldSimple" || name == "w:smartTag" || name == "w:dir" ||
                   name == "w:bdo") {
            append_inline_text(child, text, boxes);
        }
    });
}

QString paragraph_text(const pugi::xml_node &paragraph, std::vector<pugi::xml_node> &boxes) {
    QString text;
    append_inline_text(paragraph, text, boxes);
    return text;
}

// Word's widest table has 63 columns: a cell that declares a wider span repeats only up to
// there, so a tiny file cannot make a row of a million cells.
constexpr qsizetype kMaxGridColumns = 63;

struct Parts {
    QStringList plain;
    QStringList markdown;
    QString html;
    bool spans_clamped = false;
};

void append_cell_lines(const pugi::xml_node &container, QStringList &lines, Parts &parts);

// The texts of one table's rows, each row one text per grid column: a spanning cell repeats, a
// continued vertical merge takes the text of the row above at the same column.
std::vector<QStringList> table_rows(const pugi::xml_node &table, Parts &parts) {
    std::vector<QStringList> rows;
    QStringList row_above;
    for_each_content(table, [&](const pugi::xml_node &row) {
        if (!named(row, "w:tr")) return;
        QStringList cells;
        for_each_content(row, [&](const pugi::xml_node &cell) {
            if (!named(cell, "w:tc")) return;
            const pugi::xml_node properties = cell.child("w:tcPr");
            const long long declared =
                properties.child("w:gridSpan").attribute("w:val").as_llong(1);
            const qsizetype room = std::max<qsizetype>(1, kMaxGridColumns - cells.size());
            const qsizetype span = std::clamp<long long>(declared, 1, room);
            if (declared > span) parts.spans_clamped = true;
            const pugi::xml_node merge = properties.child("w:vMerge");
            const bool continues =
                merge &&
                std::strcmp(merge.attribute("w:val").as_string("continue"), "restart") != 0;
            QStringList lines;
            append_cell_lines(cell, lines, parts);
            const QString own = lines.join('\n');
            for (qsizetype i = 0; i < span; ++i) {
                const qsizetype column = cells.size();
                cells.append(continues && column < row_above.size() ? row_above[column] : own);
            }
        });
        QStringList stripped;
        for (const QString &cell : cells) stripped.append(base::text::strip(cell));
        rows.push_back(stripped);
        row_above = cells;
    });
    return rows;
}

// A cell's text, one line per paragraph, text box paragraph and nested table row.
void append_cell_lines(const pugi::xml_node &container, QStringList &lines, Parts &parts) {
    for_each_content(container, [&](const pugi::xml_node &block) {
        if (named(block, "w:p")) {
            std::vector<pugi::xml_node> boxes;
            lines.append(paragraph_text(block, boxes));
            for (const pugi::xml_node &box : boxes) append_cell_lines(box, lines, parts);
        } else if (named(block, "w:tbl")) {
            for (const QStringList &row : table_rows(block, parts))
                lines.append(row.join(QStringLiteral(" | ")));
        }
    });
}

void add_blocks(const pugi::xml_node &container, const ParagraphStyles &styles, Parts &parts);

void add_paragraph(const pugi::xml_node &paragraph, const ParagraphStyles &styles, Parts &parts) {
    std::vector<pugi::xml_node> boxes;
    const QString text = base::text::strip(paragraph_text(paragraph, boxes));
    if (!text.isEmpty()) {
        const int level = _heading_level(styles.name_of(paragraph));
        parts.plain.append(text);
        if (level > 0) {
            parts.markdown.append(QString(level, '#') + ' ' + text);
            parts.html += QStringLiteral("<h%1>%2</h%1>").arg(level).arg(html_escape(text));
        } else {
            parts.markdown.append(text);
            parts.html += "<p>" + html_escape(text) + "</p>";
        }
    }
    // A text box's paragraphs follow the paragraph that anchors it.
    for (const pugi::xml_node &box : boxes) add_blocks(box, styles, parts);
}

void add_table(const pugi::xml_node &table, Parts &parts) {
    QStringList markdown_rows;
    QString html_rows;
    for (const QStringList &cells : table_rows(table, parts)) {
        QStringList markdown_cells;
        QString html_row = QStringLiteral("<tr>");
        for (const QString &text : cells) {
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

void add_blocks(const pugi::xml_node &container, const ParagraphStyles &styles, Parts &parts) {
    for_each_content(container, [&](const pugi::xml_node &block) {
        if (named(block, "w:p")) {
            add_paragraph(block, styles, parts);
        } else if (named(block, "w:tbl")) {
            add_table(block, parts);
        }
    });
}

}  // namespace

int _heading_level(const QString &style_name) {
    const QString lowered = base::text::lower(style_name);
    if (!lowered.startsWith(QLatin1String("heading"))) return 0;
    QString digits;
    for (const char32_t c : base::text::to_u32(lowered)) {
        if (base::text::is_decimal(c)) digits += QString::number(QChar::digitValue(c));
    }
    if (digits.isEmpty()) return 1;
    while (digits.size() > 1 && digits.startsWith('0')) digits.remove(0, 1);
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
    add_blocks(docx.document.child("w:document").child("w:body"), styles, parts);
    QStringList warnings;
    if (parts.spans_clamped) {
        warnings.append(QStringLiteral("Una tabella dichiara celle larghe più di %1 colonne: "
                                       "le colonne in eccesso non sono ripetute")
                            .arg(kMaxGridColumns));
    }
    return LoadedDocument(base::text::strip(parts.plain.join('\n')),
                          base::text::strip(parts.markdown.join(QStringLiteral("\n\n"))),
                          parts.html, QStringLiteral("docx"), path, true, warnings);
}

QString read_docx(const QString &path) { return load_docx_document(path).plain_text; }

}  // namespace core::documents::readers
