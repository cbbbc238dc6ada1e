#pragma once

#include <QString>

namespace core::document_writers {

// Whether any page of the PDF shows something: text other than white space, an image, or a
// painted line, rectangle or curve. False for a file without pages or that cannot be read;
// never throws.
bool _pdf_has_visible_content(const QString &pdf_path);

}  // namespace core::document_writers
