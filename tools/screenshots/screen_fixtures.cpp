/*
 * Locates test data in the source tree and copies the tiny pipeline to the folder of the user's
 * Italian model.
 */
#include "screen_fixtures.h"

#include "core/models/models_manager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace screenshots {

namespace {
const QString &source_dir() {
    static const QString dir = QStringLiteral(VELMORA_SOURCE_DIR);
    return dir;
}
}  // namespace

QString letter_path() {
    return source_dir() + QStringLiteral("/tests/fixtures/core/detectors/lettera.txt");
}

void install_tiny_italian_model() {
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{QStringLiteral("it")});
    const QString from = source_dir() + QStringLiteral("/tests/fixtures/nlp/pipelines/it_smlike");
    const QString to =
        QDir(core::models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"));
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path below `from` is kept: "/ner/model" under `from` becomes "/ner/model" under
        // `to`.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a repeated call leaves files that already exist as
        // they are.
        QFile::copy(file, target);
    }
}

}  // namespace screenshots
