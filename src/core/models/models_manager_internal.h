#pragma once

// Parts of the model manager that tests check on their own.

#include "core/models/models_manager.h"

#include <QList>

namespace core::models {

// The packages that the working languages require (required_spacy_models()), in their order.
QList<ModelInfo> _get_selected_models();

}  // namespace core::models
