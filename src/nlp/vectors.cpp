/*
 * Memory-maps a table of float vectors and finds the row that belongs to a key. Loading runs in a
 * fixed order: the mode is checked, the table header is validated, and then the key map is read,
 * because each row number in it is checked against the rows_ that map_table sets. The floats are
 * not copied: data_ points into the mapping owned by file_, so pointers from row() are valid only
 * while the Vectors object lives.
 */
#include "nlp/vectors.h"

#include "base/errors.h"
#include "nlp/msgpack_reader.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstring>
#include <limits>

namespace nlp {

namespace {

[[noreturn]] void fail(const QString &path, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(path, what));
}

QByteArray read_all(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot read: ") + file.errorString());
    return file.readAll();
}

void check_mode(const QString &path) {
    if (!QFile::exists(path)) return;  // older packages have no vectors.cfg: default mode
    const QJsonDocument cfg = QJsonDocument::fromJson(read_all(path));
    if (!cfg.isObject()) fail(path, QStringLiteral("not a JSON object"));
    // A missing "mode", or one that is not a string, also counts as "default".
    const QString mode =
        cfg.object().value(QStringLiteral("mode")).toString(QStringLiteral("default"));
    if (mode != QLatin1String("default"))
        fail(path, QStringLiteral("vectors mode \"%1\" is not supported").arg(mode));
}

}  // namespace

std::unique_ptr<Vectors> Vectors::load(const QString &vocab_dir) {
    const QDir dir(vocab_dir);
    check_mode(dir.filePath(QStringLiteral("vectors.cfg")));
    auto vectors = std::unique_ptr<Vectors>(new Vectors);
    vectors->map_table(dir.filePath(QStringLiteral("vectors")));
    // An empty table needs no key2row file: no row number could pass the range check.
    if (vectors->rows_ > 0) vectors->read_key2row(dir.filePath(QStringLiteral("key2row")));
    return vectors;
}

void Vectors::map_table(const QString &path) {
    file_.setFileName(path);
    // The member file_ is used, not a local QFile, because destroying the QFile would remove the
    // mapping.
    if (!file_.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot read: ") + file_.errorString());
    const qint64 size = file_.size();
    const uchar *bytes = size > 0 ? file_.map(0, size) : nullptr;
    if (!bytes) fail(path, QStringLiteral("cannot map the file"));
    // Never returns, since fail throws; the code after each check relies on that.
    auto bad = [&](const QString &what) {
        fail(path, QStringLiteral("not a float32 .npy table: ") + what);
    };

    // Ten bytes cover the 6-byte magic, two version bytes and the two-byte header length of
    // version 1.
    if (size < 10 || std::memcmp(bytes, "\x93NUMPY", 6) != 0) bad(QStringLiteral("no .npy header"));
    const int major = bytes[6];
    qint64 header_len = 0, header_start = 0;
    if (major == 1) {
        // Little-endian: bytes 0x76 0x00 give 118, so the data starts at 10 + 118 = 128.
        header_len = bytes[8] | (bytes[9] << 8);
        header_start = 10;
    } else if (major == 2 || major == 3) {
        if (size < 12) bad(QStringLiteral("truncated header"));
        // The top byte is widened before the shift, so a value of 0x80 or more cannot turn the
        // length negative.
        header_len = bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (qint64(bytes[11]) << 24);
        header_start = 12;
    } else {
        bad(QStringLiteral("unknown .npy version %1").arg(major));
    }
    if (header_start + header_len > size) bad(QStringLiteral("truncated header"));
    const QString header =
        QString::fromLatin1(reinterpret_cast<const char *>(bytes) + header_start, header_len);
    static const QRegularExpression descr(QStringLiteral(R"('descr'\s*:\s*'([^']*)')"));
    static const QRegularExpression order(QStringLiteral(R"('fortran_order'\s*:\s*(True|False))"));
    // The second number may be empty, so "(0,)" passes as an empty table; "(300,)" also matches
    // but is refused below for having rows without a width.
    static const QRegularExpression shape(
        QStringLiteral(R"('shape'\s*:\s*\(\s*(\d+)\s*,\s*(\d*)\s*\))"));
    const auto d = descr.match(header), o = order.match(header), s = shape.match(header);
    if (!d.hasMatch() || d.captured(1) != QLatin1String("<f4"))
        bad(QStringLiteral("element type is not <f4"));
    // row() steps by index * width_, which is right only when each row is contiguous.
    if (!o.hasMatch() || o.captured(1) != QLatin1String("False"))
        bad(QStringLiteral("not in C order"));
    if (!s.hasMatch()) bad(QStringLiteral("not a two-dimensional shape"));
    rows_ = s.captured(1).toLongLong();
    width_ = s.captured(2).isEmpty() ? 0 : s.captured(2).toLongLong();
    const qint64 data_start = header_start + header_len;
    if (rows_ > 0 && width_ == 0) bad(QStringLiteral("not a two-dimensional shape"));
    // Also makes every row number fit the 32-bit values stored in key2row_.
    if (rows_ > std::numeric_limits<std::int32_t>::max()) bad(QStringLiteral("too many rows"));
    if (data_start % alignof(float) != 0) bad(QStringLiteral("misaligned data"));
    // Dividing avoids the overflow that rows * width could cause. For example, 4000 data bytes
    // hold 1000 floats, which at width 300 allows 3 rows. Extra bytes at the end are accepted.
    if (width_ > 0 && rows_ > (size - data_start) / qint64(sizeof(float)) / width_)
        fail(path, QStringLiteral("truncated: shape (%1, %2) needs more than %3 bytes")
                       .arg(rows_)
                       .arg(width_)
                       .arg(size));
    data_ = reinterpret_cast<const float *>(bytes + data_start);
}

void Vectors::read_key2row(const QString &path) {
    const QByteArray bytes = read_all(path);
    msgpack::Reader reader(std::string_view(bytes.constData(), bytes.size()), path);
    const std::size_t count = reader.read_map_header();
    std::vector<IdTable::Entry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = reader.read_uint();
        const std::int64_t row = reader.read_int();
        // row() does no range check of its own, so this keeps any row found through a key inside
        // the mapping.
        if (row < 0 || row >= rows_)
            reader.fail(
                QStringLiteral("row %1 is outside the table of %2 rows").arg(row).arg(rows_));
        entries[i] = {key, std::uint32_t(row)};  // a repeated key keeps the last row
    }
    if (!reader.at_end()) reader.fail(QStringLiteral("trailing bytes after the map"));
    key2row_ = IdTable(entries);
}

// Callers must test for -1 before passing the result to row().
std::int64_t Vectors::find(std::uint64_t key) const {
    const std::uint32_t *row = key2row_.find(key);
    return row ? std::int64_t(*row) : -1;
}

}  // namespace nlp
