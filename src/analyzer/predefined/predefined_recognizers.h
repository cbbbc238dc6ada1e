#pragma once

#include "analyzer/entity_recognizer.h"

#include <memory>
#include <vector>

namespace analyzer::predefined {

// New instances of the library's predefined recognizers for each of the languages they serve.
std::vector<std::shared_ptr<EntityRecognizer>> predefined_recognizers(const QStringList &languages);

}  // namespace analyzer::predefined
