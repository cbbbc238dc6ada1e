#pragma once

// Test seam of the OCR installation: the runtime install for a given archive record, since
// TESSERACT_BUNDLE() is fixed for the process.

#include "core/models/ocr_components_manager.h"

namespace core::models::ocr_components_internal {

QString install_tesseract_bundle(const TesseractBundle &bundle, const ProgressCallback &on_progress,
                                 const CancelEvent *cancel_event);

}  // namespace core::models::ocr_components_internal
