#include "core/documents/readers/ocr_reader.h"
#include "core/documents/readers/ocr_reader_internal.h"
#include "core/documents/readers/ocr_reader_process_groups.h"

#include "base/errors.h"
#include "base/paths.h"
#include "base/regular_file.h"
#include "config/settings_keys.h"
#include "core/models/language_manager.h"
#include "core/models/ocr_components_manager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace core::documents::readers {

namespace {

constexpr char kEngineName[] = "tesseract";
constexpr char kSystemEngine[] = "/usr/bin/tesseract";
constexpr char kSystemTessdata[] = "/usr/share/tesseract-ocr/5/tessdata";
constexpr int kVersionQueryMs = 5000;
// Qt refuses images above 128 MB decoded, less than a colour A4 page scanned at 600 dpi.
constexpr int kImageAllocationLimitMb = 1024;

int page_timeout_seconds() {
    const auto &entry = config::settings_keys::OCR_PAGE_TIMEOUT_SECONDS;
    bool is_number = false;
    const int seconds = config::settings_keys::value(QSettings(), entry).toInt(&is_number);
    // waitForFinished takes milliseconds as an int.
    constexpr int kLongest = std::numeric_limits<int>::max() / 1000;
    return is_number && seconds > 0 ? std::min(seconds, kLongest) : entry.default_value;
}

QString &engine_command() {
    static QString command = QString::fromLatin1(kEngineName);
    return command;
}

// Only an executable file can be started as the engine; a folder or a data file cannot.
bool is_engine(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool is_folder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool holds_traineddata(const QString &folder) {
    return !QDir(folder)
                .entryList({QStringLiteral("*.traineddata")},
                           QDir::AllEntries | QDir::CaseSensitive)
                .isEmpty();
}

QString bundled_folder() { return base::app_dir() + "/tesseract"; }

std::optional<QString> _bundled_tesseract() {
    const QString path = bundled_folder() + "/" + kEngineName;
    if (is_engine(path)) return path;
    return std::nullopt;
}

std::optional<QString> _bundled_tessdata() {
    const QString path = bundled_folder() + "/tessdata";
    if (is_folder(path)) return path;
    return std::nullopt;
}

std::optional<QString> _system_tesseract() {
    if (is_engine(kSystemEngine)) return QString::fromLatin1(kSystemEngine);
    const QString on_path = QStandardPaths::findExecutable(kEngineName);
    if (!on_path.isEmpty() && is_engine(on_path)) return on_path;
    return std::nullopt;
}

// The language data of the distribution's engine package.
std::optional<QString> _system_tessdata() {
    if (_system_tesseract() && is_folder(kSystemTessdata))
        return QString::fromLatin1(kSystemTessdata);
    return std::nullopt;
}

// Tesseract reads with the first language as the main one. "osd" holds no text model: leading
// with it garbles clean text ("osd+eng" read a plain Italian line as mixed scripts), so it goes
// after the text languages. A string of "osd" alone stays as it is.
QString engine_languages(const QString &languages) {
    QStringList codes = languages.split('+');
    if (codes.removeAll(QStringLiteral("osd")) > 0) codes.append(QStringLiteral("osd"));
    return codes.join('+');
}

QString setting(const config::settings_keys::SettingKey<const char *> &entry) {
    return config::settings_keys::value(QSettings(), entry).toString();
}

}  // namespace

QString resolve_tesseract_cmd() {
    const QString stored = setting(config::settings_keys::OCR_TESSERACT_CMD);
    if (!stored.isEmpty() && is_engine(stored)) return stored;
    const QString user_copy = core::models::user_tesseract_exe();
    if (is_engine(user_copy)) return user_copy;
    if (auto bundled = _bundled_tesseract()) return *bundled;
    const QString from_environment = qEnvironmentVariable("TESSERACT_CMD");
    if (!from_environment.isEmpty() && is_engine(from_environment)) return from_environment;
    return _system_tesseract().value_or(QString());
}

QString resolve_tessdata_dir() {
    const QString stored = setting(config::settings_keys::OCR_TESSDATA_DIR);
    if (is_folder(stored)) return stored;
    const QString user_data = core::models::user_tessdata_dir();
    if (holds_traineddata(user_data)) return user_data;
    if (auto bundled = _bundled_tessdata()) return *bundled;
    const QString from_environment = qEnvironmentVariable("TESSDATA_PREFIX");
    if (is_folder(from_environment)) return from_environment;
    return _system_tessdata().value_or(QString());
}

bool answers_as_tesseract(const QString &command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command, {QStringLiteral("--version")});
    const bool answered = process.waitForFinished(kVersionQueryMs) &&
                          process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                          process.readAll().trimmed().toLower().startsWith("tesseract ");
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return answered;
}

