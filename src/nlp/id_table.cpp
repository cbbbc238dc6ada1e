#include "nlp/id_table.h"

#include <algorithm>
#include <bit>

namespace nlp {

namespace {

constexpr std::uint32_t kFree = IdTable::kMaxValue + 1;

// At most half full, so that probe runs stay short.
std::size_t capacity_for(std::size_t count) {
    return std::bit_ceil(std::max<std::size_t>(16, 2 * count));
}

}  // namespace

IdTable::IdTable(std::size_t expected) { allocate(capacity_for(expected)); }

IdTable::IdTable(const std::vector<Entry> &entries) {
    allocate(capacity_for(entries.size()));
    // Random slots of a table larger than the caches: fetch a few entries ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size())
            __builtin_prefetch(&slots_[slot_of(entries[i + kAhead].first)], 1);
        place(entries[i].first, entries[i].second);
    }
}

void IdTable::allocate(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    shift_ = 64 - unsigned(std::countr_zero(capacity));
    size_ = 0;
}

// Fibonacci hashing: keys that are small numbers (spaCy's fixed symbols) spread as well as
// hashes do.
std::size_t IdTable::slot_of(std::uint64_t key) const {
    return std::size_t((key * 0x9e3779b97f4a7c15ULL) >> shift_);
}

void IdTable::place(std::uint64_t key, std::uint32_t value) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = slot_of(key);
    while (slots_[slot].value != kFree && slots_[slot].key != key) slot = (slot + 1) & mask;
    size_ += slots_[slot].value == kFree;
    slots_[slot] = {key, value};
}

void IdTable::insert(std::uint64_t key, std::uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) {
        const std::vector<Slot> old = std::move(slots_);
        allocate(2 * old.size());
        for (const Slot &slot : old)
            if (slot.value != kFree) place(slot.key, slot.value);
    }
    place(key, value);
}

const std::uint32_t *IdTable::find(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slot_of(key); slots_[slot].value != kFree; slot = (slot + 1) & mask)
        if (slots_[slot].key == key) return &slots_[slot].value;
    return nullptr;
}

}  // namespace nlp
