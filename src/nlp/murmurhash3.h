#pragma once

// thinc's row hashing for HashEmbed: MurmurHash3 x64_128 over the 8 little-endian bytes of a
// 64-bit ID, returned as four 32-bit words (low and high half of each 64-bit output).

#include <array>
#include <cstdint>

namespace nlp {

std::array<std::uint32_t, 4> murmurhash3_128_of_id(std::uint64_t id, std::uint32_t seed);

}  // namespace nlp
