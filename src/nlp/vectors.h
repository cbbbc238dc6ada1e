#pragma once

// A pipeline's static word vectors (vocab/vectors, a NumPy .npy file, memory-mapped rather than
// read; vocab/key2row mapping string IDs to rows; vocab/vectors.cfg). Only the "default" mode is
// supported: the core pipelines do not use floret vectors.

#include "nlp/id_table.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace nlp {

class Vectors {
public:
    // vocab_dir: the pipeline's vocab/ folder. Throws base::RuntimeError naming the file.
    static std::unique_ptr<Vectors> load(const QString &vocab_dir);

    std::int64_t rows() const { return rows_; }
    std::int64_t width() const { return width_; }
    std::size_t key_count() const { return key2row_.size(); }
    // The row of a key (a string ID), or -1 when the key has no vector.
    std::int64_t find(std::uint64_t key) const;
    const float *row(std::int64_t index) const { return data_ + index * width_; }

private:
    void map_table(const QString &path);
    void read_key2row(const QString &path);

    QFile file_;
    const float *data_ = nullptr;
    std::int64_t rows_ = 0;
    std::int64_t width_ = 0;
    IdTable key2row_;
};

}  // namespace nlp
