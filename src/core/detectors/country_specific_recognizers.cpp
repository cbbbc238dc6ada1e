#include "core/detectors/country_specific_recognizers.h"

namespace core::detectors {

PatternRecognizers recognizers_for_language(const QString &) { return {}; }

PatternRecognizers recognizers_for_languages(const QStringList &language_codes) {
    PatternRecognizers all;
    for (const QString &code : language_codes) {
        PatternRecognizers one = recognizers_for_language(code);
        all.insert(all.end(), std::make_move_iterator(one.begin()),
                   std::make_move_iterator(one.end()));
    }
    return all;
}

}  // namespace core::detectors
