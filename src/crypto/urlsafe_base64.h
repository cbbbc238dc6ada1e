#pragma once

// Url-safe base64 as Python's base64.urlsafe_b64encode / urlsafe_b64decode, so that keys and
// tokens are read exactly as the Python Fernet library reads them.

#include <QByteArray>

#include <optional>

namespace crypto {

// With '=' padding.
QByteArray urlsafe_b64encode(const QByteArray &data);

// Python's lenient decoder: both alphabets are accepted ('-' '_' and '+' '/'), any other byte
// is skipped, and decoding stops at the padding that completes a group. No value when the data
// characters do not end on a whole group ("Incorrect padding").
std::optional<QByteArray> urlsafe_b64decode(const QByteArray &text);

}  // namespace crypto
