// Saving and loading a session as one Fernet token over its JSON document.

#include "core/anonymization/session.h"

#include "base/atomic_write.h"
#include "base/errors.h"
#include "base/paths.h"
#include "crypto/fernet.h"

#include <QStringDecoder>

namespace core::anonymization {

namespace {

// One line, ", " and ": " between items, non-ASCII characters as themselves.
QByteArray session_plaintext(const base::json::Json &document) {
    base::json::DumpOptions options;
    options.ensure_ascii = false;
    return base::json::dumps(document, options);
}

void require_utf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);  // decoding runs on this conversion
    if (decoder.hasError())
        throw base::ValueError(QStringLiteral("Il contenuto della sessione non è UTF-8 valido"));
}

}  // namespace

void Session::save_encrypted(const QString &path, const QByteArray &key) const {
    const crypto::Fernet fernet(key);
    const QByteArray token = fernet.encrypt(session_plaintext(to_dict()));
    // Owner-only: the token is as private as the originals it holds.
    base::write_file_atomic(path, token, base::FileAccess::OWNER_ONLY);
}

Session Session::load_encrypted(const QString &path, const QByteArray &key) {
    const crypto::Fernet fernet(key);
    const QByteArray plaintext = fernet.decrypt(base::read_file_bytes(path));
    require_utf8(plaintext);
    return from_dict(base::json::loads(plaintext));
}

}  // namespace core::anonymization
