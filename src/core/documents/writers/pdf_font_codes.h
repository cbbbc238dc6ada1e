#pragma once

#include <QString>

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace core::documents::writers {

// How a font of a PDF turns the bytes of a shown string into letters and advances, and letters
// back into the codes that it draws: simple fonts (one byte per code, their /Encoding with
// /Differences or /ToUnicode) and composite fonts with the Identity CMaps (two bytes per code).
// A composite font with any other CMap reads as no letters, and shows no alias.
class PdfFontCodes {
public:
    explicit PdfFontCodes(QPDFObjectHandle font);
    ~PdfFontCodes();
    PdfFontCodes(const PdfFontCodes &) = delete;
    PdfFontCodes &operator=(const PdfFontCodes &) = delete;

    struct Glyph {
        size_t offset;    // in the string's bytes
        size_t length;
        QString text;     // what the code stands for; empty when the font does not say
        double width;     // advance in thousandths of the font size
        bool single_byte_space;  // code 32 of a one-byte font, which word spacing widens
    };
    std::vector<Glyph> decode(const std::string &bytes) const;

    // The codes that show `text`, each one the font encodes for that letter and holds a glyph
    // for. A blank that the font cannot show splits the result: one piece per word, for the
    // caller to set apart by moving the pen. None when a letter cannot be shown; `missing`
    // then names it.
    std::optional<std::vector<std::string>> encode(const QString &text, QString *missing = nullptr) const;

private:
    bool has_glyph(uint32_t code) const;
    bool has_width(uint32_t code) const;
    void load_embedded_font() const;

    mutable QPDFObjectHandle font_;  // qpdf reads through non-const handles
    int code_bytes_ = 0;  // 1, 2, or 0 when the codes cannot be read
    std::unordered_map<uint32_t, QString> text_of_code_;
    std::unordered_map<uint32_t, std::string> glyph_name_of_code_;  // simple fonts
    std::unordered_map<char32_t, std::vector<uint32_t>> codes_of_letter_;
    std::unordered_map<uint32_t, double> widths_;
    std::vector<std::pair<QString, double>> byte_glyphs_;  // text and width per code of a one-byte font
    double default_width_ = 0;
    bool widths_listed_ = false;  // simple fonts with /Widths: codes outside it have no width
    bool embedded_ = false;
    bool type3_ = false;
    bool composite_ = false;
    mutable QPDFObjectHandle cid_to_gid_;

    struct Face;
    mutable std::unique_ptr<Face> face_;
    mutable bool face_loaded_ = false;
};

}  // namespace core::documents::writers
