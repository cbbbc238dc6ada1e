#include "core/models/downloads.h"

#include "base/errors.h"
#include "base/path_bytes.h"
#include "base/paths.h"
#include "config/settings.h"
#include "core/models/downloads_internal.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace core::models {

namespace {

constexpr qint64 kChunkSize = 65536;
// How often a transfer that waits for data looks at the clock and the cancellation event.
constexpr std::chrono::milliseconds kPollInterval{100};
// A body may pass the catalogued size by this much (the catalogue's sizes are approximate):
// twice the size plus 16 MiB.
constexpr qint64 kCatalogueFactor = 2;
constexpr qint64 kCatalogueMargin = 16LL * 1024 * 1024;

const QString &cancelled_message() {
    static const QString message = QStringLiteral("Download annullato dall'utente");
    return message;
}

bool is_web_url(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool cancelled(const CancelEvent *cancel_event) {
    return cancel_event != nullptr && cancel_event->is_set();
}

void remove_temporary(const QString &path) {
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        throw base::OSError(QStringLiteral("[Errno %1] %2: '%3'")
                                .arg(error.value())
                                .arg(QString::fromStdString(error.message()), path));
    }
}

// The temporary file, with every write, the sync and the close checked: a full disk is reported
// with the system's reason ("[Errno 28] No space left on device: '…'").
class TemporaryFile {
public:
    explicit TemporaryFile(const QString &path) : path_(path) {
        descriptor_ = ::open(base::encode_path(path).constData(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor_ < 0) base::throw_os_error(errno, path_);
    }
    ~TemporaryFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    void write(const QByteArray &bytes) {
        const char *data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(descriptor_, data, std::size_t(left));
            if (written < 0) {
                if (errno == EINTR) continue;
                base::throw_os_error(errno, path_);
            }
            data += written;
            left -= written;
        }
    }
    // Everything on disk before the rename makes it the destination.
    void finish() {
        if (::fsync(descriptor_) != 0) base::throw_os_error(errno, path_);
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) base::throw_os_error(errno, path_);
    }

private:
    QString path_;
    int descriptor_ = -1;
};

// Content-Length as a whole number; nothing when the header is absent.
std::optional<qint64> announced_length(const QNetworkReply &reply, bool &malformed) {
    malformed = false;
    if (!reply.hasRawHeader("Content-Length")) return std::nullopt;
    const QByteArray text = reply.rawHeader("Content-Length").trimmed();
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    if (!ok || length < 0) {
        malformed = true;
        return std::nullopt;
    }
    return length;
}

struct Attempt {
    enum class End { DONE, CANCELLED, FAILED };
    End end = End::FAILED;
    QString failure;  // FAILED: what went wrong
};

Attempt failed(const QString &why) { return {Attempt::End::FAILED, why}; }

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET with redirects followed by hand: each hop is a new request whose address is checked
// (http or https, never from https back to http). The reply is read on the calling thread,
// which spins a local event loop only while it waits for data.
class Transfer {
public:
    Transfer(const CancelEvent *cancel_event, std::chrono::milliseconds inactivity_timeout,
             std::chrono::milliseconds deadline_grace, qint64 min_bytes_per_second,
             qint64 expected_bytes)
        : cancel_event_(cancel_event),
          timeout_(inactivity_timeout),
          grace_(deadline_grace),
          min_rate_(min_bytes_per_second),
          expected_(expected_bytes) {
        poll_.setInterval(std::min(kPollInterval, timeout_));
        QObject::connect(&poll_, &QTimer::timeout, &loop_, &QEventLoop::quit);
        poll_.start();
        overall_.start();
    }

