#pragma once

// Steps of Anonymizer::anonymize that tests check on their own.

#include "core/detection/detected_entity.h"

#include <QString>

#include <vector>

namespace core::anonymization {

// The findings that survive, highest score first (then earliest start, then list order), each
// dropped whole when it overlaps one accepted before it.
std::vector<detection::DetectedEntity> _resolve_overlaps(
    const std::vector<detection::DetectedEntity> &entities);

// The winners of _resolve_overlaps, in that order, each grown over every finding linked to it by
// overlaps, so that together they cover every character of every finding; a group holding
// several winners goes to the first of them. `text` is the text the offsets point into.
std::vector<detection::DetectedEntity> _cover_overlaps(
    const std::vector<detection::DetectedEntity> &entities, const QString &text);

}  // namespace core::anonymization
