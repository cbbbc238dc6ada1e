#pragma once

// ZIP archives that tests write with libzip: model wheels made from the committed tiny
// pipelines, and archives with unusual member names or kinds.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace test_support {

struct ZipMember {
    QString name;
    QByteArray data;
    std::optional<quint32> unix_mode;  // e.g. 0100755, 0120777 for a symbolic link
};

// Writes the members, in order, deflated. Returns false when libzip refuses.
bool write_zip(const QString &path, const QList<ZipMember> &members);

// The members of a pipeline wheel: the pipeline folder's files under
// "<package>/<package>-<version>/", "<package>/__init__.py" and "<package>-<version>.dist-info/".
QList<ZipMember> pipeline_wheel(const QString &pipeline_folder, const QString &package,
                                const QString &version);

}  // namespace test_support
