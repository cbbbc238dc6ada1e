/*
 * Turns HTML or Markdown text into the flat, ordered list of blocks that a DOCX is built from. For
 * HTML, tokenize_html sends start, data and end events to a small state machine, which adds a
 * block when the matching end tag arrives. For Markdown, trimmed lines are tested one by one, and
 * lines that are nothing special pile up until something else flushes them as one paragraph.
 * _build_blocks moves on to the next form when the one before yields no block, so "no block" is a
 * meaningful result of both parsers.
 */
#include "core/documents/writers/docx_blocks.h"
#include "core/documents/writers/docx_blocks_internal.h"

#include "base/python_regex.h"
#include "base/text.h"
#include "core/documents/writers/html_tokenizer.h"

#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace core::documents::writers {

namespace {

using base::text::strip;

// White space must follow the one to six "#", so "#tag" and a run of seven hashes stay paragraph
// text. The length of group 1 is the heading level.
const QRegularExpression &heading_re() {
    static const QRegularExpression re = base::python_regex(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    return re;
}
// The white space after the marker keeps "**bold**" and "---" from being read as bullets. Numbered
// items such as "1. x" do not match and become paragraph text.
const QRegularExpression &bullet_re() {
    static const QRegularExpression re = base::python_regex(QStringLiteral("^[-*]\\s+(.*)$"));
    return re;
}
// Also matches a line of pipes and blanks alone, such as "| |", so the caller asks for a "-" as
// well before it takes the line as a table separator.
const QRegularExpression &table_separator_re() {
    static const QRegularExpression re = base::python_regex(QStringLiteral("^[\\s|:\\-]+$"));
    return re;
}

// The optional lets the else-if chain in _parse_markdown_blocks test a pattern and keep its
// captures in one step.
std::optional<QRegularExpressionMatch> match_line(const QRegularExpression &re, const QString &line) {
    QRegularExpressionMatch match = re.match(base::regex_subject(line));
    if (!match.hasMatch()) return std::nullopt;
    return match;
}

bool is_separator_line(const QString &line) {
    return table_separator_re().match(base::regex_subject(line)).hasMatch();
}

// Keeps one text block and one table, neither nested: a second element of a kind replaces the
// first, and what an element left open gathered is lost.
class SimpleHtmlToBlocksParser : public HtmlEventHandler {
public:
    QList<Block> blocks;

    void handle_starttag(const QString &raw_tag) override {
        const QString tag = raw_tag.toLower();
        if (tag == u"p" || tag == u"li") {
            begin_text_block(tag);
        } else if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'0' && tag[1] <= u'9') {
            begin_text_block(tag);
            // Must come after begin_text_block, which sets the level to zero. The test above
            // accepts any digit, so the clamp turns h0 into level 1 and h9 into level 6.
            current_level_ = qBound(1, tag[1].digitValue(), 6);
        } else if (tag == u"table") {
            table_rows_.clear();
        } else if (tag == u"tr") {
            current_row_ = QStringList();
        } else if (tag == u"th" || tag == u"td") {
            current_cell_chunks_ = QStringList();
        } else if (tag == u"br") {
            // The line feed travels inside the block's text; the DOCX writer later turns it into a
            // break within the same paragraph.
            if (current_tag_) text_chunks_.append(QStringLiteral("\n"));
        }
    }

    void handle_data(const QString &data) override {
        // An open cell takes the text before any text block does. In "<td><p>x</p></td>" the "x"
        // lands in the cell, the paragraph stays empty and its end tag adds no block.
        if (current_cell_chunks_) {
            current_cell_chunks_->append(data);
        } else if (current_tag_) {
            text_chunks_.append(data);
        }
    }

    void handle_endtag(const QString &raw_tag) override {
        const QString tag = raw_tag.toLower();
        if ((tag == u"th" || tag == u"td") && current_cell_chunks_) {
            // Inline tags cut text into several data events, so the pieces are joined with nothing
            // between them: "a<b>b</b>c" gives "abc". Trimming waits until the whole cell is
            // known, or spaces between pieces would be lost.
            const QString cell = strip(current_cell_chunks_->join(QString()));
            if (current_row_) current_row_->append(cell);
            current_cell_chunks_.reset();
        } else if (tag == u"tr" && current_row_) {
            table_rows_.append(*current_row_);
            current_row_.reset();
        } else if (tag == u"table") {
            // Rows without any text are left out. A table with no other rows adds no block, which
            // lets _build_blocks fall back to the Markdown form.
            QList<QStringList> kept;
            for (const QStringList &row : table_rows_) {
                const bool has_text = std::any_of(row.cbegin(), row.cend(), [](const QString &cell) {
                    return !strip(cell).isEmpty();
                });
                if (has_text) kept.append(row);
            }
            if (!kept.isEmpty()) blocks.append(TableBlock{kept});
            table_rows_.clear();
            current_row_.reset();
            // A cell still open here would otherwise go on taking the text of every paragraph
            // after the table.
            current_cell_chunks_.reset();
        } else if (current_tag_ && tag == *current_tag_) {
            // Reached only when the end tag equals the open block's tag, so "</b>" or a stray
            // "</li>" inside a paragraph does not end it.
            const QString text = strip(text_chunks_.join(QString()));
            if (!text.isEmpty()) {
                if (tag == u"p") {
                    blocks.append(ParagraphBlock{text});
                } else if (tag == u"li") {
                    blocks.append(ListItemBlock{text});
                } else {
                    blocks.append(HeadingBlock{current_level_, text});
                }
            }
            current_tag_.reset();
            current_level_ = 0;
            text_chunks_.clear();
        }
    }

private:
    void begin_text_block(const QString &tag) {
        current_tag_ = tag;
        current_level_ = 0;
        text_chunks_.clear();
    }

    // Set while a paragraph, list item or heading is open; text arriving while neither this nor a
    // cell is set is dropped.
    std::optional<QString> current_tag_;
    int current_level_ = 0;
    QStringList text_chunks_;
    QList<QStringList> table_rows_;
    // For this and the cell below, a set but empty list means "open, nothing gathered yet", while
    // nullopt means no such element is open.
    std::optional<QStringList> current_row_;
    std::optional<QStringList> current_cell_chunks_;
};

// Joins the gathered lines with single spaces, so "one" and "two" become "one two", and empties
// the caller's list. With nothing gathered it does nothing, so it can be called before every
// block.
void flush_paragraph(QStringList &paragraph_lines, QList<Block> &blocks) {
    if (paragraph_lines.isEmpty()) return;
    QStringList kept;
    for (const QString &line : paragraph_lines) {
        const QString trimmed = strip(line);
        if (!trimmed.isEmpty()) kept.append(trimmed);
    }
    const QString text = strip(kept.join(u' '));
    if (!text.isEmpty()) blocks.append(ParagraphBlock{text});
    paragraph_lines.clear();
}

}  // namespace

