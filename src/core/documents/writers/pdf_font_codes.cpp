/*
 * Translates between the bytes of a PDF text string and letters, in both directions, for one font.
 * The constructor reads the font dictionary into maps from code to letters, width and glyph name,
 * and derives from them the reverse map from letter to codes. decode() only looks things up in
 * these maps, while encode() also asks has_width() and has_glyph() whether a code can really be
 * drawn. The embedded font program is opened with FreeType the first time has_glyph() needs it,
 * and the outcome is kept. One mutex guards the FreeType calls of all fonts, but not the lazy
 * loading itself.
 */
#include "core/documents/writers/pdf_font_codes.h"

#include "core/documents/writers/pdf_glyph_tables.h"

#include <qpdf/Buffer.hh>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace core::documents::writers {

namespace {

// A hostile CMap could ask for millions of codes; no real font maps more than this.
constexpr size_t kMaxMappedCodes = 1u << 17;
// Fonts larger than this are not looked into; their aliases fail rather than take the memory.
constexpr size_t kMaxFontFileBytes = 32u * 1024 * 1024;

bool name_is(QPDFObjectHandle object, const char *name) {
    return object.isName() && object.getName() == name;
}

// The high byte comes first: 00 41 gives "A". A letter beyond the 16-bit range arrives as a
// surrogate pair and is simply appended as two units. An odd last byte is dropped.
QString from_utf16be(const std::string &bytes) {
    QString text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1]))));
    return text;
}

// The first byte is the most significant: 01 2C gives 300. Of more than four bytes only the last
// four count, and an empty string gives 0.
uint32_t code_of(const std::string &bytes) {
    uint32_t code = 0;
    for (const char byte : bytes) code = (code << 8) | uint8_t(byte);
    return code;
}

// Unicode text of a glyph name: the Adobe Glyph List, "uniXXXX", "uXXXX", with a ".suffix"
// dropped and "a_b" ligatures spelt out; empty when unknown.
QString text_of_glyph_name(const std::string &full_name) {
    // A name that begins with the dot, such as ".notdef", becomes empty here and therefore counts
    // as unknown.
    std::string name = full_name.substr(0, full_name.find('.'));
    if (name.empty()) return {};
    if (name.find('_') != std::string::npos) {
        QString text;
        size_t start = 0;
        // For "f_i" the parts are 0 to 1 and 2 to 3, then start is 4 and the loop ends. The
        // comparison includes the end of the name, so a trailing underscore yields an empty part
        // and makes the whole name unknown, as does one unknown part.
        while (start <= name.size()) {
            const size_t end = std::min(name.find('_', start), name.size());
            const QString part = text_of_glyph_name(name.substr(start, end - start));
            if (part.isEmpty()) return {};
            text += part;
            start = end + 1;
        }
        return text;
    }
    const auto names = glyph_names();
    // The binary search needs the table sorted in strcmp order. It returns the first entry not
    // below the name, so equality is still to be checked.
    const auto found = std::lower_bound(names.begin(), names.end(), name, [](const GlyphName &entry, const std::string &key) {
        return std::strcmp(entry.name, key.c_str()) < 0;
    });
    if (found != names.end() && name == found->name) return QString::fromUcs4(&found->unicode, 1);
    // Four digits make one character, six characters at most: "00660069" gives "fi". Surrogate
    // values are refused because they are no characters by themselves.
    const auto hex_text = [](const std::string &digits) -> QString {
        if (digits.empty() || digits.size() % 4 != 0 || digits.size() > 24) return {};
        std::u32string code_points;
        for (size_t i = 0; i < digits.size(); i += 4) {
            bool ok = false;
            const uint value = QString::fromLatin1(digits.substr(i, 4)).toUInt(&ok, 16);
            if (!ok || (value >= 0xD800 && value <= 0xDFFF)) return {};
            code_points.push_back(char32_t(value));
        }
        return QString::fromStdU32String(code_points);
    };
    // The table is asked first, so a listed name that merely begins with "uni" is not mistaken for
    // hexadecimal digits.
    if (name.starts_with("uni")) return hex_text(name.substr(3));
    // One character of four to six digits, which unlike the "uni" form can lie beyond the 16-bit
    // range: "u1F600" is a single code point.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
        bool ok = false;
        const uint value = QString::fromLatin1(name.substr(1)).toUInt(&ok, 16);
        if (ok && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
            const char32_t code_point = value;
            return QString::fromUcs4(&code_point, 1);
        }
    }
    return {};
}

