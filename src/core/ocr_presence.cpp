// The lookups that ask document reading where the OCR engine and its language data are. They
// sit in a unit of their own so that linking any other lookup does not need the OCR reader.

#include "core/document_readers/ocr_reader.h"
#include "core/language_manager.h"
#include "core/ocr_components_manager.h"

#include <QDir>
#include <QFileInfo>

namespace core {

QString tesseract_lang_string() {
    const QString tessdata_dir = document_readers::resolve_tessdata_dir();
    if (tessdata_dir.isEmpty()) return QString();
    return tesseract_lang_string_in(tessdata_dir);
}

bool is_language_installed(const QString &code) {
    const QString file_name = code + QStringLiteral(".traineddata");
    if (QFileInfo::exists(QDir(user_tessdata_dir()).filePath(file_name))) return true;
    const QString resolved = document_readers::resolve_tessdata_dir();
    return !resolved.isEmpty() && QFileInfo::exists(QDir(resolved).filePath(file_name));
}

bool is_tesseract_runtime_installed() {
    return !document_readers::resolve_tesseract_cmd().isEmpty();
}

}  // namespace core
