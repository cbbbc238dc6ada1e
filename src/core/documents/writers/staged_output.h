#pragma once

#include <QString>

namespace core::documents::writers {

// A file written under a temporary name beside its destination and renamed over it only when
// complete, so that a failed or rejected write leaves nothing new at the destination and an
// earlier file there unchanged. The temporary file is removed unless committed.
class StagedOutput {
public:
    explicit StagedOutput(QString destination);
    ~StagedOutput();
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;

    // Where the writer writes; the file does not exist yet.
    const QString &path() const { return path_; }
    // Replaces the destination by the written file. Throws OSError when the rename fails.
    void commit();
    // Removes what was written so far, so that another writer can start afresh.
    void discard();

private:
    QString destination_;
    QString path_;
    bool committed_ = false;
};

}  // namespace core::documents::writers
