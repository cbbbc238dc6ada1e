/*
 * Draws all values from one process-wide engine, seeded from the system's random source on first
 * use; seed() restarts its sequence.
 */
#include "base/random.h"

#include <QRandomGenerator>

namespace base::random {

std::mt19937_64 &generator() {
    static std::mt19937_64 engine(QRandomGenerator::system()->generate64());
    return engine;
}

void seed(std::uint64_t value) { generator().seed(value); }

// Requires a <= b, as the standard distribution does.
std::int64_t randint(std::int64_t a, std::int64_t b) {
    return std::uniform_int_distribution<std::int64_t>(a, b)(generator());
}

double uniform01() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator()); }

const QString &choice(const QStringList &items) {
    // The list must not be empty: an index is drawn from 0 to size - 1.
    Q_ASSERT(!items.isEmpty());
    return items.at(qsizetype(randint(0, items.size() - 1)));
}

}  // namespace base::random