// The tokens of a CMap that a ToUnicode map needs: hex strings, names, brackets, keywords.
struct CMapToken {
    enum Kind { Hex, Open, Close, Word } kind;
    std::string value;  // bytes of a hex string, else the text
};

std::vector<CMapToken> cmap_tokens(const std::string &data) {
    std::vector<CMapToken> tokens;
    size_t i = 0;
    const auto hex_value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (i < data.size()) {
        const char c = data[i];
        if (c == '%') {
            while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
        } else if (c == '<' && i + 1 < data.size() && data[i + 1] != '<') {
            std::string bytes;
            // Digits are paired as they come and other characters between them are skipped; -1
            // means that no first digit is waiting. An odd last digit counts as if a zero
            // followed, so the digits ABC give the bytes AB C0.
            int high = -1;
            for (++i; i < data.size() && data[i] != '>'; ++i) {
                const int digit = hex_value(data[i]);
                if (digit < 0) continue;
                if (high < 0) {
                    high = digit;
                } else {
                    bytes.push_back(char((high << 4) | digit));
                    high = -1;
                }
            }
            if (high >= 0) bytes.push_back(char(high << 4));
            tokens.push_back({CMapToken::Hex, bytes});
            ++i;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c == '[' ? CMapToken::Open : CMapToken::Close, {}});
            ++i;
        } else if (std::isspace(uint8_t(c)) || c == '<' || c == '>' || c == '{' || c == '}' || c == '(' || c == ')') {
            ++i;
        } else {
            const size_t start = i;
            while (i < data.size() && !std::isspace(uint8_t(data[i])) &&
                   std::strchr("[]<>(){}%", data[i]) == nullptr)
                ++i;
            tokens.push_back({CMapToken::Word, data.substr(start, i - start)});
        }
    }
    return tokens;
}

// The letters of the codes that a ToUnicode CMap lists.
void read_to_unicode(QPDFObjectHandle stream, std::unordered_map<uint32_t, QString> &text_of_code) {
    const std::shared_ptr<Buffer> buffer = stream.getStreamData(qpdf_dl_generalized);
    const std::string data(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
    const std::vector<CMapToken> tokens = cmap_tokens(data);
    // A later entry overwrites an earlier one, which lets this map correct what the constructor
    // derived from glyph names. Once the limit is reached nothing is added or changed.
    const auto add = [&](uint32_t code, const QString &text) {
        if (text_of_code.size() < kMaxMappedCodes) text_of_code[code] = text;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != CMapToken::Word) continue;
        if (tokens[i].value == "beginbfchar") {
            // Pairs of source code and destination, until a token that is not a hex string,
            // normally "endbfchar". A destination may also be a glyph name instead of UTF-16 text.
            for (++i; i + 1 < tokens.size() && tokens[i].kind == CMapToken::Hex; i += 2) {
                if (tokens[i + 1].kind == CMapToken::Hex)
                    add(code_of(tokens[i].value), from_utf16be(tokens[i + 1].value));
                else if (tokens[i + 1].kind == CMapToken::Word && tokens[i + 1].value.starts_with('/'))
                    add(code_of(tokens[i].value), text_of_glyph_name(tokens[i + 1].value.substr(1)));
            }
            // Steps back because the outer loop advances again, so that the token that ended the
            // list is looked at too.
            --i;
        } else if (tokens[i].value == "beginbfrange") {
            for (++i; i + 2 < tokens.size() && tokens[i].kind == CMapToken::Hex &&
                      tokens[i + 1].kind == CMapToken::Hex;) {
                const uint32_t low = code_of(tokens[i].value);
                // The range is cut to the limit, so that a single entry with a huge upper end
                // cannot keep the loop busy.
                const uint32_t high = std::min(code_of(tokens[i + 1].value), low + uint32_t(kMaxMappedCodes));
                if (tokens[i + 2].kind == CMapToken::Hex) {
                    QString text = from_utf16be(tokens[i + 2].value);
                    // One text serves the whole range, its last unit growing by one with each
                    // code: for 3 to 5 with "A", code 3 is "A", 4 is "B" and 5 is "C".
                    for (uint32_t code = low; code <= high && !text.isEmpty(); ++code) {
                        add(code, text);
                        text.back() = QChar(char16_t(text.back().unicode() + 1));
                    }
                    i += 3;
                } else if (tokens[i + 2].kind == CMapToken::Open) {
                    uint32_t code = low;
                    // Here the array gives each code a text of its own. Strings beyond the upper
                    // end are read past without being stored, so that the next range starts at the
                    // right token.
                    for (i += 3; i < tokens.size() && tokens[i].kind == CMapToken::Hex; ++i)
                        if (code <= high) add(code++, from_utf16be(tokens[i].value));
                    if (i < tokens.size() && tokens[i].kind == CMapToken::Close) ++i;
                } else {
                    break;
                }
            }
            --i;
        }
    }
}

