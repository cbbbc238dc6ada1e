#pragma once

// The predefined pattern recognizers: each function builds a new recognizer for one language.
// The expressions are Velmora's own, written for the same inputs as the analyzer library's
// recognizers and checked against it on a committed corpus.

#include "analyzer/pattern_recognizer.h"

#include <memory>

namespace analyzer::predefined {

std::shared_ptr<PatternRecognizer> credit_card_recognizer(const QString &language);
std::shared_ptr<PatternRecognizer> date_recognizer(const QString &language);
std::shared_ptr<PatternRecognizer> email_recognizer(const QString &language);
std::shared_ptr<PatternRecognizer> iban_recognizer(const QString &language);
std::shared_ptr<PatternRecognizer> ip_recognizer(const QString &language);
std::shared_ptr<PatternRecognizer> url_recognizer(const QString &language);
std::shared_ptr<PatternRecognizer> us_ssn_recognizer();
std::shared_ptr<PatternRecognizer> us_license_recognizer();
std::shared_ptr<PatternRecognizer> es_nif_recognizer();
std::shared_ptr<PatternRecognizer> es_nie_recognizer();

// One recognizer from its parts, with the flags every predefined recognizer gets.
std::shared_ptr<PatternRecognizer> make_recognizer(const QString &name, const QString &entity,
                                                   const QString &language,
                                                   std::vector<Pattern> patterns,
                                                   QStringList context);

}  // namespace analyzer::predefined
