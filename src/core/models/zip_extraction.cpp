/*
 * Unpacks a ZIP archive through libzip in two passes: the index is first turned into a list of
 * planned members with cleaned paths, kinds and declared sizes, then that list is written out. The
 * index and the size limits are checked in the first pass, so a refusal there leaves the disk
 * untouched. The second pass holds the bytes it reads against the declared sizes and the remaining
 * total. A failure while writing empties the target folder again before the exception goes on.
 * Merging one folder into another is a separate step that works by renaming entries.
 */
#include "core/models/zip_extraction.h"

#include "base/atomic_write.h"
#include "base/path_bytes.h"
#include "base/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace core::models {

namespace {

constexpr qint64 kBlockSize = 65536;

// zip_discard closes the archive without trying to write changes back, which suits one opened
// read-only.
struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct MemberCloser {
    void operator()(zip_file_t *member) const { zip_fclose(member); }
};
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

// SKIPPED members stay in the plan but match no branch in extract_members, so nothing is created
// for them.
enum class Kind { FOLDER, FILE, SKIPPED };

struct Planned {
    zip_uint64_t index;
    QString name;  // as stored, for messages
    QString path;  // sanitized, relative to the target folder
    Kind kind;
    // Held at max_member_bytes + 1 when the archive declares more, so it always fits a signed
    // 64-bit value.
    qint64 declared_size;
    // The owner's execute bit; false when the archive records no Unix attributes.
    bool executable;
};

QString archive_name(const QString &path) { return QFileInfo(path).fileName(); }

// For archives past a limit. BadZipFile derives from the same base::RuntimeError, so a caller
// telling the two apart must catch BadZipFile first.
[[noreturn]] void refuse(const QString &archive, const QString &why) {
    throw base::RuntimeError(QStringLiteral("Archivio %1 rifiutato: %2").arg(archive, why));
}

[[noreturn]] void fail_os(const QString &what, const QString &path) {
    throw base::OSError(QStringLiteral("%1: '%2'").arg(what, path));
}

Archive open_archive(const QString &path) {
    int code = 0;
    zip_t *archive =
        zip_open(base::encode_path(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The text belongs to `error`, so it is copied into a QString before zip_error_fini
        // releases it.
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw BadZipFile(QStringLiteral("%1 non è un archivio ZIP leggibile (%2)")
                             .arg(archive_name(path), reason));
    }
    return Archive(archive);
}

// Unix attributes decide the kind when they record a file type; otherwise a trailing separator in
// the stored name marks a folder. `executable` is an output that is meaningful for files, the one
// kind for which extract_members reads it.
Kind kind_of(zip_t *archive, zip_uint64_t index, const QString &name, bool &executable) {
    executable = false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    const bool known =
        zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0;
    const bool named_folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
    if (known && system == ZIP_OPSYS_UNIX) {
        // Unix-made archives keep the file mode in the upper 16 bits: 0x81ED0000 gives octal
        // 100755, a regular file whose owner may execute it.
        const mode_t mode = mode_t(attributes >> 16);
        executable = (mode & S_IXUSR) != 0;
        switch (mode & S_IFMT) {
            case 0:  // no type recorded: go by the name
                break;
            case S_IFDIR:
                return Kind::FOLDER;
            case S_IFREG:
                return named_folder ? Kind::FOLDER : Kind::FILE;
            default:  // links, devices, pipes: never created
                return Kind::SKIPPED;
        }
    }
    return named_folder ? Kind::FOLDER : Kind::FILE;
}

std::vector<Planned> plan(zip_t *archive, const QString &archive_path,
                          const ZipExtractionOptions &options) {
    const QString shown = archive_name(archive_path);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) throw BadZipFile(QStringLiteral("%1: indice illeggibile").arg(shown));
    // Checked before the loop, so an index with an excessive number of entries is refused without
    // building a plan for it.
    if (count > options.max_members) {
        refuse(shown,
               QStringLiteral("%1 elementi (massimo %2)").arg(count).arg(options.max_members));
    }
    std::vector<Planned> members;
    qint64 declared_total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // libzip sets a bit in `valid` for each field it filled in, so the name and size are used
        // only after their bits are checked.
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            throw BadZipFile(QStringLiteral("%1: elemento %2 illeggibile").arg(shown).arg(i));
        }
        Planned member;
        member.index = zip_uint64_t(i);
        member.name = QString::fromUtf8(stat.name);
        member.path = sanitized_member_path(member.name);
        member.kind = kind_of(archive, member.index, member.name, member.executable);
        // A name like "../" cleans to an empty path, which would resolve to the target folder
        // itself.
        if (member.path.isEmpty() || member.name.contains(QChar(0))) member.kind = Kind::SKIPPED;
        // Compared while still unsigned, because a huge declared size could turn negative in
        // qint64 and slip under the limit. With a limit of 1000, a declared 5000 is stored as 1001
        // and refused below if the member is a file.
        member.declared_size = stat.size > zip_uint64_t(options.max_member_bytes)
                                   ? options.max_member_bytes + 1
                                   : qint64(stat.size);
        if (member.kind == Kind::FILE) {
            if (member.declared_size > options.max_member_bytes) {
                refuse(shown, QStringLiteral("l'elemento %1 supera %2 byte")
                                  .arg(member.name)
                                  .arg(options.max_member_bytes));
            }
            // Only regular files count towards the total; folders and skipped members write no
            // data.
            declared_total += member.declared_size;
            if (declared_total > options.max_total_bytes) {
                refuse(shown,
                       QStringLiteral("il contenuto supera %1 byte").arg(options.max_total_bytes));
            }
        }
        members.push_back(member);
    }
    return members;
}

