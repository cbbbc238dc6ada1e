#pragma once

#include "analyzer/entity_recognizer.h"

#include <memory>
#include <vector>

namespace analyzer {

class RecognizerRegistry {
public:
    using Recognizers = std::vector<std::shared_ptr<EntityRecognizer>>;

    // Appends, without de-duplication or language check. Throws base::ValueError for null.
    void add_recognizer(std::shared_ptr<EntityRecognizer> recognizer);

    // The recognizers of the language that serve at least one requested entity (every recognizer
    // of the language when all_fields), each once, in registry order. Logs a warning for each
    // requested entity no recognizer serves; throws base::ValueError when none is selected.
    Recognizers get_recognizers(const QString &language, const QStringList &entities,
                                bool all_fields = false) const;

    const Recognizers &recognizers() const { return recognizers_; }

private:
    Recognizers recognizers_;
};

}  // namespace analyzer