// Counts the backslashes directly before the index. In "a\|" there is one, so the pipe is escaped;
// in "a\\|" there are two, which pair up and leave the pipe a separator. At index 0 the loop does
// not run and the answer is false.
bool _is_escaped(const QString &text, qsizetype index) {
    qsizetype backslashes = 0;
    for (qsizetype i = index - 1; i >= 0 && text[i] == u'\\'; --i) ++backslashes;
    return backslashes % 2 == 1;
}

QStringList _split_markdown_table_row(const QString &row_text) {
    QString normalized = strip(row_text);
    if (normalized.startsWith(u'|')) normalized.remove(0, 1);
    // A trailing "\|" belongs to the last cell's text, so only an unescaped closing pipe is cut
    // off.
    if (normalized.endsWith(u'|') && !_is_escaped(normalized, normalized.size() - 1))
        normalized.chop(1);
    QStringList cells;
    QString chunk;
    const auto close_chunk = [&] {
        // Unescaping waits until the cell is complete, because the splitting loop needs the
        // backslashes to tell the two kinds of pipe apart.
        cells.append(strip(chunk.replace(QStringLiteral("\\|"), QStringLiteral("|"))));
        chunk.clear();
    };
    for (qsizetype i = 0; i < normalized.size(); ++i) {
        if (normalized[i] == u'|' && !_is_escaped(normalized, i)) {
            close_chunk();
        } else {
            chunk += normalized[i];
        }
    }
    // The last cell has no pipe after it, since the closing one was removed. This call also gives
    // an empty row its one empty cell.
    close_chunk();
    return cells;
}