// mkpath also succeeds when the folder already exists, so repeated folder entries and shared
// parents are fine.
void make_folder(const QString &path) {
    if (!QDir().mkpath(path)) fail_os(QStringLiteral("Impossibile creare la cartella"), path);
}

// Writes one member; returns the bytes written. Stops at the first byte past what it declared
// or past the archive's remaining allowance.
qint64 write_member(zip_t *archive, const Planned &member, const QString &target, qint64 allowance,
                    const QString &shown) {
    const Member in(zip_fopen_index(archive, member.index, 0));
    if (!in) {
        throw BadZipFile(QStringLiteral("%1: elemento %2 illeggibile (%3)")
                             .arg(shown, member.name, QString::fromUtf8(zip_strerror(archive))));
    }
    // Every write, the sync and the close checked: a full disk fails with the system's reason.
    base::AtomicFile out(target);
    QByteArray block(kBlockSize, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), block.data(), zip_uint64_t(block.size()));
        if (n < 0) {
            throw BadZipFile(
                QStringLiteral("%1: elemento %2 danneggiato (%3)")
                    .arg(shown, member.name,
                         QString::fromUtf8(zip_error_strerror(zip_file_get_error(in.get())))));
        }
        // Zero marks the end of the member's data; whether it came too early is decided after the
        // loop.
        if (n == 0) break;
        written += n;
        // Tested before the block is written, so the excess data never reaches the output.
        if (written > member.declared_size) {
            refuse(shown, QStringLiteral("l'elemento %1 contiene più dati di quanti ne dichiara")
                              .arg(member.name));
        }
        if (written > allowance) {
            refuse(shown, QStringLiteral("il contenuto supera il limite di dimensione"));
        }
        out.write(QByteArray::fromRawData(block.constData(), qsizetype(n)));
    }
    // Too much data was refused inside the loop, so a difference here means too little. The commit
    // comes after this test, so a short member is not committed.
    if (written != member.declared_size) {
        throw BadZipFile(QStringLiteral("%1: elemento %2 troncato").arg(shown, member.name));
    }
    out.commit();
    return written;
}

