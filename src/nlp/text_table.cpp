#include "nlp/text_table.h"

#include "nlp/strings.h"

namespace nlp {

namespace {

std::uint64_t hash_of(std::string_view utf8) {
    return murmurhash64a(utf8.data(), utf8.size(), 1);
}

}  // namespace

TextTable::TextTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
    std::vector<IdTable::Entry> hashes(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        hashes[i] = {hash_of(entries_[i].utf8), std::uint32_t(i)};
    by_hash_ = IdTable(hashes);
    // An entry the table does not point to was repeated (and is superseded) or collides.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::uint32_t last = *by_hash_.find(hashes[i].first);
        if (last != i && entries_[last].utf8 != entries_[i].utf8) collisions_.push_back(i);
    }
}

const std::uint32_t *TextTable::find(const QString &text) const {
    // Keys are valid UTF-8, so a text with a lone surrogate equals none of them (its UTF-8 form
    // would carry a replacement character instead).
    if (!text.isValidUtf16()) return nullptr;
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), std::size_t(utf8.size()));
    const std::uint32_t *index = by_hash_.find(hash_of(bytes));
    if (index == nullptr) return nullptr;
    if (entries_[*index].utf8 == bytes) return &entries_[*index].value;
    for (auto it = collisions_.rbegin(); it != collisions_.rend(); ++it)
        if (entries_[*it].utf8 == bytes) return &entries_[*it].value;
    return nullptr;
}

}  // namespace nlp
