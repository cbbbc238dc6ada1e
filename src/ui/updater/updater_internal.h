#pragma once

// Test seams of the updater.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ui::updater::internal {

// Replaces both network time-outs (10 s for the check, 15 s for the download) in milliseconds;
// none restores them.
void set_timeout_override(std::optional<int> milliseconds);

// Replaces the folder the installer is downloaded to; an empty text restores the per-user one.
void set_download_dir_override(const QString &folder);
// The private per-user folder the installer is downloaded to (owner-only, created on demand).
// Throws base::OSError when it cannot be made private.
QString download_dir();

// The installer's file name for a download address.
QString installer_file_name(const QString &download_url);

// Checks a detached Ed25519 signature of the whole file against a raw 32-byte public key; the
// reason when it does not verify.
std::optional<QString> verify_signature(const QString &file_path, const QByteArray &signature,
                                        const QByteArray &public_key);

// verify_installer() against `public_key`.
std::optional<QString> verify_installer(const QString &installer_path, const QByteArray &public_key);

using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Verifies `installer_path` + ".sig" against `public_key` and starts the installer with
// `start`; the reason when nothing was started.
std::optional<QString> launch_installer(const QString &installer_path,
                                        const QByteArray &public_key,
                                        const ProcessStarter &start);

}  // namespace ui::updater::internal
