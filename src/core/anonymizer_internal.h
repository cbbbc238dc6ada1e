#pragma once

// Steps of Anonymizer::anonymize that tests check on their own.

#include "core/detectors/detected_entity.h"

#include <vector>

namespace core {

// The findings that survive, highest score first (then earliest start, then list order), each
// dropped whole when it overlaps one accepted before it.
std::vector<detectors::DetectedEntity> _resolve_overlaps(
    const std::vector<detectors::DetectedEntity> &entities);

}  // namespace core
