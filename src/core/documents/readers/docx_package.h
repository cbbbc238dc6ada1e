#pragma once

#include <QString>

#include <pugixml.hpp>

namespace core::documents::readers {

// The parts of a WordprocessingML package that reading needs, as parsed XML. Whatever prefix
// the file gives the WordprocessingML namespace, names here use "w:" ("w:p", "w:val"), and
// "mc:" for markup compatibility ("mc:AlternateContent").
struct DocxParts {
    pugi::xml_document document;  // the main document part
    pugi::xml_document styles;    // empty when the package has no styles part
};

// Throws FileNotFoundError for a missing file, ValueError for a file that is not a ZIP package,
// not a Word document or holds malformed XML, KeyError for a part the package lacks.
DocxParts open_docx(const QString &path);

}  // namespace core::documents::readers
