/*
 * Packs a recognizer's parts into an options object and builds a plain PatternRecognizer from it;
 * no result check is set here, so a caller that needs one, as ip_recognizer does, assigns it to
 * the returned object.
 */
#include "analyzer/predefined/factories.h"

namespace analyzer::predefined {

std::shared_ptr<PatternRecognizer> make_recognizer(const QString &name, const QString &entity,
                                                   const QString &language,
                                                   std::vector<Pattern> patterns,
                                                   QStringList context) {
    PatternRecognizerOptions options;
    options.name = name;
    options.supported_entity = entity;
    options.supported_language = language;
    options.patterns = std::move(patterns);
    options.context = std::move(context);
    options.global_regex_flags = DEFAULT_REGEX_FLAGS;
    return std::make_shared<PatternRecognizer>(std::move(options));
}

}  // namespace analyzer::predefined
