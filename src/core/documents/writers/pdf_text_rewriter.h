#pragma once

#include "core/documents/writers/pdf_font_codes.h"
#include "core/documents/writers/pdf_original_search.h"

#include <QString>

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <vector>

namespace core::documents::writers {

// Replaces the originals in the text that content streams show. The shown strings are read
// through their fonts into letters, with a blank wherever the pen moves on by more than a
// fifth of the font size (a kerning gap of a TJ array, a move to another place or line), and
// the originals are sought in that text as a reader sees it. Only the strings that hold part of
// an original change: the first takes the whole alias, written with codes that its font encodes
// and glyphs it holds (a blank it cannot show becomes a move of the pen); the others lose that
// part; every other element of a TJ array, its kerning included, stays. Marked-content
// properties written in the stream (/ActualText, /Alt) are rewritten too.
class PdfTextRewriter {
public:
    explicit PdfTextRewriter(const OriginalSearch &search) : search_(search) {}

    struct Outcome {
        int replaced = 0;
        QString failure;  // why an original found was left as it was; empty when none was
    };

    // The streams are drawn one after the other with `resources`, as a page's /Contents.
    // Throws what qpdf throws for a stream that cannot be parsed.
    Outcome rewrite(const std::vector<QPDFObjectHandle> &streams, QPDFObjectHandle resources);

private:
    const PdfFontCodes &codes_of(QPDFObjectHandle font);

    const OriginalSearch &search_;
    std::map<QPDFObjGen, std::unique_ptr<PdfFontCodes>> fonts_;
    std::vector<std::unique_ptr<PdfFontCodes>> direct_fonts_;
    PdfFontCodes no_font_{QPDFObjectHandle::newNull()};
};

// A PDF text string with the originals replaced; none when it holds none. `count` adds how
// many were replaced.
std::optional<QPDFObjectHandle> replaced_text_string(QPDFObjectHandle string, const OriginalSearch &search,
                                                     int &count);

}  // namespace core::documents::writers
