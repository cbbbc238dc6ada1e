/*
 * Compares the 128-bit hash of a 64-bit ID with known results.
 */
#include "nlp/murmurhash3.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Values from thinc's NumpyOps.hash on the same IDs and seeds.
TEST(Murmurhash3, MatchesThincRowHashes) {
    struct Case {
        std::uint64_t id;
        std::uint32_t seed;
        std::array<std::uint32_t, 4> words;
    };
    // The four words are compared in order, so swapped halves would fail too. The IDs run from 1
    // up to the largest 64-bit value.
    const Case cases[] = {
        {1, 8, {1161550108u, 2247783286u, 1742325162u, 1224191281u}},
        {8566208034543834098ull, 8, {2653853934u, 3922826080u, 3980780901u, 3736755472u}},
        {14862748245026736845ull, 9, {29377768u, 1710184799u, 4075945974u, 2345604683u}},
        {101, 9, {2748705172u, 3317076553u, 2597740820u, 1458283132u}},
        {18446744073709551615ull, 0, {448458099u, 2699342458u, 1800029871u, 1763775177u}},
    };
    for (const Case &c : cases) EXPECT_EQ(murmurhash3_128_of_id(c.id, c.seed), c.words) << c.id;
}

}  // namespace
}  // namespace nlp
