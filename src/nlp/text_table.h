#pragma once

// A read-only map from texts to 32-bit values whose keys stay where they are: UTF-8 views into a
// buffer the owner keeps (a table file read once), looked up with a QString. Used for word lists
// of a hundred thousand entries, which as QStrings in a QHash take long to build.

#include "nlp/id_table.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace nlp {

class TextTable {
public:
    struct Entry {
        std::string_view utf8;  // valid UTF-8, outliving the table
        std::uint32_t value;
    };

    TextTable() = default;
    // A repeated text takes its last value.
    explicit TextTable(std::vector<Entry> entries);

    // The value of the text that equals `text`, or nullptr.
    const std::uint32_t *find(const QString &text) const;
    bool contains(const QString &text) const { return find(text) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    IdTable by_hash_;  // hash of the text -> index into entries_ (the last with that hash)
    std::vector<Entry> entries_;
    // Entries whose hash a later entry with another text has too (practically never).
    std::vector<std::size_t> collisions_;
};

}  // namespace nlp
