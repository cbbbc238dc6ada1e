#pragma once

// Download of an announced installer on a worker thread, with progress and cancellation, and
// its launch after its signature has been checked.
//
// The installer goes to a private per-user folder (owner-only, created by the program) under
// the name taken from the address, else "velmora_update.exe"; its detached Ed25519 signature,
// fetched from the address followed by ".sig", is stored beside it with ".sig" appended.

#include <QString>
#include <QThread>

#include <atomic>
#include <optional>

namespace ui::updater {

class DownloadUpdateThread : public QThread {
    Q_OBJECT
public:
    // Does no input or output; `start()` runs the download once.
    explicit DownloadUpdateThread(const QString &download_url, QObject *parent = nullptr);
    // Stops a running download without any signal and waits for the thread.
    ~DownloadUpdateThread() override;

    const QString &download_url() const { return download_url_; }

    // From any thread, at any time: the download stops at its next piece of data, and no
    // further signal comes. What was written stays on disk.
    void cancel() { is_cancelled_.store(true); }

signals:
    // Bytes written so far and the announced total (0 when none was announced).
    void progress(qint64 written, qint64 total);
    // The full native path of the written installer.
    void download_complete(const QString &path);
    void error_occurred(const QString &message);

protected:
    void run() override;

private:
    bool stopped() const { return is_cancelled_.load() || isInterruptionRequested(); }
    void fetch_signature(const QString &installer_path);
    void fail(const QString &message);

    QString download_url_;
    std::atomic<bool> is_cancelled_{false};
};

// Why the installer must not be started: its signature (`installer_path` + ".sig") is missing
// or does not verify against the key built into the program. None when it verifies.
std::optional<QString> verify_installer(const QString &installer_path);

// Starts the installer with "/VERYSILENT", "/SUPPRESSMSGBOXES", "/FORCECLOSEAPPLICATIONS" once
// its signature verifies against the key built into the program, and ends the program with
// status 0. When the signature is missing or bad, or the start fails, it logs
// "Impossibile avviare l'installer: " and the reason and returns; the program carries on.
void run_installer_and_exit(const QString &installer_path);

}  // namespace ui::updater
