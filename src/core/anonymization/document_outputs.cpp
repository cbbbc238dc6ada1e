/*
 * Detection runs over the plain text and over what only the rich forms hold, and its lasting
 * result is the set of mappings in the session. The Markdown and HTML forms are then rewritten
 * from those mappings without any detection of their own. The session is used whole, so pairs
 * registered before this call are applied to these two forms as well.
 */
#include "core/anonymization/document_outputs.h"
#include "core/anonymization/document_outputs_hidden_texts.h"
#include "core/anonymization/document_outputs_internal.h"

namespace core::anonymization {

using documents::readers::AnonymizedDocument;
using documents::readers::LoadedDocument;

QString _apply_existing_mappings(const QString &text, const std::vector<Mapping> &mappings,
                                 const QSet<QString> &excluded_originals,
                                 const QSet<QString> &excluded_categories, TextForm form) {
    if (text.isEmpty() || mappings.empty()) return text;
    return replace_in_order(
        text, mapping_replacements(mappings, excluded_originals, excluded_categories), form);
}

AnonymizedDocument anonymize_loaded_document(const LoadedDocument &loaded, Anonymizer &anonymizer,
                                             const AnonymizeOptions &anonymize_kwargs) {
    const QString plain = anonymizer.anonymize(loaded.plain_text, anonymize_kwargs);
    // What only the rich forms hold is detected too, so that the session has its mappings; its
    // anonymized form itself is not needed. A blank line between texts keeps them apart.
    const QStringList hidden =
        markdown_hidden_texts(loaded.markdown_text) + html_hidden_texts(loaded.rich_text_html);
    if (!hidden.isEmpty())
        anonymizer.anonymize(hidden.join(QStringLiteral("\n\n")), anonymize_kwargs);

    // Read after both anonymize() calls: taken earlier, the mappings could lack pairs that the
    // rich forms need.
    const std::vector<Mapping> &mappings = anonymizer.session()->iter_mappings();
    // The session may map an original from an earlier call that this call excludes; without this
    // set the rich forms would replace it while the plain text keeps it.
    const QSet<QString> excluded_originals =
        anonymize_kwargs.excluded_mappings | anonymize_kwargs.permanent_exclusions;
    const auto apply = [&](const QString &form_text, TextForm form) {
        return _apply_existing_mappings(form_text, mappings, excluded_originals,
                                        anonymize_kwargs.excluded_categories, form);
    };

    return AnonymizedDocument(plain, apply(loaded.markdown_text, TextForm::PLAIN),
                              apply(loaded.rich_text_html, TextForm::HTML),
                              /*preserved_output_path=*/std::nullopt,
                              loaded.available_output_modes(), loaded.warnings);
}

}  // namespace core::anonymization
