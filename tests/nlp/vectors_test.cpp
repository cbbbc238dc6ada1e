/*
 * Builds small vector tables in a temporary directory, then loads them through Vectors::load and
 * looks keys up. npy_float32 makes the matrix bytes, the key map is spelled out as raw
 * MessagePack, and write stores both before the load reads them.
 */
#include "nlp/vectors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nlp {
namespace {

void write(const QString &path, const QByteArray &data) {
    // The file closes when the helper returns, so the bytes are written out before Vectors::load
    // runs.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray npy_float32(int rows, int cols, const std::vector<float> &values) {
    QByteArray header =
        QStringLiteral("{'descr': '<f4', 'fortran_order': False, 'shape': (%1, %2), }")
            .arg(rows)
            .arg(cols)
            .toLatin1();
    while ((10 + header.size() + 1) % 64 != 0) header.append(' ');
    // Takes the one byte that the padding left free, so that 10 bytes of magic, version and length
    // plus the header end on a multiple of 64.
    header.append('\n');
    QByteArray out("\x93NUMPY\x01\x00", 8);
    out.append(static_cast<char>(header.size() & 0xff));
    out.append(static_cast<char>(header.size() >> 8));
    out.append(header);
    out.append(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(float));
    return out;
}

// Keys 1, 17 and 33 fall into one slot of the table; 17 is listed twice (the last row counts, as
// when Python reads the map into a dict).
TEST(Vectors, FindsRowsOfCollidingAndRepeatedKeys) {
    QTemporaryDir dir;
    write(dir.filePath("vectors"), npy_float32(3, 2, {1, 2, 3, 4, 5, 6}));
    // 0x84 opens a map of four pairs; the explicit length 9 keeps the zero bytes, at which a C
    // string would end.
    write(dir.filePath("key2row"),
          QByteArray("\x84\x01\x00\x11\x00\x21\x02\x11\x01", 9));  // {1:0, 17:0, 33:2, 17:1}
    write(dir.filePath("vectors.cfg"), R"({"mode":"default"})");
    const auto vectors = Vectors::load(dir.path());
    EXPECT_EQ(vectors->rows(), 3);
    EXPECT_EQ(vectors->width(), 2);
    EXPECT_EQ(vectors->key_count(), 3u);
    EXPECT_EQ(vectors->find(1), 0);
    EXPECT_EQ(vectors->find(17), 1);
    EXPECT_EQ(vectors->find(33), 2);
    EXPECT_EQ(vectors->find(49), -1);  // same slot, absent
    EXPECT_EQ(vectors->find(2), -1);
    EXPECT_EQ(vectors->row(2)[0], 5.0f);
    EXPECT_EQ(vectors->row(2)[1], 6.0f);
}

TEST(Vectors, EmptyTableOfSmallPipelines) {
    QTemporaryDir dir;
    write(dir.filePath("vectors"), npy_float32(0, 0, {}));
    write(dir.filePath("key2row"), QByteArray("\x80", 1));
    const auto vectors = Vectors::load(dir.path());  // no vectors.cfg: default mode
    EXPECT_EQ(vectors->rows(), 0);
    EXPECT_EQ(vectors->find(1), -1);
}

}  // namespace
}  // namespace nlp