QList<Block> _parse_markdown_blocks(const QString &markdown_text) {
    const QStringList lines = base::text::splitlines(markdown_text);
    QList<Block> blocks;
    QStringList paragraph_lines;
    qsizetype i = 0;
    while (i < lines.size()) {
        // Trimming drops indentation, so a nested bullet becomes an ordinary list item and an
        // indented "# x" a heading.
        const QString line = strip(lines[i]);
        if (line.isEmpty()) {
            flush_paragraph(paragraph_lines, blocks);
            ++i;
        } else if (const auto heading = match_line(heading_re(), line)) {
            flush_paragraph(paragraph_lines, blocks);
            blocks.append(HeadingBlock{int(heading->capturedLength(1)), strip(heading->captured(2))});
            ++i;
        } else if (const auto bullet = match_line(bullet_re(), line)) {
            flush_paragraph(paragraph_lines, blocks);
            blocks.append(ListItemBlock{strip(bullet->captured(1))});
            ++i;
        } else if (line.contains(u'|') && i + 1 < lines.size()) {
            const QString separator_line = strip(lines[i + 1]);
            // A line with a pipe starts a table only when a separator with at least one "-"
            // follows; otherwise "a | b" is plain paragraph text.
            if (!(is_separator_line(separator_line) && separator_line.contains(u'-'))) {
                paragraph_lines.append(line);
                ++i;
                continue;
            }
            flush_paragraph(paragraph_lines, blocks);
            QList<QStringList> table_rows{_split_markdown_table_row(line)};
            // Steps over the header line and its separator.
            i += 2;
            while (i < lines.size()) {
                const QString candidate = strip(lines[i]);
                // The first line without a pipe ends the table. It is not consumed, so the outer
                // loop looks at it afresh as a heading, bullet or text.
                if (!candidate.contains(u'|')) break;
                // Drops further separator lines and also rows of empty cells such as "| | |",
                // which match the same pattern.
                if (!is_separator_line(candidate)) table_rows.append(_split_markdown_table_row(candidate));
                ++i;
            }
            blocks.append(TableBlock{table_rows});
        } else {
            paragraph_lines.append(line);
            ++i;
        }
    }
    // The text may end without a blank line, so the last paragraph is still pending here.
    flush_paragraph(paragraph_lines, blocks);
    return blocks;
}

QList<Block> _parse_html_blocks(const QString &html) {
    SimpleHtmlToBlocksParser parser;
    tokenize_html(html, parser);
    return parser.blocks;
}

QList<Block> _build_blocks(const documents::readers::AnonymizedDocument &anonymized) {
    if (!anonymized.rich_text_html.isEmpty()) {
        QList<Block> blocks = _parse_html_blocks(anonymized.rich_text_html);
        // HTML without a single finished block, such as bare text outside any known tag, falls
        // through to the Markdown form instead of giving an empty document.
        if (!blocks.isEmpty()) return blocks;
    }
    if (!anonymized.markdown_text.isEmpty()) {
        QList<Block> blocks = _parse_markdown_blocks(anonymized.markdown_text);
        if (!blocks.isEmpty()) return blocks;
    }
    if (!anonymized.plain_text.isEmpty()) return {ParagraphBlock{anonymized.plain_text}};
    return {};
}

}  // namespace core::documents::writers
