#include "fakedata/draw.h"

#include <QRandomGenerator>

namespace fakedata {

Draw::Draw() : engine_(QRandomGenerator::system()->generate64()) {}

void Draw::seed(std::uint64_t value) { engine_.seed(value); }

std::int64_t Draw::between(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_);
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
