#pragma once

#include <QImage>
#include <QString>

namespace core::document_readers {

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
// Points the engine command and the process's TESSDATA_PREFIX at the resolved engine and data,
// each only when found. Both stay set for the rest of the process.
void _configure_tesseract();
// The engine command recognitions start: "tesseract" until a configuration finds one.
QString _tesseract_cmd();

// --- recognition ---

// Recognises the image file's text. Throws FileNotFoundError for a missing file and OSError for
// a file that is no readable image, before anything else; then as ocr_pil_image.
QString ocr_image(const QString &path);
// Recognises the image's text with the working languages' OCR data and returns the engine's
// output unchanged. Throws RuntimeError when no OCR language is available or the engine fails,
// and OSError when the engine cannot be started.
QString ocr_pil_image(const QImage &image);
// The "+"-joined OCR languages of the working languages.
QString _languages();

}  // namespace core::document_readers
