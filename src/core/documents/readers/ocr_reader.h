#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace core::documents::readers {

// --- where the OCR engine and its language data are ---
// Each lookup tries, in order: the settings (ocr/tesseract_cmd, ocr/tessdata_dir), the per-user
// copy, the copy beside the program, the environment (TESSERACT_CMD, TESSDATA_PREFIX) and the
// system installation. Nothing is cached. An engine candidate counts only when it is an
// executable file; "" means nothing usable was found.

QString resolve_tesseract_cmd();
QString resolve_tessdata_dir();
// True when an engine is found, else whether the engine command currently configured answers
// its version query.
bool is_tesseract_available();
// Whether `command` is the OCR engine: it starts, answers "--version" successfully within 5
// seconds, and the answer names it ("tesseract 5.3.0"; older builds answer on standard error).
// A command that is still running then is stopped.
bool answers_as_tesseract(const QString &command);

// --- recognition ---

// Recognises the image file's text: every page of a multi-page TIFF, the engine's outputs one
// after the other. Throws what base::RegularFile throws for a file that cannot be opened and
// OSError for a file in which no image can be read, before anything else; then as
// ocr_pil_image. `warnings`, when given, receives a notice for pages that cannot be read and for
// an image file cut short (decoded in part).
QString ocr_image(const QString &path, QStringList *warnings = nullptr);
// Recognises the image's text with the working languages' OCR data and returns the engine's
// output unchanged. Throws RuntimeError when no OCR language is available, the engine fails or
// it gives no answer within the page time-out (settings entry OCR_PAGE_TIMEOUT_SECONDS; the
// engine is then stopped), and OSError when the engine cannot be started.
QString ocr_pil_image(const QImage &image);

}  // namespace core::documents::readers
