#pragma once

// Names that the configuration and the language tables give once, shown in the interface
// language when the catalogue has them.

#include "core/models/language_manager.h"

#include <QString>

namespace ui::components {

// The text of `key`, or `fallback` when no catalogue holds the key.
QString text_or(const QString &key, const QString &fallback);

// An OCR language file's name ("fra": "Français").
QString ocr_language_name(const QString &ocr_code, const QString &display_name);

// A working language's name ("it": "Italian (Italiano)" in English, "Italiano" in Italian).
QString language_name(const core::models::LanguageModel &language);

// A model variant's "label" or "description".
QString variant_text(const core::models::ModelVariant &variant, const QString &field,
                     const QString &fallback);

}  // namespace ui::components
