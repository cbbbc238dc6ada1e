/*
 * Lays out anonymized text as justified rows on A4 pages. Each line of the text goes through
 * break_into_rows, which measures words with the same font metrics that later place them, and the
 * rows are drawn downwards from y, which starts again at the top margin on a new page. The PDF is
 * built in a memory buffer and reaches the output path only after painting has ended.
 */
#include "core/documents/writers/pdf_reflow_writer.h"

#include "base/atomic_write.h"
#include "base/errors.h"
#include "base/text.h"
#include "core/documents/writers/pdf_fonts.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QBuffer>
#include <QPdfWriter>

namespace core::documents::writers {

namespace {

// Lengths here are in points, which the writer's resolution of 72 makes equal to its drawing
// units.
constexpr double kMargin = 72.0 / 2.54;  // 1 cm
constexpr double kCellPadding = kMargin / 10;
constexpr double kBottomMargin = 36;
constexpr double kFontSize = 11;
constexpr double kRowHeight = 16;

// Words are held without the blanks between them; the drawing loop decides the gaps.
struct Row {
    QStringList words;
    bool last;  // the last row of its line is not stretched
};

// Breaks a line into rows of at most `width`: at blanks, and inside a word too long for a row.
QList<Row> break_into_rows(const QString &line, const QFontMetricsF &metrics, double width) {
    QList<Row> rows;
    QStringList current;
    double current_width = 0;
    const double space = metrics.horizontalAdvance(u' ');
    const auto push = [&](bool last) {
        rows.append(Row{current, last});
        current.clear();
        current_width = 0;
    };
    // Runs of blanks and leading indentation vanish here. An empty line yields no words, yet the
    // final push still gives it one empty row, so it keeps its height on the page.
    for (QString word : line.split(u' ', Qt::SkipEmptyParts)) {
        double word_width = metrics.horizontalAdvance(word);
        // With a width of 100, a row of 60, a blank of 3 and a word of 40 make 103, so the word
        // starts a new row.
        if (!current.isEmpty() && current_width + space + word_width > width) push(false);
        // Runs only on an empty row, so a long word starts on its own row. At least one character
        // is taken each time, even one wider than the row, and a single character is never split,
        // so the loop ends.
        while (current.isEmpty() && word_width > width && word.size() > 1) {
            qsizetype fit = 1;
            while (fit < word.size() && metrics.horizontalAdvance(word.left(fit + 1)) <= width) ++fit;
            current.append(word.left(fit));
            push(false);
            word = word.mid(fit);
            word_width = metrics.horizontalAdvance(word);
        }
        // The remainder of a split word stays in the open row, and following words may join it.
        current_width += (current.isEmpty() ? 0 : space) + word_width;
        current.append(word);
    }
    push(true);
    return rows;
}

}  // namespace

void _write_reflow_pdf(const documents::readers::AnonymizedDocument &anonymized,
                       const QString &output_path) {
    require_gui_application();
    const QString family = _add_unicode_font();
    QString text = base::text::strip(anonymized.markdown_text);
    if (text.isEmpty()) text = base::text::strip(anonymized.plain_text);
    // Done before any drawing, so an unsupported character stops the work with the output path
    // untouched.
    check_font_covers(family, text);
    QStringList lines = base::text::splitlines(text);
    if (lines.isEmpty()) lines.append(QString());

    // Laid out in memory and written by the checked writer: QPdfWriter drops write errors.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Velmora"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw base::OSError(QStringLiteral("Cannot write '%1'").arg(output_path));
    const QFont font = pdf_font(family, kFontSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured against the writer itself, so that widths match what is drawn at its resolution.
    const QFontMetricsF metrics(font, &writer);
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const double text_width = page.width() - 2 * kMargin - 2 * kCellPadding;
    const double space = metrics.horizontalAdvance(u' ');
    double y = kMargin;
    for (const QString &line : lines) {
        for (const Row &row : break_into_rows(line, metrics, text_width)) {
            // Tested before drawing: on a page 842 points high a row must end by 806, which leaves
            // room for 48 rows from the top margin.
            if (y + kRowHeight > page.height() - kBottomMargin) {
                writer.newPage();
                y = kMargin;
            }
            double words_width = 0;
            for (const QString &word : row.words) words_width += metrics.horizontalAdvance(word);
            const qsizetype gaps = row.words.size() - 1;
            // Stretching shares the spare width among the gaps: 40 spare points over 4 gaps give
            // 10 each. A row of one word has no gap to divide by and stays at the left.
            const double gap = !row.last && gaps > 0 ? (text_width - words_width) / gaps : space;
            // The baseline as the reference library sets it in a cell of the row's height.
            const double baseline = y + kRowHeight / 2 + 0.3 * kFontSize;
            double x = kMargin + kCellPadding;
            for (const QString &word : row.words) {
                painter.drawText(QPointF(x, baseline), word);
                x += metrics.horizontalAdvance(word) + gap;
            }
            y += kRowHeight;
        }
    }
    // Ending the painter completes the PDF in the buffer, so the buffer must not be read before
    // this.
    if (!painter.end()) throw base::OSError(QStringLiteral("Cannot write '%1'").arg(output_path));
    base::write_file_atomic(output_path, buffer.data());
}

}  // namespace core::documents::writers
