/*
 * Downloads an installer and its detached signature on a worker thread, and separately checks and
 * starts a downloaded installer. In run() an InstallerWriter takes the data while the reply is
 * being waited for and is then finished; after that the signature is fetched from the same address
 * with ".sig" added. Trouble with the signature is only logged, so completion can be announced
 * without one, but launch_installer() starts nothing unless verification succeeds. The same
 * stopped() check is handed to both waits and asked before each piece is written.
 */
#include "ui/updater/download_update.h"

#include "base/errors.h"
#include "base/log.h"
#include "base/paths.h"
#include "ui/updater/http_wait.h"
#include "ui/updater/update_settings.h"
#include "ui/updater/updater_internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace ui::updater {

namespace {

constexpr int DOWNLOAD_TIMEOUT_MS = 15000;
// Also the step between two stop checks and two progress reports. The reply's read buffer is 16
// pieces, 131072 bytes.
constexpr qint64 PIECE_BYTES = 8192;
// A detached Ed25519 signature is 64 bytes; anything much larger is not one.
constexpr qint64 MAX_SIGNATURE_BYTES = 4096;

base::log::Logger &logger() { return base::log::get_logger(QStringLiteral("ui.updater")); }

QString &download_dir_override() {
    static QString folder;
    return folder;
}

QString reason_phrase(const QNetworkReply *reply) {
    return QString::fromUtf8(
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
}

QNetworkRequest request_for(const QString &address) {
    QNetworkRequest request{QUrl(address)};
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// The failure that a reply's status or announced length means, if any; `total` receives the
// announced length (0 when none).
std::optional<QString> header_failure(const QNetworkReply *reply, qint64 *total) {
    const int status = http_status(reply);
    // A 404 reads "404 Client Error: ..." and a 503 "503 Server Error: ...". The texts go in
    // through one arg() call, so a "%1" inside the reason or the address is not taken for a
    // placeholder.
    if (status >= 400 && status <= 599)
        return QStringLiteral("%1 %2 Error: %3 for url: %4")
            .arg(status)
            .arg(status < 500 ? QStringLiteral("Client") : QStringLiteral("Server"),
                 reason_phrase(reply), reply->url().toString());
    *total = 0;
    // Without a length the download goes on with a total of 0, which progress receivers have to
    // take as unknown.
    if (!reply->hasRawHeader("content-length"))
        return std::nullopt;
    const QByteArray length = reply->rawHeader("content-length");
    bool ok = false;
    *total = QString::fromLatin1(length).trimmed().toLongLong(&ok);
    // An empty length or one such as "12a" ends the download before a file is opened.
    if (!ok)
        return QStringLiteral("invalid literal for int() with base 10: '%1'")
            .arg(QString::fromLatin1(length));
    return std::nullopt;
}

// Writes the installer as the reply's data arrives, in pieces, and keeps what stopped it.
class InstallerWriter {
public:
    using Stopped = std::function<bool()>;
    using Progress = std::function<void(qint64 written, qint64 total)>;

    InstallerWriter(QNetworkReply *reply, const QString &download_url, Stopped stopped,
                    Progress progress)
        : reply_(reply),
          download_url_(download_url),
          stopped_(std::move(stopped)),
          progress_(std::move(progress)) {}

    void on_data() {
        // A failure or a cancel is final: callbacks that still arrive while the reply is being
        // aborted do nothing.
        if (!failure_.isEmpty() || cancelled_)
            return;
        // False without a failure means that no status has arrived yet, so the next callback tries
        // again.
        if (!start()) {
            if (!failure_.isEmpty())
                reply_->abort();
            return;
        }
        // False means a cancel or a failed write; either way the rest of the body is not wanted.
        if (!drain(false))
            reply_->abort();
    }

    // Once the reply has ended (not interrupted): the failure it meant, or the rest of the body.
    void finish(const WaitOutcome &outcome, int timeout) {
        if (failure_.isEmpty() && !cancelled_) {
            // If no callback has seen a status yet, the headers are looked at here for the first
            // time. Still no status means that the request itself failed. A reply that broke off
            // after a good status, say 200, is a failure too, although part of the body was
            // written.
            if (!started_ && !start() && failure_.isEmpty())
                failure_ = request_failure(reply_, outcome, timeout);
            else if (reply_->error() != QNetworkReply::NoError && http_status(reply_) < 400)
                failure_ = request_failure(reply_, outcome, timeout);
            else
                drain(true);
        }
        // QFile buffers its writes, so a full disk may show only now; close() would not report it.
        if (file_.isOpen() && failure_.isEmpty() && !cancelled_ && !file_.flush())
            failure_ = QStringLiteral("%1: %2").arg(file_.errorString(), file_.fileName());
        // Closed before remove_partial(), because Windows does not delete a file that is still
        // open.
        if (file_.isOpen())
            file_.close();
    }

    // A failed download leaves no partial installer behind.
    void remove_partial() {
        if (opened_)
            QFile::remove(file_.fileName());
    }

    bool cancelled() const { return cancelled_; }
    const QString &failure() const { return failure_; }
    const QFile &file() const { return file_; }

private:
    // Headers first: a failing status or a bad length stops before any file is touched.
    bool start() {
        if (started_)
            return true;
        const int status = http_status(reply_);
        if (status == 0)
            return false;  // no answer yet
        // Set before the checks, so later calls return true even if this one fails. Callers
        // therefore look at failure_ before they call start().
        started_ = true;
        if (const std::optional<QString> bad = header_failure(reply_, &total_)) {
            failure_ = *bad;
            return false;
        }
        // download_dir() throws when the folder cannot be prepared. The error becomes a failure
        // text here, so that it does not leave through the network callback.
        try {
            const QString path =
                QDir(internal::download_dir()).filePath(internal::installer_file_name(download_url_));
            QFile::remove(path + QStringLiteral(".sig"));  // never pair a new file with an old one
            file_.setFileName(path);
        } catch (const base::Error &e) {
            failure_ = e.message();
            return false;
        }
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failure_ = QStringLiteral("%1: %2").arg(file_.errorString(), file_.fileName());
            return false;
        }
        opened_ = true;
        return true;
    }

    // One piece of at most 8192 bytes, unless the download stops.
    bool write_piece() {
        const QByteArray piece = pending_.left(PIECE_BYTES);
        pending_.remove(0, piece.size());
        // Asked before the write, so after a cancel the piece just taken is dropped and progress
        // is not reported.
        if (stopped_()) {
            cancelled_ = true;
            return false;
        }
        // write() returns -1 on an error; a short count is treated as a failure as well.
        if (file_.write(piece) != piece.size()) {
            failure_ = QStringLiteral("%1: %2").arg(file_.errorString(), file_.fileName());
            return false;
        }
        written_ += piece.size();
        progress_(written_, total_);
        return true;
    }

    // Whole pieces while there are; the rest too once the body has ended (`all`).
    bool drain(bool all) {
        pending_ += reply_->readAll();
        // With 20000 bytes pending, two pieces of 8192 are written and 3616 bytes stay; with `all`
        // set, those follow as a last, shorter piece.
        while (pending_.size() >= PIECE_BYTES || (all && !pending_.isEmpty()))
            if (!write_piece())
                return false;
        return true;
    }

    // Not owned: run() declares the reply before the writer, so it outlives it.
    QNetworkReply *reply_;
    // A reference to the thread's own member, which has to outlive the writer.
    const QString &download_url_;
    Stopped stopped_;
    Progress progress_;
    QFile file_;
    QString failure_;
    qint64 total_ = 0, written_ = 0;
    // started_ means that a status has arrived, opened_ that the file was opened for writing. The
    // second one keeps remove_partial() from deleting a file this download never opened.
    bool started_ = false, opened_ = false, cancelled_ = false;
    // What was read but not yet written: always less than one piece. Qt's bounded read buffer
    // stops refilling a body without a length while bytes stay in it, so every arrival is
    // drained here.
    QByteArray pending_;
};

}  // namespace

DownloadUpdateThread::DownloadUpdateThread(const QString &download_url, QObject *parent)
    : QThread(parent), download_url_(download_url) {}

DownloadUpdateThread::~DownloadUpdateThread() {
    requestInterruption();
    // Blocks until run() has returned, since run() uses this object's members. A thread that was
    // never started does not hold it up.
    wait();
}

void DownloadUpdateThread::run() {
    // Created here and not in the constructor, so that it belongs to the worker thread that uses
    // it.
    QNetworkAccessManager network;
    const int timeout = effective_timeout_ms(DOWNLOAD_TIMEOUT_MS);
    // The manager is the reply's parent and would delete it. Declared after the manager, the reply
    // is freed first and so only once.
    std::unique_ptr<QNetworkReply> reply(network.get(request_for(download_url_)));
    // Bound what Qt buffers ahead of us, so memory stays flat whatever the installer's size.
    reply->setReadBufferSize(16 * PIECE_BYTES);
    InstallerWriter writer(
        reply.get(), download_url_, [this] { return stopped(); },
        [this](qint64 written, qint64 total) { emit progress(written, total); });

    // A cancel ends the wait too, also while the server sends nothing.
    const WaitOutcome outcome = wait_for_reply(
        reply.get(), timeout, [&] { writer.on_data(); }, [this] { return stopped(); });
    if (outcome.interrupted)
        return;
    writer.finish(outcome, timeout);
    // After a cancel no signal follows, also when the transfer broke off meanwhile.
    if (writer.cancelled() || is_cancelled_.load())
        return;
    if (!writer.failure().isEmpty()) {
        // Removed before the signal, so the partial file is already dealt with when receivers hear
        // of the error.
        writer.remove_partial();
        return fail(writer.failure());
    }
    // Comes after finish(), so the installer is complete and closed. The call returns nothing:
    // without a signature the completion signal still follows.
    fetch_signature(writer.file().fileName());
    // A stop during the signature download holds back the completion signal, although the
    // installer is already on disk.
    if (stopped())
        return;
    emit download_complete(QDir::toNativeSeparators(QFileInfo(writer.file()).absoluteFilePath()));
}

void DownloadUpdateThread::fetch_signature(const QString &installer_path) {
    QNetworkAccessManager network;
    const int timeout = effective_timeout_ms(DOWNLOAD_TIMEOUT_MS);
    std::unique_ptr<QNetworkReply> reply(
        network.get(request_for(download_url_ + QStringLiteral(".sig"))));
    // Needed because an aborted reply keeps its status: after a 200 the cut-off signature would
    // look like a good answer.
    bool too_large = false;
    const WaitOutcome outcome = wait_for_reply(
        reply.get(), timeout,
        [&] {
            if (reply->bytesAvailable() > MAX_SIGNATURE_BYTES) {
                too_large = true;
                reply->abort();
            }
        },
        [this] { return stopped(); });
    if (outcome.interrupted)
        return;
    const int status = http_status(reply.get());
    QString problem;
    if (too_large)
        problem = QStringLiteral("firma troppo grande");
    else if (status == 0)
        problem = request_failure(reply.get(), outcome, timeout);
    else if (status >= 400)
        problem = QStringLiteral("HTTP %1").arg(status);
    if (problem.isEmpty()) {
        // The name has to match the one internal::verify_installer() looks for: the installer's
        // path with ".sig" added.
        QFile signature(installer_path + QStringLiteral(".sig"));
        const QByteArray bytes = reply->readAll();
        if (signature.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            signature.write(bytes) == bytes.size())
            return;
        problem = signature.errorString();
    }
    // The installer is kept; without its signature it will not be started.
    logger().warning(QStringLiteral("Firma dell'aggiornamento non disponibile: ") + problem);
}

void DownloadUpdateThread::fail(const QString &message) {
    logger().error(QStringLiteral("Errore download aggiornamento: ") + message);
    emit error_occurred(message);
}

// Supplies the configured public key. An empty result means that the signature was accepted, a
// text says why not.
std::optional<QString> verify_installer(const QString &installer_path) {
    return internal::verify_installer(installer_path, update_public_key());
}

// Does not return once the installer has started. If verification or the start fails, the reason
// is logged and the program goes on running.
void run_installer_and_exit(const QString &installer_path) {
    const std::optional<QString> failure = internal::launch_installer(
        installer_path, update_public_key(), [](const QString &program, const QStringList &args) {
            // Detached, so that the installer keeps running after this process has ended.
            return QProcess::startDetached(program, args);
        });
    if (failure) {
        logger().error(QStringLiteral("Impossibile avviare l'installer: ") + *failure);
        return;
    }
    // Writes out the open C streams. std::exit() then runs static destructors and exit handlers,
    // but not the destructors of objects on the call stack.
    std::fflush(nullptr);
    std::exit(0);
}

namespace internal {

void set_download_dir_override(const QString &folder) { download_dir_override() = folder; }

// Creates the folder if needed and repeats its checks on each call, so a download stops here,
// before a file is touched, if one of them throws.
QString download_dir() {
    const QString folder = download_dir_override().isEmpty()
                               ? base::user_data_dir(QStringLiteral("updates"))
                               : download_dir_override();
    base::make_dirs(folder);
    const QFileInfo info(folder);
    // isDir() follows links and would accept a link to a folder, so links are tested for
    // separately.
    if (info.isSymLink() || !info.isDir())
        throw base::OSError(QStringLiteral("cartella degli aggiornamenti non sicura: ") + folder);
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw base::OSError(QStringLiteral("impossibile proteggere la cartella: ") + folder);
    return folder;
}

QString installer_file_name(const QString &download_url) {
    // The text after the last slash: "a/setup.exe" gives "setup.exe", while "a/setup.exe?x=1" does
    // not end in ".exe" and gets the fixed name below. A backslash or a colon could lead out of
    // the folder on Windows, so names with either get the fixed name too.
    const QString name = download_url.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".exe")) && !name.contains(QLatin1Char('\\')) &&
        !name.contains(QLatin1Char(':')))
        return name;
    return QStringLiteral("velmora_update.exe");
}

