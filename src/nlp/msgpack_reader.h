#pragma once

// A small msgpack reader for spaCy's and thinc's files. Every malformed input (truncation, a
// length that runs past the end, nesting too deep, a reserved byte) raises base::RuntimeError
// naming the source and the byte offset, never reads out of bounds.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace nlp::msgpack {

// A decoded value. Str and Bin bytes point into the buffer that was parsed, which must outlive
// the value.
struct Value {
    enum class Type { Nil, Bool, Int, UInt, Float, Str, Bin, Array, Map };

    Type type = Type::Nil;
    bool boolean = false;
    std::int64_t int_value = 0;    // Int (negative numbers)
    std::uint64_t uint_value = 0;  // UInt (non-negative numbers)
    double float_value = 0;
    std::string_view bytes;                        // Str, Bin
    std::vector<Value> items;                      // Array
    std::vector<std::pair<Value, Value>> entries;  // Map, in file order

    bool is_nil() const { return type == Type::Nil; }
    bool is_integer() const { return type == Type::Int || type == Type::UInt; }
    bool is_text() const { return type == Type::Str || type == Type::Bin; }
    static bool is_text(Type type) { return type == Type::Str || type == Type::Bin; }
    // A map entry whose key is a Str or Bin equal to key; nullptr when absent or not a map.
    const Value *find(std::string_view key) const;
};

class Reader {
public:
    Reader(std::string_view data, QString source);

    // Reads one complete value (of any nesting up to a fixed depth).
    Value read();
    // Streaming reads for large flat structures; each checks the type it expects.
    std::size_t read_map_header();
    std::size_t read_array_header();
    std::uint64_t read_uint();
    std::int64_t read_int();
    // A Str or Bin value, as a view into the data.
    std::string_view read_text();
    // Passes over one complete value without decoding it.
    void skip();
    // The type of the next value, without reading it; an integer is Int or UInt by its marker
    // (read() gives UInt for a non-negative value stored with a signed marker).
    Value::Type peek_type() const;

    bool at_end() const { return pos_ == data_.size(); }
    std::size_t offset() const { return pos_; }
    [[noreturn]] void fail(const QString &what) const;

private:
    Value read_value(int depth);
    void skip_value(int depth);
    std::uint8_t peek_byte() const;
    std::uint64_t read_be(std::size_t bytes);
    std::string_view take(std::size_t n);
    std::size_t checked_count(std::uint64_t count);
    // A map or array header: a fix form (`fix` to `fix` + 15) or a 16- or 32-bit count whose
    // markers are `wide` and `wide` + 1.
    std::size_t read_count_header(std::uint8_t fix, std::uint8_t wide, const char *expected);

    std::string_view data_;
    QString source_;
    std::size_t pos_ = 0;
};

// Parses data holding exactly one value; trailing bytes are an error.
Value parse(std::string_view data, const QString &source);

}  // namespace nlp::msgpack
