#pragma once

#include <QString>

namespace core::documents::readers {

// Whether a page's extracted text cannot be the text the page shows: most of its characters
// other than white space are control characters, private-use code points or replacement
// marks, as a font without a usable map to Unicode gives ("\x01\x04\x05..."). Such a text
// counts as no text: only OCR can read the page.
bool is_undecodable_text(const QString &text);

}  // namespace core::documents::readers
