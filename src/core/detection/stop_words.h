#pragma once

// Labels and headings of forms, invoices and bank or medical documents that must never be taken
// for personal data, per language, and the filter that drops findings made of one of them.

#include <QSet>
#include <QString>

#include <map>
#include <vector>

namespace core::detection {

const std::map<QString, QSet<QString>> &BASE_STOP_WORDS();

// Strips ". , ; : blank tab line-feed" from both ends, then full lower-casing.
QString _normalize_for_match(const QString &s);

// BASE_STOP_WORDS in matching form, built once.
const std::map<QString, QSet<QString>> &NORMALIZED_BASE_BY_LANG();

// The language's normalised stop words (none for an unknown code) plus the user's words.
QSet<QString> blocked_stop_words(const QString &language, const QSet<QString> &user_exclusions);

// The findings (anything with a text()) whose whole text is no stop word of the language or of
// user_exclusions, in their order.
template <typename Finding>
std::vector<Finding> filter_stop_words(const std::vector<Finding> &entities,
                                       const QString &language,
                                       const QSet<QString> &user_exclusions = {}) {
    const QSet<QString> blocked = blocked_stop_words(language, user_exclusions);
    std::vector<Finding> kept;
    for (const Finding &entity : entities) {
        if (!blocked.contains(_normalize_for_match(entity.text()))) kept.push_back(entity);
    }
    return kept;
}

}  // namespace core::detection