bool is_tesseract_available() {
    if (!resolve_tesseract_cmd().isEmpty()) return true;
    return answers_as_tesseract(engine_command());
}

void _configure_tesseract() {
    const QString command = resolve_tesseract_cmd();
    if (!command.isEmpty()) engine_command() = command;
    const QString tessdata = resolve_tessdata_dir();
    if (!tessdata.isEmpty()) qputenv("TESSDATA_PREFIX", QFile::encodeName(tessdata));
}

QString _tesseract_cmd() { return engine_command(); }

QString _languages() { return core::models::tesseract_lang_string(); }

QString ocr_pil_image(const QImage &image) {
    return _ocr_page(image, QStringLiteral("the image"));
}

namespace {

// Runs the engine on the image with the working languages and `output` ("" for plain text,
// "tsv" for words with their boxes); answers what it wrote.
QByteArray run_engine(const QImage &image, const QString &page, const QStringList &output) {
    _configure_tesseract();
    const QString languages = _languages();
    if (languages.isEmpty())
        throw base::RuntimeError(QStringLiteral(
            "Nessuna lingua OCR disponibile. Completa il setup dei file traineddata prima di "
            "usare l'OCR."));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw base::RuntimeError(QStringLiteral("Cannot hand the image to the OCR engine"));

    // The image goes in on standard input and the text comes back on standard output, so no
    // temporary file holds the document. The child inherits TESSDATA_PREFIX set above.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The engine's OpenMP threads spin against each other and against a busy machine: one page
    // took 7.5 s instead of 0.6 s on a loaded machine. A value the user set is kept.
    if (!environment.contains(QStringLiteral("OMP_THREAD_LIMIT")))
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    // A group of its own, so that stopping the engine also stops whatever it started (a
    // wrapper script's children).
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        _die_with_parent();
    });
    process.start(engine_command(), QStringList{QStringLiteral("stdin"), QStringLiteral("stdout"),
                                                QStringLiteral("-l"), engine_languages(languages)} +
                                        output);
    if (!process.waitForStarted(-1))
        throw base::OSError(QStringLiteral("%1 is not installed or it's not in your PATH: %2")
                                .arg(engine_command(), process.errorString()));
    // Ended with the program, also when it is killed while the engine works.
    const EngineProcessGroup group(static_cast<pid_t>(process.processId()));
    process.write(png);
    process.closeWriteChannel();
    const int timeout_seconds = page_timeout_seconds();
    if (!process.waitForFinished(timeout_seconds * 1000)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(-1);
        throw base::RuntimeError(QStringLiteral("Tesseract process timeout: no answer for %1 after "
                                                "%2 s")
                                     .arg(page)
                                     .arg(timeout_seconds));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString reason = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw base::RuntimeError(QStringLiteral("(%1, '%2')").arg(process.exitCode()).arg(reason));
    }
    return process.readAllStandardOutput();
}

}  // namespace

QString _ocr_page(const QImage &image, const QString &page) {
    return QString::fromUtf8(run_engine(image, page, {}));
}

