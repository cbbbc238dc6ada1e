/*
 * Renders an SVG file into a pixmap in a requested colour and keeps the icon in a process-wide
 * hash. A request looks in the hash first; on a miss the file is read, decoded, recoloured as text
 * and rendered. The icon is stored as the last step, so an exception on the way leaves the hash
 * unchanged.
 */
#include "ui/theme/icons.h"

#include "base/errors.h"
#include "base/paths.h"
#include "ui/theme/icons_internal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringDecoder>
#include <QSvgRenderer>

#include <tuple>

namespace ui::theme {

namespace {

struct IconKey {
    QString name;
    int size;
    QString color;
    bool operator==(const IconKey &other) const {
        return std::tie(name, size, color) == std::tie(other.name, other.size, other.color);
    }
};

// Has to cover no field that operator== leaves out, or equal keys could land in different buckets.
size_t qHash(const IconKey &key, size_t seed = 0) { return qHashMulti(seed, key.name, key.size, key.color); }

QHash<IconKey, QIcon> &cache() {
    static QHash<IconKey, QIcon> icons;
    return icons;
}

QString &icons_dir_override() {
    static QString folder;
    return folder;
}

const QString &installed_icons_dir() {
    static const QString folder = [] {
        const QString path = QDir(base::app_dir()).filePath(QStringLiteral("resources/icons"));
        const QString resolved = QFileInfo(path).canonicalFilePath();
        // canonicalFilePath() is empty for a path that does not exist; the unresolved path then
        // serves, for the rest of the process.
        return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
    }();
    return folder;
}

QString decode_utf8(const QByteArray &bytes, const QString &path) {
    // Stateless makes a sequence cut off at the end of the file an error instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw base::ValueError(QStringLiteral("'utf-8' codec can't decode %1").arg(path));
    return text;
}

}  // namespace

QIcon Icon(const QString &name, int size, const QString &color) {
    IconKey key{name, size, color};
    if (const auto found = cache().constFind(key); found != cache().constEnd())
        return *found;

    const QString path = QDir(internal::icons_dir()).filePath(name + QStringLiteral(".svg"));
    QString svg = decode_utf8(base::read_file_bytes(path), path);
    svg.replace(QStringLiteral("currentColor"), color);

    QSvgRenderer renderer(svg.toUtf8());
    QPixmap pixmap(size, size);
    // A new pixmap has undefined pixels, so without this the unpainted parts would show garbage.
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the icon.
        QPainter painter(&pixmap);
        if (renderer.isValid())
            renderer.render(&painter);
    }
    QIcon icon(pixmap);
    cache().insert(std::move(key), icon);
    return icon;
}

void clear_icon_cache() { cache().clear(); }

namespace internal {

QString icons_dir() {
    return icons_dir_override().isEmpty() ? installed_icons_dir() : icons_dir_override();
}

// Leaves the cache alone: icons drawn from the former folder are still returned until
// clear_icon_cache().
void set_icons_dir(const QString &folder) { icons_dir_override() = folder; }

int icon_cache_size() { return static_cast<int>(cache().size()); }

}  // namespace internal

}  // namespace ui::theme
