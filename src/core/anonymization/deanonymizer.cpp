/*
 * Turns the session's mappings into an ordered list of replacements and runs it over a text. Both
 * public calls get the list from replacements(), so the aliases reported as unrestored obey the
 * same exclusions as the restoring itself. Nothing is cached here: each call reads the session as
 * it stands.
 */
#include "core/anonymization/deanonymizer.h"

#include <QHash>

#include <utility>

namespace core::anonymization {

namespace {

// The entity type of the first mapping of each original, from one walk of the mappings.
QHash<QString, QString> first_types(const Session &session) {
    QHash<QString, QString> types;
    for (const Mapping &mapping : session.iter_mappings()) {
        // Without the check a later mapping of the same original would overwrite the type: one
        // mapped first as PERSON and then as LOCATION stays PERSON.
        if (!types.contains(mapping.original)) types.insert(mapping.original, mapping.entity_type);
    }
    return types;
}

// Marker sequences that the result never holds: put-back originals are kept apart from their
// surroundings, and these sequences are removed wherever the input had them.
const QString &SENTINEL_OPEN() {
    // QStringLiteral takes its length from the array, so the leading U+0000 does not end the
    // string.
    static const QString sentinel = QStringLiteral(u"\u0000\u0001");
    return sentinel;
}

const QString &SENTINEL_CLOSE() {
    static const QString sentinel = QStringLiteral(u"\u0001\u0000");
    return sentinel;
}

}  // namespace

DeAnonymizer::DeAnonymizer(std::shared_ptr<Session> session) : session_(std::move(session)) {}

std::vector<Replacement> DeAnonymizer::replacements(const DeanonymizeOptions &options) const {
    // The walk over the mappings is spared when no category is excluded; the type lookup below
    // then finds nothing and filters nothing.
    const QHash<QString, QString> types =
        options.excluded_categories.isEmpty() ? QHash<QString, QString>() : first_types(*session_);
    std::vector<Replacement> replacements;
    for (const QString &alias : session_->aliases_by_length_desc()) {
        if (alias.isEmpty()) continue;
        const std::optional<QString> original = session_->reverse_lookup(alias);
        if (!original) continue;
        if (options.excluded_mappings.contains(*original) ||
            options.permanent_exclusions.contains(*original))
            continue;
        const auto type = types.constFind(*original);
        if (type != types.cend() && options.excluded_categories.contains(*type)) continue;
        // Appending in the order of the walk keeps the longest alias first, so "Anna Rossi" comes
        // before "Anna".
        replacements.push_back({alias, *original});
    }
    return replacements;
}

QString DeAnonymizer::deanonymize(const QString &text, const DeanonymizeOptions &options) const {
    if (text.isEmpty() || session_->mapping_count() == 0) return text;
    QString result = replace_in_order(text, replacements(options), options.form);
    result.remove(SENTINEL_OPEN());
    result.remove(SENTINEL_CLOSE());
    return result;
}

QStringList DeAnonymizer::unrestored_aliases(const QString &text,
                                             const DeanonymizeOptions &options) const {
    if (text.isEmpty() || session_->mapping_count() == 0) return {};
    const std::vector<Replacement> all = replacements(options);
    QStringList aliases;
    // The values returned are positions in `all`, so they must be read against the same list that
    // was passed in.
    for (const size_t k : needles_missed(text, all, options.form)) aliases.append(all[k].needle);
    return aliases;
}

}  // namespace core::anonymization
