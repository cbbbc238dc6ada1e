/*
 * Converts output modes to and from text, and builds the records that hold a document before and
 * after anonymization. Parsing a mode goes through the same table as printing it, so the two
 * directions cannot drift apart. A loaded document works out its modes from its own fields on each
 * call, while an anonymized one stores the set it is given.
 */
#include "core/documents/readers/document_models.h"

#include "base/errors.h"

#include <utility>

namespace core::documents::readers {

QString OutputMode::to_text() const {
    switch (value_) {
        case PLAIN:
            return QStringLiteral("plain");
        case MARKDOWN:
            return QStringLiteral("markdown");
        case PRESERVED:
            return QStringLiteral("preserved");
    }
    // Reached only when value_ matches no enumerator; the result is then a null string.
    return {};
}

// Tries each member's to_text() for an exact, case-sensitive match: "markdown" gives MARKDOWN,
// while "Markdown" or an empty text throws. A new mode therefore needs an entry in members() as
// well as a case in to_text().
OutputMode OutputMode::from_text(const QString &text) {
    for (Value member : members()) {
        if (OutputMode(member) == text) return member;
    }
    throw base::ValueError(QStringLiteral("'%1' is not a valid OutputMode").arg(text));
}

// Inside the parentheses each name means the parameter, not the field it shadows.
LoadedDocument::LoadedDocument(QString plain_text, QString markdown_text, QString rich_text_html,
                               QString source_format, std::optional<QString> source_path,
                               bool preserve_format_supported, QStringList warnings)
    : plain_text(std::move(plain_text)),
      markdown_text(std::move(markdown_text)),
      rich_text_html(std::move(rich_text_html)),
      source_format(std::move(source_format)),
      source_path(std::move(source_path)),
      preserve_format_supported(preserve_format_supported),
      warnings(std::move(warnings)) {}

OutputModes LoadedDocument::available_output_modes() const {
    OutputModes modes{OutputMode::PLAIN};
    if (!markdown_text.isEmpty()) modes.insert(OutputMode::MARKDOWN);
    if (preserve_format_supported) modes.insert(OutputMode::PRESERVED);
    return modes;
}

AnonymizedDocument::AnonymizedDocument(QString plain_text, QString markdown_text,
                                       QString rich_text_html,
                                       std::optional<QString> preserved_output_path,
                                       OutputModes available_outputs, QStringList warnings)
    : plain_text(std::move(plain_text)),
      markdown_text(std::move(markdown_text)),
      rich_text_html(std::move(rich_text_html)),
      preserved_output_path(std::move(preserved_output_path)),
      available_outputs(std::move(available_outputs)),
      warnings(std::move(warnings)) {}

}  // namespace core::documents::readers