    // Sends the request and follows redirects up to the final reply's headers; nothing when
    // they arrived, otherwise how the attempt ended.
    std::optional<Attempt> open(const QUrl &url) {
        QUrl current = url;
        for (int hop = 0;; ++hop) {
            if (!is_web_url(current)) {
                return failed(QStringLiteral("Indirizzo non valido (solo http e https): %1")
                                  .arg(current.toString()));
            }
            start(current);
            if (std::optional<Attempt> end = wait([this] {
                    return reply_->isFinished() ||
                           reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
                })) {
                return end;
            }
            const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!is_redirect(status) || !reply_->hasRawHeader("Location")) return std::nullopt;
            if (hop == kMaxRedirects) {
                return failed(QStringLiteral("Troppi reindirizzamenti da %1").arg(url.toString()));
            }
            const QUrl next = current.resolved(
                QUrl::fromEncoded(reply_->rawHeader("Location").trimmed(), QUrl::StrictMode));
            if (current.scheme().toLower() == QLatin1String("https") &&
                next.scheme().toLower() != QLatin1String("https")) {
                return failed(
                    QStringLiteral("Reindirizzamento rifiutato verso %1").arg(next.toString()));
            }
            reply_->abort();
            current = next;
        }
    }

    // Waits until `ready` holds, checking the cancellation event and the inactivity time-out
    // at every wake-up; nothing when ready.
    template <typename Ready>
    std::optional<Attempt> wait(const Ready &ready) {
        for (;;) {
            if (cancel_event_ != nullptr && cancel_event_->is_set()) {
                reply_->abort();
                return Attempt{Attempt::End::CANCELLED, {}};
            }
            if (ready()) return std::nullopt;
            if (idle_.hasExpired(timeout_.count())) {
                reply_->abort();
                return failed(QStringLiteral("Nessun dato ricevuto per %1 ms (timeout)")
                                  .arg(timeout_.count()));
            }
            if (min_rate_ > 0 && overall_.hasExpired(allowed_ms())) {
                reply_->abort();
                return failed(QStringLiteral("Download troppo lento: %1 byte in %2 s, sotto il "
                                             "minimo di %3 byte/s")
                                  .arg(done_)
                                  .arg(overall_.elapsed() / 1000.0, 0, 'f', 1)
                                  .arg(min_rate_));
            }
            loop_.exec();
        }
    }

    QNetworkReply &reply() { return *reply_; }
    void saw_data(qint64 done) {
        idle_.restart();
        done_ = done;
    }
    // The announced length, when larger than what the caller expected, sets the deadline.
    void expect(qint64 bytes) { expected_ = std::max(expected_, bytes); }

private:
    static constexpr int kMaxRedirects = 10;

    // The whole transfer may take the grace plus the time the slowest acceptable rate needs
    // for the expected size, or for what already arrived when that is more (or nothing is
    // expected): a trickle that keeps every read alive still ends.
    qint64 allowed_ms() const {
        return qint64(grace_.count()) + std::max(expected_, done_) * 1000 / min_rate_;
    }

    void start(const QUrl &url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // The bytes as served: with transparent decompression the count would not match the
        // announced length.
        request.setRawHeader("Accept-Encoding", "identity");
        reply_.reset(manager_.get(request));
        // Qt reads no further ahead than one chunk, so memory stays bounded by it.
        reply_->setReadBufferSize(kChunkSize);
        QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, &loop_, &QEventLoop::quit);
        QObject::connect(reply_.get(), &QNetworkReply::readyRead, &loop_, &QEventLoop::quit);
        QObject::connect(reply_.get(), &QNetworkReply::finished, &loop_, &QEventLoop::quit);
        idle_.start();
    }

    const CancelEvent *cancel_event_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds grace_;
    qint64 min_rate_;
    qint64 expected_;
    qint64 done_ = 0;
    QEventLoop loop_;
    QTimer poll_;
    QElapsedTimer idle_;
    QElapsedTimer overall_;
    QNetworkAccessManager manager_;
    std::unique_ptr<QNetworkReply> reply_;  // destroyed before the manager that made it
};

// Where a body must stop: at its announced length, else past the catalogued size by the
// margin; nothing when neither is known.
std::optional<qint64> size_limit(qint64 announced, qint64 catalogued) {
    if (announced > 0) return announced;
    if (catalogued > 0) return catalogued * kCatalogueFactor + kCatalogueMargin;
    return std::nullopt;
}

struct AttemptLimits {
    std::chrono::milliseconds inactivity_timeout;
    std::chrono::milliseconds deadline_grace;
    qint64 min_bytes_per_second;
    qint64 expected_bytes;  // catalogued size, 0 when unknown
};

