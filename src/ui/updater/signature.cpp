// Ed25519 verification of a downloaded installer with OpenSSL.

#include "ui/updater/updater_internal.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace ui::updater::internal {

// The checks run from cheap to costly: both lengths are settled before the file is opened. None is
// returned only at the very end, so each earlier exit counts as a refusal.
std::optional<QString> verify_signature(const QString &file_path, const QByteArray &signature,
                                        const QByteArray &public_key) {
    if (public_key.size() != 32)
        return QStringLiteral("nessuna chiave pubblica per gli aggiornamenti in questo programma");
    if (signature.size() != 64)
        return QStringLiteral("firma non valida (lunghezza %1 invece di 64 byte)").arg(signature.size());
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(file.errorString(), file_path);
    // Ed25519 signs the whole message in one pass; mapping keeps a large installer off the heap.
    const qint64 size = file.size();
    // An empty file is not mapped and leaves the pointer null, a case handled at the verify call.
    const uchar *data = size > 0 ? file.map(0, size) : nullptr;
    // Declared outside the branch because the data pointer may refer to it until verification has
    // returned.
    QByteArray fallback;
    if (size > 0 && !data) {
        fallback = file.readAll();
        data = reinterpret_cast<const uchar *>(fallback.constData());
    }
    static const uchar empty = 0;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const uchar *>(public_key.constData()), 32),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // separate digest for this key type.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("verifica della firma non disponibile");
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const uchar *>(signature.constData()),
        static_cast<size_t>(signature.size()), data ? data : &empty, static_cast<size_t>(size));
    // Only 1 means verified: a mismatch gives 0 and other errors may give a negative value, which
    // a plain truth test would accept.
    if (verdict != 1)
        return QStringLiteral("firma non valida: ") + file_path;
    return std::nullopt;
}

}  // namespace ui::updater::internal
