#pragma once

#include <QString>

namespace core::documents::writers {

// Chooses how "auto" anonymizes a PDF, from its first page alone: "stream-replacement" when it
// holds more than 500 characters of text or when its images cover at most half of it;
// "visual-overlay" when they cover more, for a document without pages and after any error.
// Never throws.
QString detect_pdf_strategy(const QString &pdf_path);

}  // namespace core::documents::writers