// One GET of `url` into `temporary`, renamed to `dest` when the body is complete.
Attempt attempt_download(const QUrl &url, const QString &temporary, const QString &dest,
                         const ProgressCallback &on_progress, const CancelEvent *cancel_event,
                         const AttemptLimits &limits) {
    Transfer transfer(cancel_event, limits.inactivity_timeout, limits.deadline_grace,
                      limits.min_bytes_per_second, limits.expected_bytes);
    if (std::optional<Attempt> end = transfer.open(url)) return *end;
    QNetworkReply &reply = transfer.reply();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        return failed(
            QStringLiteral("HTTP %1 %2 per %3")
                .arg(status.toInt())
                .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                     reply.url().toString()));
    }
    if (reply.error() != QNetworkReply::NoError) return failed(reply.errorString());
    bool malformed = false;
    const qint64 total = announced_length(reply, malformed).value_or(0);
    if (malformed) {
        return failed(QStringLiteral("Content-Length non valido: %1")
                          .arg(QString::fromLatin1(reply.rawHeader("Content-Length"))));
    }
    const std::optional<qint64> catalogue_limit = size_limit(0, limits.expected_bytes);
    if (catalogue_limit && total > *catalogue_limit) {
        return failed(QStringLiteral("Dimensione annunciata di %1 byte oltre quella attesa (%2)")
                          .arg(total)
                          .arg(limits.expected_bytes));
    }
    transfer.expect(total);
    const std::optional<qint64> limit = size_limit(total, limits.expected_bytes);

    try {
        TemporaryFile file(temporary);
        qint64 done = 0;
        for (;;) {
            if (std::optional<Attempt> end = transfer.wait(
                    [&] { return reply.bytesAvailable() > 0 || reply.isFinished(); })) {
                return *end;
            }
            if (reply.bytesAvailable() == 0) break;  // finished
            const QByteArray chunk = reply.read(kChunkSize);
            if (limit && done + chunk.size() > *limit) {
                reply.abort();
                return failed(QStringLiteral("Risposta oltre la dimensione attesa: più di %1 byte")
                                  .arg(*limit));
            }
            file.write(chunk);
            done += chunk.size();
            transfer.saw_data(done);
            if (on_progress) on_progress(done, total);
        }
        if (reply.error() != QNetworkReply::NoError) return failed(reply.errorString());
        if (total > 0 && done != total) {
            return failed(QStringLiteral("Risposta incompleta: ricevuti %1 byte su %2 annunciati")
                              .arg(done)
                              .arg(total));
        }
        file.finish();
    } catch (const base::OSError &error) {
        return failed(error.message());
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(dest.toStdU16String()), error);
    if (error) return failed(QString::fromStdString(error.message()));
    return {Attempt::End::DONE, {}};
}

}  // namespace

namespace downloads_internal {

DownloadTiming &download_timing() {
    static DownloadTiming timing;
    return timing;
}

}  // namespace downloads_internal

void _download_with_progress(const QString &url, const QString &dest_path,
                             const ProgressCallback &on_progress, const CancelEvent *cancel_event,
                             qint64 expected_bytes) {
    const models::downloads_internal::DownloadTiming &timing =
        models::downloads_internal::download_timing();
    const AttemptLimits limits{timing.inactivity_timeout, timing.deadline_grace,
                               qint64(config::current_config()->download.min_rate_kbps) * 1024,
                               std::max<qint64>(expected_bytes, 0)};
    base::make_dirs(QFileInfo(dest_path).absolutePath());
    const QString temporary = dest_path + QStringLiteral(".tmp");
    const QUrl address(url);
    const int attempts = int(timing.waits.size()) + 1;
    QString last_failure;
    for (int number = 1; number <= attempts; ++number) {
        if (cancelled(cancel_event)) {
            remove_temporary(temporary);
            throw base::RuntimeError(cancelled_message());
        }
        Attempt attempt;
        try {
            attempt =
                attempt_download(address, temporary, dest_path, on_progress, cancel_event, limits);
        } catch (...) {  // a failing progress callback: nothing half-written stays behind
            remove_temporary(temporary);
            throw;
        }
        if (attempt.end == Attempt::End::DONE) return;
        remove_temporary(temporary);
        if (attempt.end == Attempt::End::CANCELLED) {
            throw base::RuntimeError(cancelled_message());
        }
        last_failure = attempt.failure;
        if (number < attempts) {
            const std::chrono::milliseconds wait = timing.waits[std::size_t(number - 1)];
            if (timing.sleep) {
                timing.sleep(wait);
            } else {
                QThread::msleep(static_cast<unsigned long>(wait.count()));
            }
        }
    }
    throw base::RuntimeError(QStringLiteral("Errore durante il download di ") + url +
                             QStringLiteral(" dopo ") + QString::number(attempts) +
                             QStringLiteral(" tentativi: ") + last_failure);
}

void _verify_sha256(const QString &path, const QString &expected) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists()) {
            throw base::FileNotFoundError(
                QStringLiteral("[Errno 2] No such file or directory: '%1'").arg(path));
        }
        throw base::OSError(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray block = file.read(kChunkSize);
        if (block.isEmpty()) break;
        hash.addData(block);
    }
    if (file.error() != QFileDevice::NoError) {
        throw base::OSError(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    }
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (actual == expected.toLower()) return;
    throw base::RuntimeError(QStringLiteral("Checksum SHA-256 non valido per ") +
                             QFileInfo(path).fileName() + QStringLiteral(".\n  Atteso:  ") +
                             expected + QStringLiteral("\n  Trovato: ") + actual);
}

}  // namespace core::models
