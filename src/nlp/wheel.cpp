/*
 * Unpacks the pipeline folder inside a ZIP archive into a cache folder and returns its path. Names
 * and declared sizes of all entries are checked before anything is written, and the cache folder
 * is named after the archive plus a hash of the pipeline's entries. If that folder already holds
 * the completion marker it is reused. Otherwise the entries go into a partial folder, the marker
 * is written last, and a rename moves the result into place. Entries are kept in a map sorted by
 * name, which makes the hash independent of their order in the archive.
 */
#include "nlp/wheel.h"

#include "base/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace nlp {

namespace {

// The marker is an empty file whose presence says that every entry was written. The infix must
// begin with a dot: remove_stale_extractions cuts the folder name there to get the content key.
constexpr const char *kCompleteMarker = ".extracted";
constexpr const char *kPartialInfix = ".partial-";

// The bounds the model installer puts on archives, far above the largest published pipeline
// (under 1 GiB unpacked), and a compression ratio no pipeline file comes near (vectors barely
// compress; text files reach about 10:1): an archive past them is refused as a bomb before
// anything is written.
constexpr zip_uint64_t kMaxTotalBytes = 8ULL << 30;
constexpr zip_uint64_t kMaxMemberBytes = 4ULL << 30;
constexpr zip_int64_t kMaxMembers = 100000;
constexpr zip_uint64_t kMaxRatio = 100;
constexpr zip_uint64_t kRatioFloorBytes = 16ULL << 20;  // smaller members may compress better
// A partial extraction this old belongs to no running load.
constexpr qint64 kStalePartialSeconds = 3600;

// What the archive's directory declares. extract_entry holds the real data to size, and
// content_key uses size and crc.
struct Entry {
    zip_uint64_t index;
    zip_uint64_t size;
    zip_uint64_t compressed_size;
    zip_uint32_t crc;
};

[[noreturn]] void fail(const QString &wheel, const QString &what) {
    throw base::RuntimeError(QStringLiteral("%1: %2").arg(wheel, what));
}

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive open_archive(const QString &wheel) {
    int code = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(wheel).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        // The message is copied into a QString before zip_error_fini releases the error it came
        // from.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(wheel, QStringLiteral("not a readable ZIP archive (%1)").arg(message));
    }
    return Archive(archive);
}

// Entry names are relative paths with "/" separators; anything else could write outside the
// target folder.
bool is_safe_name(const QString &name) {
    // A backslash is a separator and a colon marks a drive on Windows, so both are refused on
    // every platform.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0))) {
        return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (parts[i] == QLatin1String("..") || parts[i] == QLatin1String(".")) return false;
        // "a/" splits into "a" and "", so an empty last part marks a folder entry and is allowed.
        if (parts[i].isEmpty() && !last) return false;  // "a//b"
    }
    return true;
}

std::map<QString, Entry> list_entries(zip_t *archive, const QString &wheel) {
    std::map<QString, Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > kMaxMembers)
        fail(wheel, QStringLiteral("holds %1 entries, more than %2").arg(count).arg(kMaxMembers));
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            fail(wheel, QStringLiteral("entry %1 cannot be read").arg(i));
        }
        const QString name = QString::fromUtf8(st.name);
        if (!is_safe_name(name)) fail(wheel, QStringLiteral("unsafe entry name \"%1\"").arg(name));
        // Without these flags the size fields hold no usable value, and the bounds below would
        // check nothing.
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            fail(wheel, QStringLiteral("entry \"%1\" declares no size").arg(name));
        if (st.size > kMaxMemberBytes)
            fail(wheel, QStringLiteral("entry \"%1\" unpacks to %2 bytes, more than %3")
                            .arg(name)
                            .arg(st.size)
                            .arg(kMaxMemberBytes));
        // A 20 MiB entry stored in 200 KiB has a ratio of 102 and is refused; a 10 MiB entry at
        // the same ratio is under the floor and passes. The max avoids dividing by a compressed
        // size of 0.
        if (st.size > kRatioFloorBytes && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > kMaxRatio)
            fail(wheel, QStringLiteral("entry \"%1\" unpacks %2 bytes into %3: refused as an "
                                       "archive bomb")
                            .arg(name)
                            .arg(st.comp_size)
                            .arg(st.size));
        // Checked after each addition: the sum was at most 8 GiB and grows by at most 4 GiB, so it
        // cannot wrap around.
        total += st.size;
        if (total > kMaxTotalBytes)
            fail(wheel, QStringLiteral("unpacks to more than %1 bytes").arg(kMaxTotalBytes));
        // For a repeated name the later entry replaces the earlier one, though both count towards
        // the total.
        entries[name] = {zip_uint64_t(i), st.size, st.comp_size, st.crc};
    }
    return entries;
}

