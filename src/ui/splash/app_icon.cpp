/*
 * Gathers the application icon from the resources folder, passing over a file that does not exist.
 * Both functions look names up through resource(), so they follow a replaced resources folder.
 */
#include "ui/splash/app_icon.h"

#include "ui/splash/splash_internal.h"

#include <QDir>
#include <QFileInfo>

namespace ui::splash {

namespace {

constexpr int PNG_SIZES[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

QString resource(const char *name) {
    return QDir(internal::resources_dir()).filePath(QString::fromLatin1(name));
}

}  // namespace

QIcon _load_app_icon() {
    QIcon icon;
    if (const QString ico = resource("icon.ico"); QFileInfo::exists(ico))
        icon.addFile(ico);
    if (const QString png = resource("icon.png"); QFileInfo::exists(png))
        for (int size : PNG_SIZES)
            icon.addFile(png, QSize(size, size));
    // When neither file exists the lookup by path finds nothing either, and the null icon is
    // returned.
    if (icon.isNull()) {
        if (const std::optional<QString> path = _resolve_app_icon_path())
            return QIcon(*path);
    }
    return icon;
}

std::optional<QString> _resolve_app_icon_path() {
    for (const char *name : {"icon.ico", "icon.png"})
        if (const QString path = resource(name); QFileInfo::exists(path))
            return path;
    return std::nullopt;
}

}  // namespace ui::splash
