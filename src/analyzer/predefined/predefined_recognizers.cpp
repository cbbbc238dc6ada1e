#include "analyzer/predefined/predefined_recognizers.h"

namespace analyzer::predefined {

std::vector<std::shared_ptr<EntityRecognizer>> predefined_recognizers(const QStringList &) {
    return {};
}

}  // namespace analyzer::predefined
