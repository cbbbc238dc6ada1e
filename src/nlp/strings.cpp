/*
 * Maps a string to its 64-bit ID: the fixed symbols are looked up first, and a string not among
 * them is hashed. QString input is converted to UTF-8 and takes the same path, so both overloads
 * agree on a text. The symbol map is built at the first lookup and shared from then on.
 */
#include "nlp/strings.h"

#include "nlp/symbol_table.h"

#include <unordered_map>

namespace nlp {

namespace {

// Built byte by byte, so p may be unaligned and the result does not depend on the machine's byte
// order.
std::uint64_t read_le64(const unsigned char *p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

const std::unordered_map<std::string_view, std::uint64_t> &symbol_ids() {
    static const auto ids = [] {
        std::unordered_map<std::string_view, std::uint64_t> map;
        const auto &names = symbol_names();
        for (std::size_t i = 0; i < names.size(); ++i) map.emplace(names[i], i);
        return map;
    }();
    return ids;
}

}  // namespace

std::uint64_t murmurhash64a(const void *data, std::size_t len, std::uint64_t seed) {
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
    constexpr int r = 47;
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::uint64_t h = seed ^ (len * m);

    const std::size_t blocks = len / 8;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t k = read_le64(bytes + 8 * i);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    const unsigned char *tail = bytes + 8 * blocks;
    const std::size_t rest = len & 7;
    if (rest != 0) {
        // A tail of 3 bytes goes in at shifts 16, 8 and 0, the same little-endian order as in the
        // full blocks.
        for (std::size_t i = rest; i-- > 0;) h ^= std::uint64_t(tail[i]) << (8 * i);
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

std::uint64_t string_id(std::string_view utf8) {
    const auto &symbols = symbol_ids();
    if (auto it = symbols.find(utf8); it != symbols.end()) return it->second;
    return murmurhash64a(utf8.data(), utf8.size(), 1);
}

std::uint64_t string_id(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return string_id(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

}  // namespace nlp
