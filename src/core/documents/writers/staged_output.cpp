#include "core/documents/writers/staged_output.h"

#include "base/atomic_write.h"
#include "base/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace core::documents::writers {

namespace {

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

StagedOutput::StagedOutput(QString destination)
    : destination_(std::move(destination)), path_(temporary_name_beside(destination_)) {}

StagedOutput::~StagedOutput() {
    if (!committed_) discard();
}

void StagedOutput::discard() { QFile::remove(path_); }

void StagedOutput::commit() {
    // Synced and renamed with the checks of every other write; the rename replaces a link at the
    // destination instead of writing through it.
    try {
        base::commit_written_file(path_, destination_);
    } catch (const base::OSError &) {
        discard();
        throw;
    }
    committed_ = true;
}

}  // namespace core::documents::writers
