#pragma once

// Test seam of the setup tasks: how the OCR installation is probed and installed. The machine's
// own engine would otherwise decide every OCR case.

#include "core/models/ocr_components_manager.h"

#include <functional>

namespace ui::download_runner_internal {

struct OcrInstallation {
    std::function<bool()> runtime_installed;
    std::function<core::models::TesseractBundle()> bundle;
    std::function<QList<core::models::TesseractLanguage>()> required_languages;
    std::function<bool(const core::models::TesseractLanguage &)> language_installed;
    std::function<void(const core::ProgressCallback &, const core::CancelEvent *)> install_runtime;

    static OcrInstallation defaults();
};

// The one in force for the process; tests replace it and restore defaults().
OcrInstallation &ocr_installation();

}  // namespace ui::download_runner_internal
