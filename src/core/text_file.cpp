/*
 * Saves text as UTF-8 through an atomic write, converting line ends first on Windows.
 */
#include "core/text_file.h"

#include "base/atomic_write.h"

namespace core {

void write_text_file(const QString &path, const QString &text, base::FileAccess access) {
#ifdef Q_OS_WIN
    QString platform_text = text;
    // Expects bare line feeds: one already preceded by a carriage return would gain a second.
    platform_text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    base::write_file_atomic(path, platform_text.toUtf8(), access);
#else
    base::write_file_atomic(path, text.toUtf8(), access);
#endif
}

}  // namespace core
