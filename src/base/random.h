#pragma once

// One seedable process-wide generator, so seeded runs (tests, reproducible aliases) repeat.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace base::random {

std::mt19937_64 &generator();
void seed(std::uint64_t value);
// Python's random.randint: a <= n <= b.
std::int64_t randint(std::int64_t a, std::int64_t b);
// Python's random.random: [0, 1).
double uniform01();
// One element of a non-empty list.
const QString &choice(const QStringList &items);

}  // namespace base::random
