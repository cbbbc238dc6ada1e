/*
 * Checks that between() stays inside its range, includes both ends and reaches each value between
 * them.
 */
#include "fakedata/draw.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

TEST(Draw, BetweenCoversExactlyTheClosedRange) {
    fakedata::Draw draw;
    draw.seed(7);
    const std::pair<std::int64_t, std::int64_t> ranges[] = {{0, 0}, {0, 1}, {-5, 5}, {1, 6}};
    for (const auto &[lo, hi] : ranges) {
        std::set<std::int64_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t n = draw.between(lo, hi);
            ASSERT_GE(n, lo);
            ASSERT_LE(n, hi);
            seen.insert(n);
        }
        // With each draw in range, the count proves full coverage: -5 to 5 must give 11 values.
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), hi - lo + 1);
    }
    // This range has 2^64 values, a count that overflows 64 bits.
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    std::set<std::int64_t> extremes;
    for (int i = 0; i < 8; ++i) extremes.insert(draw.between(min, max));
    EXPECT_GT(extremes.size(), 1u);
}
