/*
 * Decodes msgpack through one cursor, pos_, that moves forward over a borrowed buffer. Each read
 * looks at the marker byte without consuming it, picks a form from its range, then steps past it
 * and takes the payload. Payload bytes go through take() and wide lengths through checked_count(),
 * which together keep the cursor inside the data. Callers can build a whole Value tree with
 * read(), or walk the buffer with the header, number and text readers and skip what they don't
 * need.
 */
#include "nlp/msgpack_reader.h"

#include "base/errors.h"

#include <cstring>
#include <limits>

namespace nlp::msgpack {

namespace {

// Deeper nesting than any spaCy file uses; the limit keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 64;

}  // namespace

// Scans the entries in file order, so the first of several equal keys wins. The returned pointer
// refers into this value's entries and is valid only while they stay unchanged.
const Value *Value::find(std::string_view key) const {
    if (type != Type::Map) return nullptr;
    for (const auto &[k, v] : entries) {
        if (k.is_text() && k.bytes == key) return &v;
    }
    return nullptr;
}

Reader::Reader(std::string_view data, QString source) : data_(data), source_(std::move(source)) {}

void Reader::fail(const QString &what) const {
    throw base::RuntimeError(
        QStringLiteral("%1: invalid msgpack data at byte %2: %3").arg(source_).arg(pos_).arg(what));
}

std::uint8_t Reader::peek_byte() const {
    if (pos_ >= data_.size()) fail(QStringLiteral("unexpected end of data"));
    return static_cast<std::uint8_t>(data_[pos_]);
}

std::string_view Reader::take(std::size_t n) {
    // Compares with the bytes left instead of adding n to pos_, which could wrap around for a huge
    // n. The subtraction can't underflow because pos_ never passes the end.
    if (n > data_.size() - pos_) fail(QStringLiteral("unexpected end of data"));
    std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
}

std::uint64_t Reader::read_be(std::size_t bytes) {
    std::string_view raw = take(bytes);
    std::uint64_t value = 0;
    // The most significant byte comes first: 0x01 0x02 gives 1 * 256 + 2 = 258. Without the cast,
    // a char of 0x80 or above could be sign-extended and overwrite the higher bits.
    for (char c : raw) value = (value << 8) | static_cast<std::uint8_t>(c);
    return value;
}

std::size_t Reader::checked_count(std::uint64_t count) {
    // Every element takes at least one byte, so a larger count cannot be satisfied.
    if (count > data_.size() - pos_) fail(QStringLiteral("length %1 runs past the end").arg(count));
    // The check above also makes this narrowing lossless, since the count is now no larger than
    // the buffer.
    return static_cast<std::size_t>(count);
}

std::size_t Reader::read_count_header(std::uint8_t fix, std::uint8_t wide, const char *expected) {
    const std::uint8_t b = peek_byte();
    // The fix form holds the count in its low four bits, so 0x83 is a map of 3 entries. It skips
    // checked_count(), as it can't ask for more than 15; a short buffer fails when the elements
    // are read.
    if (b >= fix && b <= fix + 0x0f) {
        ++pos_;
        return b & 0x0f;
    }
    if (b == wide || b == wide + 1) {
        ++pos_;
        return checked_count(read_be(b == wide ? 2 : 4));
    }
    fail(QStringLiteral("expected %1").arg(QLatin1String(expected)));
}

std::size_t Reader::read_map_header() { return read_count_header(0x80, 0xde, "a map"); }

std::size_t Reader::read_array_header() { return read_count_header(0x90, 0xdc, "an array"); }

std::uint64_t Reader::read_uint() {
    std::uint8_t b = peek_byte();
    if (b <= 0x7f) {
        ++pos_;
        return b;
    }
    if (b >= 0xcc && b <= 0xcf) {
        ++pos_;
        // The marker's distance from 0xcc is the power of two of the size: 0xcc to 0xcf take 1, 2,
        // 4 and 8 bytes.
        return read_be(std::size_t{1} << (b - 0xcc));
    }
    if (b >= 0xd0 && b <= 0xd3) {
        // read_int() and read_uint() call each other, but read_int() handles these signed markers
        // itself and passes on only the ones outside its ranges, so the calls can't loop.
        std::int64_t v = read_int();
        if (v < 0) fail(QStringLiteral("expected a non-negative integer"));
        return static_cast<std::uint64_t>(v);
    }
    fail(QStringLiteral("expected an unsigned integer"));
}

std::int64_t Reader::read_int() {
    std::uint8_t b = peek_byte();
    if (b >= 0xe0) {
        ++pos_;
        return static_cast<std::int8_t>(b);
    }
    if (b >= 0xd0 && b <= 0xd3) {
        ++pos_;
        std::size_t bytes = std::size_t{1} << (b - 0xd0);
        std::uint64_t raw = read_be(bytes);
        if (bytes < 8) {
            std::uint64_t sign = std::uint64_t{1} << (bytes * 8 - 1);
            // For the single byte 0xfe, sign is 0x80: the xor gives 0x7e, and subtracting 0x80
            // wraps to the 64-bit pattern of -2. A byte of 0x05 becomes 0x85 and then 5 again.
            raw = (raw ^ sign) - sign;  // sign-extend
        }
        return static_cast<std::int64_t>(raw);
    }
    std::uint64_t v = read_uint();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        fail(QStringLiteral("integer out of range"));
    return static_cast<std::int64_t>(v);
}

std::string_view Reader::read_text() {
    const std::uint8_t b = peek_byte();
    if (b >= 0xa0 && b <= 0xbf) {
        ++pos_;
        // A short string keeps its length, up to 31, in the marker; take() does the bounds check.
        return take(b & 0x1f);
    }
    if (b >= 0xd9 && b <= 0xdb) {
        ++pos_;
        return take(checked_count(read_be(std::size_t{1} << (b - 0xd9))));
    }
    if (b >= 0xc4 && b <= 0xc6) {
        ++pos_;
        return take(checked_count(read_be(std::size_t{1} << (b - 0xc4))));
    }
    fail(QStringLiteral("expected a string"));
}

// The ranges here must agree with those in read_value() and the typed readers, because
// skip_value() chooses its reader from this result.
Value::Type Reader::peek_type() const {
    const std::uint8_t b = peek_byte();
    if (b <= 0x7f || (b >= 0xcc && b <= 0xcf)) return Value::Type::UInt;
    if (b >= 0xe0 || (b >= 0xd0 && b <= 0xd3)) return Value::Type::Int;
    if ((b >= 0x80 && b <= 0x8f) || b == 0xde || b == 0xdf) return Value::Type::Map;
    if ((b >= 0x90 && b <= 0x9f) || b == 0xdc || b == 0xdd) return Value::Type::Array;
    if ((b >= 0xa0 && b <= 0xbf) || (b >= 0xd9 && b <= 0xdb)) return Value::Type::Str;
    if (b >= 0xc4 && b <= 0xc6) return Value::Type::Bin;
    if (b == 0xc0) return Value::Type::Nil;
    if (b == 0xc2 || b == 0xc3) return Value::Type::Bool;
    if (b == 0xca || b == 0xcb) return Value::Type::Float;
    fail(QStringLiteral("unsupported type byte 0x%1").arg(b, 2, 16, QLatin1Char('0')));
}

void Reader::skip() { skip_value(0); }

void Reader::skip_value(int depth) {
    // The outermost value has depth 0, so values nested up to 64 levels down pass and the next
    // level fails.
    if (depth > kMaxDepth) fail(QStringLiteral("nesting too deep"));
    switch (peek_type()) {
        case Value::Type::Map:
            // The header is read once, in the loop's initializer; each entry is then two values,
            // the key and what it maps to.
            for (std::size_t i = 0, n = read_map_header(); i < n; ++i) {
                skip_value(depth + 1);
                skip_value(depth + 1);
            }
            break;
        case Value::Type::Array:
            for (std::size_t i = 0, n = read_array_header(); i < n; ++i) skip_value(depth + 1);
            break;
        case Value::Type::Str:
        case Value::Type::Bin: read_text(); break;
        default: read_value(depth);  // a scalar: nothing to allocate
    }
}

Value Reader::read() { return read_value(0); }

Value Reader::read_value(int depth) {
    if (depth > kMaxDepth) fail(QStringLiteral("nesting too deep"));
    Value v;
    std::uint8_t b = peek_byte();
    if (b <= 0x7f || (b >= 0xcc && b <= 0xcf)) {
        v.type = Value::Type::UInt;
        v.uint_value = read_uint();
    } else if (b >= 0xe0 || (b >= 0xd0 && b <= 0xd3)) {
        std::int64_t i = read_int();
        // Non-negative numbers are stored as UInt even when written with a signed marker, so 0xd0
        // 0x05 gives the same Value as a plain 0x05.
        if (i >= 0) {
            v.type = Value::Type::UInt;
            v.uint_value = static_cast<std::uint64_t>(i);
        } else {
            v.type = Value::Type::Int;
            v.int_value = i;
        }
    } else if ((b >= 0x80 && b <= 0x8f) || b == 0xde || b == 0xdf) {
        v.type = Value::Type::Map;
        std::size_t n = read_map_header();
        // The count was checked against the bytes left, so a forged length can't trigger a
        // reservation out of proportion to the input.
        v.entries.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            Value key = read_value(depth + 1);
            Value value = read_value(depth + 1);
            v.entries.emplace_back(std::move(key), std::move(value));
        }
    } else if ((b >= 0x90 && b <= 0x9f) || b == 0xdc || b == 0xdd) {
        v.type = Value::Type::Array;
        std::size_t n = read_array_header();
        v.items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) v.items.push_back(read_value(depth + 1));
    } else if ((b >= 0xa0 && b <= 0xbf) || (b >= 0xd9 && b <= 0xdb)) {
        ++pos_;
        std::uint64_t n = b <= 0xbf ? (b & 0x1f) : read_be(std::size_t{1} << (b - 0xd9));
        v.type = Value::Type::Str;
        v.bytes = take(checked_count(n));
    } else if (b >= 0xc4 && b <= 0xc6) {
        ++pos_;
        v.type = Value::Type::Bin;
        v.bytes = take(checked_count(read_be(std::size_t{1} << (b - 0xc4))));
    } else if (b == 0xc0) {
        // Nil is already the default type of a Value, so only the marker has to be consumed.
        ++pos_;
    } else if (b == 0xc2 || b == 0xc3) {
        ++pos_;
        v.type = Value::Type::Bool;
        v.boolean = b == 0xc3;
    } else if (b == 0xca) {
        ++pos_;
        auto bits = static_cast<std::uint32_t>(read_be(4));
        float f;
        // Copies the bit pattern into a float; a numeric conversion would change it. The result is
        // then widened to double.
        std::memcpy(&f, &bits, sizeof f);
        v.type = Value::Type::Float;
        v.float_value = f;
    } else if (b == 0xcb) {
        ++pos_;
        std::uint64_t bits = read_be(8);
        std::memcpy(&v.float_value, &bits, sizeof bits);
        v.type = Value::Type::Float;
    } else {
        fail(QStringLiteral("unsupported type byte 0x%1").arg(b, 2, 16, QLatin1Char('0')));
    }
    return v;
}

Value parse(std::string_view data, const QString &source) {
    Reader reader(data, source);
    Value v = reader.read();
    // The cursor now stands on the first extra byte, which is the offset the error reports.
    if (!reader.at_end()) reader.fail(QStringLiteral("trailing bytes after the value"));
    return v;
}

}  // namespace nlp::msgpack
