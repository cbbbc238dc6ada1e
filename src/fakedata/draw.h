#pragma once

// The random draws of one generator, over its own engine so that seeding one generator never
// disturbs another or the process-wide one.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <string_view>

namespace fakedata {

class Draw {
public:
    // Seeded from the operating system's random source.
    Draw();
    void seed(std::uint64_t value);

    // A uniform integer with lo <= n <= hi.
    std::int64_t between(std::int64_t lo, std::int64_t hi);
    QChar digit(int lo = 0, int hi = 9);
    QString digits(int count);
    // One code point of a non-empty set.
    char32_t letter(std::u32string_view letters);
    // One element of a non-empty list.
    const QString &pick(const QStringList &items);

private:
    std::mt19937_64 engine_;
};

}  // namespace fakedata
