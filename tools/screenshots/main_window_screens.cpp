// The main window: empty, with the committed Italian letter loaded, and after anonymizing it
// through the real detector with the tiny Italian test pipeline as the user's model.

#include "screen_registry.h"

#include "core/models_manager.h"
#include "ui/main_window/main_window.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

namespace {

const QString &source_dir() {
    static const QString dir = QStringLiteral(VELMORA_SOURCE_DIR);
    return dir;
}

QString letter_path() { return source_dir() + QStringLiteral("/tests/fixtures/core/detectors/lettera.txt"); }

// The tiny pipeline as the Italian model of the screenshot program's own temporary home.
void install_tiny_italian_model() {
    QSettings().setValue(QStringLiteral("languages/working"), QStringList{QStringLiteral("it")});
    const QString from = source_dir() + QStringLiteral("/tests/fixtures/nlp/pipelines/it_smlike");
    const QString to = QDir(core::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"));
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

std::unique_ptr<QWidget> window(const QStringList &files, bool anonymize) {
    install_tiny_italian_model();
    auto main_window = std::make_unique<ui::MainWindow>(files);
    if (anonymize)
        main_window->_on_anonymize();
    return main_window;
}

const bool registered = screenshots::add_screens({
    {"main-window-empty", [] { return window({}, false); }, QSize(1400, 900)},
    {"main-window-letter", [] { return window({letter_path()}, false); }, QSize(1400, 900)},
    {"main-window-anonymized", [] { return window({letter_path()}, true); }, QSize(1400, 900)},
});

}  // namespace