// The shallowest folder holding both config.cfg and meta.json ("" for the archive root).
QString find_pipeline_root(const std::map<QString, Entry> &entries, const QString &wheel) {
    QStringList roots;
    for (const auto &[name, entry] : entries) {
        if (name != QLatin1String("config.cfg") && !name.endsWith(QLatin1String("/config.cfg")))
            continue;
        // The root keeps its trailing slash: "pkg/pkg-1.0/config.cfg" gives "pkg/pkg-1.0/" with
        // depth 2, and a top-level config.cfg gives "" with depth 0. Other names can therefore be
        // appended directly.
        const QString root = name.left(name.size() - qsizetype(strlen("config.cfg")));
        if (entries.count(root + QLatin1String("meta.json")) != 0) roots.append(root);
    }
    if (roots.isEmpty())
        fail(wheel, QStringLiteral("holds no pipeline folder (config.cfg with meta.json)"));
    const auto depth = [](const QString &root) { return root.count(QLatin1Char('/')); };
    std::sort(roots.begin(), roots.end(),
              [&](const QString &a, const QString &b) { return depth(a) < depth(b); });
    // After sorting, comparing the first two is enough. "a/" and "a/b/" select "a/", while "a/"
    // and "b/" tie and are refused.
    if (roots.size() > 1 && depth(roots[0]) == depth(roots[1])) {
        fail(
            wheel,
            QStringLiteral("holds more than one pipeline folder (%1, %2)").arg(roots[0], roots[1]));
    }
    return roots[0];
}

// Names the extraction after the content (names, sizes, checksums) so that a changed wheel with
// the same file name is extracted anew.
QString content_key(const std::map<QString, Entry> &entries, const QString &root) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[name, entry] : entries) {
        // Entries outside the pipeline folder are not extracted, so a change in them keeps the
        // same key.
        if (!name.startsWith(root)) continue;
        hash.addData(name.toUtf8());
        // Uses the declared size and checksum, so no entry has to be unpacked to find its cache
        // folder. The colon keeps 1 and 23 apart from 12 and 3.
        hash.addData(QByteArray::number(quint64(entry.size)) + ':' + QByteArray::number(entry.crc));
        hash.addData(QByteArrayView("\n"));
    }
    // The length of 16 hex digits is also how remove_stale_extractions recognises a key; change
    // both together.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// The entry handle has no owning wrapper, so each failure after it opens must close it before fail
// throws.
void extract_entry(zip_t *archive, const Entry &entry, const QString &target, const QString &wheel,
                   const QString &name) {
    zip_file_t *in = zip_fopen_index(archive, entry.index, 0);
    if (in == nullptr) fail(wheel, QStringLiteral("cannot open entry \"%1\"").arg(name));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(in);
        fail(wheel, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    }
    // Left uninitialized because only the n bytes just read are ever written out.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            const QString message = QString::fromUtf8(zip_error_strerror(zip_file_get_error(in)));
            zip_fclose(in);
            fail(wheel, QStringLiteral("entry \"%1\" is damaged (%2)").arg(name, message));
        }
        if (n == 0) break;
        // The declared size was checked against the bounds; more data than declared is refused
        // before it is written.
        if (total + zip_uint64_t(n) > entry.size) {
            zip_fclose(in);
            fail(wheel, QStringLiteral("entry \"%1\" holds more data than it declares").arg(name));
        }
        if (out.write(buffer.constData(), n) != n) {
            zip_fclose(in);
            fail(wheel, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        }
        total += zip_uint64_t(n);
    }
    const int closed = zip_fclose(in);
    // Catches an entry that ended early; one that is too long was already stopped in the loop.
    if (closed != 0 || total != entry.size) {
        fail(wheel, QStringLiteral("entry \"%1\" is damaged").arg(name));
    }
}

