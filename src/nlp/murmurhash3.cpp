/*
 * Hashes a 64-bit ID and a seed into 128 bits with wrapping 64-bit arithmetic. The seed starts
 * both halves, the ID enters the first, and the additions around fmix64 carry it into the second.
 */
#include "nlp/murmurhash3.h"

namespace nlp {

namespace {

// Valid for r from 1 to 63; r = 0 would shift by 64, which is undefined.
constexpr std::uint64_t rotl64(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

constexpr std::uint64_t fmix64(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

}  // namespace

std::array<std::uint32_t, 4> murmurhash3_128_of_id(std::uint64_t id, std::uint32_t seed) {
    constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
    constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;
    constexpr std::uint64_t length = 8;
    std::uint64_t h1 = seed;
    std::uint64_t h2 = seed;
    // Eight bytes are no full 16-byte block: only the tail step for k1 applies.
    std::uint64_t k1 = id;
    k1 *= c1;
    k1 = rotl64(k1, 31);
    k1 *= c2;
    h1 ^= k1;

    h1 ^= length;
    h2 ^= length;
    // The order matters: h2 adds the h1 that was just updated.
    h1 += h2;
    h2 += h1;
    h1 = fmix64(h1);
    h2 = fmix64(h2);
    h1 += h2;
    h2 += h1;
    return {static_cast<std::uint32_t>(h1), static_cast<std::uint32_t>(h1 >> 32),
            static_cast<std::uint32_t>(h2), static_cast<std::uint32_t>(h2 >> 32)};
}

}  // namespace nlp