// Answers a table of 256 glyph names indexed by code, with an empty name for an unused code, or
// null when the object is not one of these three names.
const char *const *base_encoding(QPDFObjectHandle name) {
    if (name_is(name, "/WinAnsiEncoding")) return win_ansi_encoding().data();
    if (name_is(name, "/MacRomanEncoding")) return mac_roman_encoding().data();
    if (name_is(name, "/StandardEncoding")) return standard_encoding().data();
    return nullptr;
}

// Created on first use and shared by all fonts. Null when FreeType cannot start, which
// load_embedded_font() treats like a font that cannot be opened. Call it with freetype_mutex()
// held.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) created = nullptr;
        return created;
    }();
    return library;
}

// One lock for all faces, because opening and closing a face changes the library object they
// share.
std::mutex &freetype_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

struct PdfFontCodes::Face {
    std::string data;  // FreeType reads the font from here while the face lives
    std::string cid_to_gid;  // two bytes per code, when the font maps its codes
    FT_Face face = nullptr;
    // The body runs before the members are destroyed, so the font's bytes still exist while
    // FreeType closes the face. It takes the mutex, which is not recursive, so an open face must
    // not be destroyed by a thread that holds it.
    ~Face() {
        if (face != nullptr) {
            const std::lock_guard lock(freetype_mutex());
            FT_Done_Face(face);
        }
    }
};

