#pragma once

// Large files from the network to disk: one address into one file through a temporary file,
// with progress, cancellation and retries, and the SHA-256 check of a downloaded file.

#include "core/progress.h"

#include <QString>

namespace core::models {

// Fetches `url` (http or https; redirects followed, certificates verified) into `dest_path`.
// The body goes to `dest_path` + ".tmp" in chunks of at most 64 KiB and replaces `dest_path`
// only when complete: a body shorter than its announced Content-Length is a failed attempt.
// Up to 3 attempts, waiting 1 s after the first and 3 s after the second; an attempt fails
// after 30 s without any data, and when it takes longer than 60 s plus the time that the
// configured slowest rate (DOWNLOAD_MIN_RATE_KBPS) needs for the expected size: the larger of
// `expected_bytes` (the catalogued size, 0 when unknown), the announced size and what arrived.
// A body stops at its announced size, or else at twice `expected_bytes` plus 16 MiB; an
// announced size past that fails at once. `on_progress` gets (bytes of this attempt, announced
// size or 0) once per chunk. `cancel_event` is asked before each attempt and each read. Every
// write and the final sync are checked: a full disk fails the attempt with the system's reason.
//
// Runs on the caller's thread, which need not run an event loop (a local one serves the
// transfer); any thread of a process with a QCoreApplication will do. Creates the folder of
// `dest_path` first (base::OSError reaches the caller). Throws base::RuntimeError
// "Download annullato dall'utente" when cancelled and "Errore durante il download di <url>
// dopo 3 tentativi: <last failure>" when every attempt failed; in both cases the temporary file
// is gone and `dest_path` is untouched.
void _download_with_progress(const QString &url, const QString &dest_path,
                             const ProgressCallback &on_progress = {},
                             const CancelEvent *cancel_event = nullptr,
                             qint64 expected_bytes = 0);

// A catalogued size in megabytes as the `expected_bytes` of a download.
inline qint64 catalogued_bytes(double size_mb) {
    return size_mb > 0 ? qint64(size_mb * 1024 * 1024) : 0;
}

// Returns when the file's SHA-256 equals `expected` (hexadecimal, letter case ignored, nothing
// else normalised); otherwise throws base::RuntimeError "Checksum SHA-256 non valido per
// <file name>.\n  Atteso:  <expected>\n  Trovato: <actual>". A file that cannot be read throws
// base::OSError. Reads in blocks of 64 KiB.
void _verify_sha256(const QString &path, const QString &expected);

}  // namespace core::models
