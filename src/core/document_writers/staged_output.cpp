/*
 * Reserves a hidden temporary name beside a destination and, on commit, renames that file over it.
 * Until a commit succeeds, the destructor removes whatever stands under the temporary name, so an
 * abandoned write leaves the destination as it was.
 */
#include "core/document_writers/staged_output.h"

#include "base/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace core::document_writers {

namespace {

// The random number is padded to 16 hex digits: 255 for "out/a.docx" gives
// "out/.a.docx.00000000000000ff.tmp". Staying in the destination's folder matters because rename
// cannot cross file systems.
QString temporary_name_beside(const QString &destination) {
    const QFileInfo info(destination);
    const QString name = QStringLiteral(".%1.%2.tmp")
                             .arg(info.fileName())
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'));
    const QString folder = destination.contains(u'/') ? destination.left(destination.lastIndexOf(u'/') + 1)
                                                      : QString();
    return folder + name;
}

}  // namespace

// path_ is computed from destination_, so destination_ must be declared first in the class.
StagedOutput::StagedOutput(QString destination)
    : destination_(std::move(destination)), path_(temporary_name_beside(destination_)) {}

StagedOutput::~StagedOutput() {
    if (!committed_) discard();
}

void StagedOutput::discard() { QFile::remove(path_); }

void StagedOutput::commit() {
    // rename(2) replaces the destination in one step, where QFile::rename refuses to.
    if (std::rename(QFile::encodeName(path_).constData(),
                    QFile::encodeName(destination_).constData()) != 0) {
        // Saved before discard(), whose file removal may overwrite errno.
        const int error = errno;
        discard();
        throw base::OSError(QStringLiteral("[Errno %1] %2: '%3'")
                                .arg(error)
                                .arg(QString::fromLocal8Bit(std::strerror(error)), destination_));
    }
    committed_ = true;
}

}  // namespace core::document_writers
