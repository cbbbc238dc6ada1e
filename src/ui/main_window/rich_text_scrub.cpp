/*
 * Loads HTML or Markdown into a QTextDocument, replaces originals in its visible text by their
 * aliases and writes the document back in the same format. Both public functions take the same
 * path: to_replace selects and orders the mappings, then scrub_document edits the document and
 * reports whether it is to be written out. When it reports false the input string itself is
 * returned, which spares it Qt's rewriting of the markup.
 */
#include "ui/main_window/rich_text_scrub.h"

#include "base/text.h"

#include <QList>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ui {

namespace {

// Returns pointers into the caller's vector, which must stay unchanged while they are in use.
// Empty originals are dropped because every text contains the empty string.
std::vector<const core::anonymization::Mapping *> to_replace(
    const std::vector<core::anonymization::Mapping> &mappings, const ScrubOptions &options) {
    std::vector<const core::anonymization::Mapping *> ordered;
    for (const core::anonymization::Mapping &mapping : mappings) {
        if (mapping.original.isEmpty() || options.excluded_originals.contains(mapping.original) ||
            options.excluded_categories.contains(mapping.entity_type))
            continue;
        ordered.push_back(&mapping);
    }
    // Longer originals go first: if "Mario" were replaced before "Mario Rossi", the longer one
    // would no longer be found and "Rossi" would remain. Equal lengths keep their given order.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const core::anonymization::Mapping *a, const core::anonymization::Mapping *b) {
            return base::text::cp_length(a->original) > base::text::cp_length(b->original);
        });
    return ordered;
}

// Replaces the originals in the document; returns whether anything was replaced.
bool scrub_document(QTextDocument &document,
                    const std::vector<const core::anonymization::Mapping *> &ordered) {
    const QString shown = document.toPlainText();
    if (std::none_of(ordered.begin(), ordered.end(),
                     [&shown](const core::anonymization::Mapping *mapping) {
                         return shown.contains(mapping->original);
                     }))
        return false;
    // Cursors keep their place while the document changes around them.
    QList<QTextCursor> inserted;
    // Selections are half-open, so touching is not overlapping. For an alias at 10 to 18, a match
    // at 17 to 20 is refused and one at 18 to 22 is accepted.
    const auto overlaps_inserted = [&inserted](const QTextCursor &found) {
        return std::any_of(inserted.begin(), inserted.end(), [&found](const QTextCursor &alias) {
            return found.selectionStart() < alias.selectionEnd() &&
                   alias.selectionStart() < found.selectionEnd();
        });
    };
    for (const core::anonymization::Mapping *mapping : ordered) {
        QTextCursor found =
            document.find(mapping->original, 0, QTextDocument::FindCaseSensitively);
        while (!found.isNull()) {
            int next = found.selectionEnd();
            if (!overlaps_inserted(found)) {
                // The start is saved because insertText replaces the selection and leaves the
                // cursor behind the new text.
                const int start = found.selectionStart();
                found.insertText(mapping->alias);
                // A second cursor selects the alias, and Qt shifts it with later edits, so the
                // range stays right when a shorter original is replaced in front of it.
                QTextCursor alias(&document);
                alias.setPosition(start);
                alias.setPosition(start + static_cast<int>(mapping->alias.size()),
                                  QTextCursor::KeepAnchor);
                inserted.append(alias);
                // The search resumes behind the alias. An original at 0 to 11 with an alias of 8
                // characters continues at 8, so an alias that contains its own original causes no
                // endless loop.
                next = alias.selectionEnd();
            }
            found = document.find(mapping->original, next, QTextDocument::FindCaseSensitively);
        }
    }
    return true;
}

}  // namespace

QString scrub_rendered_html(const QString &html,
                            const std::vector<core::anonymization::Mapping> &mappings,
                            const ScrubOptions &options) {
    if (html.isEmpty())
        return html;
    QTextDocument document;
    document.setHtml(html);
    return scrub_document(document, to_replace(mappings, options)) ? document.toHtml() : html;
}

QString scrub_rendered_markdown(const QString &markdown,
                                const std::vector<core::anonymization::Mapping> &mappings,
                                const ScrubOptions &options) {
    if (markdown.isEmpty())
        return markdown;
    QTextDocument document;
    document.setMarkdown(markdown);
    return scrub_document(document, to_replace(mappings, options)) ? document.toMarkdown()
                                                                   : markdown;
}

}  // namespace ui
