#pragma once

#include <QByteArray>

namespace core::anonymization {

// The per-user session key: "session.key" in the application data folder, created once with
// a new Fernet key (readable and writable by the owner only) and never rewritten. Returns the
// file's content unchanged. Throws OSError when the folder or the file cannot be made or read
// (a key file that is no regular file among them) and MemoryError when it does not fit in memory.
QByteArray get_or_create_session_key();

}  // namespace core::anonymization
