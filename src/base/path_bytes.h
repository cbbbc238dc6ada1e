#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// File names are bytes to the system and need not be UTF-8. A name is decoded as UTF-8 with
// every byte that is not part of a valid sequence kept as the lone surrogate U+DC80..U+DCFF (as
// Python's "surrogateescape" does), and encoded back to exactly the same bytes, so a name such
// as "x\xff.txt" survives the way through the program. QFile::encodeName would turn such a
// byte into U+FFFD and name another file.
QString decode_path(const QByteArray &bytes);
QByteArray encode_path(const QString &path);

// Whether something (a file, a folder, the target of a link) is at `path`.
bool path_exists(const QString &path);

}  // namespace base
