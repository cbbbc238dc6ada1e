/*
 * Restores the originals in a text by replacing the aliases its session knows, leaving out
 * mappings that the options exclude by original or by category.
 */
#include "core/deanonymizer.h"

#include <utility>

namespace core {

const QString DeAnonymizer::_SENTINEL_OPEN = QStringLiteral(u"\u0000\u0001");
const QString DeAnonymizer::_SENTINEL_CLOSE = QStringLiteral(u"\u0001\u0000");

DeAnonymizer::DeAnonymizer(std::shared_ptr<Session> session_) : session(std::move(session_)) {}

QString DeAnonymizer::deanonymize(const QString &text, const DeanonymizeOptions &options) const {
    if (text.isEmpty() || session->mapping_count() == 0) return text;

    ReplacementText working(text, options.form);
    // Longest first: were "Rome" replaced before "Rome North", the longer alias would no longer be
    // found.
    for (const QString &alias : session->aliases_by_length_desc()) {
        if (alias.isEmpty()) continue;
        const std::optional<QString> original = session->reverse_lookup(alias);
        if (!original) continue;
        if (options.excluded_mappings.contains(*original) ||
            options.permanent_exclusions.contains(*original))
            continue;
        if (!options.excluded_categories.isEmpty()) {
            const std::optional<QString> type = session->get_entity_type(*original);
            // An original without a recorded type is restored whatever categories are excluded.
            if (type && options.excluded_categories.contains(*type)) continue;
        }
        working.replace_all(alias, *original);
    }
    QString result = working.text();
    // Both pairs are removed wherever they stand, even where the input text brought them.
    result.remove(_SENTINEL_OPEN);
    result.remove(_SENTINEL_CLOSE);
    return result;
}

}  // namespace core
