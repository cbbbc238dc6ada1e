/*
 * Builds a recognizer whose patterns pair a host ending in a listed top-level domain with an
 * optional path, once with a schema and once without, each also in a quoted form.
 */
#include "analyzer/predefined/factories.h"

#include "analyzer/predefined/top_level_domains.h"

namespace analyzer::predefined {

std::shared_ptr<PatternRecognizer> url_recognizer(const QString &language) {
    // No word boundaries: like the library, a host may start inside a word; the detector's
    // partial-word filter drops those findings.
    const QString base = QStringLiteral(
                             "(?:www\\d{0,3}\\.)?[a-z0-9.\\-]{1,253}\\.(?:%1)"
                             "(?:/[^\\s()<>\"']*)?")
                             .arg(top_level_domain_alternation());
    // The path class stops at whitespace, quotes, angle brackets and parentheses, so a closing
    // quote is left for the quoted patterns to match.
    const QString schema = QStringLiteral("https?://");
    const QString quote = QStringLiteral("[\"']");
    std::vector<Pattern> patterns = {
        Pattern(QStringLiteral("Standard Url"), QStringLiteral("(?i)") + schema + base, 0.6),
        Pattern(QStringLiteral("Non schema URL"), QStringLiteral("(?i)") + base, 0.5),
        Pattern(QStringLiteral("Quoted URL"),
                QStringLiteral("(?i)") + quote + schema + base + quote, 0.6),
        Pattern(QStringLiteral("Quoted Non-schema URL"),
                QStringLiteral("(?i)") + quote + base + quote, 0.5),
    };
    return make_recognizer(QStringLiteral("UrlRecognizer"), QStringLiteral("URL"), language,
                           std::move(patterns), {"url", "website", "link"});
}

}  // namespace analyzer::predefined
