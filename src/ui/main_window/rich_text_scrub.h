#pragma once

// The Markdown and HTML forms of an anonymized document get the session's aliases by text
// replacement in their source. An original whose characters the markup splits ("Mario
// <b>Rossi</b>", "Mario **Rossi**") is not found there and would still show once the form is
// rendered. These functions look at the rendered text and replace what survived there, keeping
// the formatting around it.

#include "core/anonymization/session.h"

#include <QSet>
#include <QString>

#include <vector>

namespace ui {

struct ScrubOptions {
    QSet<QString> excluded_originals;
    QSet<QString> excluded_categories;
};

// The HTML unchanged when no original to be replaced shows in its rendered text; otherwise the
// HTML of the document with each such original replaced by its alias, longest original first,
// never inside an alias put in before.
QString scrub_rendered_html(const QString &html,
                            const std::vector<core::anonymization::Mapping> &mappings,
                            const ScrubOptions &options);
// The same for Markdown; a rewritten text is the document's Markdown as Qt writes it.
QString scrub_rendered_markdown(const QString &markdown,
                                const std::vector<core::anonymization::Mapping> &mappings,
                                const ScrubOptions &options);

}  // namespace ui