// The order of the steps matters: letters from glyph names come before /ToUnicode, which overrides
// them, and the reverse map and the byte table are built last from the finished maps.
PdfFontCodes::PdfFontCodes(QPDFObjectHandle font) : font_(font) {
    if (!font.isDictionary()) return;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (name_is(subtype, "/Type0")) {
        composite_ = true;
        QPDFObjectHandle encoding = font.getKey("/Encoding");
        // With the identity encodings a code is two bytes and equals the CID, so /W and
        // /CIDToGIDMap can be indexed by the code directly. For other encodings the constructor
        // stops before it sets a code length.
        if (!name_is(encoding, "/Identity-H") && !name_is(encoding, "/Identity-V")) return;
        code_bytes_ = 2;
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        QPDFObjectHandle cid_font = descendants.isArray() && descendants.getArrayNItems() > 0
                                        ? descendants.getArrayItem(0)
                                        : QPDFObjectHandle::newNull();
        if (cid_font.isDictionary()) {
            descriptor = cid_font.getKey("/FontDescriptor");
            cid_to_gid_ = cid_font.getKey("/CIDToGIDMap");
            QPDFObjectHandle default_width = cid_font.getKey("/DW");
            // 1000 is the width that PDF prescribes when /DW is absent.
            default_width_ = default_width.isNumber() ? default_width.getNumericValue() : 1000;
            QPDFObjectHandle widths = cid_font.getKey("/W");
            if (widths.isArray()) {
                auto items = widths.getArrayAsVector();
                // The array mixes two forms, a first code with a list of widths and a first and
                // last code with one width. 10 [500 600] 20 22 700 gives 500 to code 10, 600 to 11
                // and 700 to 20, 21 and 22. An entry of neither form ends the reading, and the
                // widths before it stay.
                for (size_t i = 0; i + 1 < items.size() && widths_.size() < kMaxMappedCodes;) {
                    if (!items[i].isInteger()) break;
                    const long long first = items[i].getIntValue();
                    if (items[i + 1].isArray()) {
                        long long code = first;
                        for (auto &width : items[i + 1].getArrayAsVector())
                            if (width.isNumber()) widths_[uint32_t(code++)] = width.getNumericValue();
                        i += 2;
                    } else if (i + 2 < items.size() && items[i + 1].isInteger() && items[i + 2].isNumber()) {
                        const long long last = std::min(items[i + 1].getIntValue(), first + (long long)kMaxMappedCodes);
                        for (long long code = first; code <= last; ++code)
                            widths_[uint32_t(code)] = items[i + 2].getNumericValue();
                        i += 3;
                    } else {
                        break;
                    }
                }
            }
        }
        // The only source of letters for a composite font. Without it the codes decode to empty
        // text and encode() finds no code for a letter.
        QPDFObjectHandle to_unicode = font.getKey("/ToUnicode");
        if (to_unicode.isStream()) read_to_unicode(to_unicode, text_of_code_);
    } else {
        code_bytes_ = 1;
        type3_ = name_is(subtype, "/Type3");
        QPDFObjectHandle encoding = font.getKey("/Encoding");
        const char *const *base = base_encoding(encoding);
        QPDFObjectHandle differences;
        if (encoding.isDictionary()) {
            base = base_encoding(encoding.getKey("/BaseEncoding"));
            differences = encoding.getKey("/Differences");
        }
        QPDFObjectHandle flags = descriptor.isDictionary() ? descriptor.getKey("/Flags") : QPDFObjectHandle();
        // In the descriptor's flags, 4 marks a symbolic font and 32 a nonsymbolic one; a font with
        // both bits is taken as nonsymbolic. A symbolic font that names no base encoding gets no
        // standard names, because its codes mean what the font program says.
        const bool symbolic = flags.isInteger() && (flags.getIntValue() & 4) != 0 &&
                              (flags.getIntValue() & 32) == 0;
        if (base == nullptr && !symbolic && !type3_) base = standard_encoding().data();
        if (base != nullptr)
            for (uint32_t code = 0; code < 256; ++code)
                if (*base[code] != '\0') glyph_name_of_code_[code] = base[code];
        if (differences.isArray()) {
            uint32_t code = 0;
            // A number sets the code, and the names after it take consecutive codes: 96 /grave /a
            // gives 96 and 97. A number above 255 becomes 256, so the names after it are ignored
            // until the next number.
            for (auto &item : differences.getArrayAsVector()) {
                if (item.isInteger()) {
                    code = uint32_t(std::clamp<long long>(item.getIntValue(), 0, 256));
                } else if (item.isName() && code < 256) {
                    glyph_name_of_code_[code++] = item.getName().substr(1);
                }
            }
        }
        for (const auto &[code, name] : glyph_name_of_code_) {
            const QString text = text_of_glyph_name(name);
            if (!text.isEmpty()) text_of_code_[code] = text;
        }
        QPDFObjectHandle to_unicode = font.getKey("/ToUnicode");
        if (to_unicode.isStream()) read_to_unicode(to_unicode, text_of_code_);
        QPDFObjectHandle first_char = font.getKey("/FirstChar");
        QPDFObjectHandle widths = font.getKey("/Widths");
        if (first_char.isInteger() && widths.isArray()) {
            // From now on has_width() refuses a code that the list leaves out or gives zero.
            widths_listed_ = true;
            long long code = first_char.getIntValue();
            for (auto &width : widths.getArrayAsVector()) {
                // A code outside one byte is not stored but still counted, so the widths after it
                // keep their places.
                if (code >= 0 && code < 256 && width.isNumber()) widths_[uint32_t(code)] = width.getNumericValue();
                ++code;
            }
            QPDFObjectHandle missing = descriptor.isDictionary() ? descriptor.getKey("/MissingWidth") : QPDFObjectHandle();
            default_width_ = missing.isNumber() ? missing.getNumericValue() : 0;
        } else {
            // A standard font without widths: the viewer takes its own; half an em is near
            // enough to tell a blank between words.
            default_width_ = 500;
        }
        if (type3_) {
            // Type 3 glyphs are in glyph space, usually a thousandth of text space already.
            QPDFObjectHandle matrix = font.getKey("/FontMatrix");
            if (matrix.isArray() && matrix.getArrayNItems() == 6 && matrix.getArrayItem(0).isNumber()) {
                // Brings the widths to thousandths of text space like those of other fonts: a
                // matrix entry of 0.001 leaves them alone, while 0.01 turns a width of 50 into
                // 500.
                const double scale = matrix.getArrayItem(0).getNumericValue() * 1000;
                for (auto &[code, width] : widths_) width *= scale;
            }
        }
    }
    if (descriptor.isDictionary())
        embedded_ = descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3");
    // Only codes that stand for exactly one letter can be used to write. A ligature code such as
    // "fi" is read by decode() but never chosen by encode().
    for (const auto &[code, text] : text_of_code_) {
        const std::u32string letters = text.toStdU32String();
        if (letters.size() == 1) codes_of_letter_[letters[0]].push_back(code);
    }
    // The codes come out of an unordered map, so sorting makes encode() try the lowest code first
    // and give the same bytes on each run.
    for (auto &[letter, codes] : codes_of_letter_) std::sort(codes.begin(), codes.end());
    if (code_bytes_ == 1) {
        // A table for all 256 codes spares decode() two map lookups per byte. It is a copy, so it
        // has to be filled after the widths are scaled and /ToUnicode is read.
        byte_glyphs_.resize(256);
        for (uint32_t code = 0; code < 256; ++code) {
            const auto text = text_of_code_.find(code);
            const auto width = widths_.find(code);
            byte_glyphs_[code] = {text == text_of_code_.end() ? QString() : text->second,
                                  width == widths_.end() ? default_width_ : width->second};
        }
    }
}

