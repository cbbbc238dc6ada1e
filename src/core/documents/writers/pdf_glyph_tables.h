#pragma once

#include <array>
#include <span>

namespace core::documents::writers {

// A glyph name of the Adobe Glyph List and the letter it stands for.
struct GlyphName {
    const char *name;
    char32_t unicode;
};

// The Latin, Greek, Cyrillic and punctuation glyph names, sorted by name.
std::span<const GlyphName> glyph_names();

// The base encodings of simple fonts: the glyph name of each code, empty where none.
const std::array<const char *, 256> &standard_encoding();
const std::array<const char *, 256> &win_ansi_encoding();
const std::array<const char *, 256> &mac_roman_encoding();

}  // namespace core::documents::writers