void make_executable(const QString &path) {
    // Adds execute permission for everyone to what the file already has: rw-r--r-- becomes
    // rwxr-xr-x.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                    QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                    QFileDevice::ExeOther);
}

void extract_members(zip_t *archive, const std::vector<Planned> &members, const QString &folder,
                     const ZipExtractionOptions &options, const QString &shown) {
    qint64 written_total = 0;
    for (const Planned &member : members) {
        const QString target = QDir(folder).filePath(member.path);
        if (member.kind == Kind::FOLDER) {
            make_folder(target);
        } else if (member.kind == Kind::FILE) {
            // An archive may list a file without its folders, or before them, so the parent is
            // created here each time.
            make_folder(QFileInfo(target).absolutePath());
            // The allowance shrinks as members are written: with a total limit of 100 and 60 bytes
            // written, the next member may write 40.
            written_total += write_member(archive, member, target,
                                          options.max_total_bytes - written_total, shown);
            if (options.restore_executable_bits && member.executable) make_executable(target);
        }
    }
}

// Errors are ignored because this runs while another exception is being handled, and that one must
// reach the caller.
void remove_tree(const QString &path) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.toStdU16String()), ignored);
}

}  // namespace

// "C:\..\a//b.txt" becomes "C:/../a//b.txt", loses its drive to give "/../a//b.txt", and ends as
// "a/b.txt". Components are dropped, not resolved: "a/../b" gives "a/b". Different stored names
// can therefore end up with the same path.
QString sanitized_member_path(const QString &name) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter()) path.remove(0, 2);
    QStringList kept;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) continue;
        kept.append(part);
    }
    return kept.join(QLatin1Char('/'));
}

void extract_zip_archive(const QString &archive_path, const QString &folder,
                         const ZipExtractionOptions &options) {
    const QString shown = archive_name(archive_path);
    const Archive archive = open_archive(archive_path);
    // Planning comes before the target folder is looked at or created, so a refused archive
    // changes nothing on disk.
    const std::vector<Planned> members = plan(archive.get(), archive_path, options);
    const QDir target(folder);
    // Hidden and system entries count as content too: the cleanup below deletes everything in the
    // folder, so it must start out truly empty.
    if (target.exists() &&
        !target.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        fail_os(QStringLiteral("La cartella di estrazione non è vuota"), folder);
    }
    try {
        base::make_dirs(folder);
        extract_members(archive.get(), members, folder, options, shown);
    } catch (...) {
        // The folder held nothing before, so everything in it came from this archive.
        const QStringList written =
            target.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // Entries are removed one by one so that the folder itself stays, and the bare throw
        // passes on the original exception with its type.
        for (const QString &entry : written) remove_tree(target.filePath(entry));
        throw;
    }
}

// Recurses where both sides have a real folder and renames everything else. With "a/x" in `from`
// and "a/y" in `to`, the result holds both under "a". `from` and its merged sub-folders remain,
// emptied of what was moved.
void merge_folder_into(const QString &from, const QString &to) {
    base::make_dirs(to);
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        const QFileInfo existing(target);
        // A symbolic link to a folder is treated as a single entry on either side; descending
        // through one would move files from or to a place outside the two trees.
        if (entry.isDir() && !entry.isSymLink() && existing.isDir() && !existing.isSymLink()) {
            merge_folder_into(entry.absoluteFilePath(), target);
            continue;
        }
        const std::filesystem::path destination(target.toStdU16String());
        std::error_code error;
        // exists() follows links and is false for a dangling one, hence the second test. The old
        // entry goes first because rename does not replace a folder that has content, or a file
        // with a folder.
        if (existing.exists() || existing.isSymLink()) {
            std::filesystem::remove_all(destination, error);
            if (error) fail_os(QString::fromStdString(error.message()), target);
        }
        std::filesystem::rename(std::filesystem::path(entry.absoluteFilePath().toStdU16String()),
                                destination, error);
        if (error) fail_os(QString::fromStdString(error.message()), target);
    }
}

}  // namespace core::models
