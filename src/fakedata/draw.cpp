#include "fakedata/draw.h"

#include <QRandomGenerator>

namespace fakedata {

Draw::Draw() : engine_(QRandomGenerator::system()->generate64()) {}

void Draw::seed(std::uint64_t value) { engine_.seed(value); }

// Rejection sampling on the engine's raw output rather than std::uniform_int_distribution, whose
// algorithm differs between standard libraries: a seed gives the same values everywhere.
std::int64_t Draw::between(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t range = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    if (range == 0) return static_cast<std::int64_t>(engine_());  // the whole 64-bit range
    const std::uint64_t threshold = (0 - range) % range;          // 2^64 mod range
    std::uint64_t value = engine_();
    while (value < threshold) value = engine_();
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + value % range);
}

QChar Draw::digit(int lo, int hi) { return QChar(u'0' + static_cast<char16_t>(between(lo, hi))); }

QString Draw::digits(int count) {
    QString result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) result += digit();
    return result;
}

char32_t Draw::letter(std::u32string_view letters) {
    return letters[static_cast<std::size_t>(
        between(0, static_cast<std::int64_t>(letters.size()) - 1))];
}

const QString &Draw::pick(const QStringList &items) {
    return items.at(between(0, items.size() - 1));
}

}  // namespace fakedata