// Defined here because Face is complete only in this file, and destroying the pointer to it needs
// the full type.
PdfFontCodes::~PdfFontCodes() = default;

// The glyphs come in the order of the bytes, each with its offset and length in the string. A code
// without known letters still yields a glyph, with empty text and its width, so that positions add
// up. Without a code length the result is empty.
std::vector<PdfFontCodes::Glyph> PdfFontCodes::decode(const std::string &bytes) const {
    std::vector<Glyph> glyphs;
    if (code_bytes_ == 0) return glyphs;
    glyphs.reserve(bytes.size() / size_t(code_bytes_));
    if (code_bytes_ == 1) {
        for (size_t offset = 0; offset < bytes.size(); ++offset) {
            const auto &[text, width] = byte_glyphs_[uint8_t(bytes[offset])];
            // The last value marks the one-byte code 32, the only one to which PDF applies word
            // spacing; two-byte glyphs therefore pass false.
            glyphs.push_back(Glyph{offset, 1, text, width, bytes[offset] == ' '});
        }
        return glyphs;
    }
    // Only whole codes are read: five bytes give glyphs at 0 and 2, and the last byte is left out.
    for (size_t offset = 0; offset + size_t(code_bytes_) <= bytes.size(); offset += size_t(code_bytes_)) {
        const uint32_t code = code_of(bytes.substr(offset, size_t(code_bytes_)));
        const auto text = text_of_code_.find(code);
        const auto width = widths_.find(code);
        glyphs.push_back(Glyph{offset, size_t(code_bytes_), text == text_of_code_.end() ? QString() : text->second,
                               width == widths_.end() ? default_width_ : width->second, false});
    }
    return glyphs;
}

