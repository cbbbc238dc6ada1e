/*
 * Chooses the pattern recognizers for a language code and joins them into one list. The country's
 * own recognizers come first, then the generic ones built for the same code; Italian also gets its
 * payment recognizers in between. Codes are compared exactly, so "IT" yields an empty list.
 */
#include "core/detectors/country_specific_recognizers.h"

#include "core/detectors/english_recognizers.h"
#include "core/detectors/french_recognizers.h"
#include "core/detectors/generic_recognizers.h"
#include "core/detectors/german_recognizers.h"
#include "core/detectors/it_payment_recognizers.h"
#include "core/detectors/italian_recognizers.h"
#include "core/detectors/spanish_recognizers.h"

namespace core::detectors {
namespace {

// Takes the source by value so that its elements can be moved out rather than copied.
void append(PatternRecognizers &to, PatternRecognizers from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

PatternRecognizers recognizers_for_language(const QString &language_code) {
    PatternRecognizers recognizers;
    if (language_code == QLatin1String("it")) {
        append(recognizers, all_italian_recognizers());
        append(recognizers, all_it_payment_recognizers());
    } else if (language_code == QLatin1String("en")) {
        append(recognizers, all_english_recognizers());
    } else if (language_code == QLatin1String("de")) {
        append(recognizers, all_german_recognizers());
    } else if (language_code == QLatin1String("fr")) {
        append(recognizers, all_french_recognizers());
    } else if (language_code == QLatin1String("es")) {
        append(recognizers, all_spanish_recognizers());
    } else {
        return recognizers;  // no generic recognizers either
    }
    append(recognizers, all_generic_recognizers(language_code));
    return recognizers;
}

// Nothing is merged: the generic recognizers appear once per supported code, and a code given
// twice contributes its whole list twice.
PatternRecognizers recognizers_for_languages(const QStringList &language_codes) {
    PatternRecognizers all;
    for (const QString &code : language_codes) append(all, recognizers_for_language(code));
    return all;
}

}  // namespace core::detectors