std::optional<QString> verify_installer(const QString &installer_path,
                                        const QByteArray &public_key) {
    const QString signature_path = installer_path + QStringLiteral(".sig");
    QFile signature(signature_path);
    if (!signature.exists())
        return QStringLiteral("firma mancante (%1)").arg(signature_path);
    if (!signature.open(QIODevice::ReadOnly))
        return QStringLiteral("firma illeggibile (%1): %2").arg(signature_path, signature.errorString());
    // Reads no more than the limit that fetch_signature() applies, however long the file is.
    return verify_signature(installer_path, signature.read(MAX_SIGNATURE_BYTES), public_key);
}

std::optional<QString> launch_installer(const QString &installer_path,
                                        const QByteArray &public_key,
                                        const ProcessStarter &start) {
    // Checked at every launch, whatever an earlier check said; on a failure `start` is not called.
    if (const std::optional<QString> bad = verify_installer(installer_path, public_key))
        return bad;
    // Owner-only in the private folder: nobody else may run or replace it.
    QFile::setPermissions(installer_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!start(installer_path, {QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                QStringLiteral("/FORCECLOSEAPPLICATIONS")}))
        return QStringLiteral("avvio non riuscito: ") + installer_path;
    return std::nullopt;
}

}  // namespace internal

}  // namespace ui::updater