// A font that lists its widths often lists only the codes it uses. A letter of width zero would be
// overprinted by the next one, so such a code counts as unusable.
bool PdfFontCodes::has_width(uint32_t code) const {
    if (!widths_listed_) return true;
    const auto width = widths_.find(code);
    return width != widths_.end() && width->second > 0;
}

void PdfFontCodes::load_embedded_font() const {
    // Set before anything can fail, so that a font that cannot be opened is not tried again. face_
    // then stays null, and has_glyph() answers false.
    face_loaded_ = true;
    QPDFObjectHandle descriptor = font_.getKey("/FontDescriptor");
    if (composite_) {
        QPDFObjectHandle descendants = font_.getKey("/DescendantFonts");
        if (descendants.isArray() && descendants.getArrayNItems() > 0)
            descriptor = descendants.getArrayItem(0).getKey("/FontDescriptor");
    }
    if (!descriptor.isDictionary()) return;
    QPDFObjectHandle file;
    for (const char *key : {"/FontFile", "/FontFile2", "/FontFile3"})
        if (descriptor.getKey(key).isStream()) file = descriptor.getKey(key);
    if (!file.isStream()) return;
    QPDFObjectHandle length = file.getDict().getKey("/Length");
    // This is the stored size, which is checked before decoding. The decoded size is checked again
    // below, since a small compressed stream can expand far beyond it.
    if (length.isInteger() && size_t(length.getIntValue()) > kMaxFontFileBytes) return;
    auto face = std::make_unique<Face>();
    try {
        const std::shared_ptr<Buffer> buffer = file.getStreamData(qpdf_dl_generalized);
        if (buffer->getSize() > kMaxFontFileBytes) return;
        face->data.assign(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
        if (cid_to_gid_.isStream()) {
            const std::shared_ptr<Buffer> map = cid_to_gid_.getStreamData(qpdf_dl_generalized);
            // Two bytes per code. A larger map is left out, and has_glyph() then finds no entry in
            // it for a code.
            if (map->getSize() <= 2 * kMaxMappedCodes)
                face->cid_to_gid.assign(reinterpret_cast<const char *>(map->getBuffer()), map->getSize());
        }
    } catch (const std::exception &) {
        return;  // an undecodable font file shows no alias
    }
    const std::lock_guard lock(freetype_mutex());
    if (freetype() == nullptr ||
        FT_New_Memory_Face(freetype(), reinterpret_cast<const FT_Byte *>(face->data.data()),
                           FT_Long(face->data.size()), 0, &face->face) != 0) {
        // Leaves the destructor nothing to close, since no face was opened.
        face->face = nullptr;
        return;
    }
    // Only the pointer moves. The Face stays where it is on the heap, so the address of the font's
    // bytes that FreeType holds remains valid.
    face_ = std::move(face);
}

// Tells whether drawing the code would show a real glyph, going by what the kind of font offers:
// drawing procedures for Type 3, glyph numbers for composite fonts, names and character maps for
// the rest. Embedded fonts are often subsets, so a letter that the encoding knows may have no
// shape in the file.
bool PdfFontCodes::has_glyph(uint32_t code) const {
    if (type3_) {
        const auto name = glyph_name_of_code_.find(code);
        QPDFObjectHandle procs = font_.getKey("/CharProcs");
        return name != glyph_name_of_code_.end() && procs.isDictionary() && procs.hasKey("/" + name->second);
    }
    if (!embedded_) return true;  // the viewer draws a standard font of its own
    if (!face_loaded_) load_embedded_font();
    if (face_ == nullptr) return false;
    FT_Face face = face_->face;
    const std::lock_guard lock(freetype_mutex());
    if (composite_) {
        uint32_t gid = code;
        if (cid_to_gid_.isStream()) {
            const std::string &map = face_->cid_to_gid;
            // Code 3 is read from bytes 6 and 7, so a map of fewer than eight bytes has no entry
            // for it.
            if (size_t(code) * 2 + 1 >= map.size()) return false;
            gid = (uint32_t(uint8_t(map[code * 2])) << 8) | uint8_t(map[code * 2 + 1]);
        }
        // A CID-keyed font without a map: the listing of the font's codes is all there is.
        if ((face->face_flags & FT_FACE_FLAG_CID_KEYED) != 0) return text_of_code_.count(code) != 0;
        // Glyph 0 is the font's sign for a missing character, so it does not count as a glyph.
        return gid != 0 && FT_Long(gid) < face->num_glyphs;
    }
    const auto name = glyph_name_of_code_.find(code);
    // FreeType answers 0 for an unknown name. The code then still has a chance through the
    // character maps below.
    if (name != glyph_name_of_code_.end() && FT_HAS_GLYPH_NAMES(face) &&
        FT_Get_Name_Index(face, const_cast<FT_String *>(name->second.c_str())) != 0)
        return true;
    const auto text = text_of_code_.find(code);
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap charmap = face->charmaps[i];
        // Selecting a map changes the face itself, which is one reason why the mutex stays held
        // through this loop.
        if (FT_Set_Charmap(face, charmap) != 0) continue;
        std::vector<FT_ULong> keys;
        if (charmap->encoding == FT_ENCODING_UNICODE) {
            // A Unicode map is asked for the letter and not for the code, so a code with no
            // letter, or with several, has no key here.
            if (text != text_of_code_.end() && text->second.size() == 1) keys.push_back(text->second[0].unicode());
        } else if (charmap->platform_id == 3 && charmap->encoding_id == 0) {
            // A Microsoft symbol map usually places its codes from 0xF000 on, so code 0x41 is
            // looked for at 0xF041 first and then at 0x41.
            keys = {0xF000 + code, code};
        } else {
            keys = {code};
        }
        for (const FT_ULong key : keys)
            if (FT_Get_Char_Index(face, key) != 0) return true;
    }
    return false;
}

