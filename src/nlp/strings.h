#pragma once

// spaCy's string IDs: every string attribute (ORTH, NORM, PREFIX, SUFFIX, SHAPE, vector and
// lookup-table keys) is referred to by a 64-bit ID computed from its text.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nlp {

// MurmurHash64A over len bytes (blocks read little-endian).
std::uint64_t murmurhash64a(const void *data, std::size_t len, std::uint64_t seed);

// The ID of a string: 0 for "", the symbol's position for one of spaCy's fixed symbols, else
// MurmurHash64A of the UTF-8 bytes with seed 1.
std::uint64_t string_id(std::string_view utf8);
std::uint64_t string_id(const QString &text);

}  // namespace nlp
