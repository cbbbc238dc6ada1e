#pragma once

// A read-only map from 64-bit keys (string IDs, or other hashes) to 32-bit values, in one
// open-addressing array: built once at load from counts the file declares, it costs no
// allocation per entry, unlike a node-based map of hundreds of thousands of words.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nlp {

class IdTable {
public:
    // Values must be below this; it marks a free slot.
    static constexpr std::uint32_t kMaxValue = 0xfffffffe;
    using Entry = std::pair<std::uint64_t, std::uint32_t>;

    // expected: the number of keys to come (more may be inserted; the table then grows).
    explicit IdTable(std::size_t expected = 0);
    // All the entries at once, in order: far faster for large tables, whose slots are fetched
    // from memory ahead of use.
    explicit IdTable(const std::vector<Entry> &entries);

    // A repeated key takes the new value, as reading a map into a dict does.
    void insert(std::uint64_t key, std::uint32_t value);
    const std::uint32_t *find(std::uint64_t key) const;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = kMaxValue + 1;  // free
    };
    void allocate(std::size_t capacity);
    std::size_t slot_of(std::uint64_t key) const;
    void place(std::uint64_t key, std::uint32_t value);

    std::vector<Slot> slots_;
    unsigned shift_ = 64;
    std::size_t size_ = 0;
};

}  // namespace nlp
