#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace base {
class RegularFile;
}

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
// Whether `command` starts and answers "--version" successfully within 5 seconds; a command
// that is still running then is stopped.
bool answers_version_query(const QString &command);
// Points the engine command and the process's TESSDATA_PREFIX at the resolved engine and data,
// each only when found. Both stay set for the rest of the process.
void _configure_tesseract();
// The engine command recognitions start: "tesseract" until a configuration finds one.
QString _tesseract_cmd();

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
// ocr_pil_image for one page of a document: a time-out names `page` ("page 2 of 'scan.pdf'").
QString _ocr_page(const QImage &image, const QString &page);
// Whether an image file of the format Qt found (`format`, as QImageReader::format) ends before
// its image data does. Decoders fill in what is missing without failing, so the recognised
// text would lack the missing part without notice.
bool _is_cut_short(const base::RegularFile &file, const QByteArray &format);
// The "+"-joined OCR languages of the working languages.
QString _languages();

}  // namespace core::document_readers