// Answers the bytes that show the text, or nothing at the first letter that cannot be shown, which
// goes to missing when the caller passes one. A break between two pieces stands for a blank that
// the font lacks: "Al B" then gives the codes of "Al" and of "B". An empty text gives one empty
// piece, and a leading blank of this kind makes the first piece empty.
std::optional<std::vector<std::string>> PdfFontCodes::encode(const QString &text, QString *missing) const {
    std::vector<std::string> pieces(1);
    for (const char32_t letter : text.toStdU32String()) {
        const auto codes = codes_of_letter_.find(letter);
        bool shown = false;
        if (code_bytes_ != 0 && codes != codes_of_letter_.end()) {
            for (const uint32_t code : codes->second) {
                // Several codes can stand for the same letter. The first that has both a width and
                // a glyph is taken, and the others are not tried.
                if (!has_width(code) || !has_glyph(code)) continue;
                // High byte first, the order in which decode() reads the code back.
                if (code_bytes_ == 2) pieces.back().push_back(char(code >> 8));
                pieces.back().push_back(char(code & 0xFF));
                shown = true;
                break;
            }
        }
        if (shown) continue;
        // Reached only when no code of the font shows the blank; a usable one has been written
        // like a letter above.
        if (letter == U' ') {
            pieces.emplace_back();
            continue;
        }
        if (missing != nullptr) *missing = QString::fromUcs4(&letter, 1);
        return std::nullopt;
    }
    return pieces;
}

}  // namespace core::documents::writers