QList<OcrWord> _ocr_page_words(const QImage &image, const QString &page) {
    // Columns: level, page, block, paragraph, line, word, left, top, width, height, confidence,
    // text; level 5 is a word.
    const QList<QByteArray> rows = run_engine(image, page, {QStringLiteral("tsv")}).split('\n');
    QList<OcrWord> words;
    QByteArray previous_line;
    int line = -1;
    for (const QByteArray &row : rows) {
        const QList<QByteArray> cells = row.split('\t');
        if (cells.size() < 12 || cells[0] != "5") continue;
        const QString text = QString::fromUtf8(cells[11]).trimmed();
        if (text.isEmpty()) continue;
        const QByteArray line_key = cells[1] + ' ' + cells[2] + ' ' + cells[3] + ' ' + cells[4];
        if (line_key != previous_line) ++line;
        previous_line = line_key;
        words.append(OcrWord{text, QRect(cells[6].toInt(), cells[7].toInt(), cells[8].toInt(), cells[9].toInt()), line});
    }
    return words;
}

QString ocr_image(const QString &path, QStringList *warnings) {
    _configure_tesseract();
    const base::RegularFile file(path);
    const int default_limit_mb = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(kImageAllocationLimitMb);
    const auto restore_limit =
        qScopeGuard([default_limit_mb] { QImageReader::setAllocationLimit(default_limit_mb); });
    QImageReader reader(file.stable_path());
    const QByteArray format = reader.format();  // empty once reading ends
    // A multi-page TIFF holds one image per page; every other format one.
    const int frames = std::max(1, reader.imageCount());
    // What the headers declare is checked before a frame is decoded: decoders allocate by it.
    const std::vector<DeclaredFrame> declared =
        format == "tiff" ? _declared_tiff_frames(file.stable_path()) : std::vector<DeclaredFrame>{};
    QString text;
    QStringList unreadable;
    QStringList refused;
    std::optional<QString> refusal;
    for (int frame = 0; frame < frames; ++frame) {
        const bool reached = frame == 0 || reader.jumpToImage(frame);
        std::optional<DeclaredFrame> header;
        if (std::size_t(frame) < declared.size()) {
            header = declared[std::size_t(frame)];
        } else if (reached && reader.size().isValid()) {
            header = DeclaredFrame{quint64(reader.size().width()),
                                   quint64(reader.size().height()), 4, 8};
        }
        if (const std::optional<QString> why = header ? _over_budget(*header) : std::nullopt) {
            refused.append(QString::number(frame + 1));
            if (!refusal) refusal = *why;
            continue;
        }
        const QImage image = reached ? reader.read() : QImage();
        if (image.isNull()) {
            unreadable.append(QString::number(frame + 1));
            continue;
        }
        const QString page = frames == 1
                                 ? QStringLiteral("'%1'").arg(path)
                                 : QStringLiteral("page %1 of '%2'").arg(frame + 1).arg(path);
        text += _ocr_page(image, page);
    }
    if (refused.size() == frames)
        throw base::ValueError(
            QStringLiteral("Immagine rifiutata: l'intestazione di '%1' dichiara %2").arg(path, *refusal));
    if (unreadable.size() + refused.size() == frames)
        throw base::OSError(
            QStringLiteral("cannot identify image file '%1' (%2)").arg(path, reader.errorString()));
    if (warnings != nullptr && !refused.isEmpty())
        warnings->append(QStringLiteral("Pagine dell'immagine oltre i limiti di dimensione, non "
                                        "riconosciute: %1 (%2). Il loro contenuto manca dal "
                                        "testo estratto.")
                             .arg(refused.join(QStringLiteral(", ")), *refusal));
    if (warnings != nullptr) {
        if (!unreadable.isEmpty())
            warnings->append(
                QStringLiteral("Pagine dell'immagine non leggibili, non riconosciute: %1. Il loro "
                               "contenuto manca dal testo estratto.")
                    .arg(unreadable.join(QStringLiteral(", "))));
        if (_is_cut_short(file, format))
            warnings->append(QStringLiteral(
                "L'immagine è incompleta (file troncato): il testo della parte mancante non è "
                "stato riconosciuto."));
    }
    return text;
}

}  // namespace core::documents::readers
