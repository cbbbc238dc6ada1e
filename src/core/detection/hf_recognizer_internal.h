#pragma once

// Where the transformer recognizer finds its model, for the tests.

#include <QString>

namespace core::detection {

// The local model folder ("models_hf_ner" holding "config.json") beside the executable, else in
// the per-user folder, else the hub id itself.
QString _resolve_model_path(const QString &model_name);
QString _resolve_model_path(const QString &model_name, const QString &application_folder);

}  // namespace core::detection
