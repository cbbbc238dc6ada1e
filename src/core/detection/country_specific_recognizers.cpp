/*
 * Turns language codes into a flat list of recognizers: those of the language first, then the
 * generic ones made for the same code.
 */
#include "core/detection/country_specific_recognizers.h"

#include "core/detection/english_recognizers.h"
#include "core/detection/french_recognizers.h"
#include "core/detection/generic_recognizers.h"
#include "core/detection/german_recognizers.h"
#include "core/detection/it_payment_recognizers.h"
#include "core/detection/italian_recognizers.h"
#include "core/detection/spanish_recognizers.h"

namespace core::detection {
namespace {

// Takes the source by value so that its shared pointers can be moved instead of copied.
void append(PatternRecognizers &to, PatternRecognizers from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

PatternRecognizers recognizers_for_language(const QString &language_code) {
    PatternRecognizers recognizers;
    // Codes are compared exactly, so "IT" or "it-IT" falls through to the empty result.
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

PatternRecognizers recognizers_for_languages(const QStringList &language_codes) {
    PatternRecognizers all;
    // Nothing is merged: "it" and "en" bring one set of generic recognizers each, and a code given
    // twice brings all its recognizers twice.
    for (const QString &code : language_codes) append(all, recognizers_for_language(code));
    return all;
}

}  // namespace core::detection
