// Structuring of a PDF's flat text: blocks at blank lines, classified as heading, bullet list or
// paragraph by the shape of their lines.
#include "base/python_regex.h"
#include "core/documents/readers/html_escape.h"
#include "core/documents/readers/pdf_reader_internal.h"

#include "base/text.h"

#include <algorithm>

namespace core::documents::readers {

namespace {

enum class BlockKind { HEADING, BULLETS, PARAGRAPH };

// The Unicode property Uppercase: the category Lu and the Other_Uppercase symbols (Roman
// numerals, circled and squared capitals), which QChar::isUpper leaves out.
bool has_uppercase_property(char32_t c) {
    return base::text::is_upper(c) || (c >= 0x2160 && c <= 0x216F) ||
           (c >= 0x24B6 && c <= 0x24CF) || (c >= 0x1F130 && c <= 0x1F149) ||
           (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

// The heading test comes first, so the lone line "1. PREMESSA" is a heading although it also
// matches the bullet pattern. Blocks must not be empty: all_of holds for an empty one, which would
// pass as bullets.
BlockKind kind_of(const Block &block) {
    if (block.size() == 1 && _looks_like_heading(block.front())) return BlockKind::HEADING;
    if (std::all_of(block.begin(), block.end(), _looks_like_bullet)) return BlockKind::BULLETS;
    return BlockKind::PARAGRAPH;
}

}  // namespace

QList<Block> _structured_blocks_from_text(const QString &text) {
    QList<Block> blocks;
    // Only two adjacent newlines separate blocks. A third one leaves a blank line at the start of
    // the next piece, dropped below; a line holding just spaces does not separate, so "a\n \nb"
    // stays one block of two lines.
    for (const QString &piece : text.split(QStringLiteral("\n\n"))) {
        Block lines;
        for (const QString &line : base::text::splitlines(piece)) {
            const QString trimmed = base::text::strip(line);
            if (!trimmed.isEmpty()) lines.append(trimmed);
        }
        if (!lines.isEmpty()) blocks.append(lines);
    }
    return blocks;
}

bool _looks_like_heading(const QString &line) {
    const QString candidate = base::text::strip(line);
    const qsizetype length = base::text::cp_length(candidate);
    // Counted in code points, not UTF-16 units. The lower bound also guarantees that back() below
    // has a character to return.
    if (length < 4 || length > 70) return false;
    // Closing punctuation marks a sentence, or a line that leads into the next.
    if (QStringView(u".,;:").contains(candidate.back())) return false;
    const QStringList words = base::text::split(candidate);
    if (words.size() > 10) return false;

    qsizetype letters = 0;
    qsizetype upper = 0;
    for (const char32_t c : base::text::to_u32(candidate)) {
        if (!base::text::is_letter(c)) continue;
        ++letters;
        if (base::text::is_upper(c)) ++upper;
    }
    // Keeps the division below from having a zero divisor: "2024" ends here.
    if (letters == 0) return false;
    const double uppercase_ratio = static_cast<double>(upper) / static_cast<double>(letters);
    const auto title_case_words = std::count_if(words.begin(), words.end(), [](const QString &w) {
        return has_uppercase_property(base::text::cp_at(w, 0));
    });
    // Either mostly capitals, or at most one word without a capital at its start. "Contratto di
    // Locazione" has 2 capitals in 20 letters, but 2 of its 3 words are capitalised and 2 are
    // enough; "Contratto di locazione" has just 1 and fails. The lower bound of 1 makes a single
    // word need its capital.
    return uppercase_ratio >= 0.6 || title_case_words >= std::max<qsizetype>(1, words.size() - 1);
}

bool _looks_like_bullet(const QString &line) {
    // White space must follow the marker, so "1. Oggetto" matches and "1.5 metri" does not.
    static const QRegularExpression bullet =
        base::python_regex(QStringLiteral("^([*\\-•]|\\d+[.)])\\s+"));
    return bullet.match(line).hasMatch();
}

QString _structured_markdown_from_text(const QString &text) {
    QStringList rendered;
    for (const Block &block : _structured_blocks_from_text(text)) {
        switch (kind_of(block)) {
            case BlockKind::HEADING:
                rendered.append("# " + block.front());
                break;
            case BlockKind::BULLETS:
                rendered.append(block.join('\n'));
                break;
            case BlockKind::PARAGRAPH:
                // Two spaces before a newline are Markdown's hard line break; without them the
                // lines of a paragraph would flow together when rendered.
                rendered.append(block.join(QStringLiteral("  \n")));
                break;
        }
    }
    return base::text::strip(rendered.join(QStringLiteral("\n\n")));
}

// Uses the same blocks and kinds as the Markdown form, so the two agree on structure. Text without
// a visible character gives an empty string.
QString _structured_html_from_text(const QString &text) {
    QString html;
    for (const Block &block : _structured_blocks_from_text(text)) {
        switch (kind_of(block)) {
            case BlockKind::HEADING:
                html += "<h1>" + html_escape(block.front()) + "</h1>";
                break;
            case BlockKind::BULLETS:
                html += QLatin1String("<ul>");
                for (const QString &line : block) html += "<li>" + html_escape(line) + "</li>";
                html += QLatin1String("</ul>");
                break;
            case BlockKind::PARAGRAPH:
                // Escaping comes before the line breaks are put in, as otherwise the <br/> tags
                // would be escaped as well.
                html += "<p>" +
                        html_escape(block.join('\n')).replace('\n', QLatin1String("<br/>")) +
                        "</p>";
                break;
        }
    }
    return html;
}

}  // namespace core::documents::readers