void extract_into(zip_t *archive, const std::map<QString, Entry> &entries, const QString &root,
                  const QString &folder, const QString &wheel) {
    QDir dir;
    if (!dir.mkpath(folder)) fail(wheel, QStringLiteral("cannot create %1").arg(folder));
    for (const auto &[name, entry] : entries) {
        // The second test skips the entry of the root folder itself, whose relative path would be
        // empty.
        if (!name.startsWith(root) || name.size() == root.size()) continue;
        const QString relative = name.mid(root.size());
        const QString target = folder + QLatin1Char('/') + relative;
        if (relative.endsWith(QLatin1Char('/'))) {
            if (!dir.mkpath(target)) fail(wheel, QStringLiteral("cannot create %1").arg(target));
            continue;
        }
        // An archive need not list its folders, so the parent is created for each file.
        if (!dir.mkpath(QFileInfo(target).path())) {
            fail(wheel, QStringLiteral("cannot create %1").arg(QFileInfo(target).path()));
        }
        extract_entry(archive, entry, target, wheel, name);
    }
    // Must stay after the loop: a folder with this marker is reused without looking at its files.
    QFile marker(folder + QLatin1Char('/') + QLatin1String(kCompleteMarker));
    if (!marker.open(QIODevice::WriteOnly))
        fail(wheel, QStringLiteral("cannot write %1").arg(marker.fileName()));
}

// Other extractions of a wheel of the same name (an earlier content), and partial ones left by
// a load that was killed, are removed.
void remove_stale_extractions(const QString &cache_root, const QString &base, const QString &keep) {
    const QDir root(cache_root);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &info :
         root.entryInfoList({base + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Compares absolute paths, so keep has to be absolute too, as extract_wheel makes it.
        if (info.absoluteFilePath() == keep) continue;
        const QString rest = info.fileName().mid(base.size() + 1);
        // A folder of another wheel whose name merely starts the same way holds a dash or more.
        const QString key = rest.section(QLatin1Char('.'), 0, 0);
        // For base "a-1.0", the rest "0123456789abcdef.partial-1a2b3c4d" gives a 16-character key
        // and is considered. A folder of "a-1.0-py3" leaves "py3-0123456789abcdef", which is 20
        // characters long and has a dash, so it stays.
        if (key.size() != 16 || key.contains(QLatin1Char('-'))) continue;
        const bool partial = rest.contains(QLatin1String(kPartialInfix));
        // A recent partial folder may belong to another process that is still extracting. A
        // finished folder with a different key is removed whatever its age.
        if (partial && info.lastModified().toUTC().secsTo(now) < kStalePartialSeconds) continue;
        QDir(info.absoluteFilePath()).removeRecursively();
    }
}

}  // namespace

QString extract_wheel(const QString &wheel_path, const QString &cache_root) {
    const QString wheel = QFileInfo(wheel_path).absoluteFilePath();
    if (!QFileInfo(wheel).isFile()) fail(wheel, QStringLiteral("no such file"));
    const Archive archive = open_archive(wheel);
    const std::map<QString, Entry> entries = list_entries(archive.get(), wheel);
    const QString root = find_pipeline_root(entries, wheel);

    // Only the last suffix is dropped, so "pkg-1.0.0.whl" gives "pkg-1.0.0".
    const QString base = QFileInfo(wheel).completeBaseName();
    const QString folder =
        QDir(cache_root).absoluteFilePath(base + QLatin1Char('-') + content_key(entries, root));
    const auto complete = [](const QString &dir) {
        return QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(kCompleteMarker));
    };
    // Runs before the cache check, so old extractions are cleaned up even when the current one is
    // reused.
    remove_stale_extractions(cache_root, base, folder);
    if (complete(folder)) return folder;

    // Extract beside the target and rename it into place, so that an interrupted extraction is
    // never taken for a complete one.
    const QString partial =
        folder + QLatin1String(kPartialInfix) +
        QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    // The random part of the name gives loads running at the same time separate partial folders,
    // so removing this one on failure does not disturb another load.
    try {
        extract_into(archive.get(), entries, root, partial, wheel);
    } catch (const base::RuntimeError &) {
        QDir(partial).removeRecursively();
        throw;
    }
    // A leftover folder without the marker would block the rename. A complete one is kept, as
    // another process may have just put it there.
    if (QDir(folder).exists() && !complete(folder)) QDir(folder).removeRecursively();
    // Losing that race is no error: the folder name includes the content key, so the other
    // process's result stands in for this one.
    if (!QDir().rename(partial, folder)) {
        QDir(partial).removeRecursively();
        // Another process may have finished the same extraction first.
        if (!complete(folder)) fail(wheel, QStringLiteral("cannot create %1").arg(folder));
    }
    return folder;
}

// The outcome of the removal is not reported to the caller.
void remove_extraction(const QString &folder) { QDir(folder).removeRecursively(); }

// Only computes the path; the folder is created when extract_into first makes a folder below it.
QString default_wheel_cache() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/nlp-wheels");
}

}  // namespace nlp
